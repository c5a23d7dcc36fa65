// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QByteArray>

#include <optional>

// The window's saved geometry and dock state, as kept in the settings: Qt's bytes behind our own
// tag, version and SHA-1, so that only what this program wrote is ever handed back to Qt.
namespace roamhost::layout {

enum class Kind : char { Geometry = 'G', State = 'S' };
constexpr char kVersion = 1;

QByteArray Wrap(Kind kind, const QByteArray &qtBytes);
// Qt's bytes when value is ours, of that kind and version, and whole; nothing otherwise.
std::optional<QByteArray> Unwrap(Kind kind, const QByteArray &value);

} // namespace roamhost::layout
