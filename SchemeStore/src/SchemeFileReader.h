// SPDX-License-Identifier: BSD-3-Clause
#pragma once
// Internal, not installed: reads a scheme file into schemes.

#include "SchemeFormat.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace quilo {

class CRoamScheme;

// What a file holds besides the schemes' names and keyframes: the members this program
// does not read, to be given to the schemes and written back.
struct LoadedExtras
{
    QByteArray document;
    std::vector<QByteArray> schemes; // by scheme index
    // By scheme index, then keyframe time: the keyframe's members, then its camera's.
    std::vector<ForeignKeyframeMap> keyframes;
    // By scheme index: the keyframes' attributes that are not the defaults.
    std::vector<AttributeMap> attributes;
};

// Reads the file at path into schemes and extras; the problem, or empty on success. Refuses
// anything but a regular file before opening it, and a file larger than kMaxFileBytes. A
// path that names nothing sets missing and is no problem.
QString ReadSchemeFile(const QString &path, std::vector<std::shared_ptr<CRoamScheme>> &schemes,
                       LoadedExtras &extras, bool &missing);

} // namespace quilo
