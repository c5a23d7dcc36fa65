// SPDX-License-Identifier: BSD-3-Clause
// Ctrl+wheel zoom against the slider's zoom step, and a wheel step that scrolls
// the scheme list and the Gantt rows together against one bare scroll area.
#include "Fixtures.h"
#include "ResultTable.h"
#include "Scenarios.h"

#include "KeyframeManagerPage.h"
#include "PlayerWidget.h"
#include "RoamPanel.h"
#include "RoamSchemeManagerPage.h"

#include <QApplication>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTreeView>
#include <QWheelEvent>

namespace roambench {

namespace {
constexpr int kSchemes = 100;
constexpr int kKeyframes = 1000;
// A wheel step is timed with few keyframes a row and with many.
constexpr int kScrollKeyframes[] = {10, kKeyframes};
constexpr int kRepetitions = 3;
constexpr int kZoomIterations = 2;
constexpr int kScrollIterations = 50;
constexpr int kNotch = 120;
constexpr int kStartStep = 4; // zoom 1
constexpr double kMaxScrollSeconds = 0.002;

void SendWheel(QWidget *pTarget, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPoint pos(pTarget->width() / 2, 10);
    QWheelEvent event(QPointF(pos), QPointF(pTarget->mapToGlobal(pos)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pTarget, &event);
}

QSlider *ZoomSlider(const ShownPanel &panel)
{
    quilo::CKeyframeManagerPage *pPage = panel.Page();
    return pPage && pPage->GetPlayerWidget() ? pPage->GetPlayerWidget()->GetZoomSlider() : nullptr;
}

QWidget *RowViewport(const ShownPanel &panel)
{
    quilo::CKeyframeManagerPage *pPage = panel.Page();
    return pPage && pPage->GetGanttChartScrollArea() ? pPage->GetGanttChartScrollArea()->viewport()
                                                     : nullptr;
}

// Times one step in and one out per iteration, events processed after each.
template <typename In, typename Out>
void TimeInAndOut(benchmark::State &state, In stepIn, Out stepOut)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        stepIn();
        FlushEvents();
        stepOut();
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
}

// Times one wheel notch per iteration, up and down in turn so that each moves.
void TimeWheelSteps(benchmark::State &state, QWidget *pTarget)
{
    int direction = 1;
    for (auto _ : state) {
        const auto start = Clock::now();
        SendWheel(pTarget, direction * kNotch, Qt::NoModifier);
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
        direction = -direction;
    }
}

bool Ready(benchmark::State &state, const ShownPanel &panel, int keyframes = kKeyframes)
{
    if (!ZoomSlider(panel) || !RowViewport(panel) || panel.MarkerCount() != kSchemes * keyframes) {
        state.SkipWithError("the panel was not filled");
        return false;
    }
    return true;
}

// Ctrl+wheel one notch in and one out over the Gantt rows.
void WheelZoom(benchmark::State &state)
{
    ShownPanel panel(kSchemes, kKeyframes);
    if (!Ready(state, panel))
        return;
    QSlider *pSlider = ZoomSlider(panel);
    QWidget *pViewport = RowViewport(panel);
    SendWheel(pViewport, kNotch, Qt::ControlModifier);
    FlushEvents();
    const bool zoomed = pSlider->value() == kStartStep + 1 && panel.Page()->GetZoomLevel() == 2.0f;
    SendWheel(pViewport, -kNotch, Qt::ControlModifier);
    FlushEvents();
    if (!zoomed || pSlider->value() != kStartStep) {
        state.SkipWithError("Ctrl+wheel does not step the zoom");
        return;
    }
    TimeInAndOut(
        state, [pViewport] { SendWheel(pViewport, kNotch, Qt::ControlModifier); },
        [pViewport] { SendWheel(pViewport, -kNotch, Qt::ControlModifier); });
}

// The floor: the slider one step in and one out, in the same panel.
void SliderZoom(benchmark::State &state)
{
    ShownPanel panel(kSchemes, kKeyframes);
    if (!Ready(state, panel))
        return;
    QSlider *pSlider = ZoomSlider(panel);
    TimeInAndOut(
        state, [pSlider] { pSlider->setValue(kStartStep + 1); },
        [pSlider] { pSlider->setValue(kStartStep); });
}

// One wheel notch over the Gantt rows, which scrolls the scheme list along;
// down and up in turn, so each step moves both sides.
void SyncedScroll(benchmark::State &state, int keyframes)
{
    ShownPanel panel(kSchemes, keyframes);
    if (!Ready(state, panel, keyframes))
        return;
    QWidget *pViewport = RowViewport(panel);
    QTreeView *pTree = panel.Panel()->findChild<quilo::CRoamSchemeManagerPage *>()->GetTreeView();
    QScrollBar *pRowBar = panel.Page()->GetGanttChartScrollArea()->verticalScrollBar();
    SendWheel(pViewport, -kNotch, Qt::NoModifier);
    FlushEvents();
    if (pRowBar->value() == 0 || pTree->verticalScrollBar()->value() != pRowBar->value()) {
        state.SkipWithError("the list does not follow the Gantt rows");
        return;
    }
    TimeWheelSteps(state, pViewport);
}

// The floor: one wheel notch over a bare scroll area of as many rows and widgets.
void BareScroll(benchmark::State &state, int keyframes)
{
    HostWindow host;
    BareGrid grid(host.Window(), kSchemes, MarkerLefts(keyframes, 1.0f));
    FlushEvents();
    auto *pArea = qobject_cast<QScrollArea *>(grid.Content()->parentWidget()->parentWidget());
    if (!pArea) {
        state.SkipWithError("no scroll area");
        return;
    }
    SendWheel(pArea->viewport(), -kNotch, Qt::NoModifier);
    FlushEvents();
    TimeWheelSteps(state, pArea->viewport());
}
} // namespace

void RegisterNavigation(ResultTable &table)
{
    const std::string size = Thousands(kSchemes) + " × " + Thousands(kKeyframes);
    RegisterTimed("wheelzoom/panel", WheelZoom, kZoomIterations, kRepetitions);
    RegisterTimed("wheelzoom/slider", SliderZoom, kZoomIterations, kRepetitions);
    table.AddRow({"Ctrl+wheel zoom 1 -> 2 -> 1", size, "wheelzoom/panel", "wheelzoom/slider", 1.0,
                  Target{1.5, 0.0}, Unit::Seconds});
    for (int keyframes : kScrollKeyframes) {
        const std::string name = std::to_string(kSchemes) + "x" + std::to_string(keyframes);
        RegisterTimed(
            "scroll/synced/" + name,
            [keyframes](benchmark::State &s) { SyncedScroll(s, keyframes); }, kScrollIterations,
            kRepetitions);
        RegisterTimed(
            "scroll/floor/" + name, [keyframes](benchmark::State &s) { BareScroll(s, keyframes); },
            kScrollIterations, kRepetitions);
        table.AddRow({"wheel step, list follows",
                      Thousands(kSchemes) + " × " + Thousands(keyframes), "scroll/synced/" + name,
                      "scroll/floor/" + name, 1.0, Target{0.0, kMaxScrollSeconds}, Unit::Seconds});
    }
    table.AddLegend("Ctrl+wheel zoom: against the slider stepping the same panel in and out");
    table.AddLegend("wheel step: against one notch over a bare scroll area of as many rows and "
                    "widgets, nothing following it");
}

} // namespace roambench
