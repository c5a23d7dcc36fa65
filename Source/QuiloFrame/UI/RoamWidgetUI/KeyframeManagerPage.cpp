// SPDX-License-Identifier: BSD-3-Clause
#include "KeyframeManagerPage.h"

#include "Editing/RoamPanelHooks.h"
#include "GanttChartWidget.h"
#include "KeyframeToolsWidget.h"
#include "Navigation/TimeScale.h"
#include "Navigation/TimelineAccessible.h"
#include "PlayStatusManager.h"
#include "PlayerWidget.h"
#include "RoamWidgetUtils.h"
#include "TimeIndicatorWidget.h"
#include "TimelineWidget.h"

#include <pelta/ChildCreation.h>
#include <pelta/Constants.h>
#include <pelta/DebugMessageMgr.h>
#include <pelta/MathUtils.h>

#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quilo {

namespace {
constexpr char kObjectName[] = "KeyframeManagerPage";
constexpr char kTimelineScrollAreaName[] = "TimelineScrollArea";
constexpr char kGanttChartScrollAreaName[] = "GanttChartScrollArea";
constexpr int kTimelineScrollAreaHeight = 24;
constexpr int kNearEndDistance = 200; // a release this close to the end widens by as much
constexpr float kMinimumZoomLevel = 0.125f;
constexpr float kMaximumZoomLevel = 8.0f;
// Qt allows no wider widget, and takes a minimum width of QWIDGETSIZE_MAX
// itself for "no minimum", which would let a fixed width collapse.
constexpr int kMaximumTimelineWidth = QWIDGETSIZE_MAX - 1;

int ClampedTimelineWidth(qint64 width)
{
    return int(std::clamp<qint64>(width, 0, kMaximumTimelineWidth));
}

// Content position of a time. A time past the widest possible timeline stands
// on its last tick, so the view and the indicator stop at the end together; one
// as far before the start stops as far left of it, where the view and indicator
// arithmetic cannot overflow.
int ContentPosition(double time, float zoomLevel)
{
    const int position = TimeScale::Position(time, zoomLevel);
    if (position < -kMaximumTimelineWidth)
        return -kMaximumTimelineWidth;
    if (position < kMaximumTimelineWidth)
        return position;
    TimeRulerConfiguration config;
    TimeScale::Configure(zoomLevel, config);
    return (kMaximumTimelineWidth - 1) / config.tickSpacing * config.tickSpacing;
}
} // namespace

CKeyframeManagerPage::CKeyframeManagerPage(QWidget *parent) : QFrame(parent)
{
    setObjectName(QLatin1String(kObjectName));
    // Before the timeline's widgets exist: Qt keeps the first interface it makes of each.
    InstallTimelineAccessibility();
}

CKeyframeManagerPage::~CKeyframeManagerPage() = default;

bool CKeyframeManagerPage::Initialize()
{
    m_pPlayerWidget = PELTA_NEW_CHILD(CPlayerWidget, this);
    if (!m_pPlayerWidget) {
        PELTA_DEBUG_WARN(L"m_pPlayerWidget为空");
        return false;
    }
    m_pPlayerWidget->Initialize();

    m_pTimelineScrollArea = PELTA_NEW_CHILD(QScrollArea, this);
    if (!m_pTimelineScrollArea) {
        PELTA_DEBUG_WARN(L"m_pTimelineScrollArea为空");
        return false;
    }
    m_pTimelineScrollArea->setObjectName(QLatin1String(kTimelineScrollAreaName));
    m_pTimelineScrollArea->setFixedHeight(kTimelineScrollAreaHeight);
    m_pTimelineScrollArea->setWidgetResizable(true);
    m_pTimelineScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTimelineScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTimelineScrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_pTimelineWidget = PELTA_NEW_CHILD(CTimelineWidget, m_pTimelineScrollArea);
    if (!m_pTimelineWidget) {
        PELTA_DEBUG_WARN(L"m_pTimelineWidget为空");
        return false;
    }
    m_pTimelineWidget->Initialize();
    m_pTimelineScrollArea->setWidget(m_pTimelineWidget);

    m_pGanttChartScrollArea = PELTA_NEW_CHILD(ContainerScrollArea, this);
    if (!m_pGanttChartScrollArea) {
        PELTA_DEBUG_WARN(L"m_pGanttChartScrollArea为空");
        return false;
    }
    m_pGanttChartScrollArea->setObjectName(QLatin1String(kGanttChartScrollAreaName));
    m_pGanttChartScrollArea->setWidgetResizable(true);

    auto *pVerticalScrollBar =
        PELTA_NEW_CHILD(ContainerScrollBar, Qt::Vertical, m_pGanttChartScrollArea);
    if (!pVerticalScrollBar) {
        PELTA_DEBUG_WARN(L"pVerticalScrollBar为空");
        return false;
    }
    m_pGanttChartScrollArea->setVerticalScrollBar(pVerticalScrollBar);
    m_pGanttChartScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *pHorizontalScrollBar =
        PELTA_NEW_CHILD(ContainerScrollBar, Qt::Horizontal, m_pGanttChartScrollArea);
    if (!pHorizontalScrollBar) {
        PELTA_DEBUG_WARN(L"pHorizontalScrollBar为空");
        return false;
    }
    m_pGanttChartScrollArea->setHorizontalScrollBar(pHorizontalScrollBar);
    m_pGanttChartScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pGanttChartScrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    connect(pHorizontalScrollBar, SIGNAL(valueChanged(int)), this,
            SLOT(HorizontalScrollBarValueChanged(int)));
    connect(pHorizontalScrollBar, SIGNAL(visibilityChanged(bool)), this,
            SLOT(HorizontalScrollBarVisibilityChanged(bool)));
    connect(pVerticalScrollBar, SIGNAL(valueChanged(int)), this,
            SLOT(VerticalScrollBarValueChanged(int)));
    // The ruler strip scrolls with the Gantt chart only: the arrow keys or a
    // sideways wheel on the strip itself would move its ruler off the rows.
    if (QScrollBar *pStripBar = m_pTimelineScrollArea->horizontalScrollBar()) {
        const auto keepInStep = [pStripBar, pHorizontalScrollBar](int value) {
            if (value != pHorizontalScrollBar->value())
                pStripBar->setValue(pHorizontalScrollBar->value());
        };
        if (!connect(pStripBar, &QScrollBar::valueChanged, this, keepInStep)) {
            PELTA_DEBUG_WARN(L"信号连接失败");
            return false;
        }
    }

    m_pGanttChartWidget = PELTA_NEW_CHILD(CGanttChartWidget, m_pGanttChartScrollArea);
    if (!m_pGanttChartWidget) {
        PELTA_DEBUG_WARN(L"m_pGanttChartWidget为空");
        return false;
    }
    m_pGanttChartWidget->Initialize();
    m_pGanttChartScrollArea->setWidget(m_pGanttChartWidget);
    // Its resizes widen a fixed-width timeline that the view has outgrown.
    m_pGanttChartScrollArea->viewport()->installEventFilter(this);

    m_pKeyframeToolsWidget = PELTA_NEW_CHILD(CKeyframeToolsWidget, this);
    if (!m_pKeyframeToolsWidget) {
        PELTA_DEBUG_WARN(L"m_pKeyframeToolsWidget为空");
        return false;
    }
    m_pKeyframeToolsWidget->Initialize();

    auto *pVBoxLayout = PELTA_NEW_CHILD(QVBoxLayout, this);
    if (!pVBoxLayout) {
        PELTA_DEBUG_WARN(L"pVBoxLayout为空");
        return false;
    }
    pVBoxLayout->setContentsMargins(0, 0, 0, 0);
    pVBoxLayout->setSpacing(0);
    pVBoxLayout->addWidget(m_pPlayerWidget, 0);
    pVBoxLayout->addWidget(m_pTimelineScrollArea, 0);
    pVBoxLayout->addWidget(m_pGanttChartScrollArea, 0);
    pVBoxLayout->addWidget(m_pKeyframeToolsWidget, 0);
    setLayout(pVBoxLayout);

    m_pTimeIndicatorWidget = PELTA_NEW_CHILD(CTimeIndicatorWidget, this);
    if (!m_pTimeIndicatorWidget) {
        PELTA_DEBUG_WARN(L"m_pTimeIndicatorWidget为空");
        return false;
    }
    m_pTimeIndicatorWidget->Initialize();
    m_pTimeIndicatorWidget->installEventFilter(this);
    // In no layout: it floats over the ruler strip and the Gantt area.
    m_pTimeIndicatorWidget->raise();
    m_pGanttChartScrollArea->SetOverlay(m_pTimeIndicatorWidget,
                                        CTimeIndicatorWidget::GetUniformTop());

    UpdateTimeIndicatorHeight();
    UpdateTimeIndicatorPosition();
    return true;
}

float CKeyframeManagerPage::GetZoomLevel() const
{
    return m_zoomLevel;
}

void CKeyframeManagerPage::SetZoomLevel(float zoom)
{
    // Written so that a NaN is refused too: it would stick and disable widening.
    if (!(double(zoom) <= double(kMaximumZoomLevel) && double(zoom) >= double(kMinimumZoomLevel)))
        return;
    const float ratio = zoom / m_zoomLevel;
    m_zoomLevel = zoom;
    if (pelta::MathUtils::IsGreaterThan(ratio, 1.0, pelta::Constants::FLOAT_EPS)
        && m_pTimelineWidget && m_pGanttChartWidget) {
        const int wanted = ClampedTimelineWidth(qint64(float(width()) * m_zoomLevel));
        if (m_pTimelineWidget->width() + 2 < wanted) {
            m_pTimelineWidget->setFixedWidth(wanted);
            m_pGanttChartWidget->setFixedWidth(wanted);
        }
    }
    if (m_pTimelineWidget)
        m_pTimelineWidget->OnZoomLevelChanged();
    if (m_pGanttChartWidget)
        m_pGanttChartWidget->OnZoomLevelChanged();
    UpdateTimeIndicatorPosition();
}

double CKeyframeManagerPage::GetCurrentTime() const
{
    return m_currentTime;
}

void CKeyframeManagerPage::SetCurrentTime(double time)
{
    // Ignored like a zoom out of range: a NaN or infinite time has no place on
    // the timeline and would stick in the player bar.
    if (!std::isfinite(time))
        return;
    m_currentTime = time;
    if (m_pPlayerWidget)
        m_pPlayerWidget->SetTime(time);
    // A scroll repositions the indicator through HorizontalScrollBarValueChanged.
    if (!EnsureCurrentTimeVisible())
        UpdateTimeIndicatorPosition();
    AnnounceCurrentTime(m_pGanttChartWidget, m_pTimeIndicatorWidget, time);
    if (IRoamPanelHooks *pHooks = IRoamPanelHooks::Find(this))
        pHooks->OnCurrentTimeChanged(time);
}

bool CKeyframeManagerPage::EnsureCurrentTimeVisible()
{
    QScrollBar *pBar =
        m_pGanttChartScrollArea ? m_pGanttChartScrollArea->horizontalScrollBar() : nullptr;
    if (!pBar)
        return false;
    TimeRulerConfiguration config;
    TimeScale::Configure(m_zoomLevel, config);
    const int margin = config.longTickInterval * config.tickSpacing;
    const int x = ContentPosition(m_currentTime, m_zoomLevel);
    const int left = pBar->value() - pBar->minimum();
    const int right = m_pGanttChartScrollArea->width() + pBar->value();

    if (x - left < margin) {
        if (left <= 0)
            return false;
        pBar->setValue(std::max(pBar->minimum(), pBar->value() - (margin - (x - left))));
        return true;
    }
    if (x + margin > right) {
        const int wanted = pBar->value() + (x + margin - right);
        if (wanted > pBar->maximum())
            ExtendTimelineWidth(wanted - pBar->maximum());
        // At the widest timeline the maximum no longer grows; stop at it.
        const int target = std::min(pBar->maximum(), wanted);
        if (target > pBar->value()) {
            pBar->setValue(target);
            return true;
        }
    }
    return false;
}

bool CKeyframeManagerPage::UpdateTimeIndicatorPosition()
{
    if (!m_pTimeIndicatorWidget || !m_pTimelineWidget)
        return false;
    const int x = ContentPosition(m_currentTime, m_zoomLevel);
    const QPoint local = m_pTimelineWidget->mapTo(this, QPoint(x, 0));
    const QPoint global = mapToGlobal(local);
    return m_pTimeIndicatorWidget->UpdatePosition(local, global);
}

void CKeyframeManagerPage::UpdateTimeIndicatorHeight()
{
    if (!m_pTimeIndicatorWidget || !m_pTimelineScrollArea || !m_pGanttChartScrollArea)
        return;
    const QScrollBar *pBar = m_pGanttChartScrollArea->horizontalScrollBar();
    const int barHeight = pBar && pBar->isVisible() ? pBar->height() : 0;
    const int height = m_pTimelineScrollArea->height() + m_pGanttChartScrollArea->height()
                       - barHeight - 2 * m_pTimelineScrollArea->frameWidth();
    m_pTimeIndicatorWidget->setFixedHeight(height);
}

void CKeyframeManagerPage::ExtendTimelineWidth(int pixels)
{
    if (!m_pTimelineWidget || !m_pGanttChartWidget)
        return;
    const int width = ClampedTimelineWidth(qint64(m_pTimelineWidget->width()) + pixels);
    m_pTimelineWidget->setFixedWidth(width);
    m_pGanttChartWidget->setFixedWidth(width);
}

void CKeyframeManagerPage::WidenTimelineToView()
{
    if (!m_pTimelineWidget || !m_pGanttChartWidget || !m_pGanttChartScrollArea)
        return;
    // Until widened, the scroll areas size the content to the view themselves.
    if (m_pTimelineWidget->maximumWidth() >= QWIDGETSIZE_MAX)
        return;
    // A width fixed before the page was laid out, or a view grown since, would
    // leave the ruler and the rows ending short of the view's right edge.
    const int viewWidth = ClampedTimelineWidth(m_pGanttChartScrollArea->viewport()->width());
    if (m_pTimelineWidget->width() < viewWidth || m_pGanttChartWidget->width() < viewWidth) {
        const int width = std::max(m_pTimelineWidget->width(), viewWidth);
        m_pTimelineWidget->setFixedWidth(width);
        m_pGanttChartWidget->setFixedWidth(width);
    }
}

void CKeyframeManagerPage::ExtendTimelineIfNearEnd(const QPoint &globalPos)
{
    if (!m_pTimelineWidget)
        return;
    const QPoint position = MapFromGlobalToContent(globalPos);
    if (position.x() > m_pTimelineWidget->width() - kNearEndDistance)
        ExtendTimelineWidth(kNearEndDistance);
}

QPoint CKeyframeManagerPage::MapFromGlobalToContent(const QPoint &globalPos) const
{
    QPoint position = mapFromGlobal(globalPos);
    if (m_pGanttChartScrollArea) {
        if (const QScrollBar *pBar = m_pGanttChartScrollArea->horizontalScrollBar())
            position.rx() += pBar->value();
    }
    return position;
}

QPoint CKeyframeManagerPage::MapToTimeline(const QPoint &pagePos) const
{
    if (!m_pTimelineWidget)
        return pagePos;
    return m_pTimelineWidget->mapFrom(this, pagePos);
}

CGanttChartWidget *CKeyframeManagerPage::GetGanttChartWidget() const
{
    return m_pGanttChartWidget;
}

CKeyframeToolsWidget *CKeyframeManagerPage::GetKeyframeToolsWidget() const
{
    return m_pKeyframeToolsWidget;
}

CPlayerWidget *CKeyframeManagerPage::GetPlayerWidget() const
{
    return m_pPlayerWidget;
}

CTimelineWidget *CKeyframeManagerPage::GetTimelineWidget() const
{
    return m_pTimelineWidget;
}

ContainerScrollArea *CKeyframeManagerPage::GetGanttChartScrollArea() const
{
    return m_pGanttChartScrollArea;
}

void CKeyframeManagerPage::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        UpdateTimeIndicatorPosition();
    if (event->size().height() != event->oldSize().height())
        UpdateTimeIndicatorHeight();
}

void CKeyframeManagerPage::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // While hidden, a widened timeline gets its scroll range only now, so a time
    // set meanwhile (the host's SetTimeAndUpdate) may not have been scrolled to.
    if (!EnsureCurrentTimeVisible())
        UpdateTimeIndicatorPosition();
}

bool CKeyframeManagerPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_pGanttChartScrollArea
        && watched == m_pGanttChartScrollArea->viewport())
        WidenTimelineToView();
    CPlayStatusManager *pStatusMgr = CPlayStatusManager::GetInstance();
    if (!pStatusMgr)
        return QFrame::eventFilter(watched, event);
    QFrame::eventFilter(watched, event);
    // A double click would reach the indicator's press handler too.
    const bool isPress =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    return watched == m_pTimeIndicatorWidget && isPress && pStatusMgr->IsPlaying();
}

void CKeyframeManagerPage::HorizontalScrollBarValueChanged(int value)
{
    if (m_pTimelineScrollArea) {
        if (QScrollBar *pBar = m_pTimelineScrollArea->horizontalScrollBar())
            pBar->setValue(value);
    }
    UpdateTimeIndicatorPosition();
}

void CKeyframeManagerPage::HorizontalScrollBarVisibilityChanged(bool value)
{
    Q_UNUSED(value)
    UpdateTimeIndicatorHeight();
}

void CKeyframeManagerPage::VerticalScrollBarValueChanged(int value)
{
    if (!m_pGanttChartScrollArea)
        return;
    const QScrollBar *pBar = m_pGanttChartScrollArea->verticalScrollBar();
    if (!pBar)
        return;
    const int range = pBar->maximum() - pBar->minimum();
    if (range > 0)
        Q_EMIT OnKeyframeVerticalScrollBarValueChanged(range, value - pBar->minimum());
}

} // namespace quilo
