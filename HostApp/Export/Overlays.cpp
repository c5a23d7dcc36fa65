// SPDX-License-Identifier: BSD-3-Clause
#include "Overlays.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace roamhost {

namespace {
// Draws the title, chainage box, north arrow and captions onto a frame, and the guide lines that
// show in a view what an export will cover. PaintOverlays scales its sizes by the frame's height
// over 720, so the layout looks alike at each resolution: at 1080 rows the scale is 1.5 and the
// title 45 pixels high. TitleSafeRect supplies the inset rectangle that holds the title, box and
// arrow, and PaintExportFrame outlines the same one. Both painting functions save and restore the
// painter's state around their own drawing.
constexpr double kReferenceRows = 720.0;
constexpr double kTitleSafeMargin = 0.1;
constexpr double kTitlePixels = 30.0; // at 720 rows
constexpr double kBoxPixels = 20.0;
constexpr double kPadding = 8.0;
constexpr double kCornerRadius = 5.0;
constexpr double kArrowRadius = 28.0;
constexpr double kPi = 3.14159265358979323846;
const QColor kBoxColour(0, 0, 0, 150);
const QColor kTextColour(255, 255, 255);
const QColor kShadowColour(0, 0, 0, 180);
const QColor kNorthColour(214, 48, 49);
const QColor kDimColour(0, 0, 0, 110);
const QColor kFrameColour(255, 255, 255, 220);
const QColor kSafeColour(255, 214, 0, 200);

QFont SizedFont(const QPainter &painter, double pixels, bool bold)
{
    QFont font = painter.font();
    // The floor of 6 keeps small previews legible and the size valid for Qt, which needs more than
    // 0. At 180 rows the box text would be 20 * 0.25 = 5 pixels and becomes 6.
    font.setPixelSize(std::max(6, int(std::lround(pixels))));
    font.setBold(bold);
    return font;
}
} // namespace

QRect ExportFrameRect(const QSize &viewSize, const QSize &exportSize)
{
    if (viewSize.isEmpty() || exportSize.isEmpty())
        return QRect(QPoint(0, 0), viewSize);
    // The frame takes the view's full height, and its width follows from the export's proportions.
    // For a 1280×720 export, a 2000×900 view gives a width of 1600 at x = 200; a 1000×900 view
    // gives x = -300, so the frame runs past both sides.
    const int width =
        int(std::lround(double(viewSize.height()) * exportSize.width() / exportSize.height()));
    return QRect((viewSize.width() - width) / 2, 0, width, viewSize.height());
}

QRect TitleSafeRect(const QRect &frame)
{
    // The margin comes off each side, so 80% of both lengths remains: 1280×720 loses 128 and 72 a
    // side, leaving 1024×576.
    const int dx = int(std::lround(frame.width() * kTitleSafeMargin));
    const int dy = int(std::lround(frame.height() * kTitleSafeMargin));
    return frame.adjusted(dx, dy, -dx, -dy);
}

double Heading(double eyeX, double eyeY, double targetX, double targetY)
{
    const double dx = targetX - eyeX;
    const double dy = targetY - eyeY;
    // Both points coincide in plan, as when looking straight down, so there is no direction and 0
    // stands in.
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    // With x passed first the angle is 0 along +y and grows clockwise: +x gives 90, -y gives 180
    // and -x gives -90. Results lie between -180 and 180 degrees.
    return std::atan2(dx, dy) * 180.0 / kPi;
}

void PaintOverlays(QPainter &painter, const QRect &frame, const OverlayContent &content,
                   const OverlaySwitches &switches)
{
    if (frame.isEmpty())
        return;
    const double scale = frame.height() / kReferenceRows;
    // Held as QRectF so that right() and bottom() are left plus width and top plus height; QRect's
    // versions are one pixel less.
    const QRectF safe = TitleSafeRect(frame);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    if (switches.title && !content.title.isEmpty()) {
        painter.setFont(SizedFont(painter, kTitlePixels * scale, true));
        // One line high and as wide as the safe area. The text doesn't wrap, and Qt clips what
        // doesn't fit.
        const QRectF box(safe.topLeft(), QSizeF(safe.width(), painter.fontMetrics().height()));
        painter.setPen(kShadowColour);
        painter.drawText(box.translated(2 * scale, 2 * scale), Qt::AlignLeft | Qt::AlignTop,
                         content.title);
        painter.setPen(kTextColour);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, content.title);
    }
    if (switches.chainage && !content.chainage.isEmpty()) {
        painter.setFont(SizedFont(painter, kBoxPixels * scale, true));
        const QFontMetricsF metrics(painter.font());
        const double padding = kPadding * scale;
        const QSizeF size(metrics.horizontalAdvance(content.chainage) + 2 * padding,
                          metrics.height() + 2 * padding);
        // Sized around the text and placed up from the bottom edge, so a larger font grows the box
        // upwards and stays inside the safe area.
        const QRectF box(QPointF(safe.left(), safe.bottom() - size.height()), size);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kBoxColour);
        painter.drawRoundedRect(box, kCornerRadius * scale, kCornerRadius * scale);
        painter.setPen(kTextColour);
        painter.drawText(box, Qt::AlignCenter, content.chainage);
    }
    if (switches.northArrow) {
        const double radius = kArrowRadius * scale;
        const QPointF centre(safe.right() - radius, safe.top() + radius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kBoxColour);
        painter.drawEllipse(centre, radius, radius);
        // From here the origin is the arrow's centre and the axes are turned, so anything drawn in
        // frame coordinates must come before this or after the restore. Qt turns clockwise for
        // positive angles: with a heading of 90 the needle turns by -90 and points left.
        painter.translate(centre);
        // North lies at minus the heading from straight ahead (up on the picture).
        painter.rotate(-content.heading);
        QPolygonF north;
        // Negative y is up. Both halves share the edge at 0.1 of the radius, and their tips reach
        // 0.8 of it, inside the disc.
        north << QPointF(0, -0.8 * radius) << QPointF(0.35 * radius, 0.1 * radius)
              << QPointF(-0.35 * radius, 0.1 * radius);
        QPolygonF south;
        south << QPointF(0, 0.8 * radius) << QPointF(0.35 * radius, 0.1 * radius)
              << QPointF(-0.35 * radius, 0.1 * radius);
        painter.setBrush(kNorthColour);
        painter.drawPolygon(north);
        painter.setBrush(kTextColour);
        painter.drawPolygon(south);
    }
    // Undoes the arrow's shift and turn before the captions are painted, which are given the frame
    // in its original coordinates.
    painter.restore();
    if (switches.captions)
        PaintCaptions(painter, frame, content.captions);
}

void PaintExportFrame(QPainter &painter, const QRect &view, const QRect &frame)
{
    painter.save();
    QPainterPath outside;
    outside.addRect(view);
    QPainterPath inside;
    inside.addRect(frame);
    // Only the part of the view outside the frame is dimmed; when the frame covers the whole view
    // nothing is left to fill.
    painter.fillPath(outside.subtracted(inside), kDimColour);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kFrameColour, 1));
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so shrinking
    // it by 1 keeps the line on the frame's own last column and row.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(kSafeColour, 1, Qt::DashLine));
    painter.drawRect(TitleSafeRect(frame).adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace roamhost
