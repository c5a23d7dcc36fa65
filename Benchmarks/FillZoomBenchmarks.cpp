// SPDX-License-Identifier: BSD-3-Clause
// Filling the panel from the store and zooming it, against bare widgets in rows.
#include "Fixtures.h"
#include "ResultTable.h"
#include "Scenarios.h"

#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "RoamPanel.h"
#include "RoamWidgetUtils.h"

#include <QMainWindow>

namespace roambench {

namespace {

// Times how long the panel takes to fill from a store and to zoom in and out, at two sizes, next
// to bare widgets doing the same. The panel runs first make sure that the expected markers exist,
// since a half-empty panel would look fast. Fills build a new window in every iteration, whereas
// zooms reuse one window and return to the starting level each time. RegisterFillAndZoom makes a
// panel run, a floor run and a table row from each size.
struct Size
{
    int schemes;
    int keyframes;
    int repetitions;
};

// That is 10,000 markers measured five times and 100,000 measured three times.
constexpr Size kSizes[] = {{20, 500, 5}, {100, 1000, 3}};
constexpr float kZoomIn = 2.0f;
constexpr float kZoomStart = 1.0f;

// Gives 100x1000, the form used inside benchmark names; SizeLabel writes 100 × 1,000 for the
// table.
std::string SizeName(const Size &size)
{
    return std::to_string(size.schemes) + "x" + std::to_string(size.keyframes);
}

std::string SizeLabel(const Size &size)
{
    return Thousands(size.schemes) + " × " + Thousands(size.keyframes);
}

// Our fill: the first ShowRoamPanel builds the panel and loads every scheme.
void FillPanel(benchmark::State &state, Size size)
{
    // Filled once, outside the loop. It installs itself as the scheme manager's instance, which is
    // where the panel gets its schemes.
    MemoryStore store(size.schemes, size.keyframes);
    for (auto _ : state) {
        // A new window for each iteration, so that the panel is built from nothing every time. It
        // is already shown and settled when the clock starts.
        auto host = std::make_unique<HostWindow>();
        OpenDocument document;
        const auto start = Clock::now();
        quilo::RoamWidgetUtils::ShowRoamPanel(&document);
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));

        quilo::CRoamPanel *pPanel = quilo::RoamWidgetUtils::GetRoamPanel();
        // A missing panel counts as zero markers and so fails the check below.
        const int markers = pPanel ? pPanel->findChildren<quilo::CKeyframeWidget *>().size() : 0;
        if (markers != size.schemes * size.keyframes) {
            state.SkipWithError(("the panel shows " + std::to_string(markers) + " of "
                                 + std::to_string(size.schemes * size.keyframes) + " markers")
                                    .c_str());
            break;
        }
        // Torn down after the clock is read, and while the document still exists.
        host.reset();
    }
}

// The positions are worked out before the loop, so the time covers creating, showing and laying
// out the widgets.
void FillFloor(benchmark::State &state, Size size)
{
    const std::vector<int> lefts = MarkerLefts(size.keyframes, kZoomStart);
    for (auto _ : state) {
        auto host = std::make_unique<HostWindow>();
        const auto start = Clock::now();
        BareGrid grid(host->Window(), size.schemes, lefts);
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
        host.reset();
    }
}

// Whether the markers of the first row sit where the zoom level puts them.
bool MarkersFollowZoom(const ShownPanel &panel, float zoom)
{
    // The first two markers stand at 0 and 1 second, so together they show both the origin and the
    // spacing at this zoom.
    const auto markers = panel.Panel()->findChildren<quilo::CKeyframeWidget *>();
    const std::vector<int> lefts = MarkerLefts(2, zoom);
    return markers.size() >= 2 && markers[0]->x() == lefts[0] && markers[1]->x() == lefts[1];
}

void ZoomPanel(benchmark::State &state, Size size)
{
    ShownPanel panel(size.schemes, size.keyframes);
    quilo::CKeyframeManagerPage *pPage = panel.Page();
    if (!pPage || panel.MarkerCount() != size.schemes * size.keyframes) {
        state.SkipWithError("the panel was not filled");
        return;
    }
    // A trial round before any timing proves that markers really move, so the loop can do without
    // checks. It ends at zoom 1, where the loop expects to start.
    quilo::RoamWidgetUtils::SetZoomLevel(pPage, kZoomIn);
    FlushEvents();
    const bool zoomed = MarkersFollowZoom(panel, kZoomIn);
    quilo::RoamWidgetUtils::SetZoomLevel(pPage, kZoomStart);
    FlushEvents();
    if (!zoomed || !MarkersFollowZoom(panel, kZoomStart)) {
        state.SkipWithError("the markers do not follow the zoom level");
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        // One iteration is two zoom changes. Flushing after each makes the panel carry out both,
        // where a single flush at the end could merge their work.
        quilo::RoamWidgetUtils::SetZoomLevel(pPage, kZoomIn);
        FlushEvents();
        quilo::RoamWidgetUtils::SetZoomLevel(pPage, kZoomStart);
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
}

void ZoomFloor(benchmark::State &state, Size size)
{
    HostWindow host;
    BareGrid grid(host.Window(), size.schemes, MarkerLefts(size.keyframes, kZoomStart));
    FlushEvents();
    // Both lists are ready before the loop, which leaves only moves and events in the time.
    const std::vector<int> zoomedLefts = MarkerLefts(size.keyframes, kZoomIn);
    const std::vector<int> startLefts = MarkerLefts(size.keyframes, kZoomStart);
    for (auto _ : state) {
        const auto start = Clock::now();
        grid.MoveCells(zoomedLefts);
        FlushEvents();
        grid.MoveCells(startLefts);
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
}

} // namespace

void RegisterFillAndZoom(ResultTable &table)
{
    for (const Size &size : kSizes) {
        const std::string name = SizeName(size);
        const int iterations = 1;
        // The size is copied into the function, because the benchmark runs after this loop is
        // over.
        RegisterTimed(
            "fill/panel/" + name, [size](benchmark::State &s) { FillPanel(s, size); }, iterations,
            size.repetitions);
        RegisterTimed(
            "fill/floor/" + name, [size](benchmark::State &s) { FillFloor(s, size); }, iterations,
            size.repetitions);
        table.AddRow({"fill", SizeLabel(size), "fill/panel/" + name, "fill/floor/" + name, 1.0,
                      Target{1.5, 0.0}, Unit::Seconds});
    }
    for (const Size &size : kSizes) {
        const std::string name = SizeName(size);
        // Two rounds for the size with 1,000 keyframes, five for the one with 500.
        const int iterations = size.keyframes >= 1000 ? 2 : 5;
        RegisterTimed(
            "zoom/panel/" + name, [size](benchmark::State &s) { ZoomPanel(s, size); }, iterations,
            size.repetitions);
        RegisterTimed(
            "zoom/floor/" + name, [size](benchmark::State &s) { ZoomFloor(s, size); }, iterations,
            size.repetitions);
        table.AddRow({"zoom 1 -> 2 -> 1", SizeLabel(size), "zoom/panel/" + name,
                      "zoom/floor/" + name, 1.0, Target{1.5, 0.0}, Unit::Seconds});
    }
    table.AddLegend("fill: creating and showing as many bare 18 x 18 widgets, in as many rows "
                    "of a vertical layout, scrolled and docked like the panel");
    table.AddLegend("zoom: moving those bare widgets to the zoom-2 positions and back, events "
                    "processed after each move");
}

} // namespace roambench
