// SPDX-License-Identifier: BSD-3-Clause
#pragma once
// Internal, not installed: writes schemes as the scheme file.

#include "SchemeFormat.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace quilo {

// What the writer needs of one scheme.
struct SchemeToWrite
{
    QString name;
    const KeyframeMap *pData = nullptr;
    const QByteArray *pForeign = nullptr;
    const ForeignKeyframeMap *pForeignKeyframes = nullptr;
    const AttributeMap *pAttributes = nullptr;
};

// Writes schemes as the document Load reads, one keyframe a line, in parts that make the
// file when written one after the other. Refuses what Load would refuse, so that a save never
// produces a file that cannot be loaded again; problem names the first such value in
// document order.
bool FormatSchemeDocument(const std::vector<SchemeToWrite> &schemes, const QByteArray &foreign,
                          std::vector<QByteArray> &parts, QString &problem);
// Why a save cannot replace what is at path, or empty: a path that is no regular file or
// a loop of links, a file or a folder the process may not write.
QString SaveTargetProblem(const QString &path);
// The first of "<file>.unreadable", "<file>.unreadable.1", ... that is free.
QString FreeBackupPath(const QString &path);
// Replaces the file at path with parts atomically; Qt's reason when it fails (the previous
// file then stays as it was), or empty.
QString WriteFileAtomically(const QString &path, const std::vector<QByteArray> &parts);

} // namespace quilo
