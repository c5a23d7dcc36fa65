// SPDX-License-Identifier: BSD-3-Clause
#include "SightMark.h"

#include "Projection.h"

#include <QPainter>
#include <QPen>

namespace roamhost {

namespace {
// Draws one sight line and its end marker over a finished picture. Both ends go into view space,
// the line is clipped at the near plane, and line and marker are each drawn with a dark edge.
constexpr double kLineWidth = 2.5;    // pixels
constexpr double kMarkerRadius = 5.0; // pixels
constexpr double kOutlineWidth = 1.5; // pixels
// A dark edge keeps the line legible over a bright sky and a pale road alike.
constexpr QColor kOutline(20, 20, 20, 200);
} // namespace

void PaintSightMark(QPainter &painter, const Projection &projection, const SightMark &mark,
                    const Vec3 &origin)
{
    Vec3 from = projection.ToView(mark.eye - origin);
    Vec3 to = projection.ToView(mark.object - origin);
    // Must be read before ClipToNearPlane, which can move the end points; afterwards a clipped end
    // would look as if the object were in front.
    const bool objectInFront = to.z >= projection.NearPlane();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (projection.ClipToNearPlane(from, to)) {
        const QPointF a = projection.ToImage(from);
        const QPointF b = projection.ToImage(to);
        // The wider dark line goes first: 5.5 pixels under 2.5 leave 1.5 showing on each side.
        painter.setPen(QPen(kOutline, kLineWidth + 2 * kOutlineWidth, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(a, b);
        painter.setPen(QPen(mark.colour, kLineWidth, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(a, b);
    }
    if (objectInFront) {
        const QPointF centre = projection.ToImage(projection.ToView(mark.object - origin));
        painter.setPen(QPen(kOutline, kOutlineWidth));
        painter.setBrush(mark.colour);
        painter.drawEllipse(centre, kMarkerRadius, kMarkerRadius);
    }
    painter.restore();
}

} // namespace roamhost
