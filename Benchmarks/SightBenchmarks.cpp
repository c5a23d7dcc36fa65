// SPDX-License-Identifier: BSD-3-Clause
// The sight distance profile of a 10 km drive at 1 m steps over a 100,000-face terrain, on two
// threads, against the same number of ray-triangle tests done in one tight loop over the same
// bounding-volume hierarchy; and building the obstacles, against building the hierarchy alone.
#include "Fixtures.h"
#include "ResultTable.h"
#include "Scenarios.h"

#include "Drive/DriveThrough.h"
#include "Scene/RoadModel.h"
#include "Sight/SightCompute.h"
#include "Sight/SightScene.h"

#include <QThreadPool>

#include <cmath>
#include <memory>

namespace roambench {

namespace {

constexpr int kIterations = 1;
constexpr int kRepetitions = 3;
constexpr int kThreads = 2;
constexpr int kColumns = 250; // terrain cells: 250 x 200 x 2 = 100,000 faces
constexpr int kRows = 200;
constexpr double kCell = 48.0;     // metres: 12 km by 9.6 km
constexpr double kEast = 500000.0; // map coordinates, as real files have them
constexpr double kNorth = 3400000.0;
constexpr double kSearchStep = 4.0; // as the profile steps the object

double Ground(double x, double y)
{
    return 200.0 + 18.0 * std::sin(x / 700.0) * std::cos(y / 900.0) + 6.0 * std::sin(x / 170.0)
           + 4.0 * std::cos(y / 230.0);
}

// Rolling hills; a road winding across them, 10 km long, its profile near the ground with
// crests and sags, so that cuts, fills and the terrain all meet the sight lines.
std::shared_ptr<const scene::RoadProject> Project()
{
    auto pProject = std::make_shared<scene::RoadProject>();
    std::vector<scene::TerrainPoint> points;
    std::vector<scene::Terrain::Face> faces;
    for (int r = 0; r <= kRows; ++r) {
        for (int c = 0; c <= kColumns; ++c) {
            const double x = c * kCell;
            const double y = r * kCell;
            points.push_back({kEast + x, kNorth + y, Ground(x, y)});
        }
    }
    const uint32_t stride = kColumns + 1;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const uint32_t a = uint32_t(r) * stride + uint32_t(c);
            faces.push_back({a, a + 1, a + stride + 1});
            faces.push_back({a, a + stride + 1, a + stride});
        }
    }
    scene::Terrain terrain;
    terrain.Build(QStringLiteral("hills"), std::move(points), std::move(faces));
    pProject->surfaces.push_back(std::move(terrain));
    pProject->terrain = 0;
    pProject->terrainElevation = pProject->surfaces.front().MinElevation();

    scene::Road road;
    road.name = QStringLiteral("trunk");
    road.width = 7.5;
    road.lanes = 2;
    road.designSpeed = 80.0;
    // Corners every 1.2 km or so, alternately north and south of a line across the hills.
    for (int i = 0; i <= 9; ++i) {
        const double x = 800.0 + i * 1150.0;
        const double y = 4800.0 + (i % 2 == 0 ? -700.0 : 700.0) * (i > 0 && i < 9);
        road.centreline.emplace_back(kEast + x, kNorth + y);
        road.radii.push_back(i > 0 && i < 9 ? 600.0 : 0.0);
    }
    scene::BuildPlan(road);
    const double length = scene::Length(road);
    road.profile.clear();
    for (double s = 0.0; s < length; s += 400.0) {
        const QPointF p = scene::PointAt(road, s) - QPointF(kEast, kNorth);
        road.profile.push_back({s, Ground(p.x(), p.y()) + 1.0, s > 0.0 ? 250.0 : 0.0});
    }
    const QPointF end = scene::PointAt(road, length) - QPointF(kEast, kNorth);
    road.profile.push_back({length, Ground(end.x(), end.y()) + 1.0, 0.0});
    // Trimmed to 10 km of drive.
    pProject->roads.push_back(road);
    return pProject;
}

struct Setup
{
    std::shared_ptr<const scene::RoadProject> pProject;
    std::shared_ptr<const sight::SightScene> pScene;
    sight::Keyframes keyframes;
    sight::SightDrive drive;
    sight::SightStandard standard;
};

const Setup &Shared()
{
    static const Setup setup = [] {
        Setup s;
        s.pProject = Project();
        s.pScene = std::make_shared<const sight::SightScene>(s.pProject);
        drive::DriveSettings settings;
        settings.endChainage = 10000.0;
        s.keyframes = drive::GenerateDrive(s.pProject->roads.front(), settings).keyframes;
        QString problem;
        sight::PlanSightDrive(*s.pProject, QStringLiteral("drive"), s.keyframes, &s.drive,
                              &problem);
        return s;
    }();
    return setup;
}

// The ray-triangle tests of one profile.
std::uint64_t ProfileTests()
{
    static const std::uint64_t tests = [] {
        const Setup &setup = Shared();
        std::uint64_t count = 0;
        sight::ComputeSamples(*setup.pScene, setup.drive, setup.standard, {}, &count);
        return count;
    }();
    return tests;
}

// The whole request: where the drive runs, then every sample, on two threads.
void SightProfile(benchmark::State &state)
{
    const Setup &setup = Shared();
    QThreadPool *pPool = QThreadPool::globalInstance();
    const int threads = pPool->maxThreadCount();
    pPool->setMaxThreadCount(kThreads);
    for (auto _ : state) {
        const auto start = Clock::now();
        sight::SightDrive drive;
        QString problem;
        sight::PlanSightDrive(*setup.pProject, QStringLiteral("drive"), setup.keyframes, &drive,
                              &problem);
        std::uint64_t tests = 0;
        const auto samples =
            sight::ComputeSamples(*setup.pScene, drive, setup.standard, {}, &tests);
        state.SetIterationTime(Seconds(Clock::now() - start));
        if (samples.size() < 10000) {
            state.SkipWithError("the drive has fewer than 10,000 samples");
            break;
        }
        state.counters["samples"] = double(samples.size());
        state.counters["tests"] = double(tests);
    }
    pPool->setMaxThreadCount(threads);
}

// As many ray-triangle tests as the profile did, in one loop over the same hierarchy: segments
// from every eye to objects a search step apart, each tested against every triangle whose box
// it passes.
void SightProfileFloor(benchmark::State &state)
{
    const Setup &setup = Shared();
    const sight::ObstacleBvh &bvh = setup.pScene->Bvh();
    const scene::Road &road = setup.pProject->roads.front();
    const sight::LaneDistance lane(road, setup.drive.lane);
    const sight::Vec3 &origin = setup.pScene->Origin();
    std::vector<std::pair<sight::Vec3, sight::Vec3>> segments;
    const double cap = 2.0 * setup.standard.RequiredDistance(road.designSpeed);
    const auto at = [&](double chainage, double height) {
        const QPointF p = scene::OffsetPointAt(road, chainage, setup.drive.lane);
        return sight::Vec3(p.x(), p.y(), scene::ElevationAt(road, chainage) + height) - origin;
    };
    for (double chainage : setup.drive.chainages) {
        const sight::Vec3 eye = at(chainage, setup.standard.eyeHeight);
        for (double d = kSearchStep; d <= cap; d += kSearchStep)
            segments.emplace_back(
                eye, at(lane.ChainageAt(lane.At(chainage) + d), setup.standard.objectHeight));
    }
    ProfileTests();
    for (auto _ : state) {
        const std::uint64_t wanted = ProfileTests();
        const auto start = Clock::now();
        std::uint64_t tests = 0;
        std::uint64_t hits = 0;
        for (size_t i = 0; tests < wanted; i = (i + 1) % segments.size())
            hits += bvh.AnyHit(
                segments[i].first, segments[i].second, [](int, double) { return false; }, &tests);
        state.SetIterationTime(Seconds(Clock::now() - start));
        benchmark::DoNotOptimize(hits);
        state.counters["tests"] = double(tests);
    }
}

void BuildObstacles(benchmark::State &state)
{
    const Setup &setup = Shared();
    for (auto _ : state) {
        const auto start = Clock::now();
        const sight::SightScene scene(setup.pProject);
        state.SetIterationTime(Seconds(Clock::now() - start));
        state.counters["triangles"] = double(scene.Bvh().Triangles().size());
    }
}

void BuildObstaclesFloor(benchmark::State &state)
{
    const Setup &setup = Shared();
    const std::vector<sight::ObstacleTriangle> triangles = setup.pScene->Bvh().Triangles();
    for (auto _ : state) {
        const auto start = Clock::now();
        sight::ObstacleBvh bvh;
        bvh.Build(triangles);
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
}

} // namespace

void RegisterSight(ResultTable &table)
{
    // The profile first: its floor does as many tests as it did.
    RegisterTimed("sight/profile", SightProfile, kIterations, kRepetitions);
    RegisterTimed("sight/profile-floor", SightProfileFloor, kIterations, kRepetitions);
    table.AddRow({"sight profile, 2 threads", "10 km at 1 m, 100,000 terrain faces",
                  "sight/profile", "sight/profile-floor", 1.0, Target{1.5, 2.0}, Unit::Seconds});
    RegisterTimed("sight/obstacles", BuildObstacles, kIterations, kRepetitions);
    RegisterTimed("sight/obstacles-floor", BuildObstaclesFloor, kIterations, kRepetitions);
    table.AddRow({"sight obstacles, per road revision", "10 km road, 100,000 terrain faces",
                  "sight/obstacles", "sight/obstacles-floor", 1.0, Target{}, Unit::Seconds});
    table.AddLegend("sight profile: as many ray-triangle tests as the profile made, in one loop "
                    "on one thread over the same hierarchy");
    table.AddLegend("sight obstacles: the hierarchy alone built over the same triangles");
}

} // namespace roambench
