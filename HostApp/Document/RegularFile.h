// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Files the host reads and writes beside the user's (settings, recovery copies) are outside
// input: only a regular file is ever opened, never a pipe that blocks the start or a device
// that a rename would replace.
namespace roamhost {

// What path is when it is no regular file ("a named pipe", "a folder", …), following links;
// empty for a regular file, a link to one, nothing at all or a link to nothing yet.
QString NonRegularKind(const QString &path);

// Reads path whole when it is a regular file of at most maxSize bytes. Nothing at path gives
// true with no bytes and *pMissing set. Otherwise false with the reason in *pProblem.
bool ReadRegularFile(const QString &path, qint64 maxSize, QByteArray &bytes,
                     QString *pProblem = nullptr, bool *pMissing = nullptr);

// Writes bytes atomically to path (to its target when it is a link), making its folder; refuses
// anything at path but a regular file. False with the reason in *pProblem.
bool WriteRegularFile(const QString &path, const QByteArray &bytes, QString *pProblem = nullptr);

} // namespace roamhost
