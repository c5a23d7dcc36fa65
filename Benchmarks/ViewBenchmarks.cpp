// SPDX-License-Identifier: BSD-3-Clause
// One playback frame of the 3D view drawn with OpenGL against the same frame painted by
// QPainter, on the sample, a 50 km road and a 200,000-triangle terrain; and export frames.
#include "Fixtures.h"
#include "ResultTable.h"
#include "Scenarios.h"

#include "Scene/RoadModel.h"
#include "Scene/RoadProjectReader.h"
#include "View/GlFrameRenderer.h"
#include "View/Projection.h"
#include "View/RoadMesh.h"
#include "View/SceneRenderer.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <memory>

namespace roambench {

namespace {

// Times single frames of the 3D view, drawn by GlFrame with OpenGL and by PainterFrame with
// QPainter, and whole export frames in ExportFrame. SceneOf builds each scene on first use and
// shares it between the benchmarks, so both renderers draw the same geometry. A Drive moves the
// camera one step per frame, starting afresh in each benchmark run, so the two sides follow the
// same road from its start. RegisterView names every combination and sets the painter's figure as
// the floor of the OpenGL one.
constexpr int kIterations = 10;
constexpr int kRepetitions = 3;
constexpr QSize kFullHd(1920, 1080);
constexpr QSize kUltraHd(3840, 2160);
constexpr QSize kExportSize(1280, 720);
// 80 km/h is 22.2 m/s, so about 0.37 m a frame.
constexpr double kStep = 80.0 / 3.6 / 60; // metres per frame at 80 km/h, 60 frames a second
constexpr double kEyeHeight = 1.5;
constexpr double kFieldOfView = 45.0; // a keyframe's unless it says otherwise
// The camera aims at the road this many metres ahead of the eye.
constexpr double kLookAhead = 60.0;
constexpr double kLongRoad = 50000.0; // metres
constexpr double kLeg = 500.0;
constexpr double kRadius = 600.0;
constexpr int kTerrainSide = 317; // points along each side: 2 x 316 x 316 = 199,712 triangles
constexpr double kTerrainSpacing = 20.0;
constexpr double kGlTarget = 0.25; // at least 4 times faster than the painter
constexpr double kFrameBudget = 1.0 / 60;
constexpr double kExportBudget = 1.0 / 25;

// The road a scene's camera drives along, with the scene drawn around it.
struct ViewScene
{
    scene::Road road;
    roamhost::SceneGeometry geometry;
};

scene::RoadProject SampleProject()
{
    scene::RoadProject project;
    const QString path =
        QDir(QStringLiteral(ROAM_EXAMPLES_DIR)).filePath(QStringLiteral("sample-road.json"));
    scene::LoadRoadProject(path, project);
    return project;
}

// 50 km winding left and right every 500 m, rising and falling 10 m every kilometre.
scene::RoadProject LongRoadProject()
{
    // Only the fields that the drive and the drawing need are filled by hand; BuildPlan works from
    // them.
    scene::Road road;
    road.name = QStringLiteral("bench");
    road.designSpeed = 100.0;
    road.width = 15.0;
    road.lanes = 4;
    // 100 legs, so 101 centreline points. Every second one lies 80 m to the side, which makes the
    // road wind.
    const int legs = static_cast<int>(kLongRoad / kLeg);
    for (int i = 0; i <= legs; ++i) {
        road.centreline.push_back(QPointF(i * kLeg, (i % 2) * 80.0));
        // radii runs parallel to centreline, one entry per point. The two ends have no curve and
        // get 0.
        road.radii.push_back(i == 0 || i == legs ? 0.0 : kRadius);
    }
    const int kilometres = static_cast<int>(kLongRoad / 1000);
    // 51 profile points, at heights of 5 m and 15 m by turns. As with the radii, the last value is
    // 0 at the two ends.
    for (int k = 0; k <= kilometres; ++k) {
        road.profile.push_back(
            {k * 1000.0, 5.0 + (k % 2) * 10.0, k == 0 || k == kilometres ? 0.0 : 200.0});
    }
    // The plan is built once the centreline and radii are complete, and before the road is copied
    // into the project; later changes to road would not reach the copy.
    scene::BuildPlan(road);
    scene::RoadProject project;
    project.roads.push_back(road);
    return project;
}

// Rolling hills on a grid under the sample's roads, in the painter's shades.
roamhost::TerrainMesh Terrain(double elevation)
{
    roamhost::TerrainMesh terrain;
    // Half the grid's side, 316 x 20 / 2 = 3,160 m, so the hills reach that far from the centre in
    // each direction.
    const double half = (kTerrainSide - 1) * kTerrainSpacing / 2;
    const QPointF centre(900, 0);
    for (int j = 0; j < kTerrainSide; ++j) {
        for (int i = 0; i < kTerrainSide; ++i) {
            const double x = centre.x() - half + i * kTerrainSpacing;
            const double y = centre.y() - half + j * kTerrainSpacing;
            // Heights run from 13 m below the given elevation to 7 m above it.
            const double z = elevation - 3 + 10 * std::sin(x / 310) * std::cos(y / 270);
            terrain.points.push_back({x, y, z});
        }
    }
    for (int j = 0; j + 1 < kTerrainSide; ++j) {
        for (int i = 0; i + 1 < kTerrainSide; ++i) {
            // Index of the cell's first corner; points were added row by row, so the next row's
            // neighbour is one side further on. The unsigned type matches the faces' indices and
            // avoids narrowing in the braces.
            const auto a = std::uint32_t(j * kTerrainSide + i);
            const auto side = std::uint32_t(kTerrainSide);
            terrain.faces.push_back({a, a + 1, a + side + 1});
            terrain.faces.push_back({a, a + side + 1, a + side});
        }
    }
    // One colour is added per face, in the order of the faces, so the two lists must stay the same
    // length.
    for (const auto &face : terrain.faces) {
        const roamhost::Vec3 &a = terrain.points[face[0]];
        const roamhost::Vec3 n = roamhost::Normalized(
            roamhost::Cross(terrain.points[face[1]] - a, terrain.points[face[2]] - a));
        // Maps the range of heights to 0 to 1: elevation - 13 gives 0, elevation + 7 gives 1. The
        // face's first corner stands for the whole face.
        const double height = (a.z - elevation + 13) / 20;
        // The normal's vertical part is made positive, so the shade does not depend on which way
        // round the corners run.
        terrain.colours.push_back(roamhost::TerrainShade({n.x, n.y, std::fabs(n.z)}, height));
    }
    return terrain;
}

// The values index the array in SceneOf; a new kind needs a larger array there.
enum class SceneKind { Sample, LongRoad, Terrain };

// Builds a scene when it is first asked for and keeps it until the program ends. The callers ask
// before their timed loops, so the building is not measured, and the returned reference stays
// valid for a Drive.
const ViewScene &SceneOf(SceneKind kind)
{
    static std::unique_ptr<ViewScene> scenes[3];
    std::unique_ptr<ViewScene> &pScene = scenes[int(kind)];
    if (!pScene) {
        const scene::RoadProject project =
            kind == SceneKind::LongRoad ? LongRoadProject() : SampleProject();
        pScene = std::make_unique<ViewScene>();
        // A project without roads gets a default road, as front() on an empty vector is undefined.
        pScene->road = project.roads.empty() ? scene::Road() : project.roads.front();
        pScene->geometry = roamhost::BuildSceneGeometry(project);
        // The terrain scene is the sample again with hills added, so its roads are drawn as well.
        if (kind == SceneKind::Terrain)
            pScene->geometry.terrain = Terrain(project.terrainElevation);
    }
    return *pScene;
}

// The camera of a drive along the scene's road, one time step further each frame.
class Drive
{
public:
    // Holds the road by reference, so the road must outlive the drive. The length is worked out
    // once here, not for every frame.
    explicit Drive(const scene::Road &road) : m_road(road), m_length(scene::Length(road)) {}

    // Moves on first and then places the camera, so the first frame is at one step and not at 0.
    quilo::CameraPositionParam Next()
    {
        m_chainage += kStep;
        // Starts again before the point looked at would pass the road's end: on a 1,000 m road,
        // once the chainage exceeds 940. A road shorter than the look-ahead keeps the camera at 0.
        if (m_chainage + kLookAhead > m_length)
            m_chainage = 0.0;
        const QPointF eye = scene::PointAt(m_road, m_chainage);
        const QPointF target = scene::PointAt(m_road, m_chainage + kLookAhead);
        // Eye, target and up direction. The eye is 1.5 m above the road and the target on its
        // surface, so on level road the view tilts slightly down.
        return {{eye.x(), eye.y(), scene::ElevationAt(m_road, m_chainage) + kEyeHeight},
                {target.x(), target.y(), scene::ElevationAt(m_road, m_chainage + kLookAhead)},
                {0, 0, 1}};
    }

private:
    const scene::Road &m_road;
    double m_length = 0.0;
    double m_chainage = 0.0;
};

void GlFrame(benchmark::State &state, SceneKind kind, QSize size, bool multisampling)
{
    roamhost::GlFrameRenderer *pGl = roamhost::GlFrameRenderer::Shared();
    // Without a context the benchmark reports an error and returns before it touches the scene.
    if (!pGl) {
        state.SkipWithError("no OpenGL context can be made (run under Xvfb)");
        return;
    }
    const ViewScene &scene = SceneOf(kind);
    roamhost::ViewOptions options;
    options.multisampling = multisampling;
    Drive drive(scene.road);
    pGl->Draw(scene.geometry, drive.Next(), kFieldOfView, size, options); // the buffers, once
    for (auto _ : state) {
        const auto start = Clock::now();
        // The camera step sits inside the timed span here and in PainterFrame, so it weighs on
        // both sides alike.
        const bool drawn = pGl->Draw(scene.geometry, drive.Next(), kFieldOfView, size, options);
        state.SetIterationTime(Seconds(Clock::now() - start));
        if (!drawn) {
            state.SkipWithError("the frame was not drawn");
            break;
        }
    }
}

void PainterFrame(benchmark::State &state, SceneKind kind, QSize size)
{
    const ViewScene &scene = SceneOf(kind);
    Drive drive(scene.road);
    // Allocated once and painted over in each iteration, so the allocation is not part of the
    // figure.
    QImage image(size, QImage::Format_RGB32);
    for (auto _ : state) {
        const auto start = Clock::now();
        QPainter painter(&image);
        roamhost::RenderScene(
            painter,
            roamhost::Projection(roamhost::LocalCamera(drive.Next(), scene.geometry.origin), size,
                                 kFieldOfView),
            scene.geometry);
        // Painting is ended before the clock is read, so the painter's finishing work is counted.
        painter.end();
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
}

// Render, read back, and hand the frame's bytes on as an encoder's pipe takes them.
void ExportFrame(benchmark::State &state, bool gl)
{
    const ViewScene &scene = SceneOf(SceneKind::Sample);
    // Null means either that the painter was asked for or that no context could be made; the check
    // below tells them apart, and from there on pGl alone picks the renderer.
    roamhost::GlFrameRenderer *pGl = gl ? roamhost::GlFrameRenderer::Shared() : nullptr;
    if (gl && !pGl) {
        state.SkipWithError("no OpenGL context can be made (run under Xvfb)");
        return;
    }
    Drive drive(scene.road);
    // Four bytes a pixel, 1280 x 720 x 4 = 3,686,400, set aside before timing starts.
    std::vector<uchar> encoderInput(size_t(kExportSize.width() * kExportSize.height() * 4));
    for (auto _ : state) {
        const auto start = Clock::now();
        QImage frame;
        if (pGl) {
            // Drawn with default options; the result row calls this 4x MSAA, so the label and the
            // defaults must agree.
            frame = pGl->Render(scene.geometry, drive.Next(), kFieldOfView, kExportSize,
                                roamhost::ViewOptions());
        } else {
            frame = QImage(kExportSize, QImage::Format_RGB32);
            // This painter ends with the block, before the frame's bytes are read.
            QPainter painter(&frame);
            roamhost::RenderScene(
                painter,
                roamhost::Projection(roamhost::LocalCamera(drive.Next(), scene.geometry.origin),
                                     kExportSize, kFieldOfView),
                scene.geometry);
        }
        // Copies no more than the smaller of the two buffers holds, so a frame of another size
        // cannot overrun either.
        std::memcpy(encoderInput.data(), frame.constBits(),
                    std::min(encoderInput.size(), size_t(frame.sizeInBytes())));
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
}

std::string SizeName(const QSize &size)
{
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

} // namespace

// Each scene and size gets one painter benchmark and two OpenGL ones, without and with
// multisampling; both OpenGL rows take that painter run as their floor.
void RegisterView(ResultTable &table)
{
    const struct
    {
        SceneKind kind;
        const char *name;
        const char *label;
    } scenes[] = {{SceneKind::Sample, "sample", "sample"},
                  {SceneKind::LongRoad, "50km", "50 km road"},
                  {SceneKind::Terrain, "terrain", "200,000-triangle terrain"}};
    for (const auto &scene : scenes) {
        for (const QSize &size : {kFullHd, kUltraHd}) {
            // Shared by the painter's and the OpenGL names, such as "50km/3840x2160", so that a
            // row finds its floor.
            const std::string where = std::string(scene.name) + "/" + SizeName(size);
            // The lambdas run long after these loops have ended, so they capture copies and no
            // references.
            const SceneKind kind = scene.kind;
            RegisterTimed(
                "view/painter/" + where,
                [kind, size](benchmark::State &s) { PainterFrame(s, kind, size); }, kIterations,
                kRepetitions);
            for (bool multisampling : {false, true}) {
                const std::string name =
                    "view/gl" + std::string(multisampling ? "-msaa/" : "/") + where;
                RegisterTimed(
                    name,
                    [kind, size, multisampling](benchmark::State &s) {
                        GlFrame(s, kind, size, multisampling);
                    },
                    kIterations, kRepetitions);
                // Only 1080p has a time limit; at 2160p the 0.0 leaves the ratio to the painter as
                // the sole target.
                const double budget = size == kFullHd ? kFrameBudget : 0.0;
                table.AddRow({std::string("view frame, GL") + (multisampling ? " 4x MSAA" : ""),
                              std::string(scene.label) + ", " + SizeName(size), name,
                              "view/painter/" + where, 1.0, Target{kGlTarget, budget},
                              Unit::Seconds});
            }
        }
    }
    RegisterTimed(
        "view/export/gl", [](benchmark::State &s) { ExportFrame(s, true); }, kIterations,
        kRepetitions);
    RegisterTimed(
        "view/export/painter", [](benchmark::State &s) { ExportFrame(s, false); }, kIterations,
        kRepetitions);
    // Judged by time alone, 40 ms a frame; the ratio to the painter has no target.
    table.AddRow({"export frame, GL 4x MSAA", "sample, " + SizeName(kExportSize), "view/export/gl",
                  "view/export/painter", 1.0, Target{0.0, kExportBudget}, Unit::Seconds});
    table.AddLegend("view frame: time step, camera and the 3D view drawn (nothing read back) "
                    "with OpenGL into an offscreen framebuffer; floor the same frame painted by "
                    "the QPainter renderer; target 4x faster, at 1080p within a 60 Hz frame; "
                    "without a graphics card Mesa's llvmpipe draws (LP_NUM_THREADS sets its "
                    "threads)");
    table.AddLegend("export frame: render, read back and copy the bytes as an encoder's pipe "
                    "takes them; floor the painter's frame; target 25 frames a second");
}

} // namespace roambench
