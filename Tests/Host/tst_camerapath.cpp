// SPDX-License-Identifier: BSD-3-Clause
#include "Path/CameraPath.h"
#include "TestSupportWindows.h"
#include "View/CameraNavigation.h"
#include "View/Vec3.h"

#include <QtTest>

#include <cmath>

using quilo::CameraPositionParam;
using quilo::KeyframeAttributes;
using quilo::KeyframeInterpolation;
using roamhost::CameraAt;
using roamhost::CameraInterpolation;
using roamhost::KeyframeAttributeMap;
using roamhost::Keyframes;
using roamhost::Vec3;

// Checks the camera between stored keyframes: its place, up vector, field of view, easing and
// speed, and the moves a user makes by hand. Most tests build a keyframe map, ask CameraAt for a
// time and compare the result with a stored camera or a value worked out by hand. Zigzag serves
// mainly the smooth path, Square the linear, held and eased segments whose midpoints are exact.
// Table-driven tests take their rows from the method of the same name ending in _data, and the
// metatypes declared here let those rows carry the path's own types.
Q_DECLARE_METATYPE(CameraInterpolation)
Q_DECLARE_METATYPE(KeyframeInterpolation)
Q_DECLARE_METATYPE(roamhost::Vec3)

namespace {

CameraPositionParam Camera(const Vec3 &eye, const Vec3 &target, const Vec3 &up = {0, 0, 1})
{
    return {eye.ToVector3d(), target.ToVector3d(), up.ToVector3d()};
}

// Eyes on a zigzag with equal chords, so the centripetal knots are uniform.
Keyframes Zigzag()
{
    // Neighbouring eyes are 1 apart in x and in y, a chord of sqrt(2) each time. The targets lie
    // 10 further along y and so trace the same shape.
    return {{0.0, Camera({0, 0, 0}, {0, 10, 0})},
            {2.0, Camera({1, 1, 0}, {1, 11, 0})},
            {4.0, Camera({2, 0, 0}, {2, 10, 0})},
            {6.0, Camera({3, 1, 0}, {3, 11, 0})}};
}

QString Describe(const pelta::Vector3d &v)
{
    // 17 significant digits tell any two doubles apart, so even a miss just over 1e-9 shows in the
    // failure message.
    return QStringLiteral("(%1, %2, %3)")
        .arg(v.x, 0, 'g', 17)
        .arg(v.y, 0, 'g', 17)
        .arg(v.z, 0, 'g', 17);
}

// On a failure QVERIFY2 returns from this helper only: the test is marked as failed, but the
// caller goes on with its next line. A NaN distance fails too, since no comparison with NaN holds.
void VerifyNear(const pelta::Vector3d &actual, const Vec3 &expected, double tolerance = 1e-9)
{
    QVERIFY2(roamhost::Distance(Vec3(actual), expected) <= tolerance,
             qPrintable(QStringLiteral("got %1, expected %2")
                            .arg(Describe(actual), Describe(expected.ToVector3d()))));
}

// Eyes on integer points, so that halfway along a straight segment is exact.
Keyframes Square()
{
    // Each segment lasts 4 s. The first covers 8 along x, 2 a second; the second covers 8 along y
    // while climbing 2; the third goes back 8 along x on the level.
    return {{0.0, Camera({0, 0, 2}, {0, 10, 2})},
            {4.0, Camera({8, 0, 2}, {8, 10, 2})},
            {8.0, Camera({8, 8, 4}, {18, 8, 4})},
            {12.0, Camera({0, 8, 4}, {0, 18, 4})}};
}

// The same attributes on every keyframe of keyframes.
KeyframeAttributeMap Everywhere(const Keyframes &keyframes, const KeyframeAttributes &attributes)
{
    KeyframeAttributeMap map;
    // Attributes find their keyframe by its time, so the map takes over the very same key values.
    for (const auto &keyframe : keyframes)
        map[keyframe.first] = attributes;
    return map;
}

// The defaults describe a plain keyframe: no ease, and the 45 degrees that a keyframe without
// attributes gives as well.
KeyframeAttributes Shaped(KeyframeInterpolation interpolation, double easeIn = 0.0,
                          double easeOut = 0.0, double fieldOfView = 45.0)
{
    KeyframeAttributes attributes;
    attributes.interpolation = interpolation;
    attributes.easeIn = easeIn;
    attributes.easeOut = easeOut;
    attributes.fieldOfView = fieldOfView;
    return attributes;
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

    void easedParameter_data();
    void easedParameter();
    void easingNeverTurnsBack_data();
    void easingNeverTurnsBack();
    void holdKeepsTheKeyframesCameraUntilTheNext_data();
    void holdKeepsTheKeyframesCameraUntilTheNext();
    void linearIsExactAtMidpoints_data();
    void linearIsExactAtMidpoints();
    void easeRemapsTimeNotPlace_data();
    void easeRemapsTimeNotPlace();
    void fullEaseStartsAndEndsAtRest_data();
    void fullEaseStartsAndEndsAtRest();
    void speedOfAStraightSegmentIsItsChordOverItsDuration();
    void speedAtMapCoordinatesFarFromTheOrigin();
    void fieldOfViewIsBlendedAlongTheSegment_data();
    void fieldOfViewIsBlendedAlongTheSegment();
    void smoothChoiceLeavesLinearAndHoldSegmentsAlone();
    void withoutAttributesThePathIsAsBefore();
};

void TestCameraPath::cleanup()
{
    // QtTest calls cleanup after every test function and every data row, so a window left open is
    // reported against the row that left it.
    VERIFY_NO_WINDOW_LEFT();
}

void TestCameraPath::noKeyframesGiveNoCamera()
{
    // Without keyframes the result tests false, so it must be checked before use. The other tests
    // dereference it directly because they pass at least one keyframe.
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
    // Exact equality, without a tolerance: at a key's own time the stored camera itself must come
    // back, not an interpolated one that rounding has shifted. The lookup by time works because
    // the rows use the same literals as Zigzag's keys.
    QVERIFY(*camera == keyframes.at(time));
}

void TestCameraPath::beforeTheFirstAndAfterTheLastTheEndCamerasHold_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("keyframe"); // whose camera holds

    QTest::newRow("before the first") << -3.0 << 0.0;
    QTest::newRow("long after the last") << 1e9 << 6.0;
    QTest::newRow("just after the last") << 6.000001 << 6.0;
    // NaN is neither before nor after any key, so a search by comparison could end anywhere; this
    // row ties it to the first keyframe.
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
    // The chord from (1, 1) to (2, 0) has its midpoint at (1.5, 0.5). The smooth curve passes the
    // same point at that time: (-0 + 9 + 18 - 3) / 16 = 1.5 in x and (-0 + 9 + 0 - 1) / 16 = 0.5
    // in y.
    QTest::newRow("linear middle span, halfway")
        << CameraInterpolation::Linear << 3.0 << Vec3(1.5, 0.5, 0) << Vec3(1.5, 10.5, 0);
    // 0.5 s into a span of 2 s is a quarter of the way from (0, 0) to (1, 1); the target starts at
    // y = 10 and so reaches 10.25.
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
    // The first span covers 185 in 6.4 s, about 29 a second, so one step moves the eye roughly
    // 3e-6. That is far below the tolerance of 1e-3, which only a real jump would exceed.
    constexpr double kStep = 1e-7;
    for (const auto &[time, stored] : keyframes) {
        // The two times fall into the segments on either side of the key, so both have to meet at
        // the stored camera. At the first and last key one of them lies outside the path and gets
        // the held end camera.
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
    // The eyes are all the same point, so knots spaced by the distance between eyes have no
    // spacing at all, and a division by it would yield NaN or infinity.
    const Keyframes keyframes = {{0.0, Camera({1, 2, 3}, {10, 2, 3})},
                                 {1.0, Camera({1, 2, 3}, {1, 12, 3})},
                                 {2.0, Camera({1, 2, 3}, {-8, 2, 3})}};
    for (double t : {0.25, 0.5, 1.5}) {
        const auto camera = CameraAt(keyframes, t, CameraInterpolation::Smooth);
        VerifyNear(camera->eye, Vec3(1, 2, 3));
        // The target's course is left open here; it only has to stay finite.
        QVERIFY(std::isfinite(camera->target.x) && std::isfinite(camera->target.y));
    }
}

void TestCameraPath::upIsBlendedAndStaysAUnitVector()
{
    const Keyframes keyframes = {{0.0, Camera({0, 0, 0}, {10, 0, 0}, {0, 0, 1})},
                                 {1.0, Camera({1, 0, 0}, {11, 0, 0}, {0, 1, 0})}};
    // Halfway between (0, 0, 1) and (0, 1, 0) lies (0, 0.5, 0.5), whose length is only sqrt(0.5).
    // Scaled back to length 1, both components become sqrt(0.5), about 0.707.
    const double half = std::sqrt(0.5);
    VerifyNear(CameraAt(keyframes, 0.5, CameraInterpolation::Smooth)->up, Vec3(0, half, half));
    VerifyNear(CameraAt(keyframes, 0.5, CameraInterpolation::Linear)->up, Vec3(0, half, half));
}

void TestCameraPath::oppositeUpsNeverVanish()
{
    const Keyframes keyframes = {{0.0, Camera({0, 0, 0}, {10, 0, 0}, {0, 0, 1})},
                                 {1.0, Camera({1, 0, 0}, {11, 0, 0}, {0, 0, -1})}};
    const auto camera = CameraAt(keyframes, 0.5, CameraInterpolation::Smooth);
    // Halfway, a plain blend of opposite vectors is zero and cannot be scaled to length 1. Only
    // the length is checked, so whichever direction the path picks is accepted.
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
        // Three spans of equal duration with ten samples each put keyframe i at sample 10 i: 0,
        // 10, 20 and 30.
        QCOMPARE(path[i * 10], Vec3(stored.eye));
    }
    QVERIFY(roamhost::SampleEyePath({}, CameraInterpolation::Smooth, 10).empty());
}

void TestCameraPath::navigationMovesAsAsked()
{
    const CameraPositionParam camera = Camera({0, -10, 0}, {0, 0, 0});
    // Orbiting a quarter turn about the vertical keeps the distance and the target.
    const CameraPositionParam orbited = roamhost::Orbit(camera, M_PI / 2, 0);
    // A positive angle turns the eye counterclockwise as seen from above: from (0, -10) to (10, 0)
    // around the target.
    VerifyNear(orbited.eye, Vec3(10, 0, 0));
    VerifyNear(orbited.target, Vec3(0, 0, 0));
    // Pitching far past the pole stops short of it.
    const CameraPositionParam over = roamhost::Orbit(camera, 0, 3.0);
    // The eye keeps its distance of 10, so z = 10 would be straight above the target. There the
    // line of sight runs along the vertical and no longer gives a sideways direction.
    QVERIFY(over.eye.z < 10 && over.eye.z > 9.9);
    // Pan slides both by the same amount across the line of sight.
    const CameraPositionParam panned = roamhost::Pan(camera, 2, 1);
    // The camera looks along y, so 2 to the right adds to x and 1 up adds to z.
    VerifyNear(panned.eye, Vec3(2, -10, 1));
    VerifyNear(panned.target, Vec3(2, 0, 1));
    // Dolly halves the distance, and never comes closer than a metre.
    VerifyNear(roamhost::Dolly(camera, 0.5).eye, Vec3(0, -5, 0));
    VerifyNear(roamhost::Dolly(camera, 1e-6).eye, Vec3(0, -1, 0));
    // Walking forward follows the level line of sight, even looking down.
    const CameraPositionParam down = Camera({0, 0, 10}, {0, 10, 0});
    const CameraPositionParam walked = roamhost::Walk(down, 3, 1, 2);
    // The arguments are forward, right and up: 3 along y, 1 along x, 2 along z. The line of sight
    // drops at 45 degrees, yet the full 3 go into y and none of it lowers the eye.
    VerifyNear(walked.eye, Vec3(1, 3, 12));
    VerifyNear(walked.target, Vec3(1, 13, 2));
}

// The class is defined in a .cpp file, so its moc output has to be included after the class
// definition. The test bodies below are ordinary member definitions and may follow it.
QTEST_MAIN(TestCameraPath)
#include "tst_camerapath.moc"

void TestCameraPath::easedParameter_data()
{
    QTest::addColumn<double>("u");        // of the segment's duration
    QTest::addColumn<double>("easeIn");   // leaving the first key
    QTest::addColumn<double>("easeOut");  // reaching the next
    QTest::addColumn<double>("expected"); // of the segment's way

    QTest::newRow("no ease is no remap, a quarter") << 0.25 << 0.0 << 0.0 << 0.25;
    QTest::newRow("no ease is no remap, halfway") << 0.5 << 0.0 << 0.0 << 0.5;
    // Smoothstep is 3u^2 - 2u^3, at a quarter 0.1875 - 0.03125 = 0.15625.
    QTest::newRow("full ease both ways is smoothstep") << 0.25 << 1.0 << 1.0 << 0.15625;
    QTest::newRow("full ease both ways is halfway at half time") << 0.5 << 1.0 << 1.0 << 0.5;
    // The rows fit a cubic from 0 to 1 with slope 1 - easeIn at its start and 1 - easeOut at its
    // end. Halfway that gives 0.5 + 0.125 (1 - easeIn) - 0.125 (1 - easeOut), here 0.5 - 0.125 =
    // 0.375.
    QTest::newRow("ease in only lags at the start") << 0.5 << 1.0 << 0.0 << 0.375;
    QTest::newRow("ease out only leads at the start") << 0.5 << 0.0 << 1.0 << 0.625;
    QTest::newRow("starts at the first key") << 0.0 << 0.7 << 0.3 << 0.0;
    QTest::newRow("ends at the next key") << 1.0 << 0.7 << 0.3 << 1.0;
    // Taken as it stands, an amount of 5 would mean an end slope of 1 - 5 = -4, and the camera
    // would first move backwards.
    QTest::newRow("amounts beyond 1 count as 1") << 0.25 << 5.0 << 5.0 << 0.15625;
    QTest::newRow("negative amounts count as 0") << 0.25 << -2.0 << -2.0 << 0.25;
    QTest::newRow("not a number stays at the first key") << std::nan("") << 1.0 << 1.0 << 0.0;
}

void TestCameraPath::easedParameter()
{
    QFETCH(double, u);
    QFETCH(double, easeIn);
    QFETCH(double, easeOut);
    QFETCH(double, expected);
    // QCOMPARE allows doubles a small relative error. Against an expected 0.0 that leaves no room,
    // so those rows ask for exactly zero.
    QCOMPARE(roamhost::EasedParameter(u, easeIn, easeOut), expected);
}

void TestCameraPath::easingNeverTurnsBack_data()
{
    QTest::addColumn<double>("easeIn");
    QTest::addColumn<double>("easeOut");
    for (double in : {0.0, 0.3, 1.0}) {
        for (double out : {0.0, 0.6, 1.0})
            QTest::addRow("%g/%g", in, out) << in << out;
    }
}

void TestCameraPath::easingNeverTurnsBack()
{
    QFETCH(double, easeIn);
    QFETCH(double, easeOut);
    // Starting from 0 also rules out a first step to below the first key.
    double previous = 0.0;
    for (int i = 1; i <= 1000; ++i) {
        const double s = roamhost::EasedParameter(i / 1000.0, easeIn, easeOut);
        // Equal neighbours pass: the camera may pause, but never go back.
        QVERIFY2(s >= previous,
                 qPrintable(QStringLiteral("at %1: %2 < %3").arg(i).arg(s).arg(previous)));
        previous = s;
    }
}

void TestCameraPath::holdKeepsTheKeyframesCameraUntilTheNext_data()
{
    QTest::addColumn<CameraInterpolation>("smoothAs"); // the view's choice, no matter here
    QTest::addColumn<double>("easeIn");
    QTest::addRow("smooth view") << CameraInterpolation::Smooth << 0.0;
    QTest::addRow("linear view") << CameraInterpolation::Linear << 0.0;
    QTest::addRow("eased hold is still a hold") << CameraInterpolation::Smooth << 1.0;
}

void TestCameraPath::holdKeepsTheKeyframesCameraUntilTheNext()
{
    QFETCH(CameraInterpolation, smoothAs);
    QFETCH(double, easeIn);
    const Keyframes keyframes = Square();
    KeyframeAttributeMap attributes;
    // Only the key at 4.0 is held, with a field of view unlike the default 45, so blending towards
    // the next key would show at once.
    attributes[4.0] = Shaped(KeyframeInterpolation::Hold, easeIn, 0.0, 30.0);
    // The times run from the key itself to just short of the next one at 8.0; the hold has to
    // cover all of that.
    for (double t : {4.0, 4.001, 6.0, 7.999999}) {
        const auto camera = CameraAt(keyframes, attributes, t, smoothAs);
        QVERIFY2(camera->camera == keyframes.at(4.0), qPrintable(QString::number(t)));
        QCOMPARE(camera->fieldOfView, 30.0);
        QCOMPARE(roamhost::EyeSpeedAt(keyframes, attributes, t, smoothAs), 0.0);
    }
    // At the next key the next camera, its own field of view.
    const auto next = CameraAt(keyframes, attributes, 8.0, smoothAs);
    QVERIFY(next->camera == keyframes.at(8.0));
    QCOMPARE(next->fieldOfView, 45.0);
}

void TestCameraPath::linearIsExactAtMidpoints_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<Vec3>("eye");
    QTest::addColumn<Vec3>("target");
    QTest::newRow("first segment") << 2.0 << Vec3(4, 0, 2) << Vec3(4, 10, 2);
    // The eye goes from (8, 0, 2) to (8, 8, 4), with (8, 4, 3) halfway; the target goes from (8,
    // 10, 2) to (18, 8, 4), with (13, 9, 3) halfway.
    QTest::newRow("middle segment, climbing") << 6.0 << Vec3(8, 4, 3) << Vec3(13, 9, 3);
    QTest::newRow("last segment") << 10.0 << Vec3(4, 8, 4) << Vec3(9, 13, 4);
}

void TestCameraPath::linearIsExactAtMidpoints()
{
    QFETCH(double, time);
    QFETCH(Vec3, eye);
    QFETCH(Vec3, target);
    const Keyframes keyframes = Square();
    const KeyframeAttributeMap attributes =
        Everywhere(keyframes, Shaped(KeyframeInterpolation::Linear));
    // The view's choice is left out, as it does not affect segments whose keyframe asks for
    // linear.
    const auto camera = CameraAt(keyframes, attributes, time);
    QCOMPARE(Vec3(camera->camera.eye), eye);
    QCOMPARE(Vec3(camera->camera.target), target);
}

void TestCameraPath::easeRemapsTimeNotPlace_data()
{
    QTest::addColumn<KeyframeInterpolation>("interpolation");
    QTest::addRow("smooth") << KeyframeInterpolation::Smooth;
    QTest::addRow("linear") << KeyframeInterpolation::Linear;
}

void TestCameraPath::easeRemapsTimeNotPlace()
{
    QFETCH(KeyframeInterpolation, interpolation);
    const Keyframes keyframes = Square();
    const KeyframeAttributeMap plain = Everywhere(keyframes, Shaped(interpolation));
    // Every keyframe gets the same pair, so the result does not depend on which end of a segment
    // its ease out is read from.
    const KeyframeAttributeMap eased = Everywhere(keyframes, Shaped(interpolation, 0.8, 0.4));
    // A quarter of the time into the middle segment the eased camera is where the plain one
    // is at the eased fraction of it.
    const double s = roamhost::EasedParameter(0.25, 0.8, 0.4);
    const auto camera = CameraAt(keyframes, eased, 5.0);
    // The middle segment starts at 4.0 and lasts 4 s, so the fraction s of it lies at 4 + 4 s.
    // Comparing with the plain path needs no knowledge of the curve's shape.
    const auto expected = CameraAt(keyframes, plain, 4.0 + 4.0 * s);
    VerifyNear(camera->camera.eye, Vec3(expected->camera.eye), 1e-12);
    VerifyNear(camera->camera.target, Vec3(expected->camera.target), 1e-12);
    // Halfway in time, with more ease at the start than at the end, it has not got halfway.
    const Vec3 halfway(CameraAt(keyframes, eased, 6.0)->camera.eye);
    const Vec3 plainHalfway(CameraAt(keyframes, plain, 6.0)->camera.eye);
    // Along this segment y grows from 0 to 8, so a smaller y means less of the way is done.
    QVERIFY(halfway.y < plainHalfway.y);
}

void TestCameraPath::fullEaseStartsAndEndsAtRest_data()
{
    QTest::addColumn<KeyframeInterpolation>("interpolation");
    QTest::addRow("smooth") << KeyframeInterpolation::Smooth;
    QTest::addRow("linear") << KeyframeInterpolation::Linear;
}

void TestCameraPath::fullEaseStartsAndEndsAtRest()
{
    QFETCH(KeyframeInterpolation, interpolation);
    const Keyframes keyframes = Square();
    const KeyframeAttributeMap attributes = Everywhere(keyframes, Shaped(interpolation, 1.0, 1.0));
    for (double key : {0.0, 4.0, 8.0}) {
        const double leaving = roamhost::EyeSpeedAt(keyframes, attributes, key);
        // Taken 1e-9 s before the next key, since a time equal to that key already belongs to the
        // segment it starts.
        const double arriving = roamhost::EyeSpeedAt(keyframes, attributes, key + 4.0 - 1e-9);
        // On the first linear segment the mean is 8 / 4 = 2 m/s, so the speed here is 3.
        const double halfway = roamhost::EyeSpeedAt(keyframes, attributes, key + 2.0);
        QVERIFY2(leaving < 1e-4,
                 qPrintable(QStringLiteral("leaving %1 at %2 m/s").arg(key).arg(leaving)));
        QVERIFY2(arriving < 1e-4,
                 qPrintable(QStringLiteral("arriving after %1 at %2 m/s").arg(key).arg(arriving)));
        // Smoothstep flies the middle at 1.5 times the segment's mean speed.
        QVERIFY2(halfway > 2.0,
                 qPrintable(QStringLiteral("halfway after %1 at %2 m/s").arg(key).arg(halfway)));
    }
}

void TestCameraPath::speedOfAStraightSegmentIsItsChordOverItsDuration()
{
    const Keyframes keyframes = Square();
    const KeyframeAttributeMap attributes =
        Everywhere(keyframes, Shaped(KeyframeInterpolation::Linear));
    // The middle segment covers 8 along y and 2 in height: sqrt(68) / 4, about 2.06 m/s. The rows
    // at 3.99 and 4.0 pin the change of speed to the key itself.
    const double climb = std::sqrt(8.0 * 8.0 + 2.0 * 2.0) / 4.0;
    for (const auto &[time, expected] : std::vector<std::pair<double, double>>{
             {0.0, 2.0}, {1.0, 2.0}, {3.99, 2.0}, {4.0, climb}, {6.0, climb}}) {
        const double speed = roamhost::EyeSpeedAt(keyframes, attributes, time);
        QVERIFY2(
            std::abs(speed - expected) < 1e-9,
            qPrintable(
                QStringLiteral("at %1 s: %2 m/s, expected %3").arg(time).arg(speed).arg(expected)));
    }
    // Outside the keyframes the eye stands still.
    QCOMPARE(roamhost::EyeSpeedAt(keyframes, attributes, -1.0), 0.0);
    // The last key's own time counts as outside, because no segment starts there.
    QCOMPARE(roamhost::EyeSpeedAt(keyframes, attributes, 12.0), 0.0);
    QCOMPARE(roamhost::EyeSpeedAt(keyframes, attributes, std::nan("")), 0.0);
    // Without keyframes the speed is a plain 0, unlike CameraAt, which then has no camera to give.
    QCOMPARE(roamhost::EyeSpeedAt({}, {}, 1.0), 0.0);
}

void TestCameraPath::speedAtMapCoordinatesFarFromTheOrigin()
{
    // 100 km/h along a road 300 km from the map's origin.
    const Vec3 far(300000.0, -300000.0, 120.0);
    // 1000 m in 36 s is 27.8 m/s, or 100 km/h. Doubles near 300000 lie about 6e-11 apart, so a
    // speed taken from two positions 1e-9 s apart could be off by some 0.06 m/s from rounding
    // alone.
    const Keyframes keyframes = {{0.0, Camera(far, far + Vec3(0, 50, 0))},
                                 {36.0, Camera(far + Vec3(0, 1000, 0), far + Vec3(0, 1050, 0))}};
    for (double t : {0.0, 12.5, 35.0}) {
        const double kmh = roamhost::EyeSpeedAt(keyframes, {}, t) * 3.6;
        QVERIFY2(std::abs(kmh - 100.0) < 1e-3,
                 qPrintable(QStringLiteral("%1 km/h at %2 s").arg(kmh).arg(t)));
    }
}

void TestCameraPath::fieldOfViewIsBlendedAlongTheSegment_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("fieldOfView");
    QTest::newRow("at the first key") << 0.0 << 30.0;
    QTest::newRow("halfway to the next") << 2.0 << 45.0;
    QTest::newRow("at the next key") << 4.0 << 60.0;
    // The key at 8.0 has no attributes and counts as 45, so halfway from 60 the blend gives 52.5.
    QTest::newRow("towards a key without attributes") << 6.0 << 52.5;
    QTest::newRow("after the last key") << 20.0 << 45.0;
}

void TestCameraPath::fieldOfViewIsBlendedAlongTheSegment()
{
    QFETCH(double, time);
    QFETCH(double, fieldOfView);
    KeyframeAttributeMap attributes;
    attributes[0.0] = Shaped(KeyframeInterpolation::Linear, 0.0, 0.0, 30.0);
    attributes[4.0] = Shaped(KeyframeInterpolation::Linear, 0.0, 0.0, 60.0);
    QCOMPARE(CameraAt(Square(), attributes, time)->fieldOfView, fieldOfView);
}

void TestCameraPath::smoothChoiceLeavesLinearAndHoldSegmentsAlone()
{
    const Keyframes keyframes = Square();
    // The key at 8.0 gets no entry, which leaves the last segment, from 8 to 12, to the view's
    // choice.
    KeyframeAttributeMap attributes;
    attributes[0.0] = Shaped(KeyframeInterpolation::Linear);
    attributes[4.0] = Shaped(KeyframeInterpolation::Hold);
    // 1.0 and 2.0 lie in the linear segment, 5.0 and 7.0 in the held one.
    for (double t : {1.0, 2.0, 5.0, 7.0}) {
        QVERIFY(CameraAt(keyframes, attributes, t, CameraInterpolation::Smooth)->camera
                == CameraAt(keyframes, attributes, t, CameraInterpolation::Linear)->camera);
    }
    // The segment the file leaves smooth follows the view's choice.
    QVERIFY(CameraAt(keyframes, attributes, 10.0, CameraInterpolation::Smooth)->camera
            != CameraAt(keyframes, attributes, 10.0, CameraInterpolation::Linear)->camera);
}

void TestCameraPath::withoutAttributesThePathIsAsBefore()
{
    const Keyframes keyframes = Zigzag();
    // The times cover a point before the path, both end keys, one point inside each of the three
    // spans, and a point after the path.
    for (double t : {-1.0, 0.0, 0.7, 3.0, 5.5, 6.0, 9.0}) {
        for (CameraInterpolation interpolation :
             {CameraInterpolation::Smooth, CameraInterpolation::Linear}) {
            const auto withAttributes = CameraAt(keyframes, {}, t, interpolation);
            // An empty attribute map has to give exactly the camera of the overload that takes no
            // map, so the comparison has no tolerance.
            QVERIFY(withAttributes->camera == *CameraAt(keyframes, t, interpolation));
            QCOMPARE(withAttributes->fieldOfView, 45.0);
        }
    }
    // Hold segments sample only their keys' eyes.
    KeyframeAttributeMap attributes;
    // This holds the span from 2 to 4, which then gives one sample in place of ten: 10 + 1 + 10
    // and the last eye make 22.
    attributes[2.0] = Shaped(KeyframeInterpolation::Hold);
    QCOMPARE(roamhost::SampleEyePath(keyframes, attributes, CameraInterpolation::Smooth, 31).size(),
             size_t(22)); // 31 less the nine between the held pair
}
