// SPDX-License-Identifier: BSD-3-Clause
#include "TimelinePointer.h"

#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeTiming.h"
#include "KeyframeWidget.h"
#include "Navigation/TimeScale.h"
#include "RoamSchemeEditor.h"
#include "SchemeRows.h"
#include "SelectionEdits.h"
#include "TimeRulerWidget.h"
#include "TimelineWidget.h"

#include <QuiloRoam/RoamScheme.h>
#include <pelta/MathUtils.h>

#include <QApplication>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <iterator>

namespace quilo {

namespace {
// Watches the ruler, the chart and the chart's rows through an event filter, turning clicks into
// time changes and hovers into segment tool tips. A click is spread over several events: a press
// records the widget and position, a move as far as the drag distance drops the widget, and a
// release on the same widget sets the page's time. Tool tips are worked out from the scheme's
// keyframes when Qt asks for them. Only a tip that is shown and a menu request taken over here are
// kept from the widget.
constexpr double kKilometresPerHourPerMetrePerSecond = 3.6;
// A drag of the indicator stops here too, with the same tolerance.
constexpr double kLatestTimeTolerance = 0.01;
// On a row these belong to selecting; a click with them does not move the time.
constexpr Qt::KeyboardModifiers kSelectionModifiers =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;

// Both figures belong to the same zoom level: a tick of 1 s drawn over 10 pixels, say, gives 0.1 s
// per pixel. The cast keeps the division in floating point.
double SecondsPerPixel(float zoomLevel)
{
    TimeRulerConfiguration config;
    TimeScale::Configure(zoomLevel, config);
    return double(config.tickDuration) / config.tickSpacing;
}
} // namespace

// Without a page nothing is watched. pEditor must be non-null and outlive this object;
// pSelectionEdits may be null, and menu requests then stay with the rows.
TimelinePointer::TimelinePointer(CKeyframeManagerPage *pPage, const RoamSchemeEditor *pEditor,
                                 SelectionEdits *pSelectionEdits, QObject *parent)
    : QObject(parent), m_pPage(pPage), m_pEditor(pEditor), m_pSelectionEdits(pSelectionEdits)
{
    if (!m_pPage)
        return;
    if (CTimelineWidget *pTimeline = m_pPage->GetTimelineWidget())
        m_pRuler = pTimeline->findChild<CTimeRulerWidget *>();
    m_pChart = m_pPage->GetGanttChartWidget();
    if (m_pRuler)
        m_pRuler->installEventFilter(this);
    if (m_pChart) {
        // Rows come and go with the schemes: each one is watched as it joins the chart.
        m_pChart->installEventFilter(this);
        // Rows already in the chart send no further ChildAdded, so they are hooked here. Direct
        // children only, matching the parent test in eventFilter.
        const QList<CGanttChartRowWidget *> rows =
            m_pChart->findChildren<CGanttChartRowWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (CGanttChartRowWidget *pRow : rows)
            pRow->installEventFilter(this);
    }
}

TimelinePointer::~TimelinePointer()
{
    if (m_pRuler)
        m_pRuler->removeEventFilter(this);
    if (m_pChart) {
        m_pChart->removeEventFilter(this);
        const QList<CGanttChartRowWidget *> rows =
            m_pChart->findChildren<CGanttChartRowWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (CGanttChartRowWidget *pRow : rows)
            pRow->removeEventFilter(this);
    }
}

// Metres over seconds is m/s: 120 / 4.6 gives 26.09, times 3.6 is 93.9 km/h. The duration is a
// divisor and must not be zero; the tool tip passes the gap between two neighbouring map keys,
// which is above zero.
QString TimelinePointer::SegmentText(double metres, double seconds)
{
    return QCoreApplication::translate("quilo::CRoamPanel", "%1 m \u00b7 %2 s \u00b7 %3 km/h")
        .arg(metres, 0, 'f', 1)
        .arg(seconds, 0, 'f', 2)
        .arg(metres / seconds * kKilometresPerHourPerMetrePerSecond, 0, 'f', 1);
}

bool TimelinePointer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pChart) {
        if (event->type() == QEvent::ChildAdded) {
            QObject *pChild = static_cast<QChildEvent *>(event)->child();
            // ChildAdded can arrive while the child is still being constructed, too early to cast
            // it to the row type. So each widget is hooked, and the tool tip tests for a row
            // later.
            if (pChild->isWidgetType())
                pChild->installEventFilter(this);
        }
        return false;
    }
    auto *pWidget = qobject_cast<QWidget *>(watched);
    if (!pWidget || (watched != m_pRuler && watched->parent() != m_pChart))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        OnPress(pWidget, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseMove:
        // Manhattan length adds both axes: 6 pixels across and 4 down count as 10. Once dropped,
        // the click stays dropped even if the pointer returns to where it began.
        if (m_pPressed
            && (static_cast<QMouseEvent *>(event)->pos() - m_pressPos).manhattanLength()
                   >= QApplication::startDragDistance())
            m_pPressed = nullptr;
        break;
    case QEvent::MouseButtonRelease:
        OnRelease(pWidget, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::ToolTip:
        if (auto *pRow = qobject_cast<CGanttChartRowWidget *>(pWidget))
            return ShowSegmentToolTip(pRow, static_cast<QHelpEvent *>(event));
        break;
    case QEvent::ContextMenu:
        // Also one a marker passed on to its row.
        if (m_pSelectionEdits && watched != m_pRuler && !RoamWidgetUtils::IsPlaying()) {
            // Once the request's delivery is over: what the menu does may replace the markers.
            const QPoint globalPos = static_cast<QContextMenuEvent *>(event)->globalPos();
            // The event no longer exists when the queued call runs, so the lambda carries a copy
            // of the position and a guarded pointer.
            const QPointer<SelectionEdits> pEdits = m_pSelectionEdits;
            QMetaObject::invokeMethod(
                m_pSelectionEdits,
                [pEdits, globalPos] {
                    if (pEdits)
                        pEdits->ShowMenu(globalPos);
                },
                Qt::QueuedConnection);
            return true;
        }
        break;
    default:
        break;
    }
    // Whatever else the widget does with the event, it still does.
    return false;
}

void TimelinePointer::OnPress(QWidget *pWidget, const QMouseEvent *event)
{
    // A new press ends the open click, so pressing a second button while the left one is held
    // cancels it.
    m_pPressed = nullptr;
    if (event->button() != Qt::LeftButton || RoamWidgetUtils::IsPlaying())
        return;
    if (pWidget != m_pRuler) {
        // A press on a marker reaches its row as well, once the marker lets it go by.
        if (qobject_cast<CKeyframeWidget *>(pWidget->childAt(event->pos())))
            return;
        if (event->modifiers() & kSelectionModifiers)
            return;
    }
    m_pPressed = pWidget;
    // This position, not the release's, decides the new time, so a small wobble during the click
    // does not shift it.
    m_pressPos = event->pos();
}

void TimelinePointer::OnRelease(QWidget *pWidget, const QMouseEvent *event)
{
    if (m_pPressed != pWidget || event->button() != Qt::LeftButton) {
        // On a release, buttons() holds only what is still down. With nothing held no click can be
        // open; otherwise the record stays for the release to come.
        if (event->buttons() == Qt::NoButton)
            m_pPressed = nullptr;
        return;
    }
    m_pPressed = nullptr;
    if (!m_pPage || !m_pEditor->IsEditingEnabled() || RoamWidgetUtils::IsPlaying())
        return;
    // Ruler and rows both span the timeline from content position 0.
    const double time = TimeScale::Time(m_pressPos.x(), m_pPage->GetZoomLevel());
    if (time < 0.0
        || pelta::MathUtils::IsGreaterThan(time, TimeScale::kLatestTime, kLatestTimeTolerance))
        return;
    if (time == m_pPage->GetCurrentTime())
        return;
    m_pPage->SetCurrentTime(time);
    m_pPage->UpdateTimeIndicatorHeight();
}

bool TimelinePointer::ShowSegmentToolTip(CGanttChartRowWidget *pRow, const QHelpEvent *event) const
{
    if (!m_pPage)
        return false;
    // Holding the shared pointer keeps the scheme alive while its keyframe map is read by
    // reference below.
    const std::shared_ptr<CRoamScheme> pRoamScheme =
        m_pEditor->FindScheme(SchemeRows::NameOf(pRow));
    if (!pRoamScheme)
        return false;
    const float zoom = m_pPage->GetZoomLevel();
    const double time = event->pos().x() * SecondsPerPixel(zoom);
    const std::map<double, CameraPositionParam> &keyframes = pRoamScheme->GetSchemeData();
    // The first keyframe later than the pointer. With keyframes at 0, 4.6 and 10, time 4.6 finds
    // 10 and so the segment 4.6 to 10; 12 finds the end, where no segment lies. An empty map ends
    // here too, and beyond this test std::prev is valid.
    const auto to = keyframes.upper_bound(time);
    if (to == keyframes.begin() || to == keyframes.end()) {
        QToolTip::hideText();
        return false;
    }
    const auto from = std::prev(to);
    const int left = TimeScale::Position(from->first, zoom);
    // Two keyframes can fall on one pixel; the width of at least 1 below keeps the rectangle from
    // being empty, as Qt ties a tip only to a non-empty one.
    const int right = TimeScale::Position(to->first, zoom);
    // The tip goes when the pointer leaves the segment, and changes when it enters another.
    QToolTip::showText(event->globalPos(),
                       SegmentText(EyeDistance(from->second, to->second), to->first - from->first),
                       pRow, QRect(left, 0, std::max(1, right - left), pRow->height()));
    return true;
}

} // namespace quilo
