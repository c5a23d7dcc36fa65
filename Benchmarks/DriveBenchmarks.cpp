// SPDX-License-Identifier: BSD-3-Clause
// Generating a drive-through along a 10 km road, against sampling its eye path.
#include "Fixtures.h"
#include "ResultTable.h"
#include "Scenarios.h"

#include "Drive/DriveThrough.h"

#include "KeyframeWidget.h"
#include "RoamPanel.h"
#include "RoamWidgetUtils.h"

#include <QUndoStack>

#include <cmath>

namespace roambench {

namespace {

constexpr int kIterations = 5;
constexpr int kRepetitions = 5;
constexpr double kRoadLength = 10000.0; // m, about
constexpr double kLeg = 500.0;          // between the points of intersection
constexpr double kRadius = 600.0;
constexpr double kSampleStep = 0.25; // the generator's finest look at the path

// A 10 km road winding left and right every 500 m, rising and falling 10 m
// every kilometre with 200 m vertical curves.
scene::Road TenKilometreRoad()
{
    scene::Road road;
    road.name = QStringLiteral("bench");
    road.designSpeed = 100.0;
    road.width = 7.5;
    road.lanes = 2;
    const int legs = static_cast<int>(kRoadLength / kLeg);
    for (int i = 0; i <= legs; ++i) {
        road.centreline.push_back(QPointF(i * kLeg, (i % 2) * 80.0));
        road.radii.push_back(i == 0 || i == legs ? 0.0 : kRadius);
    }
    for (int k = 0; k <= 10; ++k)
        road.profile.push_back({k * 1000.0, (k % 2) * 10.0, k == 0 || k == 10 ? 0.0 : 200.0});
    scene::BuildPlan(road);
    return road;
}

void Generate(benchmark::State &state)
{
    const scene::Road road = TenKilometreRoad();
    if (road.plan.empty()) {
        state.SkipWithError("the benchmark road does not build");
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        const drive::DriveResult result = drive::GenerateDrive(road);
        state.SetIterationTime(Seconds(Clock::now() - start));
        if (!result.ok || result.keyframes.size() < size_t(kRoadLength / 25.0)) {
            state.SkipWithError("the drive was not generated");
            break;
        }
        state.counters["keyframes"] = static_cast<double>(result.keyframes.size());
    }
}

// The eye's position at every sample step: what any generator that looks at
// the path that closely has to compute.
void GenerateFloor(benchmark::State &state)
{
    const scene::Road road = TenKilometreRoad();
    const double length = scene::Length(road);
    const double offset = scene::FirstLaneOffset(road, false);
    for (auto _ : state) {
        const auto start = Clock::now();
        double sum = 0.0;
        for (double s = 0.0; s <= length; s += kSampleStep) {
            const QPointF eye = scene::OffsetPointAt(road, s, offset);
            sum += eye.x() + eye.y() + scene::ElevationAt(road, s);
        }
        state.SetIterationTime(Seconds(Clock::now() - start));
        benchmark::DoNotOptimize(sum);
    }
}

constexpr int kRowSchemes = 20;
constexpr int kRowKeyframes = 500;

// The generated drive added to a shown panel of kRowSchemes x kRowKeyframes:
// one new row with its markers, through the editing path; undone between runs.
void AddRow(benchmark::State &state)
{
    const drive::DriveResult drive = drive::GenerateDrive(TenKilometreRoad());
    ShownPanel panel(kRowSchemes, kRowKeyframes);
    if (!drive.ok || !panel.Panel() || !quilo::RoamWidgetUtils::SetKeyframeEditingEnabled(true)) {
        state.SkipWithError("no panel with keyframe editing");
        return;
    }
    FlushEvents();
    const int before = panel.MarkerCount();
    const QString name = QStringLiteral("drive");
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool added = quilo::RoamWidgetUtils::AddSchemeWithKeyframes(name, drive.keyframes);
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
        if (!added || panel.MarkerCount() != before + static_cast<int>(drive.keyframes.size())) {
            state.SkipWithError("the drive's row does not show its markers");
            break;
        }
        quilo::RoamWidgetUtils::GetUndoStack()->undo();
        FlushEvents();
    }
    quilo::RoamWidgetUtils::SetKeyframeEditingEnabled(false);
}

// One row of as many bare widgets, docked and scrolled like the chart.
void AddRowFloor(benchmark::State &state)
{
    const size_t markers = drive::GenerateDrive(TenKilometreRoad()).keyframes.size();
    const std::vector<int> lefts = MarkerLefts(static_cast<int>(markers), 1.0f);
    for (auto _ : state) {
        auto host = std::make_unique<HostWindow>();
        const auto start = Clock::now();
        BareGrid grid(host->Window(), 1, lefts);
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
        host.reset();
    }
}

} // namespace

void RegisterDrive(ResultTable &table)
{
    RegisterTimed("drive/generate", Generate, kIterations, kRepetitions);
    RegisterTimed("drive/generate-floor", GenerateFloor, kIterations, kRepetitions);
    table.AddRow({"drive-through generation", "10 km", "drive/generate", "drive/generate-floor",
                  1.0, Target{3.0, 0.05}, Unit::Seconds});
    RegisterTimed("drive/add-row", AddRow, kIterations, kRepetitions);
    RegisterTimed("drive/add-row-floor", AddRowFloor, kIterations, kRepetitions);
    table.AddRow({"10 km drive's row added", "1 row", "drive/add-row", "drive/add-row-floor", 1.0,
                  Target{1.5, 0.0}, Unit::Seconds});
    table.AddLegend("drive-through generation: the eye's position every 0.25 m of the road "
                    "(the generator's sample step)");
    table.AddLegend("10 km drive's row added: as many bare 18 x 18 widgets in one row of a "
                    "vertical layout, scrolled and docked like the panel");
}

} // namespace roambench
