// SPDX-License-Identifier: BSD-3-Clause
#include "TestSupport.h"
#include "View/Projection.h"
#include "View/SceneGeometry.h"
#include "View/SceneRenderer.h"
#include "View/ViewportWidget.h"

#include <QPainter>
#include <QtTest>

#include <cmath>

using quilo::CameraPositionParam;
using roamhost::Projection;
using roamhost::Vec3;

// Qt's test tables store their cells by meta type, so a Vec3 column needs this declaration, and
// the macro has to stand at global scope with the full type name. The std::vector<Vec3> column
// further down builds on it too.
Q_DECLARE_METATYPE(roamhost::Vec3)
Q_DECLARE_METATYPE(quilo::CameraPositionParam)

namespace {

constexpr double kPi = 3.14159265358979323846;
// Twice as wide as high, with the centre at (100, 50). Half the height, 50, is also the number
// that the expected focal length is worked out from.
const QSizeF kImage(200, 100);
// Frames are compared with this colour exactly, so the sampled pixels must lie well inside a face,
// where no edge blends into its neighbour.
const QColor kRoadColour(70, 72, 78);
const QColor kBehindColour(255, 0, 0);

// World z points up by default. The fields are filled by position, so the order eye, target, up
// has to stay that of CameraPositionParam.
CameraPositionParam Camera(const Vec3 &eye, const Vec3 &target, const Vec3 &up = {0, 0, 1})
{
    return {eye.ToVector3d(), target.ToVector3d(), up.ToVector3d()};
}

// The camera stands 2 m above level ground at z = 0, looking east and a little down.
const CameraPositionParam kRoadCamera = Camera({0, 0, 2}, {20, 0, 0});

// A 7 m wide road from 5 m to 60 m ahead, and a red square behind the camera.
roamhost::SceneGeometry RoadScene()
{
    roamhost::SceneGeometry scene;
    scene.terrainElevation = 0.0;
    roamhost::SceneItem road;
    // The road lies at the same height as the terrain, so depth alone can't separate the two: the
    // frame test counts on the road coming out on top.
    road.faces.push_back({{{5, -3.5, 0}, {60, -3.5, 0}, {60, 3.5, 0}, {5, 3.5, 0}}, kRoadColour});
    road.centre = {32.5, 0, 0};
    roamhost::SceneItem behind;
    // Large enough that a missing clip shows. Projected through the eye, a face 10 m wide at 10 m
    // would cover about 107 of the 200 columns around the centre.
    behind.faces.push_back(
        {{{-10, -5, -1}, {-10, 5, -1}, {-10, 5, 6}, {-10, -5, 6}}, kBehindColour});
    behind.centre = {-10, 0, 2};
    scene.items = {road, behind};
    return scene;
}

QString DescribePoint(const QPointF &p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

} // namespace

// QtTest runs these slots in the order declared here and feeds each one from the _data slot of the
// same name. The tests climb from single points through clipping and camera frames to rendered
// images, so the first failure is usually the nearest to the cause. Each test builds its own
// Projection and scene; they share only constants.
class TestProjection : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void pointOnTheViewAxisLandsAtTheImageCentre_data();
    void pointOnTheViewAxisLandsAtTheImageCentre();
    void knownPointsLandOnKnownPixels_data();
    void knownPointsLandOnKnownPixels();
    void pointsBehindTheCameraAreClippedNotMirrored_data();
    void pointsBehindTheCameraAreClippedNotMirrored();
    void polygonsAreCutAtTheNearPlane_data();
    void polygonsAreCutAtTheNearPlane();
    void segmentsAreCutAtTheNearPlane();
    void degenerateCamerasStillProject();
    void levelCameraSeesTheHorizonAtTheCentreRow();
    void renderedFrameShowsRoadTerrainAndSkyWhereTheyBelong();
    void renderedFrameNeverShowsWhatIsBehindTheCamera();
    void nearerItemsArePaintedOverFartherOnes();
    void matricesLandPointsWhereProjectDoes_data();
    void matricesLandPointsWhereProjectDoes();
    void narrowerFieldOfViewMagnifies();
};

// Runs after each data row as well as after each plain test, so a leftover is reported against the
// row that caused it.
void TestProjection::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestProjection::pointOnTheViewAxisLandsAtTheImageCentre_data()
{
    QTest::addColumn<CameraPositionParam>("camera");
    QTest::addColumn<double>("distance"); // along the line of sight

    QTest::newRow("looking east") << Camera({0, 0, 0}, {1, 0, 0}) << 10.0;
    // The target is about 225 m away, so the point at 250 m lies beyond it: the place on the axis
    // must not matter.
    QTest::newRow("looking down a slope") << Camera({520, -260, 235}, {640, -90, 148}) << 250.0;
    // Here the default up vector is parallel to the line of sight, so the camera's frame can't
    // come from a plain cross product of the two.
    QTest::newRow("looking straight down") << Camera({5, 5, 100}, {5, 5, 0}) << 50.0;
    QTest::newRow("rolled camera") << Camera({0, 0, 0}, {0, 1, 0}, {1, 0, 1}) << 3.0;
}

void TestProjection::pointOnTheViewAxisLandsAtTheImageCentre()
{
    QFETCH(CameraPositionParam, camera);
    QFETCH(double, distance);
    const Projection projection(camera, kImage);
    const Vec3 eye(camera.eye);
    // The direction is normalised to make distance a length in metres, which needs a target apart
    // from the eye in each row. An eye on its target has a test of its own.
    const Vec3 point = eye + roamhost::Normalized(Vec3(camera.target) - eye) * distance;
    const auto pixel = projection.Project(point);
    QVERIFY(pixel);
    QVERIFY2(std::hypot(pixel->x() - 100, pixel->y() - 50) < 1e-9,
             qPrintable(DescribePoint(*pixel)));
}

void TestProjection::knownPointsLandOnKnownPixels_data()
{
    QTest::addColumn<Vec3>("point");
    QTest::addColumn<QPointF>("pixel");

    // Looking east from the origin, 50 degrees high: focal length 50 / tan(25 degrees).
    const double focal = 50.0 / std::tan(25.0 * kPi / 180.0);
    // Looking east, right is -y. At depth 10, 1 m right and 0.5 m up are ratios of 0.1 and 0.05;
    // with a focal length of about 107.2 the pixel is (110.7, 44.6), as rows count downwards.
    QTest::newRow("right and up") << Vec3(10, -1, 0.5)
                                  << QPointF(100 + focal * 0.1, 50 - focal * 0.05);
    QTest::newRow("left and down")
        << Vec3(20, 4, -2) << QPointF(100 - focal * 0.2, 50 + focal * 0.1);
    // At depth 1 the height tan(25 degrees) times the focal length is exactly the 50 pixels from
    // the centre to the top row.
    QTest::newRow("top edge of the view")
        << Vec3(1, 0, std::tan(25.0 * kPi / 180.0)) << QPointF(100, 0);
}

void TestProjection::knownPointsLandOnKnownPixels()
{
    QFETCH(Vec3, point);
    QFETCH(QPointF, pixel);
    // No field of view is passed, so these rows also hold the default at 50 degrees from top to
    // bottom.
    const Projection projection(Camera({0, 0, 0}, {1, 0, 0}), kImage);
    const auto projected = projection.Project(point);
    QVERIFY(projected);
    QVERIFY2(std::hypot(projected->x() - pixel.x(), projected->y() - pixel.y()) < 1e-9,
             qPrintable(DescribePoint(*projected) + QStringLiteral(" expected ")
                        + DescribePoint(pixel)));
}

void TestProjection::pointsBehindTheCameraAreClippedNotMirrored_data()
{
    QTest::addColumn<Vec3>("point");
    // Dividing by the depth of -10 without a check would put this point right at the image centre.
    QTest::newRow("straight behind") << Vec3(-10, 0, 0);
    QTest::newRow("behind and aside") << Vec3(-1, 5, 3);
    // Depth zero: there is no direction to project along, and the division would have no finite
    // result.
    QTest::newRow("in the eye") << Vec3(0, 0, 0);
    // In front of the eye but nearer than the near plane at 0.5 m, and refused just like a point
    // behind.
    QTest::newRow("just short of the near plane") << Vec3(0.49, 0, 0);
}

void TestProjection::pointsBehindTheCameraAreClippedNotMirrored()
{
    QFETCH(Vec3, point);
    const Projection projection(Camera({0, 0, 0}, {1, 0, 0}), kImage);
    QVERIFY(!projection.Project(point));
}

void TestProjection::polygonsAreCutAtTheNearPlane_data()
{
    QTest::addColumn<std::vector<Vec3>>("polygon"); // view coordinates
    QTest::addColumn<int>("corners");               // after the cut

    const double n = Projection::kDefaultNearPlane;
    QTest::newRow("wholly in front") << std::vector<Vec3>{{0, 0, 2}, {1, 0, 2}, {1, 1, 3}} << 3;
    // The last corner is in front of the eye, at half the near distance, which still counts as
    // behind the plane.
    QTest::newRow("wholly behind") << std::vector<Vec3>{{0, 0, -2}, {1, 0, -2}, {1, 1, n / 2}} << 0;
    // Two corners stay and the two edges to the third are each cut once, giving four. From z = -1
    // to 5 the cut is a quarter of the way along, at (0.25, 0, 0.5).
    QTest::newRow("one corner behind: a quad from a triangle")
        << std::vector<Vec3>{{0, 0, -1}, {1, 0, 5}, {-1, 0, 5}} << 4;
    QTest::newRow("ground quad under the camera")
        << std::vector<Vec3>{{-3, -2, -5}, {3, -2, -5}, {3, -2, 50}, {-3, -2, 50}} << 4;
}

void TestProjection::polygonsAreCutAtTheNearPlane()
{
    QFETCH(std::vector<Vec3>, polygon);
    QFETCH(int, corners);
    const Projection projection(Camera({0, 0, 0}, {1, 0, 0}), kImage);
    const std::vector<Vec3> clipped = projection.ClipToNearPlane(polygon);
    QCOMPARE(int(clipped.size()), corners);
    // A new corner is interpolated and may round to a hair below the plane, hence the small
    // allowance.
    for (const Vec3 &corner : clipped)
        QVERIFY2(corner.z >= projection.NearPlane() - 1e-12, qPrintable(QString::number(corner.z)));
}

void TestProjection::segmentsAreCutAtTheNearPlane()
{
    const Projection projection(Camera({0, 0, 0}, {1, 0, 0}), kImage);
    Vec3 from(0, -1, -4.5);
    Vec3 to(0, -1, 5.5);
    // Both ends are passed by reference and cut in place. The plane at 0.5 is halfway from -4.5 to
    // 5.5, so the comparisons can be exact; the end in front stays as it was.
    QVERIFY(projection.ClipToNearPlane(from, to));
    QCOMPARE(from, Vec3(0, -1, 0.5));
    QCOMPARE(to, Vec3(0, -1, 5.5));
    Vec3 a(0, 0, -1);
    Vec3 b(1, 0, -2);
    QVERIFY(!projection.ClipToNearPlane(a, b));
}

void TestProjection::degenerateCamerasStillProject()
{
    // Eye on the target, and up along the line of sight: a usable frame all the same.
    for (const CameraPositionParam &camera :
         {Camera({1, 1, 1}, {1, 1, 1}), Camera({0, 0, 10}, {0, 0, 0}, {0, 0, 1})}) {
        // A zero direction or a zero cross product would turn into NaN when normalised. NaN fails
        // each comparison below, so such a frame can't slip through.
        const Projection projection(camera, kImage);
        QCOMPARE(roamhost::Length(projection.Right()), 1.0);
        QVERIFY(std::abs(roamhost::Dot(projection.Right(), projection.Forward())) < 1e-12);
        QVERIFY(std::abs(roamhost::Dot(projection.Up(), projection.Forward())) < 1e-12);
    }
}

void TestProjection::levelCameraSeesTheHorizonAtTheCentreRow()
{
    // A level line of sight meets the horizon at the centre whatever the eye's height. The road
    // camera drops 2 m in 20, which lifts the horizon by about 107.2 * 0.1 pixels, to row 39.3.
    QCOMPARE(roamhost::HorizonRow(Projection(Camera({0, 0, 5}, {10, 0, 5}), kImage)), 50.0);
    // Looking down, the horizon moves up the image.
    QVERIFY(roamhost::HorizonRow(Projection(kRoadCamera, kImage)) < 50.0);
}

void TestProjection::renderedFrameShowsRoadTerrainAndSkyWhereTheyBelong()
{
    const roamhost::SceneGeometry scene = RoadScene();
    const QSize size = kImage.toSize();
    const QImage image = roamhost::ViewportWidget::RenderFrame(scene, kRoadCamera, size);
    const Projection projection(kRoadCamera, kImage);

    // This is the camera's target, so it lands at the image centre. The results of Project are
    // dereferenced unchecked here, which needs points in front of the near plane.
    const QPoint roadPixel = projection.Project({20, 0, 0})->toPoint();
    QVERIFY2(image.pixelColor(roadPixel) == kRoadColour,
             qPrintable(testsupport::DescribeColour(image.pixelColor(roadPixel))));
    // 15 m to the left is far outside the 3.5 m half width of the road, yet still in the picture,
    // at about column 20.
    const QPoint grassPixel = projection.Project({20, 15, 0})->toPoint();
    const QColor grass = image.pixelColor(grassPixel);
    QVERIFY2(grass.green() > grass.red() && grass.green() > grass.blue(),
             qPrintable(testsupport::DescribeColour(grass)));
    // Row 2 is well above the horizon at about row 39. Only the balance of the colour channels is
    // checked, so the exact sky may change.
    const QColor sky = image.pixelColor(100, 2);
    QVERIFY2(sky.blue() > sky.red() && sky.blue() > 150,
             qPrintable(testsupport::DescribeColour(sky)));
    // The road's near edge, 5 m ahead, cuts across at its projected row; below it is grass.
    const int nearEdgeRow = int(projection.Project({5, 0, 0})->y());
    // The edge falls at about row 80.9. Sampling two rows to either side keeps clear of rounding
    // and of a blended edge row.
    QVERIFY(image.pixelColor(100, nearEdgeRow - 2) == kRoadColour);
    QVERIFY(image.pixelColor(100, nearEdgeRow + 2) != kRoadColour);
}

void TestProjection::renderedFrameNeverShowsWhatIsBehindTheCamera()
{
    const QImage image =
        roamhost::ViewportWidget::RenderFrame(RoadScene(), kRoadCamera, kImage.toSize());
    // A mirrored face could land anywhere, so the whole image is searched for its colour.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QVERIFY2(image.pixelColor(x, y) != kBehindColour,
                     qPrintable(QStringLiteral("mirrored face at (%1, %2)").arg(x).arg(y)));
        }
    }
}

void TestProjection::nearerItemsArePaintedOverFartherOnes()
{
    // Two upright squares on the line of sight, listed near first: the near one must win.
    roamhost::SceneGeometry scene;
    const QColor nearColour(0, 0, 255);
    const QColor farColour(255, 255, 0);
    for (const auto &[x, colour] : {std::pair{10.0, nearColour}, std::pair{30.0, farColour}}) {
        roamhost::SceneItem item;
        // Both squares are centred on the eye's height of 2 m. The far one appears about 14 pixels
        // wide, inside the near one's 43, so painting in list order would leave yellow at the
        // centre.
        item.faces.push_back({{{x, -2, 0}, {x, 2, 0}, {x, 2, 4}, {x, -2, 4}}, colour});
        item.centre = {x, 0, 2};
        scene.items.push_back(item);
    }
    scene.terrainElevation = -1.0;
    const QImage image =
        roamhost::ViewportWidget::RenderFrame(scene, Camera({0, 0, 2}, {1, 0, 2}), kImage.toSize());
    QCOMPARE(image.pixelColor(100, 50), nearColour);
}

// The class is declared in a .cpp file, so its moc output has to be included here. Test functions
// defined after this point still run, since the slots are found through the declaration.
QTEST_MAIN(TestProjection)
#include "tst_projection.moc"

void TestProjection::matricesLandPointsWhereProjectDoes_data()
{
    QTest::addColumn<CameraPositionParam>("camera");
    QTest::addColumn<double>("fieldOfView"); // vertical, degrees
    QTest::addColumn<Vec3>("origin");        // the renderer's local origin
    QTest::addColumn<Vec3>("point");         // in front of the camera

    QTest::newRow("level, default view")
        << kRoadCamera << Projection::kDefaultFieldOfView << Vec3() << Vec3(30, 4, 1);
    QTest::newRow("looking down a slope, narrow")
        << Camera({520, -260, 235}, {640, -90, 148}) << 20.0 << Vec3() << Vec3(600, -150, 160);
    // At 300,000 a float steps by about 0.03 m, which at 40 m is nearly a tenth of a pixel. The
    // origin nearby brings the coordinates down to (40, 5, 117).
    QTest::newRow("300 km out, local origin nearby")
        << Camera({300000, -300000, 120}, {300060, -299990, 118}) << 45.0
        << Vec3(300000, -300000, 0) << Vec3(300040, -299995, 117);
}

void TestProjection::matricesLandPointsWhereProjectDoes()
{
    QFETCH(CameraPositionParam, camera);
    QFETCH(double, fieldOfView);
    QFETCH(Vec3, origin);
    QFETCH(Vec3, point);
    const Projection projection(camera, kImage, fieldOfView);
    const QMatrix4x4 clip = projection.ProjectionMatrix(5000.0) * projection.ViewMatrix(origin);
    // The origin is subtracted in double precision, before the narrowing to float; the other way
    // round the digits would already be gone.
    const Vec3 local = point - origin;
    const QVector4D p = clip * QVector4D(float(local.x), float(local.y), float(local.z), 1.0f);
    // After the division by w both axes run from -1 to 1. Clip y points up and rows count down, so
    // y = 1 becomes row 0.
    const QPointF pixel((p.x() / p.w() + 1.0) / 2.0 * kImage.width(),
                        (1.0 - p.y() / p.w()) / 2.0 * kImage.height());
    const QPointF expected = *projection.Project(point);
    // Single precision: a hundredth of a pixel.
    QVERIFY2(std::hypot(pixel.x() - expected.x(), pixel.y() - expected.y()) < 0.01,
             qPrintable(DescribePoint(pixel) + QStringLiteral(" vs ") + DescribePoint(expected)));
}

void TestProjection::narrowerFieldOfViewMagnifies()
{
    // Half the tangent of the half angle, twice the focal length.
    const double wide = std::atan(std::tan(25.0 * kPi / 180.0)) * 360.0 / kPi;
    // Halving the tangent gives a half angle of about 13.1 degrees; the factor 360 / pi doubles it
    // and converts to degrees, about 26.25 in place of 50.
    const double narrow = std::atan(std::tan(25.0 * kPi / 180.0) / 2.0) * 360.0 / kPi;
    const Projection a(kRoadCamera, kImage, wide);
    const Projection b(kRoadCamera, kImage, narrow);
    QCOMPARE(b.FocalLength() / a.FocalLength(), 2.0);
    QCOMPARE(b.FieldOfView(), narrow);
}
