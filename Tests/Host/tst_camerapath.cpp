#include "View/CameraNavigation.h"
#include "View/CameraPath.h"
#include "View/Vec3.h"
#include "TestSupportWindows.h"

#include <QtTest>

#include <cmath>

using quilo::CameraPositionParam;
using roamhost::CameraAt;
using roamhost::CameraInterpolation;
using roamhost::Keyframes;
using roamhost::Vec3;

Q_DECLARE_METATYPE(CameraInterpolation)
Q_DECLARE_METATYPE(roamhost::Vec3)

namespace {

CameraPositionParam Camera(const Vec3 &eye, const Vec3 &target, const Vec3 &up = {0, 0, 1})
{
    return {eye.ToVector3d(), target.ToVector3d(), up.ToVector3d()};
}

// Eyes on a zigzag with equal chords, so the centripetal knots are uniform.
Keyframes Zigzag()
{
    return {{0.0, Camera({0, 0, 0}, {0, 10, 0})},
            {2.0, Camera({1, 1, 0}, {1, 11, 0})},
            {4.0, Camera({2, 0, 0}, {2, 10, 0})},
            {6.0, Camera({3, 1, 0}, {3, 11, 0})}};
}

QString Describe(const pelta::Vector3d &v)
{
    return QStringLiteral("(%1, %2, %3)")
        .arg(v.x, 0, 'g', 17)
        .arg(v.y, 0, 'g', 17)
        .arg(v.z, 0, 'g', 17);
}

void VerifyNear(const pelta::Vector3d &actual, const Vec3 &expected, double tolerance = 1e-9)
{
    QVERIFY2(roamhost::Distance(Vec3(actual), expected) <= tolerance,
             qPrintable(QStringLiteral("got %1, expected %2")
                            .arg(Describe(actual), Describe(expected.ToVector3d()))));
}

} // namespace

class TestCameraPath : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void noKeyframesGiveNoCamera();
    void atKeyframeTimesTheStoredCameraExactly_data();
    void atKeyframeTimesTheStoredCameraExactly();
    void beforeTheFirstAndAfterTheLastTheEndCamerasHold_data();
    void beforeTheFirstAndAfterTheLastTheEndCamerasHold();
    void oneKeyframeHoldsAtEveryTime();
    void knownValuesBetweenKeyframes_data();
    void knownValuesBetweenKeyframes();
    void smoothPathIsContinuousAcrossEveryKeyframe();
    void coincidentEyesStayPutWhileTheTargetMoves();
    void upIsBlendedAndStaysAUnitVector();
    void oppositeUpsNeverVanish();
    void sampledEyePathPassesEveryKeyframeEye();
    void navigationMovesAsAsked();
};

void TestCameraPath::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestCameraPath::noKeyframesGiveNoCamera()
{
    QVERIFY(!CameraAt({}, 0.0, CameraInterpolation::Smooth));
    QVERIFY(!CameraAt({}, 5.0, CameraInterpolation::Linear));
}

void TestCameraPath::atKeyframeTimesTheStoredCameraExactly_data()
{
    QTest::addColumn<CameraInterpolation>("interpolation");
    QTest::addColumn<double>("time"); // a keyframe time of Zigzag()
    for (double time : {0.0, 2.0, 4.0, 6.0}) {
        QTest::addRow("smooth at %g", time) << CameraInterpolation::Smooth << time;
        QTest::addRow("linear at %g", time) << CameraInterpolation::Linear << time;
    }
}

void TestCameraPath::atKeyframeTimesTheStoredCameraExactly()
{
    QFETCH(CameraInterpolation, interpolation);
    QFETCH(double, time);
    const Keyframes keyframes = Zigzag();
    const auto camera = CameraAt(keyframes, time, interpolation);
    QVERIFY(camera);
    QVERIFY(*camera == keyframes.at(time));
}

void TestCameraPath::beforeTheFirstAndAfterTheLastTheEndCamerasHold_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("keyframe"); // whose camera holds

    QTest::newRow("before the first") << -3.0 << 0.0;
    QTest::newRow("long after the last") << 1e9 << 6.0;
    QTest::newRow("just after the last") << 6.000001 << 6.0;
    QTest::newRow("not a number") << std::nan("") << 0.0;
}

void TestCameraPath::beforeTheFirstAndAfterTheLastTheEndCamerasHold()
{
    QFETCH(double, time);
    QFETCH(double, keyframe);
    const Keyframes keyframes = Zigzag();
    QVERIFY(*CameraAt(keyframes, time, CameraInterpolation::Smooth) == keyframes.at(keyframe));
}

void TestCameraPath::oneKeyframeHoldsAtEveryTime()
{
    const Keyframes keyframes = {{3.0, Camera({5, 6, 7}, {8, 9, 10})}};
    for (double time : {0.0, 3.0, 100.0})
        QVERIFY(*CameraAt(keyframes, time, CameraInterpolation::Smooth) == keyframes.at(3.0));
}

void TestCameraPath::knownValuesBetweenKeyframes_data()
{
    QTest::addColumn<CameraInterpolation>("interpolation");
    QTest::addColumn<double>("time");
    QTest::addColumn<Vec3>("eye");
    QTest::addColumn<Vec3>("target");

    // Uniform knots: the middle span's midpoint is (-p0 + 9 p1 + 9 p2 - p3) / 16.
    QTest::newRow("smooth middle span, halfway")
        << CameraInterpolation::Smooth << 3.0 << Vec3(1.5, 0.5, 0) << Vec3(1.5, 10.5, 0);
    QTest::newRow("linear middle span, halfway")
        << CameraInterpolation::Linear << 3.0 << Vec3(1.5, 0.5, 0) << Vec3(1.5, 10.5, 0);
    QTest::newRow("linear first span, a quarter")
        << CameraInterpolation::Linear << 0.5 << Vec3(0.25, 0.25, 0) << Vec3(0.25, 10.25, 0);
}

void TestCameraPath::knownValuesBetweenKeyframes()
{
    QFETCH(CameraInterpolation, interpolation);
    QFETCH(double, time);
    QFETCH(Vec3, eye);
    QFETCH(Vec3, target);
    const auto camera = CameraAt(Zigzag(), time, interpolation);
    VerifyNear(camera->eye, eye);
    VerifyNear(camera->target, target);
}

void TestCameraPath::smoothPathIsContinuousAcrossEveryKeyframe()
{
    // Uneven spacing and timing, as real schemes have.
    const Keyframes keyframes = {{0.0, Camera({0, 0, 150}, {60, 0, 150})},
                                 {6.4, Camera({185, -3, 154}, {245, -5, 153})},
                                 {12.8, Camera({372, -9, 152}, {430, -18, 151})},
                                 {19.35, Camera({548, -43, 151}, {601, -66, 150})},
                                 {19.5, Camera({551, -44, 151}, {603, -67, 150})}};
    constexpr double kStep = 1e-7;
    for (const auto &[time, stored] : keyframes) {
        for (double t : {time - kStep, time + kStep}) {
            const auto camera = CameraAt(keyframes, t, CameraInterpolation::Smooth);
            // A tiny step in time moves the eye a tiny bit: far less than a millimetre.
            VerifyNear(camera->eye, Vec3(stored.eye), 1e-3);
            VerifyNear(camera->target, Vec3(stored.target), 1e-3);
        }
    }
}

void TestCameraPath::coincidentEyesStayPutWhileTheTargetMoves()
{
    const Keyframes keyframes = {{0.0, Camera({1, 2, 3}, {10, 2, 3})},
                                 {1.0, Camera({1, 2, 3}, {1, 12, 3})},
                                 {2.0, Camera({1, 2, 3}, {-8, 2, 3})}};
    for (double t : {0.25, 0.5, 1.5}) {
        const auto camera = CameraAt(keyframes, t, CameraInterpolation::Smooth);
        VerifyNear(camera->eye, Vec3(1, 2, 3));
        QVERIFY(std::isfinite(camera->target.x) && std::isfinite(camera->target.y));
    }
}

void TestCameraPath::upIsBlendedAndStaysAUnitVector()
{
    const Keyframes keyframes = {{0.0, Camera({0, 0, 0}, {10, 0, 0}, {0, 0, 1})},
                                 {1.0, Camera({1, 0, 0}, {11, 0, 0}, {0, 1, 0})}};
    const double half = std::sqrt(0.5);
    VerifyNear(CameraAt(keyframes, 0.5, CameraInterpolation::Smooth)->up, Vec3(0, half, half));
    VerifyNear(CameraAt(keyframes, 0.5, CameraInterpolation::Linear)->up, Vec3(0, half, half));
}

void TestCameraPath::oppositeUpsNeverVanish()
{
    const Keyframes keyframes = {{0.0, Camera({0, 0, 0}, {10, 0, 0}, {0, 0, 1})},
                                 {1.0, Camera({1, 0, 0}, {11, 0, 0}, {0, 0, -1})}};
    const auto camera = CameraAt(keyframes, 0.5, CameraInterpolation::Smooth);
    QCOMPARE(roamhost::Length(Vec3(camera->up)), 1.0);
}

void TestCameraPath::sampledEyePathPassesEveryKeyframeEye()
{
    const Keyframes keyframes = Zigzag();
    const std::vector<Vec3> path =
        roamhost::SampleEyePath(keyframes, CameraInterpolation::Smooth, 31);
    QCOMPARE(path.size(), size_t(31)); // ten points per span and the last eye
    for (size_t i = 0; i < keyframes.size(); ++i) {
        const auto &stored = std::next(keyframes.begin(), long(i))->second;
        QCOMPARE(path[i * 10], Vec3(stored.eye));
    }
    QVERIFY(roamhost::SampleEyePath({}, CameraInterpolation::Smooth, 10).empty());
}

void TestCameraPath::navigationMovesAsAsked()
{
    const CameraPositionParam camera = Camera({0, -10, 0}, {0, 0, 0});
    // Orbiting a quarter turn about the vertical keeps the distance and the target.
    const CameraPositionParam orbited = roamhost::Orbit(camera, M_PI / 2, 0);
    VerifyNear(orbited.eye, Vec3(10, 0, 0));
    VerifyNear(orbited.target, Vec3(0, 0, 0));
    // Pitching far past the pole stops short of it.
    const CameraPositionParam over = roamhost::Orbit(camera, 0, 3.0);
    QVERIFY(over.eye.z < 10 && over.eye.z > 9.9);
    // Pan slides both by the same amount across the line of sight.
    const CameraPositionParam panned = roamhost::Pan(camera, 2, 1);
    VerifyNear(panned.eye, Vec3(2, -10, 1));
    VerifyNear(panned.target, Vec3(2, 0, 1));
    // Dolly halves the distance, and never comes closer than a metre.
    VerifyNear(roamhost::Dolly(camera, 0.5).eye, Vec3(0, -5, 0));
    VerifyNear(roamhost::Dolly(camera, 1e-6).eye, Vec3(0, -1, 0));
    // Walking forward follows the level line of sight, even looking down.
    const CameraPositionParam down = Camera({0, 0, 10}, {0, 10, 0});
    const CameraPositionParam walked = roamhost::Walk(down, 3, 1, 2);
    VerifyNear(walked.eye, Vec3(1, 3, 12));
    VerifyNear(walked.target, Vec3(1, 13, 2));
}

QTEST_MAIN(TestCameraPath)
#include "tst_camerapath.moc"
