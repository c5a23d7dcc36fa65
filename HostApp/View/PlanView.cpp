// SPDX-License-Identifier: BSD-3-Clause
#include "PlanView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace roamhost {

namespace {
// Draws the plan in two layers and turns mouse, wheel and key input into mapping changes or handle
// signals. Roads, paths and handles go into a cached pixmap, which changes of content or mapping
// set to null and the next paint rebuilds; the camera is drawn over it at each paint. A drag never
// alters the stored paths here: it only emits offsets, and a handle moves on the map once SetPaths
// delivers new points. While the fitting flag is set the mapping follows the content bounds, and
// zooming or panning clears it.
constexpr QSize kSizeHint(240, 170);
constexpr QRgb kBackground = qRgb(236, 238, 230);
constexpr QRgb kFrame = qRgb(120, 124, 128);
constexpr QRgb kRoad = qRgb(150, 152, 158);
constexpr QRgb kPath = qRgb(90, 160, 170);
constexpr QRgb kCurrentPath = qRgb(230, 110, 20);
constexpr QRgb kCamera = qRgb(200, 30, 40);
constexpr QRgb kHandleOutline = qRgb(255, 255, 255);
constexpr QRgb kSightLine = qRgb(120, 90, 60);
constexpr int kBackgroundAlpha = 225;
constexpr int kSightLineAlpha = 140;
constexpr double kMargin = 8.0;         // pixels
constexpr double kConeHalfAngle = 0.45; // radians, about the view's half width
constexpr double kConeLength = 0.18;    // of the map's smaller side
constexpr double kMinRoadPixels = 2.0;
constexpr double kBoundsPadding = 0.05; // of the larger extent
constexpr double kEyeRadius = 3.5;      // pixels
constexpr double kOtherEyeRadius = 2.5;
constexpr double kTargetHalfSide = 2.5;
constexpr double kGrabDistance = 7.0;  // pixels from a handle's centre
constexpr double kDragThreshold = 0.5; // pixels before a press is a drag
constexpr double kWheelStep = 120.0;   // one notch
constexpr double kZoomPerNotch = 1.25;
constexpr char kObjectName[] = "PlanView";

// Grows bounds to take in point. The empty flag lets the first point replace the default
// rectangle, which would otherwise pull the plan origin into the bounds. QRectF's top is the
// smaller y, so here it holds the southern edge.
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

QPointF PositionOf(const QMouseEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->position();
#else
    return event->localPos();
#endif
}

double DistanceBetween(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}
} // namespace

PlanView::PlanView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(kObjectName));
    // Without tracking, move events arrive only while a button is down, and the cursor could not
    // change over a handle.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Registering the type lets queued signal connections carry a PlanDrag.
    qRegisterMetaType<PlanDrag>();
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

// Leaves m_map alone, so a moving camera costs one pixmap copy and the cone, not a redraw of the
// roads.
void PlanView::SetCamera(const quilo::CameraPositionParam &camera)
{
    m_camera = camera;
    update();
}

// Needs no repaint, since handles look the same in both modes. The flag is read when a button is
// pressed and on hover; a drag already under way goes on.
void PlanView::SetEditable(bool editable)
{
    m_editable = editable;
}

QPointF PlanView::MapToWidget(const QPointF &plan) const
{
    return m_mapping.ToView(plan);
}

QPointF PlanView::MapToPlan(const QPointF &widget) const
{
    return m_mapping.ToPlan(widget);
}

// Every change of mapping has to drop the pixmap, because it was drawn in the old mapping's
// pixels. m_fitting is left to the callers.
void PlanView::SetMapping(const PlanMapping &mapping)
{
    m_mapping = mapping;
    m_map = QPixmap();
    update();
}

void PlanView::ZoomBy(double factor, const QPointF &anchor)
{
    m_fitting = false;
    SetMapping(m_mapping.Zoomed(factor, anchor));
}

void PlanView::FitAll()
{
    m_fitting = true;
    SetMapping(PlanMapping::Fit(m_bounds, size(), kMargin));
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
    // The larger extent pads all four sides: bounds of 400 by 100 m grow by 20 m on each side.
    // With no points the rectangle stays empty at the origin, and Fit falls back to its minimum
    // extent.
    const double pad = kBoundsPadding * std::max(bounds.width(), bounds.height());
    m_bounds = bounds.adjusted(-pad, -pad, pad, pad);
    // Under a dragged handle the map holds still, or the handle would run from the cursor.
    if (m_fitting && m_gesture != Gesture::Handle)
        m_mapping = PlanMapping::Fit(m_bounds, size(), kMargin);
    m_map = QPixmap();
    update();
}

void PlanView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    SetMapping(m_fitting ? PlanMapping::Fit(m_bounds, size(), kMargin) : m_mapping.Resized(size()));
}

// Distances are compared in pixels, so the reach is the same at every zoom. The comparison is
// strict: a handle exactly kGrabDistance away is missed, and at equal distance the one found first
// stays, so an eye beats its own target.
std::optional<PlanDrag> PlanView::HandleAt(const QPointF &widget) const
{
    std::optional<PlanDrag> best;
    double bestDistance = kGrabDistance;
    // The current scheme's handles lie on top and win a tie.
    for (bool current : {true, false}) {
        for (const PlanPath &path : m_paths) {
            // The same limit as in PaintHandles, so that handles which are not drawn cannot be
            // grabbed.
            if (path.current != current || path.keyframes.size() > kMaxHandles)
                continue;
            for (const PlanKeyframe &keyframe : path.keyframes) {
                const double eye = DistanceBetween(MapToWidget(keyframe.eye), widget);
                if (eye < bestDistance) {
                    bestDistance = eye;
                    best = PlanDrag{path.scheme, keyframe.time, PlanHandle::Eye, false, {}};
                }
                if (!current)
                    continue; // other schemes show no targets
                const double target = DistanceBetween(MapToWidget(keyframe.target), widget);
                if (target < bestDistance) {
                    bestDistance = target;
                    best = PlanDrag{path.scheme, keyframe.time, PlanHandle::Target, false, {}};
                }
            }
        }
        // A current handle within reach ends the search even if another scheme's is nearer: one 5
        // pixels away wins over another scheme's at 1 pixel.
        if (best)
            return best;
    }
    return best;
}

void PlanView::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = m_lastPos = PositionOf(event);
    const std::optional<PlanDrag> handle =
        event->button() == Qt::LeftButton ? HandleAt(m_pressPos) : std::nullopt;
    // Emitted whether or not the view is editable, so a press can select a keyframe in a read-only
    // view too. There the press then goes on as a pan.
    if (handle)
        emit HandlePressed(*handle);
    if (handle && m_editable) {
        m_gesture = Gesture::Handle;
        m_drag = *handle;
        m_drag.wholeKeyframe = event->modifiers() & Qt::ShiftModifier;
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    m_gesture = event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton
                    ? Gesture::Pan
                    : Gesture::None;
    event->accept();
}

void PlanView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = PositionOf(event);
    switch (m_gesture) {
    case Gesture::None:
        setCursor(m_editable && HandleAt(pos) ? Qt::SizeAllCursor : Qt::ArrowCursor);
        break;
    case Gesture::Pan:
        // Cleared on the first move rather than on the press, so a plain click leaves the map
        // following its content.
        m_fitting = false;
        SetMapping(m_mapping.Panned(pos - m_lastPos));
        break;
    case Gesture::Handle:
        // The threshold holds back only the start of a drag. Once an offset has been reported,
        // moves close to the press point must still be sent, or the handle could not be brought
        // back there.
        if (DistanceBetween(pos, m_pressPos) < kDragThreshold && m_drag.offset.isNull())
            break;
        // From the press, not the last move, so that no rounding piles up along the drag.
        m_drag.offset = MapToPlan(pos) - MapToPlan(m_pressPos);
        emit HandleDragged(m_drag);
        break;
    }
    m_lastPos = pos;
    event->accept();
}

void PlanView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_gesture == Gesture::Handle) {
        // A press and release on the spot is no move.
        if (!m_drag.offset.isNull()
            || DistanceBetween(PositionOf(event), m_pressPos) >= kDragThreshold) {
            // Taken again at the release position, which may differ from that of the last move
            // event. At 2 pixels per metre, 10 pixels right and 6 down give an offset of (5, -3).
            m_drag.offset = MapToPlan(PositionOf(event)) - MapToPlan(m_pressPos);
            emit HandleDropped(m_drag, false);
        }
        // Comes after the signal: if a slot calls SetPaths directly, the gesture is still Handle
        // and UpdateBounds does not refit, so the fit here uses the new bounds.
        EndHandleDrag();
    }
    m_gesture = Gesture::None;
    event->accept();
}

// UpdateBounds keeps m_bounds current during a drag but skips the fit; this catches up on it.
void PlanView::EndHandleDrag()
{
    m_gesture = Gesture::None;
    if (m_fitting)
        SetMapping(PlanMapping::Fit(m_bounds, size(), kMargin));
}

void PlanView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on a handle does not refit, so the map does not jump away beneath it.
    if (event->button() == Qt::LeftButton && !HandleAt(PositionOf(event)))
        FitAll();
    event->accept();
}

void PlanView::wheelEvent(QWheelEvent *event)
{
    const double notches = event->angleDelta().y() / kWheelStep;
    if (notches != 0.0) {
        // The power makes steps multiply: two notches give 1.5625, one notch back gives 0.8 and
        // undoes one forward, and the fractions sent by fine wheels work too. A purely horizontal
        // scroll has no y part and does not stop the fitting.
        ZoomBy(std::pow(kZoomPerNotch, notches), event->position());
    }
    event->accept();
}

void PlanView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_gesture == Gesture::Handle) {
        // m_drag still holds the last offset, so receivers must go by the cancelled flag. With the
        // gesture then reset, the later button release emits no second drop.
        emit HandleDropped(m_drag, true);
        EndHandleDrag();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PlanView::PaintHandles(QPainter &painter, const PlanPath &path) const
{
    if (path.keyframes.size() > kMaxHandles)
        return;
    const QColor colour(path.current ? kCurrentPath : kPath);
    // Sight lines come first, then targets, then eyes, so that the handles cover the line ends.
    // Only the current path shows targets, matching what HandleAt can find.
    if (path.current) {
        QColor sight(kSightLine);
        sight.setAlpha(kSightLineAlpha);
        painter.setPen(QPen(sight, 1.0, Qt::DashLine));
        for (const PlanKeyframe &keyframe : path.keyframes)
            painter.drawLine(MapToWidget(keyframe.eye), MapToWidget(keyframe.target));
        painter.setPen(QPen(colour, 1.5));
        painter.setBrush(QColor(kHandleOutline));
        for (const PlanKeyframe &keyframe : path.keyframes) {
            const QPointF at = MapToWidget(keyframe.target);
            painter.drawRect(QRectF(at.x() - kTargetHalfSide, at.y() - kTargetHalfSide,
                                    2 * kTargetHalfSide, 2 * kTargetHalfSide));
        }
    }
    const double radius = path.current ? kEyeRadius : kOtherEyeRadius;
    painter.setPen(QPen(QColor(kHandleOutline), 1.0));
    painter.setBrush(colour);
    for (const PlanKeyframe &keyframe : path.keyframes)
        painter.drawEllipse(MapToWidget(keyframe.eye), radius, radius);
}

void PlanView::PaintMap()
{
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels but drawn in widget coordinates through the ratio: 240 by 170 at
    // ratio 1.5 makes a pixmap of 360 by 255.
    m_map = QPixmap(size() * ratio);
    m_map.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, and the translucent background would let it show
    // through.
    m_map.fill(Qt::transparent);
    QPainter painter(&m_map);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor background(kBackground);
    background.setAlpha(kBackgroundAlpha);
    painter.setPen(QPen(QColor(kFrame)));
    painter.setBrush(background);
    // The half-pixel inset centres the one-pixel frame on the outermost pixels; the clip that
    // follows keeps roads and paths off it.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setClipRect(rect().adjusted(1, 1, -1, -1));

    const double scale = m_mapping.Scale();
    auto polyline = [this](const std::vector<QPointF> &points) {
        QPolygonF polygon;
        polygon.reserve(int(points.size()));
        for (const QPointF &point : points)
            polygon << MapToWidget(point);
        return polygon;
    };
    painter.setBrush(Qt::NoBrush);
    for (const PlanRoad &road : m_roads) {
        // Roads are drawn to scale down to a floor: 7 m at 0.1 pixels per metre would be 0.7
        // pixels and is drawn 2 wide.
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
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(polyline(path.points));
            PaintHandles(painter, path);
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
    painter.setClipRect(rect().adjusted(1, 1, -1, -1));
    if (!m_camera)
        return;
    const QPointF eye = MapToWidget(QPointF(m_camera->eye.x, m_camera->eye.y));
    const double dx = m_camera->target.x - m_camera->eye.x;
    const double dy = m_camera->target.y - m_camera->eye.y;
    // A camera looking straight up or down has no heading in plan, so it gets the eye dot without
    // a cone.
    if (dx != 0.0 || dy != 0.0) {
        // Looking north, dx is 0 and dy positive, which gives -pi/2: up in the widget.
        const double heading = std::atan2(-dy, dx); // widget y points down
        // Measured in pixels, so zooming does not change the cone: in a 240 by 170 widget it is
        // 30.6 long.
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
