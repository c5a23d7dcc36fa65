// SPDX-License-Identifier: BSD-3-Clause
#include "KeyframeWidget.h"

#include "Editing/RoamPanelHooks.h"
#include "GanttChartRowWidget.h"
#include "KeyframeManagerPage.h"
#include "Navigation/KeyframeAccessible.h"
#include "Navigation/TimeScale.h"
#include "PlayStatusManager.h"
#include "RoamWidgetUtils.h"

#include <pelta/DebugMessageMgr.h>
#include <pelta/MathUtils.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace quilo {

namespace {
constexpr char kObjectName[] = "KeyframeWidget";
constexpr int kSize = 18;
// The diamond's corners lie on the middles of the edges, one pixel in.
constexpr int kCentre = kSize / 2;
constexpr int kInset = 1;
constexpr QColor kMarkerColor(82, 145, 221, 255);
constexpr Qt::GlobalColor kSelectedFillColor = Qt::white;
// A keyframe of the panel's selection: amber inside a dark outline, apart from the blue of the
// others and the white of the one pressed.
constexpr QColor kChosenFillColor(255, 170, 0, 255);
constexpr QColor kChosenOutlineColor(20, 50, 110, 255);
constexpr qreal kOutlineWidth = 2.0;
// A drop this close to the stored time snaps back onto it.
constexpr double kSnapBackTolerance = 0.01;
// A time far past the timeline saturates its pixel. Its marker stops this far
// out, still beyond the widest timeline and never seen, where Qt's geometry of
// it (right edge, width, the offsets of its parents) stays within int.
constexpr qint64 kFarthestLeft = std::numeric_limits<int>::max() / 2;

constexpr quint32 kStateNormal = 0;
constexpr quint32 kStateSelected = 1;

// Every marker shares one copy of its object name instead of allocating its own.
const QString &ObjectName()
{
    static const QString name = QString::fromLatin1(kObjectName);
    return name;
}

void DrawDiamond(QPainter &painter, const QColor &outline, const QColor &fill)
{
    QPainterPath path;
    path.moveTo(kCentre, kInset);
    path.lineTo(kInset, kCentre);
    path.lineTo(kCentre, kSize - kInset);
    path.lineTo(kSize - kInset, kCentre);
    path.lineTo(kCentre, kInset);
    painter.setPen(QPen(QBrush(outline, Qt::SolidPattern), kOutlineWidth, Qt::SolidLine,
                        Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QBrush(fill, Qt::SolidPattern));
    painter.drawPath(path);
}

// The diamond drawn once per look and pixel ratio: stroking and filling the path is
// most of the painting when a zoom step moves thousands of markers. Drawn without
// antialiasing in opaque colours, each pixel is painted opaque or left alone, so
// blitting the image gives exactly the pixels of drawing the path on the widget.
const QImage &DiamondImage(const QColor &outline, const QColor &fill, int pixelRatio)
{
    static std::map<std::tuple<QRgb, QRgb, int>, QImage> images;
    QImage &image = images[std::make_tuple(outline.rgba(), fill.rgba(), pixelRatio)];
    if (image.isNull()) {
        image = QImage(kSize * pixelRatio, kSize * pixelRatio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(pixelRatio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        DrawDiamond(painter, outline, fill);
    }
    return image;
}

} // namespace

CKeyframeWidget::CKeyframeWidget(QWidget *parent, QUuid id, quint32 kind, bool flag)
    : QWidget(parent),
      m_lastGlobalPos(0, 0),
      m_uuid(id),
      m_state(kStateNormal),
      m_kind(kind),
      m_color(kMarkerColor),
      m_timeChangedFlag(flag)
{
    setFocusPolicy(Qt::ClickFocus);
    setObjectName(ObjectName());
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    CKeyframeAccessible::Install();
    show();
}

CKeyframeWidget::~CKeyframeWidget() = default;

void CKeyframeWidget::SetTime(double time)
{
    if (time != m_time) {
        if (auto *pRow = qobject_cast<CGanttChartRowWidget *>(parent()))
            pRow->Unplace(this);
    }
    m_time = time;
}

double CKeyframeWidget::GetTime() const
{
    return m_time;
}

QUuid CKeyframeWidget::GetId() const
{
    return m_uuid;
}

void CKeyframeWidget::UpdatePosition()
{
    float zoom = 1.0f;
    if (!RoamWidgetUtils::GetZoomLevel(this, zoom)) {
        PELTA_DEBUG_WARN(L"GetZoomLevel失败");
        return;
    }
    UpdatePosition(zoom);
}

void CKeyframeWidget::UpdatePosition(float zoomLevel)
{
    const int x = TimeScale::Position(m_time, zoomLevel);
    // Most markers of a group move already stand where the drag left them.
    const QPoint place(int(qBound(-kFarthestLeft, qint64(x) - width() / 2, kFarthestLeft)), 0);
    if (place != pos() || !testAttribute(Qt::WA_Moved))
        move(place);
    // show() returns at once for a widget shown explicitly and not hidden since;
    // the same test here spares thousands of calls on every zoom step.
    if (isHidden() || !testAttribute(Qt::WA_WState_ExplicitShowHide))
        show();
}

void CKeyframeWidget::OnTimeChanged(double time)
{
    OnTimeChanged(time, m_timeChangedFlag);
}

void CKeyframeWidget::OnTimeChanged(double time, bool flag)
{
    if (IRoamPanelHooks *pHooks = IRoamPanelHooks::Find(this))
        pHooks->OnKeyframeTimeChanged(this, time, flag);
}

void CKeyframeWidget::OnDeletePressed()
{
    if (IRoamPanelHooks *pHooks = IRoamPanelHooks::Find(this))
        pHooks->OnKeyframeDeletePressed(this);
}

bool CKeyframeWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
    case QEvent::ParentChange:
    case QEvent::ChildAdded:
        if (auto *pRow = qobject_cast<CGanttChartRowWidget *>(parent())) {
            pRow->DropMarkerIndex();
            if (event->type() == QEvent::ZOrderChange)
                pRow->Unplace(this);
        }
        break;
    default:
        break;
    }
    // The splitter above the panel's pages carries a style sheet, so the style
    // sheet engine would polish every marker and keep rule caches for each, the
    // larger part of a marker's cost. A marker paints itself and takes nothing
    // from a style, so it skips the style's polish.
    if (event->type() == QEvent::Polish)
        return true;
    if (event->type() == QEvent::ToolTip) {
        ShowTimeToolTip(static_cast<QHelpEvent *>(event)->globalPos(), m_time);
        return true;
    }
    // Qt asks every widget it shows for a repaint of its own. A marker's own repaint puts it
    // on the window's list of dirty widgets, and every widget on that list is clipped against
    // all its siblings: thousands of markers shown at once would cost the square of their
    // number. The row's repaint of the same area paints the same pixels, the marker among
    // them, and keeps the list at one entry per row.
    if (event->type() == QEvent::UpdateLater && parentWidget() && !isWindow()) {
        parentWidget()->update(geometry());
        return true;
    }
    return QWidget::event(event);
}

void CKeyframeWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (RoamWidgetUtils::IsPlaying())
        return;
    m_state = kStateSelected;
    setMouseTracking(true);
    m_lastGlobalPos = event->globalPos();
    if (IRoamPanelHooks *pHooks = IRoamPanelHooks::Find(this))
        pHooks->OnKeyframePressed(this, event);
}

void CKeyframeWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (RoamWidgetUtils::IsPlaying())
        return;
    setMouseTracking(false);
    QToolTip::hideText();

    CKeyframeManagerPage *pKeyframeManagerPage = RoamWidgetUtils::GetKeyframeManagerPage(this);
    if (!pKeyframeManagerPage) {
        PELTA_DEBUG_WARN(L"pKeyframeManagerPage为空");
        return;
    }
    const float zoom = pKeyframeManagerPage->GetZoomLevel();
    const int centre = x() + width() / 2;
    const double time = TimeScale::Time(centre, zoom);
    IRoamPanelHooks *pHooks = IRoamPanelHooks::Find(this);
    if (pHooks && pHooks->OnKeyframeReleased(this, time))
        return;
    if (pelta::MathUtils::IsEqual(time, m_time, kSnapBackTolerance)) {
        UpdatePosition();
        OnTimeChanged(m_time);
    } else {
        OnTimeChanged(time);
    }
    pKeyframeManagerPage->SetCurrentTime(time);
}

void CKeyframeWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    if (RoamWidgetUtils::IsPlaying())
        return;
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // The centre may not go left of time 0; there is no limit on the right.
    const int left = qMax(x() + (event->globalPos().x() - m_lastGlobalPos.x()), -(width() / 2));
    move(left, 0);
    m_lastGlobalPos = event->globalPos();
    if (IRoamPanelHooks *pHooks = IRoamPanelHooks::Find(this))
        pHooks->OnKeyframeDragged(this);
    ShowDragToolTip(m_lastGlobalPos);
}

void CKeyframeWidget::keyPressEvent(QKeyEvent *event)
{
    // Key presses are never passed on to the row.
    if (RoamWidgetUtils::IsPlaying())
        return;
    if (event->key() == Qt::Key_Delete)
        OnDeletePressed();
    else if (IRoamPanelHooks *pHooks = IRoamPanelHooks::Find(this))
        pHooks->OnKeyframeKeyPressed(this, event);
}

void CKeyframeWidget::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_state = kStateNormal;
    repaint();
}

void CKeyframeWidget::ShowTimeToolTip(const QPoint &globalPos, double time)
{
    QToolTip::showText(globalPos, CKeyframeAccessible::Describe(time), this);
}

void CKeyframeWidget::ShowDragToolTip(const QPoint &globalPos)
{
    // The tick the drop would set the current time to.
    const CKeyframeManagerPage *pPage = RoamWidgetUtils::GetKeyframeManagerPage(this);
    if (!pPage)
        return;
    const double time = TimeScale::Time(x() + width() / 2, pPage->GetZoomLevel());
    ShowTimeToolTip(globalPos, time);
}

void CKeyframeWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const IRoamPanelHooks *pHooks = IRoamPanelHooks::Find(this);
    const IRoamPanelHooks::KeyframeLook look =
        pHooks ? pHooks->GetKeyframeLook(this) : IRoamPanelHooks::KeyframeLook::Own;
    QColor outline = m_color;
    QColor fill = m_state == kStateSelected ? QColor(kSelectedFillColor) : m_color;
    if (look == IRoamPanelHooks::KeyframeLook::Normal) {
        fill = m_color;
    } else if (look == IRoamPanelHooks::KeyframeLook::Selected) {
        outline = kChosenOutlineColor;
        fill = kChosenFillColor;
    }
    QPainter painter(this);
    // A fractional pixel ratio puts the marker off the device grid, where a blit
    // would not match the drawn path; translucent colours would blend differently.
    const qreal pixelRatio = devicePixelRatioF();
    if (pixelRatio == std::floor(pixelRatio) && outline.alpha() == 255 && fill.alpha() == 255)
        painter.drawImage(QPoint(0, 0), DiamondImage(outline, fill, int(pixelRatio)));
    else
        DrawDiamond(painter, outline, fill);
}

} // namespace quilo
