/*
 * Paints a fixed picture of a road running to the horizon under a sky, with a curved camera path
 * and its markers on top. There is no scene or camera behind it: paintEvent works out each shape
 * from the widget's present width and height, so the picture stretches with the window and nothing
 * is kept between paints. The layers go from back to front, sky and ground first and the caption
 * last, because each covers what was drawn before.
 */
#include "ViewportWidget.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr QRgb kSkyTop = qRgb(96, 146, 200);
constexpr QRgb kSkyHorizon = qRgb(200, 222, 240);
constexpr QRgb kGround = qRgb(122, 150, 96);
constexpr QRgb kGroundFar = qRgb(150, 170, 120);
constexpr QRgb kRoad = qRgb(70, 72, 78);
constexpr QRgb kLaneMark = qRgb(240, 240, 230);
constexpr QRgb kCameraPath = qRgb(0, 150, 150);
constexpr qreal kHorizon = 0.42; // of the height
constexpr int kCameraCount = 5;
constexpr char kCaption[] = "3D view";
constexpr char kObjectName[] = "Viewport";
constexpr QSize kSizeHint(1200, 520);
} // namespace

ViewportWidget::ViewportWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(kObjectName));
}

QSize ViewportWidget::sizeHint() const
{
    return kSizeHint;
}

void ViewportWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal h = height();
    const qreal horizon = h * kHorizon;

    // The gradient ends at the horizon, where the ground's begins, so each colour ramp spans just
    // its own band.
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, QColor(kSkyTop));
    sky.setColorAt(1, QColor(kSkyHorizon));
    painter.fillRect(QRectF(0, 0, w, horizon), sky);
    QLinearGradient ground(0, horizon, 0, h);
    ground.setColorAt(0, QColor(kGroundFar));
    ground.setColorAt(1, QColor(kGround));
    painter.fillRect(QRectF(0, horizon, w, h - horizon), ground);

    // A road bending away to a vanishing point right of the centre.
    const QPointF vanish(w * 0.6, horizon);
    QPainterPath road;
    road.moveTo(w * 0.12, h);
    // The two sides stop 3 pixels either side of the vanishing point, so the far end is 6 pixels
    // wide at any widget size.
    road.quadTo(w * 0.42, h * 0.62, vanish.x() - 3, vanish.y());
    road.lineTo(vanish.x() + 3, vanish.y());
    road.quadTo(w * 0.70, h * 0.66, w * 0.92, h);
    road.closeSubpath();
    painter.fillPath(road, QColor(kRoad));

    QPainterPath centreLine;
    centreLine.moveTo(w * 0.52, h);
    centreLine.quadTo(w * 0.56, h * 0.64, vanish.x(), vanish.y());
    painter.setPen(QPen(QColor(kLaneMark), 3, Qt::DashLine));
    painter.drawPath(centreLine);

    // The camera path of a fly-through, with a marker per keyframe.
    QPainterPath cameraPath;
    cameraPath.moveTo(w * 0.10, h * 0.30);
    cameraPath.cubicTo(w * 0.35, h * 0.12, w * 0.65, h * 0.22, w * 0.90, h * 0.18);
    painter.setPen(QPen(QColor(kCameraPath), 2));
    // A path drawn with a brush is filled even when it is open, so the curve is drawn without one
    // and the brush is set for the markers after it.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(cameraPath);
    painter.setBrush(QColor(kCameraPath));
    for (int i = 0; i < kCameraCount; ++i) {
        // Dividing by the count less one puts markers on both ends: five of them at 0, 0.25, 0.5,
        // 0.75 and 1 of the path. A count of 1 would divide zero by zero.
        const QPointF point = cameraPath.pointAtPercent(qreal(i) / (kCameraCount - 1));
        painter.drawEllipse(point, 5, 5);
    }

    painter.setPen(Qt::white);
    painter.drawText(QRectF(12, 8, w - 24, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromLatin1(kCaption));
}
