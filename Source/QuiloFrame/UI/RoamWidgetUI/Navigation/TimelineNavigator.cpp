// SPDX-License-Identifier: BSD-3-Clause
#include "TimelineNavigator.h"

#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeToolsWidget.h"
#include "KeyframeWidget.h"
#include "Navigation/TimeScale.h"
#include "PlayerWidget.h"
#include "RoamSchemeManagerPage.h"
#include "RoamTreeItem.h"
#include "RoamWidgetUtils.h"
#include "TimeIndicatorWidget.h"
#include "TimelineWidget.h"

#include <QKeyEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quilo {

namespace {
// A keyframe this close to the current time counts as the one the playhead is on.
constexpr double kSameTimeTolerance = 0.005;
constexpr int kWheelStep = 120; // one notch of a wheel, in eighths of a degree
// A fitted keyframe keeps a marker's width from the view's edges.
constexpr int kFitPadding = 18;
constexpr int kFitIterations = 40; // halvings of the zoom between two slider steps

double PixelsPerSecond(float zoomLevel)
{
    TimeRulerConfiguration config;
    TimeScale::Configure(zoomLevel, config);
    return config.tickSpacing / double(config.tickDuration);
}

// The widgets of a container that take the focus by Tab, in the order of its layouts.
void CollectTabStops(QLayout *pLayout, QList<QWidget *> &stops)
{
    if (!pLayout)
        return;
    for (int i = 0; i < pLayout->count(); ++i) {
        QLayoutItem *pItem = pLayout->itemAt(i);
        if (QWidget *pWidget = pItem->widget()) {
            if (pWidget->focusPolicy() & Qt::TabFocus)
                stops.append(pWidget);
            else
                CollectTabStops(pWidget->layout(), stops);
        } else {
            CollectTabStops(pItem->layout(), stops);
        }
    }
}
} // namespace

CTimelineNavigator::CTimelineNavigator(CRoamSchemeManagerPage *pSchemePage,
                                       CKeyframeManagerPage *pKeyframePage, QObject *parent)
    : QObject(parent), m_pSchemePage(pSchemePage), m_pKeyframePage(pKeyframePage)
{
    if (!m_pKeyframePage)
        return;
    // The Gantt chart is the timeline's one tab stop; the scroll areas around
    // it only hold it, and a click on the ruler or the indicator focuses it too.
    CGanttChartWidget *pChart = m_pKeyframePage->GetGanttChartWidget();
    if (pChart) {
        pChart->setFocusPolicy(Qt::StrongFocus);
        pChart->installEventFilter(this);
    }
    if (ContainerScrollArea *pRowArea = m_pKeyframePage->GetGanttChartScrollArea()) {
        pRowArea->setFocusPolicy(Qt::NoFocus);
        pRowArea->viewport()->installEventFilter(this);
    }
    CTimelineWidget *pTimeline = m_pKeyframePage->GetTimelineWidget();
    if (pTimeline) {
        if (QWidget *pRulerArea =
                pTimeline->parentWidget() ? pTimeline->parentWidget()->parentWidget() : nullptr) {
            pRulerArea->setFocusPolicy(Qt::NoFocus);
        }
        pTimeline->setFocusPolicy(Qt::ClickFocus);
        pTimeline->installEventFilter(this);
    }
    auto *pIndicator = m_pKeyframePage->findChild<CTimeIndicatorWidget *>();
    if (pIndicator)
        pIndicator->installEventFilter(this);
    // Ordered before the ruler and the indicator hand their focus to the chart: Qt orders a
    // widget with a focus proxy in its proxy's place.
    SetTabOrder();
    if (pTimeline)
        pTimeline->setFocusProxy(pChart);
    if (pIndicator)
        pIndicator->setFocusProxy(pChart);
}

CTimelineNavigator::~CTimelineNavigator() = default;

bool CTimelineNavigator::ZoomToFit()
{
    if (!m_pKeyframePage || RoamWidgetUtils::IsPlaying())
        return false;
    const std::vector<double> times = CurrentKeyframeTimes();
    CPlayerWidget *pPlayer = m_pKeyframePage->GetPlayerWidget();
    QSlider *pSlider = pPlayer ? pPlayer->GetZoomSlider() : nullptr;
    ContainerScrollArea *pRowArea = m_pKeyframePage->GetGanttChartScrollArea();
    if (times.empty() || !pSlider || !pRowArea)
        return false;
    const int width = pRowArea->viewport()->width();
    const auto fits = [&times, width](float zoomLevel) {
        const int span = TimeScale::Position(times.back(), zoomLevel)
                         - TimeScale::Position(times.front(), zoomLevel);
        return span + 2 * kFitPadding <= width;
    };
    int step = pSlider->maximum();
    for (; step > pSlider->minimum(); --step) {
        if (fits(CPlayerWidget::GetZoomStepLevel(step)))
            break;
    }
    pSlider->setValue(step);
    float zoomLevel = CPlayerWidget::GetZoomStepLevel(step);
    if (TimeScale::IsFineZoomEnabled() && step < pSlider->maximum() && fits(zoomLevel)) {
        // Between that step and the next the largest level that still fits, so that the
        // keyframes fill the view, not a fifth of it.
        float low = zoomLevel;
        float high = CPlayerWidget::GetZoomStepLevel(step + 1);
        for (int i = 0; i < kFitIterations; ++i) {
            const auto middle = float(std::sqrt(double(low) * double(high)));
            if (middle <= low || middle >= high)
                break;
            (fits(middle) ? low : high) = middle;
        }
        zoomLevel = low;
    }
    // The slider may already stand there while the page was zoomed otherwise.
    if (m_pKeyframePage->GetZoomLevel() != zoomLevel)
        m_pKeyframePage->SetZoomLevel(zoomLevel);
    const int first = TimeScale::Position(times.front(), zoomLevel);
    const int last = TimeScale::Position(times.back(), zoomLevel);
    ScrollTo((first + last) / 2 - width / 2);
    return true;
}

bool CTimelineNavigator::StepToKeyframe(KeyframeStep step)
{
    if (!m_pKeyframePage || RoamWidgetUtils::IsPlaying())
        return false;
    const std::vector<double> times = CurrentKeyframeTimes();
    if (times.empty())
        return false;
    const double current = m_pKeyframePage->GetCurrentTime();
    double target = 0.0;
    switch (step) {
    case KeyframeStep::First:
        target = times.front();
        break;
    case KeyframeStep::Last:
        target = times.back();
        break;
    case KeyframeStep::Next: {
        const auto next =
            std::upper_bound(times.cbegin(), times.cend(), current + kSameTimeTolerance);
        if (next == times.cend())
            return false;
        target = *next;
        break;
    }
    case KeyframeStep::Previous: {
        const auto notBefore =
            std::lower_bound(times.cbegin(), times.cend(), current - kSameTimeTolerance);
        if (notBefore == times.cbegin())
            return false;
        target = *std::prev(notBefore);
        break;
    }
    }
    return SetTime(target);
}

bool CTimelineNavigator::StepTicks(int ticks, bool longTicks)
{
    if (!m_pKeyframePage || RoamWidgetUtils::IsPlaying())
        return false;
    double target = 0.0;
    if (!TickTimeFrom(m_pKeyframePage->GetCurrentTime(), ticks, longTicks,
                      m_pKeyframePage->GetZoomLevel(), target)) {
        return false;
    }
    return SetTime(target);
}

bool CTimelineNavigator::TickTimeFrom(double time, int ticks, bool longTicks, float zoomLevel,
                                      double &target)
{
    if (ticks == 0)
        return false;
    TimeRulerConfiguration config;
    TimeScale::Configure(zoomLevel, config);
    const double tick = double(config.tickDuration);
    const int size = longTicks ? std::max(1, config.longTickInterval) : 1;
    // Off a tick (a typed 12.34 s), the first step lands on the nearest tick that way.
    const double index = time / tick;
    double base = std::round(index);
    if (std::fabs(index - base) > 1e-6)
        base = ticks > 0 ? std::floor(index) : std::ceil(index);
    const double step = double(ticks) * size;
    // Multiples of a tick as the ruler computes them, so a drag finds them equal.
    const double found = std::round(std::max(0.0, (base + step) * tick) / tick) * tick;
    if (found > TimeScale::kLatestTime || found == time)
        return false;
    target = found;
    return true;
}

bool CTimelineNavigator::ZoomAround(int steps, const QPoint &globalPos)
{
    if (!m_pKeyframePage || RoamWidgetUtils::IsPlaying() || steps == 0)
        return false;
    CPlayerWidget *pPlayer = m_pKeyframePage->GetPlayerWidget();
    QSlider *pSlider = pPlayer ? pPlayer->GetZoomSlider() : nullptr;
    CTimelineWidget *pTimeline = m_pKeyframePage->GetTimelineWidget();
    if (!pSlider || !pTimeline || !pTimeline->parentWidget())
        return false;
    // Fine zoom leaves the page between two steps, the slider on the lower: that one is the
    // first step down.
    const float current = m_pKeyframePage->GetZoomLevel();
    int base = pSlider->value();
    const bool between =
        TimeScale::IsFineZoomEnabled() && current > CPlayerWidget::GetZoomStepLevel(base);
    if (between && steps < 0)
        ++base;
    const int value = std::clamp(base + steps, pSlider->minimum(), pSlider->maximum());
    if (value == pSlider->value() && !between)
        return false;
    if (CPlayerWidget::GetZoomStepLevel(value) == current)
        return false;
    // The time under the cursor, unsnapped, and where the cursor is in the view.
    const int viewX = pTimeline->parentWidget()->mapFromGlobal(globalPos).x();
    const double time =
        pTimeline->mapFromGlobal(globalPos).x() / PixelsPerSecond(m_pKeyframePage->GetZoomLevel());
    if (value != pSlider->value())
        pSlider->setValue(value);
    else
        m_pKeyframePage->SetZoomLevel(CPlayerWidget::GetZoomStepLevel(value));
    const double contentX = time * PixelsPerSecond(m_pKeyframePage->GetZoomLevel());
    ScrollTo(int(std::lround(contentX)) - viewX);
    return true;
}

bool CTimelineNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && OnWheel(static_cast<QWheelEvent *>(event)))
        return true;
    if (event->type() == QEvent::KeyPress && m_pKeyframePage
        && watched == m_pKeyframePage->GetGanttChartWidget()
        && OnKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

bool CTimelineNavigator::OnWheel(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    // Ctrl+wheel never scrolls the rows, also when the zoom is refused.
    event->accept();
    if (RoamWidgetUtils::IsPlaying())
        return true;
    m_wheelRemainder += event->angleDelta().y();
    const int steps = m_wheelRemainder / kWheelStep;
    m_wheelRemainder -= steps * kWheelStep;
    if (steps != 0)
        ZoomAround(steps, event->globalPosition().toPoint());
    return true;
}

bool CTimelineNavigator::OnKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int direction = event->key() == Qt::Key_Right ? 1 : -1;
        if (modifiers == Qt::ControlModifier)
            StepToKeyframe(direction > 0 ? KeyframeStep::Next : KeyframeStep::Previous);
        else if (modifiers == Qt::ShiftModifier)
            StepTicks(direction, true);
        else if (modifiers == Qt::NoModifier)
            StepTicks(direction, false);
        else
            return false;
        return true;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        if (modifiers != Qt::NoModifier)
            return false;
        StepToKeyframe(event->key() == Qt::Key_Home ? KeyframeStep::First : KeyframeStep::Last);
        return true;
    case Qt::Key_F:
        if (modifiers != Qt::NoModifier)
            return false;
        ZoomToFit();
        return true;
    default:
        return false;
    }
}

void CTimelineNavigator::SetTabOrder()
{
    // List, player bar, timeline, keyframe tools: the order they stand on screen.
    QList<QWidget *> stops;
    if (m_pSchemePage)
        CollectTabStops(m_pSchemePage->layout(), stops);
    if (CPlayerWidget *pPlayer = m_pKeyframePage->GetPlayerWidget())
        CollectTabStops(pPlayer->layout(), stops);
    // The ruler and the indicator hand their focus to the chart. Qt skips them while the
    // chart has focus, so just before it in the chain they lead Tab into the chart; anywhere
    // else they would draw Tab back into it from the keyframe tools.
    if (CTimelineWidget *pTimeline = m_pKeyframePage->GetTimelineWidget())
        stops.append(pTimeline);
    auto *pIndicator = m_pKeyframePage->findChild<CTimeIndicatorWidget *>();
    if (pIndicator)
        stops.append(pIndicator);
    if (CGanttChartWidget *pChart = m_pKeyframePage->GetGanttChartWidget())
        stops.append(pChart);
    if (CKeyframeToolsWidget *pTools = m_pKeyframePage->GetKeyframeToolsWidget())
        CollectTabStops(pTools->layout(), stops);
    // Qt orders no widget without a focus policy; the indicator keeps none of its own.
    const Qt::FocusPolicy indicatorPolicy = pIndicator ? pIndicator->focusPolicy() : Qt::NoFocus;
    if (pIndicator)
        pIndicator->setFocusPolicy(Qt::ClickFocus);
    for (int i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
    if (pIndicator)
        pIndicator->setFocusPolicy(indicatorPolicy);
}

std::vector<double> CTimelineNavigator::CurrentKeyframeTimes() const
{
    std::vector<double> times;
    QTreeView *pTreeView = m_pSchemePage ? m_pSchemePage->GetTreeView() : nullptr;
    QStandardItemModel *pModel = m_pSchemePage ? m_pSchemePage->GetTreeModel() : nullptr;
    if (!pTreeView || !pModel)
        return times;
    auto *pItem = dynamic_cast<CRoamTreeItem *>(pModel->itemFromIndex(pTreeView->currentIndex()));
    CGanttChartRowWidget *pRow = pItem ? pItem->GetGanttChartRowWidget() : nullptr;
    if (!pRow)
        return times;
    QList<CKeyframeWidget *> markers;
    pRow->GetKeyframeWidgets(markers);
    for (const CKeyframeWidget *pMarker : qAsConst(markers)) {
        // Times past the editor's reach are kept in the store but cannot be shown.
        const double time = pMarker ? pMarker->GetTime() : -1.0;
        if (time >= 0.0 && time <= TimeScale::kLatestTime)
            times.push_back(time);
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

bool CTimelineNavigator::SetTime(double time)
{
    // On its own page, as a drag of the indicator does: the panel around it reports the time.
    m_pKeyframePage->SetCurrentTime(time);
    m_pKeyframePage->UpdateTimeIndicatorHeight();
    return true;
}

void CTimelineNavigator::ScrollTo(int contentX)
{
    ContainerScrollArea *pRowArea = m_pKeyframePage->GetGanttChartScrollArea();
    QScrollBar *pBar = pRowArea ? pRowArea->horizontalScrollBar() : nullptr;
    if (!pBar)
        return;
    const int target = std::max(pBar->minimum(), contentX);
    if (target > pBar->maximum())
        m_pKeyframePage->ExtendTimelineWidth(target - pBar->maximum());
    pBar->setValue(std::min(target, pBar->maximum()));
}

} // namespace quilo
