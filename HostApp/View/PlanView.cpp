#include "PlanView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace roamhost {

namespace {
constexpr QSize kSizeHint(240, 170);
constexpr QRgb kBackground = qRgb(236, 238, 230);
constexpr QRgb kFrame = qRgb(120, 124, 128);
constexpr QRgb kRoad = qRgb(150, 152, 158);
constexpr QRgb kPath = qRgb(90, 160, 170);
constexpr QRgb kCurrentPath = qRgb(230, 110, 20);
constexpr QRgb kCamera = qRgb(200, 30, 40);
constexpr int kBackgroundAlpha = 225;
constexpr double kMargin = 8.0;         // pixels
constexpr double kConeHalfAngle = 0.45; // radians, about the view's half width
constexpr double kConeLength = 0.18;    // of the map's smaller side
constexpr double kMinRoadPixels = 2.0;
constexpr double kBoundsPadding = 0.05; // of the larger extent
constexpr char kObjectName[] = "PlanView";

void Include(QRectF &bounds, bool &empty, const QPointF &point)
{
    if (empty) {
        bounds = QRectF(point, QSizeF(0, 0));
        empty = false;
        return;
    }
    bounds.setLeft(std::min(bounds.left(), point.x()));
    bounds.setRight(std::max(bounds.right(), point.x()));
    bounds.setTop(std::min(bounds.top(), point.y()));
    bounds.setBottom(std::max(bounds.bottom(), point.y()));
}
} // namespace

PlanView::PlanView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(kObjectName));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize PlanView::sizeHint() const
{
    return kSizeHint;
}

void PlanView::SetRoads(const std::vector<PlanRoad> &roads)
{
    m_roads = roads;
    UpdateBounds();
}

void PlanView::SetPaths(const std::vector<PlanPath> &paths)
{
    m_paths = paths;
    UpdateBounds();
}

void PlanView::SetCamera(const quilo::CameraPositionParam &camera)
{
    m_camera = camera;
    update();
}

QPointF PlanView::MapToWidget(const QPointF &plan) const
{
    const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (area.isEmpty())
        return area.center();
    const double w = std::max(m_bounds.width(), 1.0);
    const double h = std::max(m_bounds.height(), 1.0);
    const double scale = std::min(area.width() / w, area.height() / h);
    // North up: plan y grows upwards, widget y downwards.
    return {area.center().x() + (plan.x() - m_bounds.center().x()) * scale,
            area.center().y() - (plan.y() - m_bounds.center().y()) * scale};
}

void PlanView::UpdateBounds()
{
    QRectF bounds;
    bool empty = true;
    for (const PlanRoad &road : m_roads) {
        for (const QPointF &point : road.centreline)
            Include(bounds, empty, point);
    }
    for (const PlanPath &path : m_paths) {
        for (const QPointF &point : path.points)
            Include(bounds, empty, point);
    }
    const double pad = kBoundsPadding * std::max(bounds.width(), bounds.height());
    m_bounds = bounds.adjusted(-pad, -pad, pad, pad);
    m_map = QPixmap();
    update();
}

void PlanView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_map = QPixmap();
}

void PlanView::PaintMap()
{
    const qreal ratio = devicePixelRatioF();
    m_map = QPixmap(size() * ratio);
    m_map.setDevicePixelRatio(ratio);
    m_map.fill(Qt::transparent);
    QPainter painter(&m_map);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor background(kBackground);
    background.setAlpha(kBackgroundAlpha);
    painter.setPen(QColor(kFrame));
    painter.setBrush(background);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));

    const double scale = MapToWidget(QPointF(1, 0)).x() - MapToWidget(QPointF(0, 0)).x();
    auto polyline = [this](const std::vector<QPointF> &points) {
        QPolygonF polygon;
        polygon.reserve(int(points.size()));
        for (const QPointF &point : points)
            polygon << MapToWidget(point);
        return polygon;
    };
    for (const PlanRoad &road : m_roads) {
        painter.setPen(QPen(QColor(kRoad), std::max(kMinRoadPixels, road.width * scale),
                            Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(polyline(road.centreline));
    }
    // The current path last, over the others.
    for (bool current : {false, true}) {
        for (const PlanPath &path : m_paths) {
            if (path.current != current)
                continue;
            painter.setPen(QPen(QColor(current ? kCurrentPath : kPath), current ? 2.5 : 1.2));
            painter.drawPolyline(polyline(path.points));
        }
    }
}

void PlanView::paintEvent(QPaintEvent *)
{
    if (m_map.isNull())
        PaintMap();
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_map);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_camera)
        return;
    const QPointF eye = MapToWidget(QPointF(m_camera->eye.x, m_camera->eye.y));
    const double dx = m_camera->target.x - m_camera->eye.x;
    const double dy = m_camera->target.y - m_camera->eye.y;
    if (dx != 0.0 || dy != 0.0) {
        const double heading = std::atan2(-dy, dx); // widget y points down
        const double length = kConeLength * std::min(width(), height());
        QPainterPath cone;
        cone.moveTo(eye);
        cone.lineTo(
            eye
            + QPointF(std::cos(heading - kConeHalfAngle), std::sin(heading - kConeHalfAngle))
                  * length);
        cone.lineTo(
            eye
            + QPointF(std::cos(heading + kConeHalfAngle), std::sin(heading + kConeHalfAngle))
                  * length);
        cone.closeSubpath();
        QColor fill(kCamera);
        fill.setAlpha(70);
        painter.setPen(QPen(QColor(kCamera), 1.0));
        painter.setBrush(fill);
        painter.drawPath(cone);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(kCamera));
    painter.drawEllipse(eye, 3.5, 3.5);
}

} // namespace roamhost
