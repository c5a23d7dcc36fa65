// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QByteArray>
#include <QString>

namespace scene {

// Qt's JSON parser keeps the last of a key given twice in one object, drops the others
// unseen, and Qt 5 leaks the dropped value when it is an array or an object. This pass
// over the bytes, before the parser, finds such a key. It follows the structure only and
// takes any bytes; the parser judges the rest. Linear in the size of the bytes.
// Empty when no object has a key twice, else the problem ("the member \"x\" is given
// twice in one object (offset 42)").
QString FindDuplicateKey(const QByteArray &json);

} // namespace scene
