// SPDX-License-Identifier: BSD-3-Clause
#include "Scene/RoadProjectReader.h"
#include "TestSupport.h"
#include "View/PlanView.h"
#include "View/Projection.h"
#include "View/RoadMesh.h"
#include "View/SceneRenderer.h"
#include "View/Vec3.h"
#include "View/ViewportWidget.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using quilo::CameraPositionParam;
using roamhost::Vec3;

namespace {

// Colours looked for in the plan view's picture. They are compared through Near, so they have to
// lie close to what is painted, not match it exactly.
const QColor kCurrentPath(230, 110, 20);
const QColor kOtherPath(90, 160, 170);
const QColor kCameraColour(200, 30, 40);

CameraPositionParam Camera(const Vec3 &eye, const Vec3 &target)
{
    // The third vector is the z axis: in these tests z is height, x runs east and y north.
    return {eye.ToVector3d(), target.ToVector3d(), {0, 0, 1}};
}

scene::RoadProject SampleRoad()
{
    scene::RoadProject project;
    // The folder is read from the environment at run time, so whatever starts the tests has to set
    // this variable.
    const QString path = QDir(qEnvironmentVariable("ROAM_EXAMPLES_DIR"))
                             .filePath(QStringLiteral("sample-road.json"));
    QString problem;
    // A failed load is only reported, and the project is returned as it stands. Callers notice
    // through their own checks, such as the one that the roads are not empty.
    if (!scene::LoadRoadProject(path, project, &problem))
        qWarning("%s", qPrintable(problem));
    return project;
}

bool IsRed(const QColor &colour)
{
    // Red is judged by proportion, so a line blended with its background still counts: (220, 30,
    // 30) passes with 30 below 110, while white fails because 255 is not below 127.
    return colour.red() > 140 && colour.green() < colour.red() / 2
           && colour.blue() < colour.red() / 2;
}

bool Near(const QColor &a, const QColor &b, int tolerance = 40)
{
    // The tolerance covers the sum over the three channels, not each one: differences of 10, 15
    // and 15 use up the default of 40. Alpha is ignored.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
               + std::abs(a.blue() - b.blue())
           <= tolerance;
}

void SendMouse(QWidget &widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    // Qt tells the button that changed from the buttons held after the event: a press passes left
    // and left, a move none and left, a release left and none. sendEvent delivers at once, so the
    // event may live on the stack.
    QMouseEvent event(type, pos, widget.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

} // namespace

// A picture is checked by projecting a world point to a pixel and reading the colour there, so
// drawing and Projection have to agree. The navigation tests send events straight to a widget that
// is never shown and then read its camera.
class TestViewport : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void chordSpacingKeepsTheEdgeWithinTolerance_data();
    void chordSpacingKeepsTheEdgeWithinTolerance();
    void sampleRoadBecomesFacesAndPlanOutlines();
    void sampleFlightSeesTheRoadAhead();
    void terrainShowsShadedUnderTheRoadFarFromTheOrigin();
    void planViewEmphasisesTheCurrentPathAndShowsTheCamera();
    void leftDragOrbitsAroundTheTarget();
    void wheelDolliesAndKeysWalk();
    void lookingAroundKeepsTheEyeWhereItStands_data();
    void lookingAroundKeepsTheEyeWhereItStands();
    void wAndSFlyAlongTheLineOfSight();
    void fieldOfViewWidensWhatTheViewSees();
    void withoutOpenGLTheViewPaintsAndSaysWhy();
    void sightLineShowsOverThePictureUntilTakenAway();
};

void TestViewport::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestViewport::chordSpacingKeepsTheEdgeWithinTolerance_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<double>("chord");

    // A chord with sagitta s in a circle of radius r is 2 * sqrt(2rs - s²) long, and 0.0025 is
    // 0.05 squared. Here that is 2 * sqrt(102.4975), about 20.25 m; the ramp's 119 m give about
    // 6.90 m.
    QTest::newRow("motorway curve") << 1025.0 << 0.05 << 2 * std::sqrt(2 * 1025 * 0.05 - 0.0025);
    QTest::newRow("ramp loop") << 119.0 << 0.05 << 2 * std::sqrt(2 * 119 * 0.05 - 0.0025);
    QTest::newRow("straight") << 0.0 << 0.05 << 0.0;
    // The formula has no answer here: 2 * 0.01 * 0.05 - 0.0025 is negative. The expected 0 means
    // no chord length, as for a straight line and an infinite radius.
    QTest::newRow("radius below the tolerance") << 0.01 << 0.05 << 0.0;
    QTest::newRow("infinite radius") << qInf() << 0.05 << 0.0;
}

void TestViewport::chordSpacingKeepsTheEdgeWithinTolerance()
{
    QFETCH(double, radius);
    QFETCH(double, tolerance);
    QFETCH(double, chord);
    const double spacing = roamhost::ChordSpacing(radius, tolerance);
    // QCOMPARE on doubles allows a tiny relative difference, which leaves no room around zero: the
    // rows expecting 0 need exactly 0.
    QCOMPARE(spacing, chord);
    if (spacing > 0) {
        // The sagitta of that chord is the tolerance.
        const double half = spacing / 2;
        // The chord's distance from the centre is sqrt(r² - half²), and the radius less that
        // distance is the sagitta. For 1025 m it is 1025 - 1024.95 = 0.05.
        QVERIFY(std::abs(radius - std::sqrt(radius * radius - half * half) - tolerance) < 1e-9);
    }
}

void TestViewport::sampleRoadBecomesFacesAndPlanOutlines()
{
    const scene::RoadProject project = SampleRoad();
    // An empty project, as a failed load may leave it, has to stop the test here; the comparisons
    // and loops below could pass on nothing.
    QVERIFY(!project.roads.empty());
    const roamhost::SceneGeometry geometry = roamhost::BuildSceneGeometry(project);
    QCOMPARE(geometry.planRoads.size(), project.roads.size());
    QCOMPARE(geometry.terrainElevation, project.terrainElevation);
    QVERIFY(geometry.items.size() > 100);
    for (const roamhost::SceneItem &item : geometry.items) {
        for (const roamhost::SceneFace &face : item.faces) {
            // A face needs three corners to have an area. The finiteness check on its points
            // catches NaN and infinity, which a division by zero in the mesh would produce.
            QVERIFY(face.points.size() >= 3);
            for (const Vec3 &p : face.points)
                QVERIFY(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        }
    }
}

void TestViewport::sampleFlightSeesTheRoadAhead()
{
    // The main line's first keyframe: on the road, looking along it.
    const roamhost::SceneGeometry geometry = roamhost::BuildSceneGeometry(SampleRoad());
    // The line of sight falls 0.9 m over 60 m. At x = 30 it is at 156.35, so the point probed
    // below at 155.2 lies 1.15 m under it.
    const CameraPositionParam camera = Camera({0, -2.5, 156.8}, {60, -2.5, 155.9});
    const QSize size(400, 200);
    const QImage image = roamhost::ViewportWidget::RenderFrame(geometry, camera, size);
    // The projection must be given the same camera and picture size as the frame, or the pixel
    // read would belong to another point. Its result is dereferenced directly, so the chosen point
    // has to lie in front of the camera.
    const QPoint ahead = roamhost::Projection(camera, size).Project({30, -2.5, 155.2})->toPoint();
    const QColor road = image.pixelColor(ahead);
    QVERIFY2(Near(road, QColor(74, 76, 82)) || Near(road, QColor(236, 236, 226)),
             qPrintable(testsupport::DescribeColour(road)));
}

// A TIN and a road 314 km east and 4567 km north: drawn as near the origin would be.
void TestViewport::terrainShowsShadedUnderTheRoadFarFromTheOrigin()
{
    // At 4567000 a single-precision float moves in steps of half a metre. Anything drawn without
    // first subtracting a nearby origin would visibly jump.
    const double east = 314000.0;
    const double north = 4567000.0;
    scene::RoadProject project;
    // A plane rising 10 % to the north, 1 km square, in four triangles around its middle.
    const auto z = [](double y) { return 100.0 + 0.1 * y; };
    std::vector<scene::TerrainPoint> points;
    // The four corners come first, counter-clockwise from the south-west, and the middle is point
    // 4. Each triangle below joins one side of the square to it.
    for (const QPointF &p : {QPointF(-500, -500), QPointF(500, -500), QPointF(500, 500),
                             QPointF(-500, 500), QPointF(0, 0)})
        points.push_back({east + p.x(), north + p.y(), z(p.y())});
    scene::Terrain terrain;
    QVERIFY(terrain.Build(QStringLiteral("EG"), std::move(points),
                          {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}}));
    project.surfaces.push_back(std::move(terrain));
    // Zero is the place in surfaces of the terrain just added.
    project.terrain = 0;
    project.terrainElevation = 50.0;
    scene::Road road;
    // The road starts 200 m west of the middle and runs 400 m east, so it crosses the middle of
    // the square. Its profile puts it at 100.5 m, half a metre above the ground there.
    road.plan = {{0.0, 400.0, QPointF(east - 200.0, north), 0.0, 0.0, 0.0}};
    road.profile = {{0.0, z(0) + 0.5, 0.0}};
    project.roads.push_back(road);

    const roamhost::SceneGeometry scene = roamhost::BuildSceneGeometry(project);
    // The origin is expected at the middle of the square, so local coordinates stay within a few
    // hundred metres.
    QCOMPARE(scene.origin.x, east);
    QCOMPARE(scene.origin.y, north);
    QCOMPARE(scene.terrain.faces.size(), size_t(4));
    // Looking north from above, the road across the middle of the picture.
    const CameraPositionParam camera =
        Camera({east, north - 30.0, z(0) + 12.0}, {east, north + 40.0, z(0)});
    const QSize size(320, 200);
    const QImage image = roamhost::ViewportWidget::RenderFrame(scene, camera, size);
    // RenderFrame takes the camera in world coordinates, but this projection works relative to the
    // scene's origin. Camera and points must both be shifted by that same origin, as pixel() does
    // for its argument.
    const roamhost::Projection projection(roamhost::LocalCamera(camera, scene.origin), size);
    const auto pixel = [&](const Vec3 &world) {
        const QPoint at = projection.Project(world - scene.origin)->toPoint();
        return image.pixelColor(at);
    };
    // The terrain north of the road, in its slope's shade (a plane of one normal), tinted by
    // the height of its face: that face's middle lies at 133.3 m, 5/6 up from 50 m to 150 m.
    const double slope = 0.1;
    // A plane rising 0.1 to the north has the upward normal (0, -0.1, 1) divided by the root of
    // 1.01, about (0, -0.0995, 0.995).
    const std::array<double, 3> normal = {0.0, -slope / std::sqrt(1 + slope * slope),
                                          1.0 / std::sqrt(1 + slope * slope)};
    // With 10 m east and 60 m north the point lies in the northern triangle. Its corners are at
    // 150, 150 and 100 m, which gives the mean of 133.3 m.
    const QColor ground = pixel({east + 10.0, north + 60.0, z(60.0)});
    QVERIFY2(Near(ground, QColor(roamhost::TerrainShade(normal, 5.0 / 6.0)), 3),
             qPrintable(ground.name()));
    // Ground painted in this one flat green, without shade or tint, has to fail.
    QVERIFY2(!Near(ground, QColor(128, 152, 100), 12), qPrintable(ground.name()));
    // The road on top, steady to the pixel at map coordinates.
    const QColor asphalt = pixel({east, north + 1.8, z(0) + 0.5}); // in the left lane
    QVERIFY2(Near(asphalt, QColor(74, 76, 82), 12), qPrintable(asphalt.name()));
}

void TestViewport::planViewEmphasisesTheCurrentPathAndShowsTheCamera()
{
    roamhost::PlanView plan;
    plan.resize(240, 170);
    roamhost::PlanPath other;
    other.points = {{0, 0}, {100, 0}};
    roamhost::PlanPath current;
    current.points = {{0, 60}, {100, 60}};
    current.current = true;
    // The two paths lie 60 m apart, and the camera stands between them at x = 80. Sampling both
    // paths at x = 30 keeps the camera's mark out of the pixels read.
    plan.SetPaths({other, current});
    plan.SetCamera(Camera({80, 30, 10}, {100, 30, 10}));
    const QImage image = plan.grab().toImage();

    const QPoint onCurrent = plan.MapToWidget({30, 60}).toPoint();
    const QPoint onOther = plan.MapToWidget({30, 0}).toPoint();
    const QPoint onCamera = plan.MapToWidget({80, 30}).toPoint();
    QVERIFY2(Near(image.pixelColor(onCurrent), kCurrentPath),
             qPrintable(testsupport::DescribeColour(image.pixelColor(onCurrent))));
    // The wider tolerance accepts a line that is partly blended with its background.
    QVERIFY2(Near(image.pixelColor(onOther), kOtherPath, 120),
             qPrintable(testsupport::DescribeColour(image.pixelColor(onOther))));
    QVERIFY2(Near(image.pixelColor(onCamera), kCameraColour),
             qPrintable(testsupport::DescribeColour(image.pixelColor(onCamera))));
    // The map keeps the aspect: a metre is as long across as it is up.
    const double across = plan.MapToWidget({100, 30}).x() - plan.MapToWidget({0, 30}).x();
    const double up = plan.MapToWidget({50, 0}).y() - plan.MapToWidget({50, 60}).y();
    // The first span covers 100 m and the second 60 m, so each is divided by its own length to
    // compare pixels per metre. Widget y grows downwards, hence up is the southern y less the
    // northern one.
    QVERIFY(std::abs(across / 100 - up / 60) < 1e-9);
    QVERIFY(plan.MapToWidget({0, 60}).y() < plan.MapToWidget({0, 0}).y()); // north up
}

void TestViewport::leftDragOrbitsAroundTheTarget()
{
    roamhost::ViewportWidget view;
    view.resize(400, 200);
    view.SetCamera(Camera({0, -50, 10}, {0, 0, 0}));
    QSignalSpy moved(&view, &roamhost::ViewportWidget::CameraMoved);
    SendMouse(view, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, {160, 100}, Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, {160, 100}, Qt::LeftButton, Qt::NoButton);
    // One signal for the whole gesture: the move sends it, while press and release leave the
    // camera where it is.
    QCOMPARE(moved.count(), 1);
    const CameraPositionParam camera = view.Camera();
    QCOMPARE(Vec3(camera.target), Vec3(0, 0, 0));
    // The eye began 50 m south and 10 m up, the root of 2600 from the target. An orbit keeps that
    // distance, and the x that is no longer zero proves that the eye did turn.
    QVERIFY(std::abs(roamhost::Length(Vec3(camera.eye)) - std::sqrt(2600.0)) < 1e-9);
    QVERIFY(camera.eye.x != 0.0);
    // A move after the release changes nothing.
    SendMouse(view, QEvent::MouseMove, {200, 100}, Qt::NoButton, Qt::NoButton);
    QCOMPARE(moved.count(), 1);
}

void TestViewport::wheelDolliesAndKeysWalk()
{
    roamhost::ViewportWidget view;
    view.resize(400, 200);
    view.SetCamera(Camera({0, -100, 0}, {0, 0, 0}));
    // An angle delta of 120 is one notch of an ordinary wheel.
    QWheelEvent wheel(QPointF(200, 100), QPointF(view.mapToGlobal(QPoint(200, 100))), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &wheel);
    // One notch takes 15 of the 100 m to the target. The steps below build on one another: W goes
    // 2 m on to -83, D with Shift 20 m to the right, ten times the plain step, and E 2 m up.
    QVERIFY(std::abs(view.Camera().eye.y + 85.0) < 1e-9);

    QTest::keyClick(&view, Qt::Key_W);
    QVERIFY(std::abs(view.Camera().eye.y + 83.0) < 1e-9);
    QTest::keyClick(&view, Qt::Key_D, Qt::ShiftModifier);
    QVERIFY(std::abs(view.Camera().eye.x - 20.0) < 1e-9);
    QTest::keyClick(&view, Qt::Key_E);
    QVERIFY(std::abs(view.Camera().eye.z - 2.0) < 1e-9);
}

void TestViewport::lookingAroundKeepsTheEyeWhereItStands_data()
{
    QTest::addColumn<int>("buttonValue");    // Qt::MouseButton
    QTest::addColumn<bool>("leftDragLooks"); // switched with L first
    QTest::newRow("right drag") << int(Qt::RightButton) << false;
    QTest::newRow("left drag once L switched it") << int(Qt::LeftButton) << true;
}

void TestViewport::lookingAroundKeepsTheEyeWhereItStands()
{
    QFETCH(int, buttonValue);
    QFETCH(bool, leftDragLooks);
    const auto button = Qt::MouseButton(buttonValue);
    roamhost::ViewportWidget view;
    view.resize(400, 200);
    view.SetCamera(Camera({0, -50, 10}, {0, 0, 10}));
    // The spy has to exist before the key is pressed, or the signal of that first switch would go
    // uncounted.
    QSignalSpy switched(&view, &roamhost::ViewportWidget::LeftDragLooksChanged);
    if (leftDragLooks)
        QTest::keyClick(&view, Qt::Key_L);
    QCOMPARE(view.LeftDragLooks(), leftDragLooks);
    QCOMPARE(switched.count(), leftDragLooks ? 1 : 0);
    // Right and up: the line of sight turns right (east) and up.
    SendMouse(view, QEvent::MouseButtonPress, {200, 100}, button, button);
    // The pointer goes 60 pixels right and 20 up, since widget y grows downwards.
    SendMouse(view, QEvent::MouseMove, {260, 80}, Qt::NoButton, button);
    SendMouse(view, QEvent::MouseButtonRelease, {260, 80}, button, Qt::NoButton);
    const CameraPositionParam camera = view.Camera();
    QCOMPARE(Vec3(camera.eye), Vec3(0, -50, 10));
    // The target swings around the eye at its old distance of 50 m, so a later orbit has the same
    // radius.
    QVERIFY(std::abs(roamhost::Distance(Vec3(camera.target), Vec3(camera.eye)) - 50.0) < 1e-9);
    QVERIFY2(camera.target.x > 0.0 && camera.target.z > 10.0,
             qPrintable(QStringLiteral("target (%1, %2, %3)")
                            .arg(camera.target.x)
                            .arg(camera.target.y)
                            .arg(camera.target.z)));
    // L again: the left drag orbits once more.
    QTest::keyClick(&view, Qt::Key_L);
    // This holds for both rows because L is a toggle: the right-drag row ends with looking
    // switched on, the left-drag row with it switched off.
    QCOMPARE(view.LeftDragLooks(), !leftDragLooks);
}

void TestViewport::wAndSFlyAlongTheLineOfSight()
{
    roamhost::ViewportWidget view;
    view.resize(400, 200);
    // Looking up a 3:4 slope: a step of 2 m climbs 1.2 m.
    view.SetCamera(Camera({0, 0, 0}, {0, 40, 30}));
    QTest::keyClick(&view, Qt::Key_W);
    // The direction (0, 40, 30) has length 50, so 2 m along it are 2 * (0, 0.8, 0.6) = (0, 1.6,
    // 1.2). The target moves by the same amount, which keeps the line of sight.
    QVERIFY(roamhost::Distance(Vec3(view.Camera().eye), Vec3(0, 1.6, 1.2)) < 1e-9);
    QVERIFY(roamhost::Distance(Vec3(view.Camera().target), Vec3(0, 41.6, 31.2)) < 1e-9);
    QTest::keyClick(&view, Qt::Key_S);
    QTest::keyClick(&view, Qt::Key_S);
    // Two steps back from 2 m ahead end 2 m behind the start, so S undoes W exactly.
    QVERIFY(roamhost::Distance(Vec3(view.Camera().eye), Vec3(0, -1.6, -1.2)) < 1e-9);
}

void TestViewport::fieldOfViewWidensWhatTheViewSees()
{
    // A white board 40 m ahead, 16 to 24 m to the right: outside a 20 degree view, inside a
    // 90 degree one.
    roamhost::SceneGeometry scene;
    roamhost::SceneItem pole;
    // Looking along x, right is towards negative y. The board's near edge is 16 m aside at 40 m,
    // 21.8 degrees off the axis, and its far edge 31 degrees; half of 90 degrees takes in both.
    pole.faces.push_back({{{40, -16, -2}, {40, -24, -2}, {40, -24, 12}, {40, -16, 12}}, Qt::white});
    scene.items.push_back(pole);
    const CameraPositionParam camera = Camera({0, 0, 5}, {100, 0, 5});
    const QSize size(200, 100);
    const QPoint pixel(roamhost::Projection(camera, size, 90.0).Project({40, -20, 5})->toPoint());
    const QImage wide = roamhost::ViewportWidget::RenderFrame(scene, camera, size, 90.0);
    QVERIFY2(Near(wide.pixelColor(pixel), Qt::white),
             qPrintable(testsupport::DescribeColour(wide.pixelColor(pixel))));
    // Even measured from top to bottom, 20 degrees reach just 19.4 degrees to each side in a
    // picture twice as wide as it is high, short of the board's 21.8.
    const QImage narrow = roamhost::ViewportWidget::RenderFrame(scene, camera, size, 20.0);
    // The middle row is scanned because the board reaches from 7 m below the eye to 7 m above it
    // and would cross that row if it were in view.
    for (int x = 0; x < size.width(); ++x) {
        QVERIFY2(!Near(narrow.pixelColor(x, 50), Qt::white, 10),
                 qPrintable(QStringLiteral("white at x %1").arg(x)));
    }
    // The widget paints with its own field of view.
    roamhost::ViewportWidget view;
    view.resize(size);
    view.SetScene(std::make_shared<roamhost::SceneGeometry>(scene));
    view.SetCamera(camera);
    view.SetFieldOfView(90.0);
    // Images compare pixel by pixel, so the widget's own scene, camera and angle must give exactly
    // what the static call drew from its arguments.
    QCOMPARE(view.RenderImage(size), wide);
}

void TestViewport::withoutOpenGLTheViewPaintsAndSaysWhy()
{
    // The tests run offscreen without an X server: no OpenGL context can be made.
    QString reason;
    QVERIFY(!roamhost::OpenGLAvailable(&reason));
    QCOMPARE(reason, QStringLiteral("no OpenGL context can be made"));
    QCOMPARE(roamhost::RendererNote(),
             QStringLiteral("No OpenGL: the 3D view is painted in software"));
    roamhost::ViewportWidget view;
    QCOMPARE(view.Renderer(), roamhost::RendererKind::Painter);
    QVERIFY(!view.GetGlView());
    // Asked for OpenGL all the same, a frame still comes, from the painter.
    const CameraPositionParam camera = Camera({0, 0, 2}, {100, 0, 2});
    const QImage forced = roamhost::ViewportWidget::RenderFrame(
        roamhost::SceneGeometry(), camera, QSize(64, 36), 45.0, roamhost::RendererKind::OpenGL);
    // The two pictures have to be identical, which shows that the request for OpenGL fell back to
    // the painter rather than giving an empty or slightly different image.
    QCOMPARE(forced,
             roamhost::ViewportWidget::RenderFrame(roamhost::SceneGeometry(), camera, QSize(64, 36),
                                                   45.0, roamhost::RendererKind::Painter));
}

// Far from the origin, where the painter draws relative to the scene's origin: the line and its
// marker land where the camera sees their world points.
void TestViewport::sightLineShowsOverThePictureUntilTakenAway()
{
    roamhost::SceneGeometry scene;
    scene.origin = {314000.0, 4567000.0, 100.0};
    scene.terrainElevation = 100.0;
    // The reference stays valid after SetScene below, because the widget receives a copy of the
    // scene.
    const Vec3 &o = scene.origin;
    const CameraPositionParam camera = Camera(o + Vec3(0, 0, 12), o + Vec3(100, 0, 0));
    const QSize size(400, 240);
    roamhost::ViewportWidget view;
    view.resize(size);
    view.SetScene(std::make_shared<roamhost::SceneGeometry>(scene));
    view.SetCamera(camera);
    // The plan view lies inside the widget and would be part of the grabbed picture, covering some
    // of the pixels compared.
    view.GetPlanView()->hide();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const roamhost::SightMark mark{o + Vec3(0, 4, 1.2), o + Vec3(60, -2, 0.1), QColor(220, 30, 30)};
    // Camera and points both stay in world coordinates here, so nothing is shifted. The angle
    // comes from the widget, so that the pixels fit what it paints.
    const roamhost::Projection projection(camera, size, view.FieldOfView());
    const QPoint object = projection.Project(mark.object)->toPoint();
    // Perspective keeps straight lines straight, so the projected midpoint of eye and object lies
    // on the drawn line, though not halfway along it.
    const QPoint middle = projection.Project((mark.eye + mark.object) * 0.5)->toPoint();
    const QImage before = view.grab().toImage();
    // Neither pixel may be red beforehand; otherwise red in the next picture would not prove that
    // the mark was drawn.
    QVERIFY(!IsRed(before.pixelColor(object)));
    QVERIFY(!IsRed(before.pixelColor(middle)));

    view.SetSightMark(mark);
    const QImage shown = view.grab().toImage();
    QVERIFY2(IsRed(shown.pixelColor(object)),
             qPrintable(testsupport::DescribeColour(shown.pixelColor(object))));
    QVERIFY2(IsRed(shown.pixelColor(middle)),
             qPrintable(testsupport::DescribeColour(shown.pixelColor(middle))));
    // The rendered image carries the sight line too and equals the one on screen.
    QCOMPARE(view.RenderImage(size), shown);

    view.SetSightMark(std::nullopt);
    // Comparing the whole picture, not just the two pixels, shows that no trace of the line or its
    // marker remains.
    QCOMPARE(view.grab().toImage(), before);
}

QTEST_MAIN(TestViewport)
#include "tst_viewport.moc"
