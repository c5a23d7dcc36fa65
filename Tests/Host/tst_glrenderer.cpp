// SPDX-License-Identifier: BSD-3-Clause
// The 3D view's OpenGL renderer beside the painter, on an X server of its own (Xvfb) with
// Mesa's software rasteriser, and its tiles, culling and terrain levels as plain geometry.
#include "Scene/RoadModel.h"
#include "Scene/RoadProjectReader.h"
#include "TestSupportWindows.h"
#include "View/GlFrameRenderer.h"
#include "View/GlSceneView.h"
#include "View/PlanView.h"
#include "View/Projection.h"
#include "View/RendererChoice.h"
#include "View/RoadMesh.h"
#include "View/SceneRenderer.h"
#include "View/SceneTiles.h"
#include "View/ViewportWidget.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <set>

// Draws scenes with the OpenGL renderer and compares the pictures with the painter's, with each
// other, or with colours expected at projected points. Geometry tests check tiles, frustum and
// terrain levels on the processor, and the last tests run the host as a child process and look at
// its output and files. main starts Xvfb, which sets DISPLAY, before it makes the QApplication.
// StartXvfb leaves either a process id or a problem text in g_xserver, and RequireOpenGL reads
// that text before it asks for a context. The helpers in the unnamed namespace build cameras and
// small scenes, and classify pixels by colour for the tests to judge.
Q_DECLARE_METATYPE(quilo::CameraPositionParam)
Q_DECLARE_METATYPE(roamhost::Vec3)
Q_DECLARE_METATYPE(roamhost::RendererKind)

using quilo::CameraPositionParam;
using roamhost::RendererKind;
using roamhost::SceneGeometry;
using roamhost::Vec3;

namespace {

// Several limits further down are counts of pixels at this size: 320 x 180 is 57600 pixels, so the
// 500 road pixels asked for in the outline test are just under one percent of the picture.
constexpr QSize kSmall(320, 180);
constexpr QSize kLarge(640, 360);
// Applies to one wait for output from the server, not to the whole start, since the read loop
// polls again after each piece.
constexpr int kXvfbTimeout = 20000;  // ms
constexpr int kHostTimeout = 60000;  // ms
constexpr int kOutlineTolerance = 3; // pixels the two renderers' road outlines may differ by
// Far enough out for single precision to show. Between 262144 and 524288 a 32-bit float moves in
// steps of 1/32 m, about 3 cm, so vertices kept as world coordinates would visibly jump at this x.
constexpr double kFarOriginX = 314000.0;
constexpr double kFarOriginY = 78000.0;
// These colours lie further apart than the tolerances used with Near. The lower road and the deck
// differ by 160 + 0 + 160 = 320, hill and tunnel inside by 160 + 40 + 20 = 220, against a
// tolerance of 80 at most.
constexpr QRgb kLowerRoad = qRgb(200, 40, 40);
constexpr QRgb kDeck = qRgb(40, 40, 200);
constexpr QRgb kHill = qRgb(60, 160, 60);
constexpr QRgb kTunnelInside = qRgb(220, 200, 40);
constexpr QRgb kPortal = qRgb(20, 20, 24);

// The X server the program draws on: started before the QApplication, so that Qt's offscreen
// platform finds its GLX there.
struct XServer
{
    // Stays -1 when no server runs, and StopXvfb acts on positive ids only.
    pid_t pid = -1;
    // Empty means the server is up; RequireOpenGL takes any other text as its reason.
    QString problem; // why there is none
};
// Global because main fills it before the test object exists, and the test object reads it later.
XServer g_xserver;

// Forks and executes Xvfb, then blocks until the server has written its display number into a
// pipe. Success is a positive pid plus DISPLAY in this process's environment, which the host
// processes started later inherit. Failure is a problem text with pid left at -1.
XServer StartXvfb()
{
    XServer server;
    int pipeEnds[2];
    // A plain pipe has no close-on-exec flag, so the write end stays open across execlp. The
    // server needs that to report through it.
    if (pipe(pipeEnds) != 0) {
        server.problem = QStringLiteral("no pipe for Xvfb");
        return server;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // The server goes with the test, even when the test crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The child writes and the parent reads, so each closes the end it does not use.
        close(pipeEnds[0]);
        const int quiet = ::open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        dup2(quiet, STDOUT_FILENO);
        const std::string fd = std::to_string(pipeEnds[1]);
        // -displayfd: the server picks a free display and writes its number there.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24",
               "-nolisten", "tcp", static_cast<char *>(nullptr));
        // Reached when execlp fails, for example because Xvfb is not installed. _exit skips the
        // exit handlers and buffers copied from the parent. It also closes the child's write end,
        // so the parent reads end of file at once instead of waiting out the timeout.
        _exit(127);
    }
    // Must come before the reading loop: while the parent held a write end of its own, a dead
    // child would not produce end of file.
    close(pipeEnds[1]);
    std::string number;
    pollfd wait{pipeEnds[0], POLLIN, 0};
    // The number can arrive in several pieces, so the loop gathers text until the newline. A
    // timeout or a poll error also ends it.
    while (number.find('\n') == std::string::npos && poll(&wait, 1, kXvfbTimeout) > 0) {
        char buffer[16];
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        // Zero is end of file, meaning the child is gone; a negative count is a read error.
        // Neither leaves more to wait for.
        if (got <= 0)
            break;
        number.append(buffer, size_t(got));
    }
    close(pipeEnds[0]);
    // The newline marks the number as complete. Digits without it could be the front part of a
    // longer number, such as 1 of 12, so they count as a failed start.
    if (number.find('\n') == std::string::npos) {
        server.problem = QStringLiteral("Xvfb did not start (is it installed?)");
        // If fork failed, pid is -1, and kill(-1, ...) would signal every process this user may
        // signal. A child that did start is ended and reaped here, because the caller gets no pid
        // to do it with.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        return server;
    }
    server.pid = pid;
    // The text read ends in a newline, which trimmed() removes: "99\n" becomes ":99".
    qputenv("DISPLAY", QByteArray(":") + QByteArray(number.c_str()).trimmed());
    return server;
}

// Sends SIGTERM and waits, so no zombie process remains. Resetting pid makes a second call do
// nothing, and a server that did not start is passed over.
void StopXvfb(XServer &server)
{
    if (server.pid > 0) {
        kill(server.pid, SIGTERM);
        waitpid(server.pid, nullptr, 0);
        server.pid = -1;
    }
}

// Builds a camera with +z as its third vector. The tests avoid a target exactly below the eye,
// where the viewing direction would be parallel to it.
CameraPositionParam Camera(const Vec3 &eye, const Vec3 &target)
{
    return {eye.ToVector3d(), target.ToVector3d(), {0, 0, 1}};
}

// Loads the sample afresh on each call; callers that need it often keep the result in a static. A
// loading error is only a warning here, yet callers go on to take roads.front(), so
// ROAM_EXAMPLES_DIR has to name the folder that holds the sample.
scene::RoadProject SampleRoad()
{
    scene::RoadProject project;
    const QString path = QDir(qEnvironmentVariable("ROAM_EXAMPLES_DIR"))
                             .filePath(QStringLiteral("sample-road.json"));
    QString problem;
    if (!scene::LoadRoadProject(path, project, &problem))
        qWarning("%s", qPrintable(problem));
    return project;
}

// Built on first use and shared by the tests from then on. It is handed out const, so a test that
// wants a variation, such as Moved, works on a copy.
const SceneGeometry &SampleScene()
{
    static const SceneGeometry scene = roamhost::BuildSceneGeometry(SampleRoad());
    return scene;
}

// A camera over the sample's main line at chainage, height above the road, looking ahead.
CameraPositionParam OverMainLine(double chainage, double height, double ahead, double side = 0)
{
    static const scene::RoadProject project = SampleRoad();
    // Chainages given to this helper are measured on the project's first road.
    const scene::Road &road = project.roads.front();
    // Side shifts the eye alone; the target stays on the line itself at offset 0.
    // OverMainLine(700, 60, 250, 30) therefore looks diagonally from 30 m beside chainage 700
    // towards chainage 950.
    const QPointF eye = scene::OffsetPointAt(road, chainage, side);
    const QPointF target = scene::PointAt(road, chainage + ahead);
    // The target lies on the road's surface, not at eye height. OverMainLine(900, 1.5, 60) puts
    // the eye 1.5 m over chainage 900 and looks at the road at 960, slightly downwards on a level
    // road. A negative ahead looks back.
    return Camera({eye.x(), eye.y(), scene::ElevationAt(road, chainage) + height},
                  {target.x(), target.y(), scene::ElevationAt(road, chainage + ahead)});
}

// Shifts a copy of the scene: its origin, the terrain points, and the items with their centres.
// terrainElevation is left as it was, so a shift with a z part would separate the flat ground from
// the rest; the callers here pass z = 0. Terrain colours need no change, because a shift does not
// turn a face.
SceneGeometry Moved(const SceneGeometry &scene, const Vec3 &by)
{
    SceneGeometry moved = scene;
    moved.revision = 0;
    moved.origin += by;
    for (Vec3 &p : moved.terrain.points)
        p += by;
    for (roamhost::SceneItem &item : moved.items) {
        // The centre has to travel with its faces, since the painter orders items by it.
        item.centre += by;
        for (roamhost::SceneFace &face : item.faces) {
            for (Vec3 &p : face.points)
                p += by;
        }
    }
    return moved;
}

// Eye and target move together, so the viewing direction and distance stay as they were. The third
// vector is a direction and is not shifted.
CameraPositionParam Moved(CameraPositionParam camera, const Vec3 &by)
{
    camera.eye = (Vec3(camera.eye) + by).ToVector3d();
    camera.target = (Vec3(camera.target) + by).ToVector3d();
    return camera;
}

// Sends both renderers through the same entry point with the same field of view, so pictures
// differ by renderer or options alone. Tests that look up pixels with a Projection depend on it
// using this field of view and the same size.
QImage RenderWith(RendererKind renderer, const SceneGeometry &scene,
                  const CameraPositionParam &camera, const QSize &size = kSmall,
                  roamhost::ViewOptions options = roamhost::ViewOptions())
{
    return roamhost::ViewportWidget::RenderFrame(
        scene, camera, size, roamhost::Projection::kDefaultFieldOfView, renderer, options);
}

// Road pixels: the grey of asphalt, markings and concrete, neither sky nor grass.
bool IsRoad(QRgb pixel)
{
    const int r = qRed(pixel);
    const int g = qGreen(pixel);
    const int b = qBlue(pixel);
    // Judges by the spread between the strongest and weakest channel, not by brightness. Grey
    // (120, 120, 120) has spread 0 and passes, the hill's (60, 160, 60) has 100 and fails.
    // Near-black such as (20, 20, 24) passes as well, so a caller that must tell concrete from a
    // dark opening needs a brightness test besides.
    return std::max({r, g, b}) - std::min({r, g, b}) < 18;
}

using Mask = std::vector<bool>;

// Stores one flag per pixel, row after row: in a picture 320 wide, pixel (10, 2) is at 2 * 320 +
// 10 = 650. FarFromMask uses the same indexing, so both masks must come from pictures of the size
// passed to it.
Mask RoadMask(const QImage &image)
{
    Mask mask(size_t(image.width() * image.height()));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            mask[size_t(y * image.width() + x)] = IsRoad(image.pixel(x, y));
    }
    return mask;
}

// The first pixel of a that has no pixel of b within reach, or (-1, -1).
QPoint FarFromMask(const Mask &a, const Mask &b, const QSize &size, int reach)
{
    // Looks one way only: pixels of b that a lacks go unnoticed. A comparison of two pictures
    // therefore calls this twice with the masks swapped.
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (!a[size_t(y * size.width() + x)])
                continue;
            bool near = false;
            // Searches a square around the pixel, 7 x 7 for a reach of 3, and both loops stop at
            // the first hit.
            for (int dy = -reach; dy <= reach && !near; ++dy) {
                for (int dx = -reach; dx <= reach && !near; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    // The range checks come first, so b is not indexed outside the picture.
                    // Neighbours beyond the border count as missing, not as matches.
                    near = nx >= 0 && ny >= 0 && nx < size.width() && ny < size.height()
                           && b[size_t(ny * size.width() + nx)];
                }
            }
            if (!near)
                return {x, y};
        }
    }
    return {-1, -1};
}

bool IsSky(QRgb pixel)
{
    // Blue has to lead green by more than 8 and red by more than 25. The second margin alone
    // exceeds the spread IsRoad allows, so no pixel is both sky and road.
    return qBlue(pixel) > qGreen(pixel) + 8 && qBlue(pixel) > qRed(pixel) + 25;
}

// The first row from the top of column x that is not sky.
int GroundStart(const QImage &image, int x)
{
    for (int y = 0; y < image.height(); ++y) {
        if (!IsSky(image.pixel(x, y)))
            return y;
    }
    // A column of nothing but sky gives the height, one past the last row, so the result is not a
    // valid pixel row in that case.
    return image.height();
}

QString Colour(QRgb pixel)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

// Adds up the differences of the three channels, so the tolerance is for the sum. Against (120,
// 120, 120), the colour (130, 130, 130) is 30 away and near by default, while (135, 135, 135) is
// 45 away and not. Alpha plays no part.
bool Near(QRgb a, QRgb b, int tolerance = 40)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
               + std::abs(qBlue(a) - qBlue(b))
           <= tolerance;
}

// The corners go round the outline in order; swapping two neighbours would give a crossed shape.
roamhost::SceneFace Quad(const Vec3 &a, const Vec3 &b, const Vec3 &c, const Vec3 &d, QRgb colour)
{
    return {{a, b, c, d}, QColor(colour)};
}

// The centre is passed in rather than worked out from the faces. The scenes below use that to fix
// the order in which the painter draws their items.
roamhost::SceneItem Item(std::vector<roamhost::SceneFace> faces, const Vec3 &centre)
{
    return {std::move(faces), centre};
}

// A short bridge deck over a longer road whose middle is nearer the eye than the deck's, so
// that sorting by those middles paints the road over the deck.
SceneGeometry BridgeOverRoad()
{
    SceneGeometry scene;
    // Puts the flat ground a metre below the road, which lies at z = 0, so the two do not share a
    // plane.
    scene.terrainElevation = -1.0;
    // From the test's eye at (0, -50, 30) this centre is 50 m away, the square root of 40² + 30².
    // The deck's centre is about 56.5 m away, from 52² + 22². Painting from far to near thus puts
    // the deck down first and the road over it.
    scene.items.push_back(
        Item({Quad({-3, -40, 0}, {3, -40, 0}, {3, 20, 0}, {-3, 20, 0}, kLowerRoad)}, {0, -10, 0}));
    scene.items.push_back(
        Item({Quad({-20, -6, 8}, {20, -6, 8}, {20, 10, 8}, {-20, 10, 8}, kDeck)}, {0, 2, 8}));
    return scene;
}

// A hill over a tunnel: the tunnel's inside runs under the hill's top, the portal in its face.
SceneGeometry TunnelInHill()
{
    // From the test's eye at (0, -60, 45) the tunnel's centre is about 108 m away and the hill's
    // about 212 m, so the painter draws the tunnel last, over the hill. The tunnel's centre is set
    // at y = 40 although its faces run from 0 to 200. The portal lies in the same plane as the
    // hill's front and follows it in the item, so depth alone cannot decide between them.
    SceneGeometry scene;
    scene.terrainElevation = 0.0;
    // The tunnel: roof and walls from the portal (y = 0) 200 m into the hill.
    scene.items.push_back(
        Item({Quad({-6, 0, 7}, {6, 0, 7}, {6, 200, 7}, {-6, 200, 7}, kTunnelInside),
              Quad({-6, 0, 0}, {-6, 200, 0}, {-6, 200, 7}, {-6, 0, 7}, kTunnelInside),
              Quad({6, 0, 0}, {6, 200, 0}, {6, 200, 7}, {6, 0, 7}, kTunnelInside)},
             {0, 40, 3.5}));
    // The hill: a block 30 m high behind its front face, the face with the portal in it.
    scene.items.push_back(
        Item({Quad({-150, 0, 30}, {150, 0, 30}, {150, 300, 30}, {-150, 300, 30}, kHill),
              Quad({-150, 0, 0}, {150, 0, 0}, {150, 0, 30}, {-150, 0, 30}, kHill),
              Quad({-6, 0, 0}, {6, 0, 0}, {6, 0, 7}, {-6, 0, 7}, kPortal)},
             {0, 150, 15}));
    return scene;
}

// A terrain of gentle hills on a grid, spacing metres apart, half metres each way, its faces
// in the painter's shades.
roamhost::TerrainMesh Hills(double half, double spacing, const Vec3 &origin)
{
    roamhost::TerrainMesh terrain;
    roamhost::TerrainMesh *pTerrain = &terrain;
    // Counts points, not cells, on a side: half 1000 and spacing 10 give 2000 / 10 + 1 = 201
    // points, hence 200 x 200 cells and 80000 triangles. Rounding guards against a quotient just
    // under a whole number.
    const int n = int(std::round(2 * half / spacing)) + 1;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const double x = -half + i * spacing;
            const double y = -half + j * spacing;
            // The waves add up to at most 16 m up or down. They are computed from the local x and
            // y, so the origin shifts the hills without changing their shape.
            const double z = 12 * std::sin(x / 180) * std::cos(y / 230) + 4 * std::sin(x / 37);
            pTerrain->points.push_back(origin + Vec3(x, y, z));
        }
    }
    for (int j = 0; j + 1 < n; ++j) {
        for (int i = 0; i + 1 < n; ++i) {
            // Points were added row by row, so point (i, j) has index j * n + i. For n = 201, i =
            // 2 and j = 1 that is 203, and the cell becomes {203, 204, 405} and {203, 405, 404}:
            // two triangles sharing the diagonal, both counterclockwise from above.
            const auto a = std::uint32_t(j * n + i);
            pTerrain->faces.push_back({a, a + 1, a + std::uint32_t(n) + 1});
            pTerrain->faces.push_back({a, a + std::uint32_t(n) + 1, a + std::uint32_t(n)});
        }
    }
    // Adds one colour per face in the order of the faces, so that face k and colour k belong
    // together.
    for (const auto &face : terrain.faces) {
        const Vec3 &a = terrain.points[face[0]];
        const Vec3 normal = roamhost::Normalized(
            roamhost::Cross(terrain.points[face[1]] - a, terrain.points[face[2]] - a));
        // Taking the size of z makes the normal passed on point upwards whichever way the corners
        // run.
        terrain.colours.push_back(
            roamhost::TerrainShade({normal.x, normal.y, std::fabs(normal.z)}, 0.5));
    }
    return terrain;
}

} // namespace

// Qt Test finds the private slots by itself and runs them in the order declared. A slot ending in
// _data fills the table for the test of the same name, which then runs once per row. Helpers
// belong outside the slots section, or they would be run as tests.
class TestGlRenderer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    // Geometry, no OpenGL needed.
    void tilesKeepVerticesNearTheirOrigin();
    void markingsAreOverlaysOfTheirSurface();
    void frustumKeepsBoxesInSightAndDropsOthers_data();
    void frustumKeepsBoxesInSightAndDropsOthers();
    void terrainLevelGrowsWithDistance_data();
    void terrainLevelGrowsWithDistance();
    void coarserTerrainLevelsKeepTheSharedBorder();

    // Pictures.
    void roadOutlineMatchesThePainters_data();
    void roadOutlineMatchesThePainters();
    void horizonRowMatchesThePainters_data();
    void horizonRowMatchesThePainters();
    void bridgeDeckHidesTheRoadUnderIt();
    void hillHidesTheTunnelAndShowsItsPortal();
    void cullingNeverDropsAVisibleTile_data();
    void cullingNeverDropsAVisibleTile();
    void farFromTheOriginRendersTheSamePicture_data();
    void farFromTheOriginRendersTheSamePicture();
    void terrainOfMixedLevelsHasNoGaps();
    void sunDirectionShadesWallsNotTheRoad();
    void viewWidgetDrawsWhatTheFrameRendererDraws();
    void multisamplingSmoothsTheEdgesOfFacesOnly();
    void insideATunnelIsConcreteNotHillOrGrass_data();
    void insideATunnelIsConcreteNotHillOrGrass();
    void sightLineShowsOverTheOpenGLPicture();

    // The program.
    void hostDrawsItsWindowWithOpenGL();
    void hostWithoutAContextFallsBackAndSaysSo();

private:
    // Declared under plain private, not among the slots, so that Qt Test does not take it for a
    // test.
    void RequireOpenGL();
};

// Runs once before the tests and clears any request for a particular renderer, so a view made
// without choosing one gets the program's own choice.
void TestGlRenderer::initTestCase()
{
    roamhost::SetRendererRequest(std::nullopt);
}

// Runs after each test and each data row. The views are local variables of the tests, so they have
// been destroyed by then.
void TestGlRenderer::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

// Skips where no context can be made, saying why; under CI that is a failure.
void TestGlRenderer::RequireOpenGL()
{
    QString reason;
    // A missing server is reported in its own words, and OpenGL is then not tried at all.
    // Otherwise both a context and the shared frame renderer are required, since the tests use
    // each.
    if (!g_xserver.problem.isEmpty())
        reason = g_xserver.problem;
    else if (!roamhost::OpenGLAvailable(&reason) || !roamhost::GlFrameRenderer::Shared())
        reason = reason.isEmpty() ? QStringLiteral("the frame renderer cannot start") : reason;
    // An empty reason stands for success. That is why a failure that brought no text of its own
    // was given one just above.
    if (reason.isEmpty())
        return;
    const QString message = QStringLiteral("No OpenGL: %1").arg(reason);
    if (qEnvironmentVariableIsSet("CI"))
        QFAIL(qPrintable(message + QStringLiteral(", and CI must test the OpenGL renderer")));
    QSKIP(qPrintable(message));
}

void TestGlRenderer::tilesKeepVerticesNearTheirOrigin()
{
    // At these offsets a position stored in world coordinates would be hundreds of times larger
    // than the limits checked below, so the test fails unless vertices are relative to their tile.
    const SceneGeometry far = Moved(SampleScene(), {kFarOriginX, kFarOriginY, 0});
    const std::vector<roamhost::SceneTile> tiles = roamhost::BuildSceneTiles(far);
    QVERIFY(tiles.size() > 5);
    size_t faces = 0;
    for (const roamhost::SceneItem &item : far.items)
        faces += item.faces.size();
    QVERIFY(faces > 0);
    for (const roamhost::SceneTile &tile : tiles) {
        for (const roamhost::TileVertex &v : tile.vertices) {
            // Faces go to the tile their centre lies in, so none reaches far beyond it.
            QVERIFY2(std::fabs(v.position[0]) < roamhost::kSceneTileSize
                         && std::fabs(v.position[1]) < roamhost::kSceneTileSize,
                     qPrintable(QStringLiteral("%1, %2").arg(v.position[0]).arg(v.position[1])));
            // Adding the tile's origin gives the world position again. The bounds are compared
            // with a millimetre to spare, for the rounding of the float positions.
            const Vec3 world = tile.origin + Vec3(v.position[0], v.position[1], v.position[2]);
            QVERIFY(world.x >= tile.boundsMin.x - 1e-3 && world.x <= tile.boundsMax.x + 1e-3);
        }
    }
}

void TestGlRenderer::markingsAreOverlaysOfTheirSurface()
{
    // The sample's first segment: skirts, surface, then its markings lying on the surface.
    const std::vector<roamhost::SceneTile> tiles = roamhost::BuildSceneTiles(SampleScene());
    size_t overlays = 0;
    for (const roamhost::SceneTile &tile : tiles) {
        // A tile without overlays has overlayStart equal to the number of indices; the loop then
        // does nothing and the tile adds 0 to the sum.
        QVERIFY(tile.overlayStart <= tile.indices.size());
        for (size_t i = tile.overlayStart; i < tile.indices.size(); ++i) {
            // From overlayStart to the end, the indices belong to faces lying on another face.
            // Asphalt among them would fail: a grey of 120 is neither over 200 nor under 30.
            const roamhost::TileVertex &v = tile.vertices[tile.indices[i]];
            // Markings are white; a portal's opening is black.
            const bool marking = v.colour[0] > 200 && v.colour[1] > 200;
            const bool opening = v.colour[0] < 30;
            QVERIFY2(marking || opening, qPrintable(QStringLiteral("overlay colour %1, %2, %3")
                                                        .arg(v.colour[0])
                                                        .arg(v.colour[1])
                                                        .arg(v.colour[2])));
        }
        overlays += tile.indices.size() - tile.overlayStart;
    }
    // Without this, a builder that found no overlays at all would pass, as the loop above would
    // have nothing to check.
    QVERIFY(overlays > 0);
}

void TestGlRenderer::frustumKeepsBoxesInSightAndDropsOthers_data()
{
    QTest::addColumn<Vec3>("boxMin");
    QTest::addColumn<Vec3>("boxMax");
    QTest::addColumn<bool>("inSight");

    // The camera: at (0, 0, 2) looking along +x, 320 x 180, 50 degrees high.
    QTest::newRow("straight ahead") << Vec3(50, -1, 0) << Vec3(52, 1, 3) << true;
    QTest::newRow("behind the eye") << Vec3(-52, -1, 0) << Vec3(-50, 1, 3) << false;
    QTest::newRow("far off to the left") << Vec3(10, 200, 0) << Vec3(12, 202, 3) << false;
    // The left edge of the view opens at tan 25° * 320 / 180, about 0.83 m sideways per metre
    // ahead. The corner (100, 90) lies outside at 0.9 and the corner (100, 70) inside at 0.7, so a
    // test of one corner or of the centre alone might drop the box wrongly.
    QTest::newRow("corner just inside the left edge")
        << Vec3(100, 70, 0) << Vec3(120, 90, 3) << true;
    // Some corners are behind the eye and others ahead, and part of the box is in view, so it must
    // be kept.
    QTest::newRow("around the eye") << Vec3(-1, -1, -1) << Vec3(1, 1, 3) << true;
    // Straight ahead, so the far plane alone can reject it: the test sets that at 12000.
    QTest::newRow("beyond the far plane") << Vec3(20000, -1, 0) << Vec3(20010, 1, 3) << false;
    // At x = 12 the top of the view is about 12 * tan 25° = 5.6 m above the eye, far below this
    // box.
    QTest::newRow("high overhead") << Vec3(10, -1, 100) << Vec3(12, 1, 101) << false;
}

void TestGlRenderer::frustumKeepsBoxesInSightAndDropsOthers()
{
    QFETCH(Vec3, boxMin);
    QFETCH(Vec3, boxMax);
    QFETCH(bool, inSight);
    const roamhost::Projection projection(Camera({0, 0, 2}, {10, 0, 2}), kSmall);
    const roamhost::Frustum frustum = roamhost::ViewFrustum(projection, 12000);
    QCOMPARE(roamhost::Intersects(frustum, boxMin, boxMax), inSight);
}

void TestGlRenderer::terrainLevelGrowsWithDistance_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("level");

    // Tiles of 500 m, four levels.
    QTest::newRow("the tile the eye is over") << 0.0 << 0;
    QTest::newRow("within two tiles") << 999.0 << 0;
    // The limits are inclusive and double from level to level: 1000 m starts level 1, 2000 m level
    // 2 and 4000 m level 3, while 999 m is still level 0.
    QTest::newRow("two tiles away") << 1000.0 << 1;
    QTest::newRow("four tiles away") << 2000.0 << 2;
    QTest::newRow("eight tiles away") << 4000.0 << 3;
    // Doubling would go on to level 6 at 100 tiles away, but with four levels the index must stop
    // at 3.
    QTest::newRow("beyond the coarsest level's start") << 50000.0 << 3;
}

void TestGlRenderer::terrainLevelGrowsWithDistance()
{
    QFETCH(double, distance);
    QFETCH(int, level);
    QCOMPARE(roamhost::TerrainLevelAt(distance, 500.0, 4), level);
}

void TestGlRenderer::coarserTerrainLevelsKeepTheSharedBorder()
{
    // A height of 100 and a 10 m grid: 201 points a side, with grid lines falling on the borders
    // of the 500 m tiles.
    const roamhost::TerrainMesh terrain = Hills(1000, 10, {0, 0, 100});
    const std::vector<roamhost::TerrainTile> tiles = roamhost::BuildTerrainTiles(terrain);
    QCOMPARE(tiles.size(), size_t(16)); // 1000 m each way: 4 x 4 tiles of 500 m
    for (const roamhost::TerrainTile &tile : tiles) {
        QCOMPARE(int(tile.levels.size()), roamhost::kTerrainLevels);
        // Each level has fewer triangles than the one before.
        for (size_t level = 1; level < tile.levels.size(); ++level)
            QVERIFY(tile.levels[level].indices.size() < tile.levels[level - 1].indices.size());
        // The points on the tile's edge that the full level has are there at every level.
        std::set<std::pair<float, float>> border;
        for (const roamhost::TileVertex &v : tile.levels[0].vertices) {
            const Vec3 world = tile.origin + Vec3(v.position[0], v.position[1], v.position[2]);
            // The 10000 added is twenty tiles of 500 m, so it keeps fmod's argument positive
            // without moving the borders. World x = -500 becomes 9500 with remainder 0 and counts
            // as a border, -490 becomes 9510 with remainder 10 and does not.
            const double fx = std::fmod(world.x + 10000, roamhost::kTerrainTileSize);
            const double fy = std::fmod(world.y + 10000, roamhost::kTerrainTileSize);
            // Leaves out the outer rim of the whole terrain, at 1000 m, where no neighbouring tile
            // needs to meet this one.
            const bool onEdge = std::fabs(world.x) < 999.5 && std::fabs(world.y) < 999.5
                                && (fx < 1e-6 || fy < 1e-6);
            if (onEdge)
                border.emplace(v.position[0], v.position[1]);
        }
        QVERIFY(!border.empty());
        for (const roamhost::TerrainLevel &level : tile.levels) {
            std::set<std::pair<float, float>> kept;
            for (const roamhost::TileVertex &v : level.vertices)
                kept.emplace(v.position[0], v.position[1]);
            // Neighbouring tiles may be drawn at different levels. If one dropped a border point
            // the other kept, their edges would part there and leave a gap. Exact float comparison
            // works because the levels share the tile's origin.
            for (const auto &point : border)
                QVERIFY2(kept.count(point),
                         qPrintable(QStringLiteral("%1, %2").arg(point.first).arg(point.second)));
        }
    }
}

void TestGlRenderer::roadOutlineMatchesThePainters_data()
{
    QTest::addColumn<CameraPositionParam>("camera");

    QTest::newRow("driving, eye height") << OverMainLine(900, 1.5, 60);
    QTest::newRow("over the bridge") << OverMainLine(560, 6, 80);
    QTest::newRow("curve from above") << OverMainLine(700, 60, 250, 30);
    QTest::newRow("into the tunnel") << OverMainLine(1250, 3, 120);
    // Negative ahead and side: the eye is 40 m off the line at chainage 400 and looks back to
    // chainage 250.
    QTest::newRow("looking back from the side") << OverMainLine(400, 20, -150, -40);
}

void TestGlRenderer::roadOutlineMatchesThePainters()
{
    RequireOpenGL();
    QFETCH(CameraPositionParam, camera);
    const QImage gl = RenderWith(RendererKind::OpenGL, SampleScene(), camera);
    const QImage painter = RenderWith(RendererKind::Painter, SampleScene(), camera);
    QCOMPARE(gl.size(), kSmall);
    const Mask glRoad = RoadMask(gl);
    const Mask painterRoad = RoadMask(painter);
    // Two pictures without any road would have equal, empty masks, so a minimum of road is asked
    // for first.
    QVERIFY2(std::count(glRoad.begin(), glRoad.end(), true) > 500, "the road is in sight");
    // Run both ways round, because a road missing from one picture shows only when the other's
    // mask comes first. The reach of 3 pixels forgives differences in how edges are rasterised.
    const QPoint onlyGl = FarFromMask(glRoad, painterRoad, kSmall, kOutlineTolerance);
    const QPoint onlyPainter = FarFromMask(painterRoad, glRoad, kSmall, kOutlineTolerance);
    // Both pictures are written to the temporary folder before either QFAIL below can leave the
    // test, so a failure can be looked at side by side.
    if (onlyGl.x() >= 0 || onlyPainter.x() >= 0) {
        gl.save(QDir::temp().filePath(QStringLiteral("outline-gl.png")));
        painter.save(QDir::temp().filePath(QStringLiteral("outline-painter.png")));
    }
    if (onlyGl.x() >= 0)
        QFAIL(qPrintable(QStringLiteral("road at (%1, %2) in OpenGL's picture only, %3")
                             .arg(onlyGl.x())
                             .arg(onlyGl.y())
                             .arg(Colour(gl.pixel(onlyGl)))));
    if (onlyPainter.x() >= 0)
        QFAIL(qPrintable(QStringLiteral("road at (%1, %2) in the painter's picture only, %3")
                             .arg(onlyPainter.x())
                             .arg(onlyPainter.y())
                             .arg(Colour(painter.pixel(onlyPainter)))));
}

void TestGlRenderer::horizonRowMatchesThePainters_data()
{
    QTest::addColumn<CameraPositionParam>("camera");
    QTest::addColumn<bool>("groundToTheHorizon"); // the ground's far edge is within a pixel of it

    QTest::newRow("level, eye height") << Camera({0, 0, 2}, {100, 0, 2}) << true;
    QTest::newRow("looking down") << Camera({0, 0, 30}, {100, 0, 10}) << true;
    QTest::newRow("looking up") << Camera({0, 0, 5}, {100, 20, 25}) << true;
    // From 400 m up, the far edge of the ground appears clearly below the horizon, so the
    // calculated row is not used here and the two renderers are just compared with each other.
    QTest::newRow("high above") << Camera({0, 0, 400}, {1000, 300, 300}) << false;
}

void TestGlRenderer::horizonRowMatchesThePainters()
{
    RequireOpenGL();
    QFETCH(CameraPositionParam, camera);
    QFETCH(bool, groundToTheHorizon);
    SceneGeometry flat; // ground and sky alone
    const QImage gl = RenderWith(RendererKind::OpenGL, flat, camera);
    const QImage painter = RenderWith(RendererKind::Painter, flat, camera);
    // The horizon falls between rows in general. Rounding up gives the first whole row at or below
    // it: 89.4 becomes 90.
    const int expected = int(std::ceil(roamhost::HorizonRow(roamhost::Projection(camera, kSmall))));
    // Columns near both sides as well as the middle, so a tilted horizon is noticed too.
    for (int x : {10, kSmall.width() / 2, kSmall.width() - 10}) {
        const int glRow = GroundStart(gl, x);
        const int painterRow = GroundStart(painter, x);
        QVERIFY2(std::abs(glRow - painterRow) <= 1
                     && (!groundToTheHorizon || std::abs(glRow - expected) <= 2),
                 qPrintable(QStringLiteral("column %1: OpenGL %2, painter %3, horizon %4")
                                .arg(x)
                                .arg(glRow)
                                .arg(painterRow)
                                .arg(expected)));
    }
}

void TestGlRenderer::bridgeDeckHidesTheRoadUnderIt()
{
    RequireOpenGL();
    const SceneGeometry scene = BridgeOverRoad();
    const CameraPositionParam camera = Camera({0, -50, 30}, {0, 0, 0});
    // A point of the deck with the road straight behind it.
    const QPoint deck = roamhost::Projection(camera, kSmall).Project({0, -2, 8})->toPoint();
    const QImage painter = RenderWith(RendererKind::Painter, scene, camera);
    // Checks the scene rather than the renderer: if the painter also showed the deck here, the
    // OpenGL result below would prove nothing about depth.
    QVERIFY2(Near(painter.pixel(deck), kLowerRoad),
             "the scene is one the painter's order gets wrong");
    const QImage gl = RenderWith(RendererKind::OpenGL, scene, camera);
    QVERIFY2(Near(gl.pixel(deck), kDeck, 60), qPrintable(Colour(gl.pixel(deck))));
    // And the road shows beside the deck, nearer the eye.
    const QPoint road = roamhost::Projection(camera, kSmall).Project({0, -10, 0})->toPoint();
    QVERIFY2(Near(gl.pixel(road), kLowerRoad, 60), qPrintable(Colour(gl.pixel(road))));
}

void TestGlRenderer::hillHidesTheTunnelAndShowsItsPortal()
{
    RequireOpenGL();
    const SceneGeometry scene = TunnelInHill();
    const CameraPositionParam camera = Camera({0, -60, 45}, {0, 60, 10});
    const roamhost::Projection projection(camera, kSmall);
    // The hill's top over the tunnel, 20 m in: the tunnel's roof lies under it.
    const QPoint top = projection.Project({0, 20, 30})->toPoint();
    const QImage painter = RenderWith(RendererKind::Painter, scene, camera);
    QVERIFY2(Near(painter.pixel(top), kTunnelInside),
             "the scene is one the painter's order gets wrong");
    const QImage gl = RenderWith(RendererKind::OpenGL, scene, camera);
    QVERIFY2(Near(gl.pixel(top), kHill, 60), qPrintable(Colour(gl.pixel(top))));
    const QPoint portal = projection.Project({0, 0, 3.5})->toPoint();
    QVERIFY2(Near(gl.pixel(portal), kPortal, 30), qPrintable(Colour(gl.pixel(portal))));
    // 40 m to the side, clear of the portal's half width of 6 m. The tolerance is wider than for
    // the hill's top, leaving room for the shading of an upright face.
    const QPoint face = projection.Project({40, 0, 15})->toPoint();
    QVERIFY2(Near(gl.pixel(face), kHill, 80), qPrintable(Colour(gl.pixel(face))));
}

void TestGlRenderer::cullingNeverDropsAVisibleTile_data()
{
    QTest::addColumn<CameraPositionParam>("camera");
    QTest::addColumn<bool>("somethingCulled");

    QTest::newRow("driving away from the rest") << OverMainLine(1500, 1.5, 60) << true;
    QTest::newRow("tile edge right at the image's edge") << OverMainLine(480, 3, 40, 5) << true;
    // The target is a centimetre off in x, which keeps the viewing direction from being exactly
    // vertical.
    QTest::newRow("straight down") << Camera({500, -20, 400}, {500.01, -20, 0}) << true;
    // The opposite case: with the whole scene in view, culling has to leave each tile in.
    QTest::newRow("everything from far above")
        << Camera({800, -1500, 1500}, {800, -100, 100}) << false;
}

void TestGlRenderer::cullingNeverDropsAVisibleTile()
{
    RequireOpenGL();
    QFETCH(CameraPositionParam, camera);
    QFETCH(bool, somethingCulled);
    roamhost::GlFrameRenderer &renderer = *roamhost::GlFrameRenderer::Shared();
    roamhost::ViewOptions options;
    options.culling = true;
    const QImage culled = renderer.Render(
        SampleScene(), camera, roamhost::Projection::kDefaultFieldOfView, kSmall, options);
    // Copied now, because the second Render replaces the renderer's last statistics.
    const roamhost::GlSceneRenderer::Statistics statistics = renderer.LastStatistics();
    options.culling = false;
    const QImage all = renderer.Render(SampleScene(), camera,
                                       roamhost::Projection::kDefaultFieldOfView, kSmall, options);
    QCOMPARE(renderer.LastStatistics().tilesDrawn, renderer.LastStatistics().tiles);
    // Shows that culling did its work in the rows that expect it. Otherwise the equal pictures
    // below could come from a renderer that ignores the option.
    QCOMPARE(statistics.tilesDrawn < statistics.tiles, somethingCulled);
    // Two null images would compare equal, so an empty result is ruled out first.
    QVERIFY(!culled.isNull());
    QCOMPARE(culled, all);
}

void TestGlRenderer::farFromTheOriginRendersTheSamePicture_data()
{
    QTest::addColumn<CameraPositionParam>("camera");

    QTest::newRow("driving") << OverMainLine(100, 1.5, 60);
    // The most sensitive row: from 0.4 m above the road, looking 3 m ahead, a vertex shifted by a
    // few centimetres moves by several pixels.
    QTest::newRow("close to the markings") << OverMainLine(300, 0.4, 3);
    QTest::newRow("curve from above") << OverMainLine(700, 60, 250, 30);
}

void TestGlRenderer::farFromTheOriginRendersTheSamePicture()
{
    RequireOpenGL();
    QFETCH(CameraPositionParam, camera);
    const Vec3 far(kFarOriginX, kFarOriginY, 0);
    const QImage near = RenderWith(RendererKind::OpenGL, SampleScene(), camera);
    const QImage moved =
        RenderWith(RendererKind::OpenGL, Moved(SampleScene(), far), Moved(camera, far));
    // Demands identical pixels, not similar ones. That holds only if the large offsets cancel
    // before positions are reduced to single precision.
    QCOMPARE(moved, near);
}

void TestGlRenderer::terrainOfMixedLevelsHasNoGaps()
{
    RequireOpenGL();
    SceneGeometry scene;
    scene.terrain = Hills(3000, 20, {0, 0, 50});
    // Low over the hills, looking across tiles of every level up to the horizon.
    const CameraPositionParam camera = Camera({-2900, -2900, 90}, {0, 0, 40});
    const QImage gl = RenderWith(RendererKind::OpenGL, scene, camera, QSize(480, 270));
    const int horizon =
        int(roamhost::HorizonRow(roamhost::Projection(camera, QSize(480, 270)))) + 4;
    // Makes sure there is something to check: the loop then starts above row 220 of 270 and covers
    // at least 50 rows.
    QVERIFY(horizon < 200);
    // The terrain's far edge is before the horizon; nearer than that no sky shows through.
    for (int y = horizon + 20; y < gl.height(); ++y) {
        for (int x = 0; x < gl.width(); ++x)
            QVERIFY2(!IsSky(gl.pixel(x, y)), qPrintable(QStringLiteral("sky at (%1, %2): %3")
                                                            .arg(x)
                                                            .arg(y)
                                                            .arg(Colour(gl.pixel(x, y)))));
    }
}

void TestGlRenderer::sunDirectionShadesWallsNotTheRoad()
{
    RequireOpenGL();
    SceneGeometry scene;
    // Keeps the ground well below the slab, so it does not share the slab's plane.
    scene.terrainElevation = -10;
    // A level slab and a wall facing south (-y).
    scene.items.push_back(
        Item({Quad({-20, -20, 0}, {20, -20, 0}, {20, 0, 0}, {-20, 0, 0}, qRgb(120, 120, 120)),
              Quad({-20, 0, 0}, {20, 0, 0}, {20, 0, 20}, {-20, 0, 20}, qRgb(120, 120, 120))},
             {0, -10, 0}));
    const CameraPositionParam camera = Camera({0, -60, 15}, {0, 0, 5});
    const roamhost::Projection projection(camera, kSmall);
    const QPoint slab = projection.Project({0, -15, 0})->toPoint();
    const QPoint wall = projection.Project({0, 0, 12})->toPoint();
    roamhost::ViewOptions south;
    south.sunAzimuth = 180;
    roamhost::ViewOptions north;
    north.sunAzimuth = 0;
    const QImage lit = RenderWith(RendererKind::OpenGL, scene, camera, kSmall, south);
    const QImage shaded = RenderWith(RendererKind::OpenGL, scene, camera, kSmall, north);
    // A level face is lit the same from any azimuth, so the pixels must be equal exactly. The next
    // check adds that the slab keeps its own colour, to within 6 in the sum of the channels.
    QCOMPARE(lit.pixel(slab), shaded.pixel(slab));
    QVERIFY2(Near(lit.pixel(slab), qRgb(120, 120, 120), 6), qPrintable(Colour(lit.pixel(slab))));
    // The wall faces -y, so a sun in the south lights it and one in the north leaves it in shade.
    QVERIFY2(qGreen(lit.pixel(wall)) > qGreen(shaded.pixel(wall)) + 30,
             qPrintable(Colour(lit.pixel(wall)) + Colour(shaded.pixel(wall))));
}

void TestGlRenderer::viewWidgetDrawsWhatTheFrameRendererDraws()
{
    RequireOpenGL();
    // Xvfb has no graphics card: Mesa draws on the processor, and says so.
    QVERIFY(roamhost::SoftwareOpenGL());
    roamhost::ViewportWidget view;
    QCOMPARE(view.Renderer(), RendererKind::OpenGL);
    // The view has an OpenGL child only where the platform supports such widgets; elsewhere the
    // same picture must come about without one.
    QCOMPARE(view.GetGlView() != nullptr, roamhost::OpenGLWidgetsSupported());
    view.SetScene(std::make_shared<SceneGeometry>(SampleScene()));
    view.SetCamera(OverMainLine(900, 1.5, 60));
    view.resize(kSmall);
    view.show();
    view.GetPlanView()->hide(); // what lies under it is the point here
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Both pictures are compared at the same size, pixel by pixel; the 32-bit format without alpha
    // keeps a grabbed alpha value out of it.
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage frame = view.RenderImage(kSmall);
    QCOMPARE(shown.size(), kSmall);
    // Both multisample their edges; the samples may fall differently, nothing more.
    int differing = 0;
    for (int y = 0; y < kSmall.height(); ++y) {
        for (int x = 0; x < kSmall.width(); ++x)
            differing += !Near(shown.pixel(x, y), frame.pixel(x, y), 24);
    }
    // Allows 57600 / 200 = 288 pixels to differ, half a percent of the picture.
    QVERIFY2(differing < kSmall.width() * kSmall.height() / 200,
             qPrintable(QString::number(differing)));
    if (view.GetGlView())
        QVERIFY(view.GetGlView()->LastStatistics().tilesDrawn > 0);
}

void TestGlRenderer::multisamplingSmoothsTheEdgesOfFacesOnly()
{
    RequireOpenGL();
    roamhost::GlFrameRenderer &renderer = *roamhost::GlFrameRenderer::Shared();
    const CameraPositionParam camera = OverMainLine(900, 1.5, 60);
    roamhost::ViewOptions options;
    options.multisampling = false;
    const QImage single = renderer.Render(
        SampleScene(), camera, roamhost::Projection::kDefaultFieldOfView, kSmall, options);
    options.multisampling = true;
    const QImage multi = renderer.Render(
        SampleScene(), camera, roamhost::Projection::kDefaultFieldOfView, kSmall, options);
    QCOMPARE(multi.size(), kSmall);
    // Open sky is the same colour either way; the edges of faces take shades between their
    // sides, and only pixels near an edge differ.
    int differing = 0;
    // The outermost rows and columns are left out, because the 3 x 3 neighbourhood below would
    // reach beyond the picture there.
    for (int y = 1; y + 1 < kSmall.height(); ++y) {
        for (int x = 1; x + 1 < kSmall.width(); ++x) {
            differing += multi.pixel(x, y) != single.pixel(x, y);
            bool openSky = true;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx)
                    openSky = openSky && IsSky(single.pixel(x + dx, y + dy));
            }
            // A pixel counts as open sky only if its eight neighbours are sky too, so no edge can
            // pass through it. It may then differ by 1 in the sum of the channels.
            if (openSky) {
                QVERIFY2(Near(multi.pixel(x, y), single.pixel(x, y), 1),
                         qPrintable(QStringLiteral("(%1, %2): ").arg(x).arg(y)
                                    + Colour(multi.pixel(x, y)) + Colour(single.pixel(x, y))));
            }
        }
    }
    // The two limits work together: more than 320 changed pixels show that multisampling took
    // effect, fewer than 57600 / 8 = 7200 that it did not alter whole faces.
    QVERIFY2(differing > kSmall.width(), qPrintable(QString::number(differing)));
    QVERIFY2(differing < kSmall.width() * kSmall.height() / 8,
             qPrintable(QString::number(differing)));
}

void TestGlRenderer::insideATunnelIsConcreteNotHillOrGrass_data()
{
    QTest::addColumn<RendererKind>("renderer");

    QTest::newRow("painter") << RendererKind::Painter;
    QTest::newRow("OpenGL") << RendererKind::OpenGL;
}

void TestGlRenderer::insideATunnelIsConcreteNotHillOrGrass()
{
    QFETCH(RendererKind, renderer);
    // The painter row needs no context, so it runs on machines without OpenGL as well.
    if (renderer == RendererKind::OpenGL)
        RequireOpenGL();
    // In the first lane of the sample's main line, halfway through its tunnel.
    static const scene::RoadProject project = SampleRoad();
    const scene::Road &road = project.roads.front();
    // Relies on the sample listing its tunnel second; at() and the comparison below catch a sample
    // that was rearranged.
    const scene::Structure &tunnel = road.structures.at(1);
    QCOMPARE(tunnel.kind, scene::StructureKind::Tunnel);
    const double chainage = (tunnel.startChainage + tunnel.endChainage) / 2;
    const double lane = scene::FirstLaneOffset(road, false);
    const CameraPositionParam camera = OverMainLine(chainage, 1.5, 60, lane);
    roamhost::ViewportWidget view;
    view.SetRenderer(renderer);
    QCOMPARE(view.Renderer(), renderer);
    view.SetScene(std::make_shared<SceneGeometry>(SampleScene()));
    view.SetCamera(camera);
    view.resize(kLarge);
    view.show();
    view.GetPlanView()->hide();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), kLarge);

    const roamhost::Projection projection(camera, kLarge);
    // Turns a place relative to the camera's chainage into a pixel: metres ahead along the road,
    // offset to the side, height over the road there. A point that cannot be projected gives (-1,
    // -1), which the check that the pixel lies in the picture then reports.
    const auto at = [&](double ahead, double offset, double height) {
        const QPointF plan = scene::OffsetPointAt(road, chainage + ahead, offset);
        const double z = scene::ElevationAt(road, chainage + ahead) + height;
        const std::optional<QPointF> point = projection.Project({plan.x(), plan.y(), z});
        return point ? point->toPoint() : QPoint(-1, -1);
    };
    // Concrete: grey, and light enough not to be the portal's dark opening.
    const auto concrete = [](QRgb pixel) { return IsRoad(pixel) && qGreen(pixel) > 60; };
    // Positive offsets are to the left and negative ones to the right, so half and -half are the
    // two edges of the road.
    const double half = road.width / 2;
    const struct
    {
        const char *what;
        QPoint pixel;
    } places[] = {
        {"ceiling over the lane", at(30, lane, 6.9)},
        {"ceiling over the middle", at(40, 0, 6.9)},
        // On the verges, a kerb's height over the road.
        {"left verge", at(25, half + 0.5, 0.2)},
        {"right verge", at(25, -half - 0.5, 0.2)},
        {"left wall", at(25, half + 1, 3)},
    };
    for (const auto &place : places) {
        // Must precede the lookup, as a pixel outside the image has no valid colour.
        QVERIFY2(QRect(QPoint(0, 0), kLarge).contains(place.pixel), place.what);
        const QRgb pixel = shown.pixel(place.pixel);
        QVERIFY2(concrete(pixel), qPrintable(QStringLiteral("%1 at (%2, %3) is %4")
                                                 .arg(QLatin1String(place.what))
                                                 .arg(place.pixel.x())
                                                 .arg(place.pixel.y())
                                                 .arg(Colour(pixel))));
    }

    // From above, outside, the hill still lies over it.
    const QPointF middle = scene::PointAt(road, chainage);
    const double z = scene::ElevationAt(road, chainage);
    const QPointF aside = scene::OffsetPointAt(road, chainage, 30);
    const CameraPositionParam above =
        Camera({aside.x(), aside.y(), z + 60}, {middle.x(), middle.y(), z});
    const QImage outside = RenderWith(renderer, SampleScene(), above, kLarge);
    // Looks at a point 8 m over the road, above the ceiling places checked before. Grass on the
    // hill is not grey and has more green than blue; the tunnel's concrete would fail the first
    // condition.
    const QPoint top =
        roamhost::Projection(above, kLarge).Project({middle.x(), middle.y(), z + 8})->toPoint();
    QVERIFY2(!IsRoad(outside.pixel(top)) && qGreen(outside.pixel(top)) > qBlue(outside.pixel(top)),
             qPrintable(Colour(outside.pixel(top))));
}

// The line and its marker over the OpenGL child's picture, where the camera sees them; gone
// again with the mark.
void TestGlRenderer::sightLineShowsOverTheOpenGLPicture()
{
    RequireOpenGL();
    roamhost::ViewportWidget view;
    if (!view.GetGlView())
        QSKIP("OpenGL draws without a widget of its own here");
    const CameraPositionParam camera = OverMainLine(900, 4, 60);
    view.SetScene(std::make_shared<SceneGeometry>(SampleScene()));
    view.SetCamera(camera);
    view.resize(kSmall);
    view.show();
    view.GetPlanView()->hide();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The camera is 4 m over the road, so the sight line begins 1.2 m over it and ends 0.1 m over
    // the road at the target.
    const Vec3 eye = Vec3(camera.eye) + Vec3(0, 0, -2.8);
    const Vec3 object = Vec3(camera.target) + Vec3(0, 0, 0.1);
    // Starts two percent along the line, a little more than a metre ahead, because its true
    // beginning is straight below the camera and out of the picture.
    const roamhost::SightMark mark{eye + (object - eye) * 0.02, object, QColor(220, 30, 30)};
    // Takes the view's own field of view, so the points found here match the picture it draws.
    const roamhost::Projection projection(camera, kSmall, view.FieldOfView());
    const QPoint end = projection.Project(mark.object)->toPoint();
    // The middle is taken in space and then projected; because of perspective it is not halfway
    // between the two ends in the picture.
    const QPoint middle = projection.Project((mark.eye + mark.object) * 0.5)->toPoint();
    const auto red = [](QRgb pixel) {
        return qRed(pixel) > 140 && qGreen(pixel) < qRed(pixel) / 2
               && qBlue(pixel) < qRed(pixel) / 2;
    };
    // Taken without the mark, to show that nothing red is at these pixels beforehand. It also
    // serves as the reference for the unchanged parts below.
    const QImage before = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!red(before.pixel(end)) && !red(before.pixel(middle)));

    view.SetSightMark(mark);
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY2(red(shown.pixel(end)), qPrintable(Colour(shown.pixel(end))));
    QVERIFY2(red(shown.pixel(middle)), qPrintable(Colour(shown.pixel(middle))));
    // The OpenGL picture is still there around it.
    QCOMPARE(shown.pixel(5, 5), before.pixel(5, 5));
    QCOMPARE(shown.pixel(end.x(), kSmall.height() / 3), before.pixel(end.x(), kSmall.height() / 3));

    // An empty optional removes the mark, and the next grab must no longer show it.
    view.SetSightMark(std::nullopt);
    const QImage after = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!red(after.pixel(end)), qPrintable(Colour(after.pixel(end))));
}

void TestGlRenderer::hostDrawsItsWindowWithOpenGL()
{
    RequireOpenGL();
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("gl.png"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Gives the host an empty settings folder, so the user's own settings do not affect the
    // result. DISPLAY still comes along from this process's environment, where StartXvfb put it.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    QProcess host;
    host.setProcessEnvironment(environment);
    // Both output streams go into one text, which the checks below print as the explanation when
    // the host fails.
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(ROAM_HOST_EXECUTABLE),
               {QStringLiteral("--renderer"), QStringLiteral("gl"), QStringLiteral("--screenshot"),
                picture, QStringLiteral("--time"), QStringLiteral("12")});
    QVERIFY(host.waitForFinished(kHostTimeout));
    const QString output = QString::fromLocal8Bit(host.readAll());
    QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(output));
    const QImage image(picture);
    QVERIFY2(!image.isNull(), qPrintable(output));
    // The view's top is sky and its lower middle road, drawn through the OpenGL child.
    const QRgb sky = image.pixel(image.width() / 4, 60);
    QVERIFY2(IsSky(sky), qPrintable(Colour(sky)));
    // Samples every seventh pixel both ways and counts distinct colours. A window whose 3D view
    // stayed blank would show few, a drawn scene with its shading many.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    }
    QVERIFY2(colours.size() > 50, qPrintable(QString::number(colours.size())));
}

// Needs no OpenGL itself and so does not call RequireOpenGL. It runs the host twice without a
// display: first leaving the renderer to the host, then insisting on OpenGL.
void TestGlRenderer::hostWithoutAContextFallsBackAndSaysSo()
{
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    // No X server: the offscreen platform has no OpenGL.
    environment.remove(QStringLiteral("DISPLAY"));
    QProcess host;
    host.setProcessEnvironment(environment);
    // No renderer is named, so the host may fall back. One frame a second at 64 x 36 keeps the
    // export short.
    host.start(QStringLiteral(ROAM_HOST_EXECUTABLE),
               {QStringLiteral("--export"), dir.filePath(QStringLiteral("frames")),
                QStringLiteral("--fps"), QStringLiteral("1"), QStringLiteral("--size"),
                QStringLiteral("64x36")});
    QVERIFY(host.waitForFinished(kHostTimeout));
    const QString errors = QString::fromLocal8Bit(host.readAllStandardError());
    // Falling back is not an error: the exit code is 0, the message goes to the error stream, and
    // the first frame is written.
    QCOMPARE(host.exitCode(), 0);
    QVERIFY2(errors.contains(QStringLiteral(
                 "RoamHost: No OpenGL: the 3D view is painted in software (no OpenGL context "
                 "can be made)")),
             qPrintable(errors));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("frames/frame-00000.png"))));

    // Asked for OpenGL where there is none, it says so and draws nothing.
    QProcess forced;
    forced.setProcessEnvironment(environment);
    forced.start(QStringLiteral(ROAM_HOST_EXECUTABLE),
                 {QStringLiteral("--renderer"), QStringLiteral("gl"), QStringLiteral("--export"),
                  dir.filePath(QStringLiteral("forced")), QStringLiteral("--size"),
                  QStringLiteral("64x36")});
    QVERIFY(forced.waitForFinished(kHostTimeout));
    // With OpenGL demanded there is no fallback, so the exit code tells a calling script that
    // nothing was drawn.
    QCOMPARE(forced.exitCode(), 1);
    QVERIFY2(
        QString::fromLocal8Bit(forced.readAllStandardError())
            .contains(QStringLiteral("RoamHost: --renderer gl: no OpenGL context can be made")),
        "the reason");
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("forced/frame-00000.png"))));
}

int main(int argc, char *argv[])
{
    g_xserver = StartXvfb();
    // Declared outside the block so that it outlives the application object.
    int result = 0;
    {
        // The inner block ends the application before the server is stopped. In the other order,
        // Qt would still be using a display that had gone away.
        QApplication app(argc, argv);
        TestGlRenderer test;
        result = QTest::qExec(&test, argc, argv);
    }
    StopXvfb(g_xserver);
    return result;
}

#include "tst_glrenderer.moc"
