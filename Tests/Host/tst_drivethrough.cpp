// SPDX-License-Identifier: BSD-3-Clause
#include "Drive/DriveThrough.h"
#include "Drive/DriveTimeline.h"
#include "Scene/LandXmlReader.h"
#include "Scene/RoadProjectReader.h"
#include "TestSupportWindows.h"

#include <QtTest>

#include <cmath>
#include <limits>

using drive::DriveResult;
using drive::DriveSettings;
using scene::Road;

namespace {

// Needed for the length of a quarter circle, radius * pi / 2, in the curve test.
constexpr double kPi = 3.14159265358979323846;
// An absolute limit, applied to coordinates in metres and to keyframe times in seconds. It suits
// the small coordinates of the roads built here; the LandXML test uses 1e-6 instead because its
// coordinates run to millions of metres.
constexpr double kTolerance = 1e-9;

// 1 km due east, level at 100 m, two lanes of 3.75 m, design speed 72 km/h (20 m/s).
Road StraightRoad()
{
    // The width and lanes matter to the results: the default eye path runs a quarter of the width,
    // 7.5 / 4 = 1.875 m, to the right of the centre line in the direction of travel.
    Road road;
    road.name = QStringLiteral("straight");
    road.centreline = {QPointF(0, 0), QPointF(1000, 0)};
    road.width = 7.5;
    road.lanes = 2;
    road.designSpeed = 72.0;
    road.profile = {{0, 100, 0}};
    // Has to follow the centreline, which it turns into the plan the scene functions work on. The
    // profile may change afterwards without another call, as the crest and reverse tests do.
    scene::BuildPlan(road);
    return road;
}

// 10 m straight, a left quarter circle of radius, 10 m straight.
Road QuarterCircleRoad(double radius)
{
    Road road;
    road.name = QStringLiteral("curve");
    // A quarter turn takes a tangent as long as its radius (radius * tan 45°), so the extra 10 m
    // is what remains straight at either end. For radius 50 the corner is at (60, 0) and the arc
    // runs from (10, 0) to (60, 50).
    const double leg = radius + 10.0;
    road.centreline = {QPointF(0, 0), QPointF(leg, 0), QPointF(leg, leg)};
    // One radius for each centreline point; the two ends have no curve and take 0. Width, lanes
    // and design speed keep their defaults, which the reverse test relies on when it expects 60
    // km/h.
    road.radii = {0, radius, 0};
    road.profile = {{0, 50, 0}};
    scene::BuildPlan(road);
    return road;
}

// Drops the height, since projecting onto a road works in plan.
QPointF Plan(const pelta::Vector3d &v)
{
    return QPointF(v.x, v.y);
}

double DistanceToSegment(const pelta::Vector3d &p, const pelta::Vector3d &a,
                         const pelta::Vector3d &b)
{
    // Projects p onto the line through a and b, with t = 0 at a and t = 1 at b, and measures to
    // that foot in three dimensions. If a and b coincide, t stays 0 and the result is the distance
    // to a, avoiding a division by zero.
    const double abx = b.x - a.x, aby = b.y - a.y, abz = b.z - a.z;
    const double lengthSquared = abx * abx + aby * aby + abz * abz;
    double t = lengthSquared > 0
                   ? ((p.x - a.x) * abx + (p.y - a.y) * aby + (p.z - a.z) * abz) / lengthSquared
                   : 0.0;
    // Keeps the foot on the segment. Without this, a point past either end would be measured to
    // the endless line and its distance would come out too small.
    t = std::clamp(t, 0.0, 1.0);
    return std::sqrt(std::pow(p.x - a.x - t * abx, 2) + std::pow(p.y - a.y - t * aby, 2)
                     + std::pow(p.z - a.z - t * abz, 2));
}

// The largest distance of the true eye path from the chords between keyframes,
// the path sampled densely between each pair's chainages.
double LargestChordDeviation(const Road &road, const DriveResult &result, double offset,
                             double eyeHeight)
{
    // The offset is measured from the road's own axis, positive to the left of rising chainage,
    // whichever way the drive runs. A reverse drive therefore needs the opposite sign to its
    // lateralOffset setting. The result must hold at least one keyframe, as the loop steps past
    // the first at once; callers check result.ok beforehand.
    double largest = 0.0;
    const auto eyeAt = [&](double chainage) {
        const QPointF plan = scene::OffsetPointAt(road, chainage, offset);
        return pelta::Vector3d(plan.x(), plan.y(), scene::ElevationAt(road, chainage) + eyeHeight);
    };
    for (auto it = result.keyframes.begin(); std::next(it) != result.keyframes.end(); ++it) {
        const pelta::Vector3d &a = it->second.eye;
        const pelta::Vector3d &b = std::next(it)->second.eye;
        // Keyframes are keyed by time, so the chainage of each end is recovered by projecting the
        // eye back onto the road. In a reverse drive to is less than from, and the steps below
        // simply run downwards.
        const double from = scene::Project(road, Plan(a)).chainage;
        const double to = scene::Project(road, Plan(b)).chainage;
        // The ends, i = 0 and i = 400, are the keyframes themselves and lie on the chord, so they
        // are left out. A 25 m chord is sampled about every 6 cm.
        for (int i = 1; i < 400; ++i) {
            const double chainage = from + (to - from) * i / 400.0;
            largest = std::max(largest, DistanceToSegment(eyeAt(chainage), a, b));
        }
    }
    return largest;
}

// Twelve significant digits still show about five decimals of a northing in the millions of
// metres.
QString Describe(const pelta::Vector3d &v)
{
    return QStringLiteral("(%1, %2, %3)")
        .arg(v.x, 0, 'g', 12)
        .arg(v.y, 0, 'g', 12)
        .arg(v.z, 0, 'g', 12);
}

// Compares axis by axis, not by distance. A coordinate that is not a number makes its comparison
// false, so such points do not pass as near.
bool Near(const pelta::Vector3d &a, const pelta::Vector3d &b)
{
    return std::abs(a.x - b.x) <= kTolerance && std::abs(a.y - b.y) <= kTolerance
           && std::abs(a.z - b.z) <= kTolerance;
}

// Each value names one spoiled input for the refusals test: the data function pairs it with the
// expected message and the switch in the test applies it. Rows carry it as int. A new value needs
// both a row and a case; with no case the drive would go ahead unspoiled and fail the check that
// it is refused.
enum Refusal {
    NoSpeed,
    NegativeSpeed,
    InfiniteSpeed,
    SpeedNotANumber,
    EmptyRange,
    BeforeTheRoad,
    BeyondTheRoad,
    NoEyeHeight,
    NoTolerance,
    NoSpacing,
    NoTargetDistance,
    OnePointRoad,
    OffsetPastTheCentre,
    TooManyKeyframes,
    SteeperThanARoad,
};

// Picks which setting a row of the bounds test writes its value to, carried through the data table
// as int like Refusal.
enum Bound {
    SpeedBound,
    EyeHeightBound,
    TargetDistanceBound,
    ToleranceBound,
    TargetHeightBound,
    OffsetBound,
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the test
// of the same name, which then runs once for each row. Most tests build a small road, call
// GenerateDrive and compare the keyframes with values worked out by hand; others read the sample
// files from the folder in ROAM_EXAMPLES_DIR. No state is kept in the object, so the tests do not
// depend on each other's order.
class TestDriveThrough : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this by its name after each test function, and after each row of one with
    // data, even when the test failed.
    void cleanup();
    void chordSpacingFollowsFromRadiusAndTolerance_data();
    void chordSpacingFollowsFromRadiusAndTolerance();
    void straightLevelRoadGivesKeyframesEveryMaxSpacing_data();
    void straightLevelRoadGivesKeyframesEveryMaxSpacing();
    void partOfTheRoadDrivesJustThatRange();
    void circularCurveKeepsTheChordsWithinTolerance_data();
    void circularCurveKeepsTheChordsWithinTolerance();
    void crestAndSagKeepTheEyeHeightExactAtKeyframes();
    void landXmlAlignmentKeepsToleranceSpacingAndEyeHeight();
    void reverseDriveRunsTheSamePathBackwards();
    void eyeKeepsTheSpeedExactlyFromKeyframeToKeyframe();
    void refusalsSayWhyAndGiveNoKeyframes_data();
    void refusalsSayWhyAndGiveNoKeyframes();
    void settingsAreTakenWithinTheirBoundsOnly_data();
    void settingsAreTakenWithinTheirBoundsOnly();
    void driveBeyondThePanelsReachIsRefused();
    void mistypedElevationIsRefusedNotDrivenWithoutEnd();

    void eyeAtRunsStraightBetweenKeyframes();
    void timeNearestChainageOnAStraightDrive_data();
    void timeNearestChainageOnAStraightDrive();
    void sampleDriveReachesEachChainageAtItsTime();
    void nearestRoadAndTheRoadOfASchemeOnTheSample();
    void freeSchemeNameCountsUpPastTakenNames();
    void chainageLabelGivesStationAndMetres();
};

void TestDriveThrough::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestDriveThrough::chordSpacingFollowsFromRadiusAndTolerance_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<double>("spacing");

    // A chord of length c on radius R strays from the arc by at most t when c = 2 * sqrt(2Rt -
    // t²). For R 50 and t 0.05, 2Rt is 5 and t² is 0.0025, which gives a chord of about 4.47 m.
    QTest::newRow("R 50, 5 cm") << 50.0 << 0.05 << 2.0 * std::sqrt(5.0 - 0.0025);
    QTest::newRow("R 1000, 5 cm") << 1000.0 << 0.05 << 2.0 * std::sqrt(100.0 - 0.0025);
    QTest::newRow("R 200, 1 cm") << 200.0 << 0.01 << 2.0 * std::sqrt(4.0 - 0.0001);
    // No chord is longer than the diameter. With R 1 and t 2 the formula would fall back to 2 *
    // sqrt(4 - 4) = 0, so a tolerance beyond the radius has to be handled apart from it.
    QTest::newRow("tolerance beyond the radius: the diameter") << 1.0 << 2.0 << 2.0;
    QTest::newRow("no radius") << 0.0 << 0.05 << 0.0;
    QTest::newRow("no tolerance") << 100.0 << 0.0 << 0.0;
}

void TestDriveThrough::chordSpacingFollowsFromRadiusAndTolerance()
{
    QFETCH(double, radius);
    QFETCH(double, tolerance);
    QFETCH(double, spacing);

    // QCOMPARE allows doubles a small relative difference, but against an expected 0 this leaves
    // no slack, so the last two rows demand exactly 0.
    QCOMPARE(drive::ChordSpacing(radius, tolerance), spacing);
}

void TestDriveThrough::straightLevelRoadGivesKeyframesEveryMaxSpacing_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<double>("speed"); // km/h, 0: the road's design speed
    QTest::addColumn<double>("metresPerSecond");

    QTest::newRow("forward at the design speed") << false << 0.0 << 20.0;
    QTest::newRow("forward at 90 km/h") << false << 90.0 << 25.0;
    QTest::newRow("reverse at the design speed") << true << 0.0 << 20.0;
}

void TestDriveThrough::straightLevelRoadGivesKeyframesEveryMaxSpacing()
{
    QFETCH(bool, reverse);
    QFETCH(double, speed);
    QFETCH(double, metresPerSecond);

    DriveSettings settings;
    settings.reverse = reverse;
    // A row's 0 means the setting is left untouched, so that the road's design speed applies.
    // Writing 0 into it would be something else: a speed of 0 is refused.
    if (speed > 0.0)
        settings.speed = speed;
    const DriveResult result = drive::GenerateDrive(StraightRoad(), settings);
    QVERIFY2(result.ok, qPrintable(result.problem));
    // 1000 / 25 = 40 intervals, plus the keyframe at the start.
    QCOMPARE(result.keyframes.size(), size_t(41));
    QCOMPARE(result.pathLength, 1000.0);

    // Forward keeps right of the centre line; reverse is the mirror.
    const double sign = reverse ? -1.0 : 1.0;
    // A reverse drive starts at chainage 1000 and counts down, with its right-hand side at
    // positive y. Its keyframe k = 4 is 100 m along, at x = 900 and y = 1.875.
    const double origin = reverse ? 1000.0 : 0.0;
    int k = 0;
    // The keyframes come in order of time, so counting them gives the distance driven: keyframe k
    // stands 25 k metres along the path. At 25 m/s keyframe 4 is due at 100 / 25 = 4 s.
    for (const auto &keyframe : result.keyframes) {
        const double along = 25.0 * k;
        QVERIFY2(std::abs(keyframe.first - along / metresPerSecond) <= kTolerance,
                 qPrintable(QString::number(keyframe.first, 'g', 17)));
        // The height is the level road's 100 m plus the default eye height of 1.2 m.
        const pelta::Vector3d eye(origin + sign * along, -1.875 * sign, 101.2);
        // The target 100 m ahead, stopping at the road's end (and 1 m beyond it
        // when the eye is there).
        const double ahead = std::min(along + 100.0, along == 1000.0 ? 1001.0 : 1000.0);
        // At 950 m along, the target stops at 1000. At 1000 m it moves on to 1001, since a target
        // in the same place as the eye would leave no direction to look in.
        const pelta::Vector3d target(origin + sign * ahead, -1.875 * sign, 101.2);
        QVERIFY2(Near(keyframe.second.eye, eye), qPrintable(Describe(keyframe.second.eye)));
        QVERIFY2(Near(keyframe.second.target, target),
                 qPrintable(Describe(keyframe.second.target)));
        QVERIFY(keyframe.second.up == pelta::Vector3d(0, 0, 1));
        ++k;
    }
}

void TestDriveThrough::partOfTheRoadDrivesJustThatRange()
{
    DriveSettings settings;
    // The range is 310 m long, no multiple of 25, so it shows that a shorter last step closes the
    // drive exactly at the end chainage: 13 keyframes from 0 to 300 m and one more at 310 m.
    settings.startChainage = 100.0;
    settings.endChainage = 410.0;
    settings.lateralOffset = 0.5;
    settings.eyeHeight = 2.0;
    settings.targetDistance = 40.0;
    settings.targetHeight = 0.5;
    const DriveResult result = drive::GenerateDrive(StraightRoad(), settings);
    QVERIFY2(result.ok, qPrintable(result.problem));
    QCOMPARE(result.keyframes.size(), size_t(14)); // every 25 m, and the end at 310 m
    // A positive lateral offset lies to the left of travel, which is positive y on a road running
    // east.
    QVERIFY(Near(result.keyframes.begin()->second.eye, pelta::Vector3d(100, 0.5, 102)));
    // The target has its own height: 40 m further on and 0.5 m above the road, while the eye is 2
    // m above it.
    QVERIFY(Near(result.keyframes.begin()->second.target, pelta::Vector3d(140, 0.5, 100.5)));
    QVERIFY(Near(result.keyframes.rbegin()->second.eye, pelta::Vector3d(410, 0.5, 102)));
    // Time counts from the start of the range, not of the road: 310 m at 20 m/s ends at 15.5 s.
    QCOMPARE(result.keyframes.rbegin()->first, 310.0 / 20.0);
}

void TestDriveThrough::circularCurveKeepsTheChordsWithinTolerance_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<double>("offset");

    QTest::newRow("R 50, 5 cm") << 50.0 << 0.05 << 0.0;
    QTest::newRow("R 200, 5 cm") << 200.0 << 0.05 << 0.0;
    QTest::newRow("R 1000, 5 cm") << 1000.0 << 0.05 << 0.0;
    QTest::newRow("R 1000, 1 cm") << 1000.0 << 0.01 << 0.0;
    QTest::newRow("R 100, 20 cm") << 100.0 << 0.2 << 0.0;
    // The tolerance alone would allow chords of about 34.6 m here, so the 25 m cap decides the
    // spacing.
    QTest::newRow("R 3000, 5 cm: spacing capped at 25 m") << 3000.0 << 0.05 << 0.0;
    QTest::newRow("R 60 with the eye 10 m inside") << 60.0 << 0.05 << 10.0;
    QTest::newRow("R 60 with the eye 10 m outside") << 60.0 << 0.05 << -10.0;
}

void TestDriveThrough::circularCurveKeepsTheChordsWithinTolerance()
{
    QFETCH(double, radius);
    QFETCH(double, tolerance);
    QFETCH(double, offset);

    const Road road = QuarterCircleRoad(radius);
    DriveSettings settings;
    settings.chordTolerance = tolerance;
    settings.lateralOffset = offset;
    const DriveResult result = drive::GenerateDrive(road, settings);
    QVERIFY2(result.ok, qPrintable(result.problem));

    const double deviation = LargestChordDeviation(road, result, offset, settings.eyeHeight);
    QVERIFY2(deviation <= tolerance, qPrintable(QString::number(deviation, 'g', 10)));

    // Keyframes wholly on the arc stand as far apart as the tolerance allows
    // (or 25 m of path), less the little the check keeps in hand.
    const double eyeRadius = radius - offset;
    // The cap is 25 m along the path, so on a curve it is compared as the chord under a 25 m arc,
    // 2R sin(25 / 2R), which is slightly shorter than 25 m.
    const double expected = std::min(drive::ChordSpacing(eyeRadius, tolerance),
                                     2.0 * eyeRadius * std::sin(25.0 / (2.0 * eyeRadius)));
    // Both limits are chainages on the centre line, whatever the eye's offset, which is why the
    // eyes are projected before the comparison. For radius 50 the arc ends at 10 + 78.54 = 88.54.
    const double arcStart = 10.0;
    const double arcEnd = 10.0 + radius * kPi / 2;
    int onArc = 0;
    for (auto it = result.keyframes.begin(); std::next(it) != result.keyframes.end(); ++it) {
        const QPointF a = Plan(it->second.eye);
        const QPointF b = Plan(std::next(it)->second.eye);
        const double from = scene::Project(road, a).chainage;
        const double to = scene::Project(road, b).chainage;
        // A chord that reaches onto a straight can be longer than one wholly on the arc, so the
        // expected length does not apply to it.
        if (from <= arcStart || to >= arcEnd)
            continue;
        const double chord = std::hypot(b.x() - a.x(), b.y() - a.y());
        // The upper limit guards the tolerance; the lower one, 97 % of the expected chord, catches
        // a generator that meets the tolerance by placing far more keyframes than it needs.
        QVERIFY2(chord <= expected + 1e-6 && chord >= 0.97 * expected,
                 qPrintable(QStringLiteral("chord %1, expected %2").arg(chord).arg(expected)));
        ++onArc;
    }
    // Without this count the loop could skip each chord and the test would pass having compared
    // nothing.
    QVERIFY(onArc >= 2);
}

void TestDriveThrough::crestAndSagKeepTheEyeHeightExactAtKeyframes()
{
    Road road = StraightRoad();
    // A crest from +6 % to -4 % and a sag from -4 % to +3 %, 200 m curves.
    road.profile = {{0, 100, 0}, {300, 118, 200}, {650, 104, 200}, {1000, 114.5, 0}};
    DriveSettings settings;
    settings.eyeHeight = 1.5;
    settings.targetHeight = 0.8;
    const DriveResult result = drive::GenerateDrive(road, settings);
    QVERIFY2(result.ok, qPrintable(result.problem));
    for (const auto &keyframe : result.keyframes) {
        const pelta::Vector3d &eye = keyframe.second.eye;
        const pelta::Vector3d &target = keyframe.second.target;
        // This road runs due east from x = 0, so x can be used directly as the chainage.
        QCOMPARE(eye.z, scene::ElevationAt(road, eye.x) + 1.5);
        // At the last keyframe the target lies at x = 1001, past the road's end, and its height is
        // expected from the elevation at the end itself, hence the min.
        QCOMPARE(target.z, scene::ElevationAt(road, std::min(target.x, 1000.0)) + 0.8);
    }
    QVERIFY(LargestChordDeviation(road, result, -1.875, 1.5) <= settings.chordTolerance);
    // The times follow the eye's path over the hills, longer than the road's plan.
    QVERIFY(result.pathLength > 1000.0);
    // 20 m/s is the design speed along the sloping path. Dividing the plan length of 1000 m by it
    // would give too early an end.
    QCOMPARE(result.keyframes.rbegin()->first, result.pathLength / 20.0);
}

// The sample design: clothoids, arcs both ways, three kinds of vertical curve, at map
// coordinates 314 km east and 4567 km north.
void TestDriveThrough::landXmlAlignmentKeepsToleranceSpacingAndEyeHeight()
{
    // If ROAM_EXAMPLES_DIR is not set, the path starts at the root folder and the open on the next
    // line is what fails.
    QFile file(qEnvironmentVariable("ROAM_EXAMPLES_DIR") + QStringLiteral("/sample-design.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    scene::RoadProject project;
    QString problem;
    QVERIFY2(scene::ReadLandXml(file.readAll(), project, &problem), qPrintable(problem));
    const Road &road = project.roads.front();
    for (bool reverse : {false, true}) {
        DriveSettings settings;
        settings.reverse = reverse;
        settings.eyeHeight = 1.3;
        const DriveResult result = drive::GenerateDrive(road, settings);
        QVERIFY2(result.ok, qPrintable(result.problem));
        QCOMPARE(result.speed, 80.0); // the design speed at the start
        // In the road's own terms the driver's right changes sides: -1.875 going forward, +1.875
        // in reverse. Project reports offsets in these terms too.
        const double offset = reverse ? 1.875 : -1.875;
        const double deviation = LargestChordDeviation(road, result, offset, settings.eyeHeight);
        QVERIFY2(deviation <= settings.chordTolerance, qPrintable(QString::number(deviation)));
        for (auto it = result.keyframes.begin(); it != result.keyframes.end(); ++it) {
            const pelta::Vector3d &eye = it->second.eye;
            const scene::RoadProjection at = scene::Project(road, Plan(eye));
            // Near a northing of 4,567,000 m neighbouring doubles are about 1e-9 m apart, so
            // kTolerance would be lost in rounding; a micrometre leaves room for it.
            QVERIFY2(std::abs(at.offset - offset) < 1e-6, qPrintable(Describe(eye)));
            QVERIFY2(std::abs(eye.z - (scene::ElevationAt(road, at.chainage) + 1.3)) < 1e-6,
                     qPrintable(Describe(eye)));
            // The last keyframe starts no chord, but its offset and height have been checked by
            // now, which is why the loop runs to the end and skips from here.
            if (std::next(it) == result.keyframes.end())
                continue;
            const pelta::Vector3d &next = std::next(it)->second.eye;
            const double chord = std::sqrt(std::pow(next.x - eye.x, 2) + std::pow(next.y - eye.y, 2)
                                           + std::pow(next.z - eye.z, 2));
            QVERIFY2(chord <= settings.maxSpacing + 1e-6, qPrintable(QString::number(chord)));
        }
    }
}

void TestDriveThrough::reverseDriveRunsTheSamePathBackwards()
{
    Road road = QuarterCircleRoad(80.0);
    road.profile = {{0, 10, 0}, {60, 14, 40}, {145.7, 12, 0}};
    DriveSettings forward;
    forward.lateralOffset = -2.0;
    DriveSettings backward = forward;
    backward.reverse = true;
    // lateralOffset counts to the left of travel, so turning round flips its sign. Both drives
    // then run at -2.0 from the road's axis, the value passed to LargestChordDeviation below.
    backward.lateralOffset = 2.0; // the same side of the road, seen the other way
    const DriveResult there = drive::GenerateDrive(road, forward);
    const DriveResult back = drive::GenerateDrive(road, backward);
    QVERIFY(there.ok && back.ok);
    // The chords between keyframes fall where the path starts them, so the two
    // lengths differ by a little of what the chords cut off the curves.
    QVERIFY2(std::abs(there.pathLength - back.pathLength) <= 0.01,
             qPrintable(QString::number(there.pathLength - back.pathLength)));
    // The curve road sets no design speed, so the default of 60 km/h applies. Each drive is timed
    // on its own path length, as the two differ slightly.
    QCOMPARE(there.keyframes.rbegin()->first, there.pathLength / (60.0 / 3.6));
    QCOMPARE(back.keyframes.rbegin()->first, back.pathLength / (60.0 / 3.6));
    // The two ends of the range are keyframes in either direction, so they must match exactly even
    // though the keyframes between them may not.
    QVERIFY(Near(there.keyframes.begin()->second.eye, back.keyframes.rbegin()->second.eye));
    QVERIFY(Near(there.keyframes.rbegin()->second.eye, back.keyframes.begin()->second.eye));
    QVERIFY(LargestChordDeviation(road, back, -2.0, 1.2) <= forward.chordTolerance);
    // Looking the other way: the reverse target is behind the forward eye.
    const pelta::Vector3d &eye = back.keyframes.begin()->second.eye;
    const pelta::Vector3d &target = back.keyframes.begin()->second.target;
    // The default target is 100 m ahead along the road, here towards lower chainage; 99 leaves a
    // metre of slack. The road is about 145.7 m long, so the target is not cut off at its start.
    QVERIFY(scene::Project(road, Plan(target)).chainage
            < scene::Project(road, Plan(eye)).chainage - 99.0);
}

void TestDriveThrough::eyeKeepsTheSpeedExactlyFromKeyframeToKeyframe()
{
    Road road = QuarterCircleRoad(120.0);
    road.profile = {{0, 10, 0}, {70, 16, 60}, {200, 12, 0}};
    DriveSettings settings;
    settings.speed = 54.0; // 15 m/s
    const DriveResult result = drive::GenerateDrive(road, settings);
    QVERIFY(result.ok);
    double length = 0.0;
    for (auto it = result.keyframes.begin(); std::next(it) != result.keyframes.end(); ++it) {
        const pelta::Vector3d &a = it->second.eye;
        const pelta::Vector3d &b = std::next(it)->second.eye;
        const double chord =
            std::sqrt(std::pow(b.x - a.x, 2) + std::pow(b.y - a.y, 2) + std::pow(b.z - a.z, 2));
        // Speed is judged along the straight chord in three dimensions, because that is how the
        // eye moves between two keyframes.
        const double speed = chord / (std::next(it)->first - it->first);
        QVERIFY2(std::abs(speed - 15.0) <= 1e-9, qPrintable(QString::number(speed, 'g', 17)));
        length += chord;
    }
    // pathLength is the sum of the chords, not the length of the true curve. Were it the latter,
    // times taken from it would not give 15 m/s on each chord.
    QVERIFY(std::abs(result.pathLength - length) <= 1e-9);
}

void TestDriveThrough::refusalsSayWhyAndGiveNoKeyframes_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("problem");

    QTest::newRow("speed 0") << int(NoSpeed)
                             << QStringLiteral("The speed must be from 1 to 300 km/h.");
    QTest::newRow("negative speed")
        << int(NegativeSpeed) << QStringLiteral("The speed must be from 1 to 300 km/h.");
    QTest::newRow("infinite speed")
        << int(InfiniteSpeed) << QStringLiteral("The speed must be from 1 to 300 km/h.");
    QTest::newRow("speed not a number")
        << int(SpeedNotANumber) << QStringLiteral("The speed must be from 1 to 300 km/h.");
    // Chainage 500 is also off this 98.5 m road, so the row fixes the order of the checks: an
    // empty range is reported before one that leaves the road.
    QTest::newRow("start at the end")
        << int(EmptyRange)
        << QStringLiteral("The start chainage K0+500.0 is not before the end chainage K0+500.0.");
    // The road's end at 98.54 m appears as K0+098.5, and a chainage below 0 carries its minus sign
    // in front of the K.
    QTest::newRow("before the road")
        << int(BeforeTheRoad)
        << QStringLiteral("The range -K0+010.0 to K0+100.0 lies off the road \"curve\", which runs "
                          "from K0+000.0 to K0+098.5.");
    QTest::newRow("beyond the road")
        << int(BeyondTheRoad)
        << QStringLiteral("The range K0+050.0 to K0+200.0 lies off the road \"curve\", which runs "
                          "from K0+000.0 to K0+098.5.");
    QTest::newRow("eye on the road")
        << int(NoEyeHeight)
        << QStringLiteral("The eye height must be from 0.1 to 1000 m above the road.");
    QTest::newRow("no tolerance") << int(
        NoTolerance) << QStringLiteral("The chord tolerance must be from 0.001 to 10 m.");
    QTest::newRow("no spacing") << int(NoSpacing)
                                << QStringLiteral("The keyframe spacing must be more than 0 m.");
    QTest::newRow("no target distance")
        << int(NoTargetDistance)
        << QStringLiteral("The target distance must be from 1 to 10000 m.");
    QTest::newRow("a road of one point")
        << int(OnePointRoad)
        << QStringLiteral("The road \"curve\" has fewer than two centreline points.");
    QTest::newRow("offset past the curve's centre")
        << int(OffsetPastTheCentre)
        << QStringLiteral("The lateral offset of 60 m reaches past the centre of the curve of "
                          "radius 50 m at K0+010.0.");
    // 150 m of rise over 50 m is a grade of 300 %. The message names the two profile points the
    // grade lies between.
    QTest::newRow("a road steeper than 100 %")
        << int(SteeperThanARoad)
        << QStringLiteral("The road \"curve\" is steeper than 100 % between K0+000.0 and "
                          "K0+050.0.");
    QTest::newRow("more keyframes than the cap")
        << int(TooManyKeyframes)
        << QStringLiteral("The drive would need more than 100000 keyframes; choose a shorter range "
                          "or a larger chord tolerance.");
}

void TestDriveThrough::refusalsSayWhyAndGiveNoKeyframes()
{
    QFETCH(int, change);
    QFETCH(QString, problem);

    Road road = QuarterCircleRoad(50.0); // 10 + 25 pi + 10 = 98.54 m
    DriveSettings settings;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    switch (change) {
    case NoSpeed:
        settings.speed = 0.0;
        break;
    case NegativeSpeed:
        settings.speed = -80.0;
        break;
    case InfiniteSpeed:
        settings.speed = std::numeric_limits<double>::infinity();
        break;
    case SpeedNotANumber:
        // Not a number compares false with either limit, so a test for "below 1 or above 300"
        // would let it through; the range has to be checked the other way round.
        settings.speed = nan;
        break;
    case EmptyRange:
        settings.startChainage = 500.0;
        settings.endChainage = 500.0;
        break;
    case BeforeTheRoad:
        settings.startChainage = -10.0;
        settings.endChainage = 100.0;
        break;
    case BeyondTheRoad:
        settings.startChainage = 50.0;
        settings.endChainage = 200.0;
        break;
    case NoEyeHeight:
        settings.eyeHeight = 0.0;
        break;
    case NoTolerance:
        settings.chordTolerance = 0.0;
        break;
    case NoSpacing:
        settings.maxSpacing = 0.0;
        break;
    case NoTargetDistance:
        settings.targetDistance = -1.0;
        break;
    case OnePointRoad:
        road.centreline.resize(1);
        // The plan is rebuilt because the centreline changed. The result is not looked at here:
        // the refusal is expected from GenerateDrive.
        scene::BuildPlan(road);
        break;
    case OffsetPastTheCentre:
        // Positive, so towards the centre of this left curve: 60 m inwards on a radius of 50 m
        // leaves the eye no arc to follow.
        settings.lateralOffset = 60.0;
        break;
    case TooManyKeyframes:
        // About 98.5 m at half a millimetre would take some 197,000 keyframes, nearly twice the
        // cap.
        settings.maxSpacing = 0.0005;
        break;
    case SteeperThanARoad:
        road.profile = {{0, 50, 0}, {50, 200, 0}};
        break;
    }
    const DriveResult result = drive::GenerateDrive(road, settings);
    QVERIFY(!result.ok);
    QCOMPARE(result.problem, problem);
    // A refusal must leave nothing half made that a caller could play by mistake.
    QVERIFY(result.keyframes.empty());
}

void TestDriveThrough::settingsAreTakenWithinTheirBoundsOnly_data()
{
    QTest::addColumn<int>("setting"); // Bound
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("problem"); // empty: the drive is made

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // low and high are themselves accepted; justBelow and justAbove are the nearest refused values
    // tried. One entry of the table holds a setting's limits together with the message both sides
    // give.
    struct Setting
    {
        Bound bound;
        const char *pName;
        double low;
        double high;
        double justBelow;
        double justAbove;
        const char *pProblem;
    };
    const Setting settings[] = {
        {SpeedBound, "speed", 1.0, 300.0, 0.999, 300.001, "The speed must be from 1 to 300 km/h."},
        {EyeHeightBound, "eye height", 0.1, 1000.0, 0.0999, 1000.001,
         "The eye height must be from 0.1 to 1000 m above the road."},
        {TargetDistanceBound, "target distance", 1.0, 10000.0, 0.999, 10000.01,
         "The target distance must be from 1 to 10000 m."},
        {ToleranceBound, "tolerance", 0.001, 10.0, 0.000999, 10.0001,
         "The chord tolerance must be from 0.001 to 10 m."},
        {TargetHeightBound, "target height", -1000.0, 1000.0, -1000.001, 1000.001,
         "The target height must be from -1000 to 1000 m above the road."},
        // The straight road is 7.5 m wide: its corridor and a kilometre either side.
        {OffsetBound, "offset", -1003.75, 1003.75, -1003.76, 1003.76,
         "The lateral offset must be from -1003.75 to 1003.75 m: within the road \"straight\" "
         "and 1000 m beside it."},
    };
    // Six settings with seven rows each make 42 rows. Not a number and the two infinities are
    // tried on each setting, as they can slip past a plain comparison.
    for (const Setting &setting : settings) {
        const QString problem = QString::fromUtf8(setting.pProblem);
        const auto row = [&](const char *pWhat, double value, const QString &expected) {
            QTest::addRow("%s %s", setting.pName, pWhat) << int(setting.bound) << value << expected;
        };
        // An empty message stands for success, as result.problem is expected to be empty for a
        // drive that was made.
        row("at its lowest", setting.low, QString());
        row("at its highest", setting.high, QString());
        row("just below", setting.justBelow, problem);
        row("just above", setting.justAbove, problem);
        row("not a number", nan, problem);
        row("infinite", infinity, problem);
        row("minus infinite", -infinity, problem);
    }
}

void TestDriveThrough::settingsAreTakenWithinTheirBoundsOnly()
{
    QFETCH(int, setting);
    QFETCH(double, value);
    QFETCH(QString, problem);

    // 1 km, so that the slowest speed still ends within the panel's reach.
    const Road road = StraightRoad();
    DriveSettings settings;
    switch (setting) {
    case SpeedBound:
        // At the lowest speed of 1 km/h the road takes 3,600 s, below the panel's limit of
        // 86399.99 s, so no other refusal gets in the way of the bound.
        settings.speed = value;
        break;
    case EyeHeightBound:
        settings.eyeHeight = value;
        break;
    case TargetDistanceBound:
        settings.targetDistance = value;
        break;
    case ToleranceBound:
        settings.chordTolerance = value;
        break;
    case TargetHeightBound:
        settings.targetHeight = value;
        break;
    case OffsetBound:
        settings.lateralOffset = value;
        break;
    }
    const DriveResult result = drive::GenerateDrive(road, settings);
    // Compared before ok, so that an unexpected refusal shows its message in the test output. The
    // three results must agree: a message, not ok and no keyframes, or none of these.
    QCOMPARE(result.problem, problem);
    QCOMPARE(result.ok, problem.isEmpty());
    QCOMPARE(result.keyframes.empty(), !problem.isEmpty());
}

void TestDriveThrough::driveBeyondThePanelsReachIsRefused()
{
    // 1,000 km at 1 km/h: a million seconds, far past the panel's last time.
    Road road;
    road.name = QStringLiteral("long");
    road.centreline = {QPointF(0, 0), QPointF(1e6, 0)};
    road.profile = {{0, 0, 0}};
    QVERIFY(scene::BuildPlan(road));
    DriveSettings settings;
    settings.speed = 1.0;
    // Keeps the drive to about 1,001 keyframes, far below the cap of 100,000, so that the length
    // in time is what refuses it.
    settings.maxSpacing = 1000.0;
    const DriveResult result = drive::GenerateDrive(road, settings);
    QVERIFY(!result.ok);
    QCOMPARE(result.problem,
             QStringLiteral("The drive would last longer than the 86399.99 s the roam panel "
                            "reaches; choose a higher speed or a shorter range."));
    QVERIFY(result.keyframes.empty());
    // At 60 km/h the same road takes 60,000 s: within reach.
    settings.speed = 60.0;
    // Only the speed has changed, which shows that neither the road's length nor the spacing was
    // the cause.
    QVERIFY(drive::GenerateDrive(road, settings).ok);
}

void TestDriveThrough::mistypedElevationIsRefusedNotDrivenWithoutEnd()
{
    // The sample's ramp with one elevation mistyped (163.8 -> 1638): the interpolated sample
    // at the spacing cap fell a hair short of it on grades this steep, and the window grew
    // without end. Now such a grade is refused, by the reader and by the generator alike.
    scene::RoadProject project;
    QString problem;
    QVERIFY2(scene::LoadRoadProject(QDir(qEnvironmentVariable("ROAM_EXAMPLES_DIR"))
                                        .filePath(QStringLiteral("sample-road.json")),
                                    project, &problem),
             qPrintable(problem));
    QCOMPARE(project.roads.size(), size_t(2));
    // A reference, not a copy, so the change below reaches the loaded project's road. The
    // elevation is changed after loading because the reader would refuse the file itself.
    Road &road = project.roads[1]; // 匝道A
    // Makes sure the sample still ends as this test assumes, otherwise the expected chainages in
    // the message would mean nothing.
    QCOMPARE(road.profile.back().elevation, 163.8);
    road.profile.back().elevation = 1638.0;
    const DriveResult result = drive::GenerateDrive(road);
    QVERIFY(!result.ok);
    QCOMPARE(result.problem, QStringLiteral("The road \"匝道A\" is steeper than 100 % between "
                                            "K0+420.0 and K0+511.0."));
}

void TestDriveThrough::eyeAtRunsStraightBetweenKeyframes()
{
    drive::Keyframes keyframes;
    // With no keyframes there is no position, and the result is empty instead of some default
    // point.
    QVERIFY(!drive::EyeAt(keyframes, 1.0));
    keyframes[2.0].eye = pelta::Vector3d(10, 0, 5);
    keyframes[4.0].eye = pelta::Vector3d(30, 10, 5);
    // Before the first keyframe the eye waits at the first position, and after the last it stays
    // at the last, as the call for 9 s shows.
    QCOMPARE(*drive::EyeAt(keyframes, 0.0), QPointF(10, 0));
    QCOMPARE(*drive::EyeAt(keyframes, 2.0), QPointF(10, 0));
    // Halfway between 2 s and 4 s both coordinates are halfway too: (10 + 30) / 2 = 20 and (0 +
    // 10) / 2 = 5.
    QCOMPARE(*drive::EyeAt(keyframes, 3.0), QPointF(20, 5));
    QCOMPARE(*drive::EyeAt(keyframes, 4.0), QPointF(30, 10));
    QCOMPARE(*drive::EyeAt(keyframes, 9.0), QPointF(30, 10));
}

void TestDriveThrough::timeNearestChainageOnAStraightDrive_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<double>("chainage");
    QTest::addColumn<double>("time");

    // 20 m/s along a 1 km road.
    QTest::newRow("the start") << false << 0.0 << 0.0;
    QTest::newRow("on a keyframe") << false << 250.0 << 12.5;
    // 612.3 / 20 = 30.615 s, between the keyframes at 600 m (30 s) and 625 m (31.25 s): the time
    // is interpolated, not taken from the closer keyframe.
    QTest::newRow("between keyframes") << false << 612.3 << 30.615;
    QTest::newRow("the end") << false << 1000.0 << 50.0;
    QTest::newRow("reverse: the end comes first") << true << 1000.0 << 0.0;
    // Reverse starts from 1000, so the distance driven is 387.7 m, and 387.7 / 20 = 19.385 s.
    QTest::newRow("reverse: between keyframes") << true << 612.3 << 19.385;
}

void TestDriveThrough::timeNearestChainageOnAStraightDrive()
{
    QFETCH(bool, reverse);
    QFETCH(double, chainage);
    QFETCH(double, time);

    const Road road = StraightRoad();
    DriveSettings settings;
    settings.reverse = reverse;
    const DriveResult result = drive::GenerateDrive(road, settings);
    QVERIFY(result.ok);
    const std::optional<double> found =
        drive::TimeNearestChainage(road, result.keyframes, chainage);
    QVERIFY(found);
    QVERIFY2(std::abs(*found - time) <= 1e-9, qPrintable(QString::number(*found, 'g', 17)));
    // An empty drive has no nearest time, and the result holds no value.
    QVERIFY(!drive::TimeNearestChainage(road, drive::Keyframes(), chainage));
}

void TestDriveThrough::sampleDriveReachesEachChainageAtItsTime()
{
    scene::RoadProject project;
    QString problem;
    QVERIFY2(scene::LoadRoadProject(QDir(qEnvironmentVariable("ROAM_EXAMPLES_DIR"))
                                        .filePath(QStringLiteral("sample-road.json")),
                                    project, &problem),
             qPrintable(problem));
    const Road &main = project.roads[0];
    DriveSettings settings;
    settings.speed = 80.0;
    const DriveResult result = drive::GenerateDrive(main, settings);
    QVERIFY2(result.ok, qPrintable(result.problem));
    // 1.8 km with a keyframe at least every 25 m.
    QVERIFY(result.keyframes.size() >= 72);
    QVERIFY(std::abs(result.keyframes.rbegin()->first - result.pathLength / (80.0 / 3.6)) < 1e-9);
    // Goes from chainage to time, from time to the eye's position and from there back to chainage.
    // The centimetre allowed covers the chords, which cut slightly inside the curves.
    for (const double chainage : {0.0, 250.5, 552.0, 1000.0, 1352.0, scene::Length(main)}) {
        const double time = *drive::TimeNearestChainage(main, result.keyframes, chainage);
        const double reached = scene::Project(main, *drive::EyeAt(result.keyframes, time)).chainage;
        QVERIFY2(std::abs(reached - chainage) < 0.01,
                 qPrintable(
                     QStringLiteral("%1 at %2 s, asked %3").arg(reached).arg(time).arg(chainage)));
    }
    // The times rise with the chainage at about the speed.
    const double atKilometre = *drive::TimeNearestChainage(main, result.keyframes, 1000.0);
    // 1000 m at 80 km/h is 45 s. The half second, about 11 m of road, allows for an eye path that
    // is longer or shorter than the centre line.
    QVERIFY(std::abs(atKilometre - 1000.0 / (80.0 / 3.6)) < 0.5);
}

void TestDriveThrough::nearestRoadAndTheRoadOfASchemeOnTheSample()
{
    scene::RoadProject project;
    QVERIFY(scene::LoadRoadProject(QDir(qEnvironmentVariable("ROAM_EXAMPLES_DIR"))
                                       .filePath(QStringLiteral("sample-road.json")),
                                   project));
    QCOMPARE(drive::NearestRoad(project, QPointF(200, -3)).road, 0);
    const drive::RoadPosition onRamp = drive::NearestRoad(project, QPointF(468.9, 98.4));
    QCOMPARE(onRamp.road, 1);
    QVERIFY(onRamp.at.distance < 1.0);
    // -1 stands for no road, so callers have to check it before using it as an index into
    // project.roads.
    QCOMPARE(drive::NearestRoad(scene::RoadProject(), QPointF()).road, -1);

    drive::Keyframes ramp;
    // Only the eyes are filled in, since the road is to be recognised from where the eye runs.
    // Both points lie along the ramp, road 1.
    ramp[0.0].eye = pelta::Vector3d(412.3, 35.6, 153.1);
    ramp[5.0].eye = pelta::Vector3d(441.7, 251.3, 163.5);
    QCOMPARE(drive::RoadOfScheme(project, ramp), 1);
    QCOMPARE(drive::RoadOfScheme(project, drive::Keyframes()), -1);
}

void TestDriveThrough::freeSchemeNameCountsUpPastTakenNames()
{
    const QStringList taken = {QStringLiteral("主线 forward 80 km/h"),
                               QStringLiteral("主线 forward 80 km/h 2")};
    // The name is tested through a callback, so FreeSchemeName needs no knowledge of where the
    // names are kept.
    const auto isFree = [&](const QString &name) { return !taken.contains(name); };
    QCOMPARE(drive::FreeSchemeName(QStringLiteral("匝道A forward 40 km/h"), isFree),
             QStringLiteral("匝道A forward 40 km/h"));
    // Both the plain name and the one ending in 2 are taken, so 3 is next. A count from 1 would
    // have returned a name ending in 1, which is free here.
    QCOMPARE(drive::FreeSchemeName(taken.first(), isFree),
             QStringLiteral("主线 forward 80 km/h 3"));
}

void TestDriveThrough::chainageLabelGivesStationAndMetres()
{
    // Both forms are rounded to one decimal: 1552.34 m is 1 km and 552.3 m.
    QCOMPARE(drive::ChainageLabel(QStringLiteral("主线"), 1552.34),
             QStringLiteral("主线  K1+552.3  1552.3 m"));
}

// Runs the tests without a GUI application. The moc file below is included because the Q_OBJECT
// class is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(TestDriveThrough)
#include "tst_drivethrough.moc"
