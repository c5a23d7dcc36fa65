// SPDX-License-Identifier: BSD-3-Clause
// Dragging the time indicator one tick, and the hit test of its press.
#include "Fixtures.h"
#include "ResultTable.h"
#include "Scenarios.h"

#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "RoamPanel.h"
#include "RoamWidgetUtils.h"
#include "TimeIndicatorWidget.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMouseEvent>

namespace roambench {

namespace {

// The number of markers in a panel is the product of the two: 20 schemes of 500 keyframes make
// 10,000.
struct Size
{
    int schemes;
    int keyframes;
};

constexpr Size kDragSize = {20, 500};
// The smaller size must come first: RegisterIndicator takes the two entries as start and end of
// the growth row.
constexpr Size kHitSizes[] = {{20, 500}, {100, 1000}};
constexpr double kDragStartTime = 4.0;
// The press lands on the indicator's triangle, over the ruler, where no marker lies.
constexpr int kPressY = 5;
// Between the markers of keyframes 0 and 1 (left edges -9 and 71 at zoom 1).
constexpr int kGapX = 40;
constexpr double kDragTargetSeconds = 1e-3;
constexpr int kDragIterations = 200;
constexpr int kHitIterations = 20;
constexpr int kRepetitions = 5;

std::string SizeName(const Size &size)
{
    return std::to_string(size.schemes) + "x" + std::to_string(size.keyframes);
}

// The width of a tick in pixels, read from the ruler's own configuration so that a drag step stays
// one tick at whatever zoom the page has.
int TickSpacing(float zoom)
{
    quilo::TimeRulerConfiguration config;
    quilo::RoamWidgetUtils::GetTimeRulerConfiguration(zoom, config);
    return config.tickSpacing;
}

// Takes a global point and maps it at the moment of sending, because the indicator moves during
// the drag and a local position computed earlier would be out of date. The event is delivered
// synchronously, before the function returns.
void SendMouse(QWidget *pWidget, QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons)
{
    // Following Qt's convention, a move names no button of its own and reports the held ones in
    // buttons, while a release names the left button although buttons no longer contains it.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pWidget->mapFromGlobal(global), global, button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &event);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *pWidget) { pWidget->installEventFilter(this); }
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        // The base class returns false, so the event still reaches the widget and the painting
        // goes on as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    int m_count = 0;
};

// The press, one checked step there and back, and the release all lie outside the timed loop. The
// button counts as held throughout, so every timed move continues the same drag.
void DragStep(benchmark::State &state)
{
    ShownPanel panel(kDragSize.schemes, kDragSize.keyframes);
    quilo::CKeyframeManagerPage *pPage = panel.Page();
    auto *pIndicator = pPage ? pPage->findChild<quilo::CTimeIndicatorWidget *>() : nullptr;
    if (!pIndicator || panel.MarkerCount() != kDragSize.schemes * kDragSize.keyframes) {
        state.SkipWithError("the panel was not filled or has no time indicator");
        return;
    }
    pPage->SetCurrentTime(kDragStartTime);
    // The indicator must have reached its place for the start time before its position is mapped
    // to the screen below.
    FlushEvents();
    const QPoint press = pIndicator->mapToGlobal(QPoint(pIndicator->width() / 2, kPressY));
    // Both points are fixed on the screen. Moving between them shifts the pointer by exactly one
    // tick, wherever the indicator itself is at that moment.
    const QPoint stepped = press + QPoint(TickSpacing(pPage->GetZoomLevel()), 0);
    SendMouse(pIndicator, QEvent::MouseButtonPress, press, Qt::LeftButton);

    // One step there and back, checked: the time moves a tick and the indicator repaints.
    PaintCounter paints(pIndicator);
    SendMouse(pIndicator, QEvent::MouseMove, stepped, Qt::LeftButton);
    FlushEvents();
    const double steppedTime = pPage->GetCurrentTime();
    SendMouse(pIndicator, QEvent::MouseMove, press, Qt::LeftButton);
    FlushEvents();
    // The time must rise with the step and fall again on the way back, with at least one repaint
    // for each of the two moves. Otherwise the loop would time events that change nothing.
    if (steppedTime <= kDragStartTime || pPage->GetCurrentTime() >= steppedTime
        || paints.Count() < 2) {
        state.SkipWithError("a drag step does not move the time indicator by a tick");
        return;
    }

    bool there = false;
    for (auto _ : state) {
        // Alternates the target so that each iteration moves a full tick; sending the same point
        // twice would leave the indicator where it is. It also keeps the indicator near its start,
        // however many iterations run.
        there = !there;
        const auto start = Clock::now();
        SendMouse(pIndicator, QEvent::MouseMove, there ? stepped : press, Qt::LeftButton);
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
    // Released at the point of the last move, so that the release adds no further step.
    SendMouse(pIndicator, QEvent::MouseButtonRelease, there ? stepped : press, Qt::NoButton);
}

// A bare widget of the indicator's size moved a tick over the same panel.
void DragFloor(benchmark::State &state)
{
    ShownPanel panel(kDragSize.schemes, kDragSize.keyframes);
    quilo::CKeyframeManagerPage *pPage = panel.Page();
    auto *pIndicator = pPage ? pPage->findChild<quilo::CTimeIndicatorWidget *>() : nullptr;
    if (!pIndicator) {
        state.SkipWithError("the page has no time indicator");
        return;
    }
    pPage->SetCurrentTime(kDragStartTime);
    FlushEvents();
    // Owned by the page and deleted with it.
    auto *pBare = new QWidget(pPage);
    pBare->setGeometry(pIndicator->geometry());
    // A child added to a parent that is already visible stays hidden until shown. Raising it puts
    // it above the page's other children, so that each move uncovers and repaints what lies
    // beneath, as a move of the indicator does.
    pBare->show();
    pBare->raise();
    FlushEvents();
    const QPoint from = pBare->pos();
    const QPoint to = from + QPoint(TickSpacing(pPage->GetZoomLevel()), 0);
    bool there = false;
    for (auto _ : state) {
        there = !there;
        const auto start = Clock::now();
        pBare->move(there ? to : from);
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
}

// Times a single lookup of a point that hits nothing, after checking that the lookup can tell a
// hit from a miss.
void HitTest(benchmark::State &state, Size size)
{
    ShownPanel panel(size.schemes, size.keyframes);
    quilo::CKeyframeManagerPage *pPage = panel.Page();
    auto *pIndicator = pPage ? pPage->findChild<quilo::CTimeIndicatorWidget *>() : nullptr;
    const auto markers = panel.Panel()->findChildren<quilo::CKeyframeWidget *>();
    if (!pIndicator || markers.size() != size.schemes * size.keyframes) {
        state.SkipWithError("the panel was not filled or has no time indicator");
        return;
    }
    // A point in the first row between its first two markers: a miss inside the
    // Gantt view tries every marker, the worst case.
    QWidget *pFirstRow = markers.first()->parentWidget();
    // At zoom 1 marker 0 ends at -9 + 18 = 9 and marker 1 starts at 71, so x = 40 lies in the gap
    // between them.
    const QPoint miss = pFirstRow->mapToGlobal(QPoint(kGapX, pFirstRow->height() / 2));
    quilo::CKeyframeWidget *pSecond = markers[1];
    // Both answers are needed: a lookup that always returned null would pass the first test alone.
    // The second also confirms that markers[1] is the marker found at its own centre.
    if (pIndicator->GetKeyFrameWidget(miss)
        || pIndicator->GetKeyFrameWidget(pSecond->mapToGlobal(pSecond->rect().center()))
               != pSecond) {
        state.SkipWithError("the hit test does not find the marker under the point");
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        quilo::CKeyframeWidget *pHit = pIndicator->GetKeyFrameWidget(miss);
        state.SetIterationTime(Seconds(Clock::now() - start));
        benchmark::DoNotOptimize(pHit);
    }
}

// The plain linear hit test: map the point into each bare widget in turn.
void HitFloor(benchmark::State &state, Size size)
{
    HostWindow host;
    BareGrid grid(host.Window(), size.schemes, MarkerLefts(size.keyframes, 1.0f));
    FlushEvents();
    QWidget *pFirstRow = grid.Cells().front()->parentWidget();
    const QPoint miss = pFirstRow->mapToGlobal(QPoint(kGapX, pFirstRow->height() / 2));
    // No cell contains the point, so the inner loop runs to the end: 10,000 mappings for 20 x 500,
    // and 100,000 for 100 x 1,000.
    for (auto _ : state) {
        const auto start = Clock::now();
        QWidget *pHit = nullptr;
        for (QWidget *pCell : grid.Cells()) {
            const QPoint p = pCell->mapFromGlobal(miss);
            if (p.x() >= 0 && p.y() >= 0 && p.x() <= pCell->width() && p.y() <= pCell->height()) {
                pHit = pCell;
                break;
            }
        }
        state.SetIterationTime(Seconds(Clock::now() - start));
        benchmark::DoNotOptimize(pHit);
    }
}

} // namespace

// Pairs each benchmark with its floor by name. The press hit test rows carry no limit of their
// own; the growth row judges how the lookup scales.
void RegisterIndicator(ResultTable &table)
{
    RegisterTimed("drag/indicator", DragStep, kDragIterations, kRepetitions);
    RegisterTimed("drag/floor", DragFloor, kDragIterations, kRepetitions);
    table.AddRow({"indicator drag step",
                  Thousands(kDragSize.schemes * kDragSize.keyframes) + " markers", "drag/indicator",
                  "drag/floor", 1.0, Target{0.0, kDragTargetSeconds}, Unit::Seconds});
    for (const Size &size : kHitSizes) {
        const std::string name = SizeName(size);
        RegisterTimed(
            "hit/indicator/" + name, [size](benchmark::State &s) { HitTest(s, size); },
            kHitIterations, kRepetitions);
        RegisterTimed(
            "hit/floor/" + name, [size](benchmark::State &s) { HitFloor(s, size); }, kHitIterations,
            kRepetitions);
        table.AddRow({"press hit test", Thousands(size.schemes * size.keyframes) + " markers",
                      "hit/indicator/" + name, "hit/floor/" + name, 1.0, Target{}, Unit::Seconds});
    }
    const Size &small = kHitSizes[0];
    const Size &large = kHitSizes[1];
    // 100,000 / 10,000 = 10, by which the small figure is multiplied before the comparison. A
    // ratio of 1.5 thus allows the large panel 15 times the small one's time. The cast keeps the
    // division from being done in integers.
    const double growth =
        double(large.schemes * large.keyframes) / (small.schemes * small.keyframes);
    table.AddRow({"hit test growth",
                  Thousands(small.schemes * small.keyframes) + " -> "
                      + Thousands(large.schemes * large.keyframes),
                  "hit/indicator/" + SizeName(large), "hit/indicator/" + SizeName(small), growth,
                  Target{1.5, 0.0}, Unit::Seconds});
    table.AddLegend("indicator drag step: a bare widget of the indicator's size moved one tick "
                    "over the same panel, repaint processed; target well inside a 60 Hz frame "
                    "(16.7 ms), aim under 1 ms");
    table.AddLegend("press hit test: mapping the point into as many bare widgets one by one; "
                    "growth: the small figure scaled linearly (ratio <= 1.5: linear at worst)");
}

} // namespace roambench
