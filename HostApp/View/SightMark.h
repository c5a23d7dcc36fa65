// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Vec3.h"

#include <QColor>

class QPainter;

namespace roamhost {

class Projection;

// A sight line in the 3D view: from the driver's eye to the farthest point of the lane the
// driver sees, with a small marker on that point; world coordinates.
struct SightMark
{
    Vec3 eye;
    Vec3 object;
    QColor colour;
};

// Draws the mark over a picture that projection made; its points are moved by -origin first,
// as the projection's camera was (see LocalCamera). Parts behind the near plane are left out.
void PaintSightMark(QPainter &painter, const Projection &projection, const SightMark &mark,
                    const Vec3 &origin = Vec3());

} // namespace roamhost
