// SPDX-License-Identifier: BSD-3-Clause
#include "Drive/DriveThrough.h"
#include "Scene/RoadModel.h"
#include "Sight/SightCompute.h"
#include "Sight/SightProfile.h"
#include "Sight/SightReport.h"
#include "Sight/SightStandard.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using sight::Blocker;
using sight::SightClass;
using sight::SightProfile;
using sight::SightSample;
using sight::SightStandard;

Q_DECLARE_METATYPE(SightStandard)

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kWidth = 7.5;  // two lanes of 3.75 m
// A quarter of kWidth: 7.5 / 4 = 1.875. On a road that runs due east the right lane therefore lies
// at y = -1.875.
constexpr double kLane = 1.875; // the right lane's centre from the centreline
constexpr double kLead = 300.0; // straight before and after a curve

// Lets the data tables hold a plain string, "JTG" or "AASHTO", in place of a whole standard.
SightStandard Standard(const QString &name)
{
    SightStandard standard;
    sight::PresetStandard(name, &standard);
    return standard;
}

// A straight road due east, length metres, level at elevation unless a profile is given.
scene::Road StraightRoad(double length, double designSpeed, double elevation = 10.0)
{
    scene::Road road;
    road.name = QStringLiteral("straight");
    road.centreline = {QPointF(0, 0), QPointF(length, 0)};
    road.width = kWidth;
    road.lanes = 2;
    road.designSpeed = designSpeed;
    // A profile point holds chainage, elevation and the length of the vertical curve there. A
    // single point gives the same elevation along the whole road; tests with a crest or a sag
    // replace this list afterwards.
    road.profile = {{0, elevation, 0}};
    scene::BuildPlan(road);
    return road;
}

// kLead straight, a left arc of radius (to the centreline) and arcLength, kLead straight;
// level at elevation. The arc's centre is (kLead, radius).
scene::Road CurvedRoad(double radius, double arcLength, double designSpeed, double elevation)
{
    // The plan elements are filled in by hand, so there is no centreline and no BuildPlan here.
    // Every element must start where the one before it ends, in chainage, position and heading.
    scene::Road road;
    road.name = QStringLiteral("curve");
    road.width = kWidth;
    road.lanes = 2;
    road.designSpeed = designSpeed;
    road.profile = {{0, elevation, 0}};
    scene::PlanElement lead;
    lead.length = kLead;
    scene::PlanElement arc;
    arc.startChainage = kLead;
    arc.length = arcLength;
    arc.start = QPointF(kLead, 0);
    // Positive curvature turns left, and equal values at both ends make a circular arc. The radius
    // must not be zero.
    arc.curvature = arc.endCurvature = 1.0 / radius;
    scene::PlanElement tail;
    tail.startChainage = kLead + arcLength;
    tail.length = kLead;
    // The tail starts at the arc's computed end point and with the heading gained on the arc, in
    // radians: 800 m at radius 300 m turns by 800 / 300 = 2.67. A different heading would put a
    // kink in the road.
    tail.start = scene::ElementPoint(arc, arcLength);
    tail.startHeading = arcLength / radius;
    road.plan = {lead, arc, tail};
    return road;
}

// Wraps one road in a project. Without a terrain the ground is level at groundElevation; with one,
// the surface is copied into the project, so the caller's object need not outlive it.
std::shared_ptr<const scene::RoadProject> ProjectOf(const scene::Road &road, double groundElevation,
                                                    const scene::Terrain *pTerrain = nullptr)
{
    auto pProject = std::make_shared<scene::RoadProject>();
    pProject->terrainElevation = groundElevation;
    pProject->roads = {road};
    if (pTerrain) {
        pProject->surfaces = {*pTerrain};
        // Selects the surface just stored, the first and only entry of the list.
        pProject->terrain = 0;
    }
    return pProject;
}

// The generated drive along the road's right lane, forward or back.
sight::Keyframes DriveAlong(const scene::Road &road, bool reverse = false)
{
    drive::DriveSettings settings;
    settings.reverse = reverse;
    const drive::DriveResult result = drive::GenerateDrive(road, settings);
    return result.keyframes;
}

// A failure is only logged, and the profile comes back as ComputeProfile left it. Tests therefore
// check that there are samples, or count those they compared, before they trust a loop over them.
// The project must hold at least one road.
SightProfile ProfileOf(const std::shared_ptr<const scene::RoadProject> &pProject,
                       const SightStandard &standard, bool reverse = false)
{
    SightProfile profile;
    QString problem;
    const bool ok = sight::ComputeProfile(pProject, QStringLiteral("drive"),
                                          DriveAlong(pProject->roads.front(), reverse), standard,
                                          &profile, &problem);
    if (!ok)
        qWarning("%s", qPrintable(problem));
    return profile;
}

// A terrain ring round (centre) in plan: level at low beyond radius, a face rising to high
// just inside it, over the angles [from, to] (radians, from +x counter-clockwise).
scene::Terrain RingWall(const QPointF &centre, double radius, double from, double to, double low,
                        double high)
{
    // Short chords stand in for the circle. At radius 293.9 over 3.67 radians a step is 0.0031
    // radians, and the chord lies about a third of a millimetre inside the arc, far below the
    // tolerances of the tests.
    const int steps = 1200;
    // The cross-section from the inside out: a plateau at high, a drop to low within the last 2
    // cm, then level ground for 80 m. The 2 cm keep the top and the foot of the face apart in
    // plan, where a truly vertical face would put two heights on one spot.
    const double radii[] = {radius - 60.0, radius - 0.02, radius, radius + 80.0};
    const double heights[] = {high, high, low, low};
    std::vector<scene::TerrainPoint> points;
    std::vector<scene::Terrain::Face> faces;
    for (int i = 0; i <= steps; ++i) {
        const double angle = from + (to - from) * i / steps;
        for (int k = 0; k < 4; ++k)
            points.push_back({centre.x() + radii[k] * std::cos(angle),
                              centre.y() + radii[k] * std::sin(angle), heights[k]});
    }
    for (int i = 0; i < steps; ++i) {
        // Four points on each spoke leave three bands between them, and two triangles fill each
        // band between neighbouring spokes.
        for (uint32_t k = 0; k < 3; ++k) {
            // Points are stored spoke by spoke, so a is radius k on spoke i, and b, four further
            // on, is the same radius on the next spoke. Seen from above these triangles run
            // clockwise, while those of the levelled TIN further down run counter-clockwise.
            const uint32_t a = uint32_t(i) * 4 + k;
            const uint32_t b = a + 4;
            faces.push_back({a, b, b + 1});
            faces.push_back({a, b + 1, a + 1});
        }
    }
    scene::Terrain terrain;
    terrain.Build(QStringLiteral("ring"), std::move(points), std::move(faces));
    return terrain;
}

// Horizontal sight obstruction: the sight line's middle touches the obstruction.
double CurveSight(double laneRadius, double clearance)
{
    return 2.0 * laneRadius * std::acos(1.0 - clearance / laneRadius);
}

QString Describe(const SightSample &sample)
{
    return QStringLiteral("at chainage %1: available %2, required %3, blocker %4")
        .arg(sample.chainage)
        .arg(sample.available)
        .arg(sample.required)
        .arg(sight::BlockerName(sample.blocker));
}

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name without that ending,
// which then runs once per row. The expected distances come from closed formulas or from bounds
// worked out in the test, so a change in the computation shows up against geometry and not against
// its own earlier output.
class tst_SightDistance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requiredDistanceFollowsTheStandard_data();
    void requiredDistanceFollowsTheStandard();
    void standardRoundTripsThroughSettings();
    void crestCurveHidesTheRoadBeyondIt_data();
    void crestCurveHidesTheRoadBeyondIt();
    void sagCurveIsUnobstructed();
    void straightLevelRoadIsCappedAtTwiceRequired_data();
    void straightLevelRoadIsCappedAtTwiceRequired();
    void cutFaceOnTheInsideOfACurveLimitsSight_data();
    void cutFaceOnTheInsideOfACurveLimitsSight();
    void groundARoadCutsThroughHidesNothingOnIt();
    void cuttingThroughLevelGroundLimitsSightOnACurve();
    void bridgeParapetLimitsSightOnACurve();
    void tunnelWallAndPortalLimitSight();
    void sampleTimesAreWhenTheViewsEyeIsThere_data();
    void sampleTimesAreWhenTheViewsEyeIsThere();
    void schemeOffTheRoadDoesNotFollowIt();
    void classesAndShortStretches();
    void profilesComputeInTheBackgroundAndCache();
    void reportRowsMatchTheSamples();
    void reportIsWrittenWholeOrNotAtAll();
};

void tst_SightDistance::requiredDistanceFollowsTheStandard_data()
{
    QTest::addColumn<QString>("standard");
    QTest::addColumn<double>("speed");    // km/h
    QTest::addColumn<double>("required"); // m
    QTest::newRow("JTG table 120") << "JTG" << 120.0 << 210.0;
    QTest::newRow("JTG table 60") << "JTG" << 60.0 << 75.0;
    QTest::newRow("JTG table 20") << "JTG" << 20.0 << 20.0;
    // Linear between the neighbouring entries: 80 gives 110 and 100 gives 160, so 90 gives 135.
    // The next row does the same between 40 and 75, which gives 57.5.
    QTest::newRow("JTG between 80 and 100") << "JTG" << 90.0 << 135.0;
    QTest::newRow("JTG between 40 and 60") << "JTG" << 50.0 << 57.5;
    QTest::newRow("JTG above the table holds its end") << "JTG" << 140.0 << 210.0;
    QTest::newRow("JTG below the table holds its end") << "JTG" << 10.0 << 20.0;
    // Reaction distance plus braking distance, with speed in km/h, 2.5 s to react and 3.4 m/s² of
    // deceleration. At 100 km/h that is 69.5 + 114.7 = 184.2 m.
    QTest::newRow("AASHTO formula 100")
        << "AASHTO" << 100.0 << 0.278 * 100 * 2.5 + 0.039 * 100 * 100 / 3.4;
    QTest::newRow("AASHTO formula 50") << "AASHTO" << 50.0 << 0.278 * 50 * 2.5 + 0.039 * 2500 / 3.4;
}

void tst_SightDistance::requiredDistanceFollowsTheStandard()
{
    QFETCH(QString, standard);
    QFETCH(double, speed);
    QFETCH(double, required);
    // QCOMPARE compares doubles with a relative tolerance, so the formula rows may differ from the
    // computed value in their last bits.
    QCOMPARE(Standard(standard).RequiredDistance(speed), required);
}

void tst_SightDistance::standardRoundTripsThroughSettings()
{
    QTemporaryDir directory;
    QSettings settings(directory.filePath(QStringLiteral("sight.ini")), QSettings::IniFormat);
    // Nothing kept: JTG.
    QCOMPARE(sight::ReadStandard(settings), sight::JtgStandard());
    SightStandard edited = sight::AashtoStandard();
    // The changed height makes the standard differ from the AASHTO preset, so reading back just
    // the preset's name would not be enough.
    edited.eyeHeight = 1.1;
    sight::WriteStandard(settings, edited);
    QCOMPARE(sight::ReadStandard(settings), edited);
    // A table edited in the JTG preset.
    SightStandard table = sight::JtgStandard();
    table.table = {{50, 60}, {90, 150}};
    sight::WriteStandard(settings, table);
    // 70 is midway between 50 and 90, so the result is midway between 60 and 150, which is 105.
    // This shows that the edited table was read and not the preset's.
    QCOMPARE(sight::ReadStandard(settings).RequiredDistance(70), 105.0);
    // Nonsense keeps the preset's values.
    settings.setValue(QStringLiteral("sight/table"), QStringLiteral("fast:far"));
    // The keys are written directly, past WriteStandard, to put in text that is no table and a
    // height below zero. The standard last written was JTG, so each bad value must give way to the
    // one of that preset.
    settings.setValue(QStringLiteral("sight/eyeHeight"), QStringLiteral("-3"));
    QCOMPARE(sight::ReadStandard(settings), sight::JtgStandard());
}

void tst_SightDistance::crestCurveHidesTheRoadBeyondIt_data()
{
    QTest::addColumn<QString>("standard");
    QTest::addColumn<double>("speed");  // km/h
    QTest::addColumn<double>("length"); // of the vertical curve, m
    QTest::addColumn<double>("g1");     // %
    QTest::addColumn<double>("g2");     // %
    QTest::addColumn<bool>("reverse");  // driven down the chainage
    QTest::newRow("JTG symmetric crest") << "JTG" << 80.0 << 400.0 << 4.0 << -4.0 << false;
    // The road still climbs behind this crest, at 1 after 5 per cent. It is the change of grade
    // that hides the road, not a descent, and the same curve must work when driven the other way.
    QTest::newRow("JTG climbing crest") << "JTG" << 100.0 << 500.0 << 5.0 << 1.0 << false;
    QTest::newRow("JTG climbing crest driven back")
        << "JTG" << 100.0 << 500.0 << 5.0 << 1.0 << true;
    QTest::newRow("AASHTO crest") << "AASHTO" << 100.0 << 600.0 << 3.0 << -3.0 << false;
}

void tst_SightDistance::crestCurveHidesTheRoadBeyondIt()
{
    QFETCH(QString, standard);
    QFETCH(double, speed);
    QFETCH(double, length);
    QFETCH(double, g1);
    QFETCH(double, g2);
    QFETCH(bool, reverse);
    const double pvi = 1000.0;
    scene::Road road = StraightRoad(2000.0, speed);
    // Both end elevations are worked back from 100 m at the middle, so the two grades meet there.
    // Grades of 4 and -4 give 60, 100 and 60; grades of 5 and 1 give 50, 100 and 110.
    road.profile = {{0, 100.0 - g1 / 100 * pvi, 0},
                    {pvi, 100.0, length},
                    {2000.0, 100.0 + g2 / 100 * (2000.0 - pvi), 0}};
    const SightStandard sightStandard = Standard(standard);
    // The algebraic difference of the grades in per cent, so 4 and -4 give 8.
    const double a = std::fabs(g1 - g2);
    const double heights =
        std::pow(std::sqrt(sightStandard.eyeHeight) + std::sqrt(sightStandard.objectHeight), 2);
    // The crest formula for a sight distance shorter than the vertical curve. In the first row,
    // 200 * 400 / 8 = 10000, so the distance is 100 times the sum of the square roots of the eye
    // and object heights.
    const double expected = std::sqrt(200.0 * length * heights / a);
    // These two checks keep the row meaningful. A longer distance would need the other crest
    // formula, and one beyond twice the required distance would be cut to the cap before the crest
    // mattered.
    QVERIFY(expected < length);
    QVERIFY(expected < 2 * sightStandard.RequiredDistance(speed));

    const SightProfile profile = ProfileOf(ProjectOf(road, 0.0), sightStandard, reverse);
    QVERIFY(!profile.samples.empty());
    // Driven back, the samples begin at the far end and their chainage falls while their time
    // rises.
    QCOMPARE(profile.samples.front().chainage, reverse ? 2000.0 : 0.0);
    int checked = 0;
    for (const SightSample &sample : profile.samples) {
        // Eye and object both on the curve.
        const double object = sample.chainage + (reverse ? -expected : expected);
        // Samples whose eye or object lies off the vertical curve are skipped, because the formula
        // does not hold for them. With a curve of 400 m both must lie between 800 and 1200.
        if (std::min(sample.chainage, object) < pvi - length / 2
            || std::max(sample.chainage, object) > pvi + length / 2)
            continue;
        ++checked;
        QVERIFY2(std::fabs(sample.available - expected) <= 0.5,
                 qPrintable(Describe(sample) + QStringLiteral(", expected %1").arg(expected)));
        QCOMPARE(sample.blocker, Blocker::Surface);
    }
    // Without this count the loop could skip every sample and the test would still pass.
    QVERIFY(checked > 100);
}

// In a sag the road rises towards the eye on both sides, so nothing may cut the sight line. The
// 220 m are twice the 110 m that JTG requires at 80 km/h. The comparison is exact on purpose: an
// open view must give the cap itself, not a distance near it.
void tst_SightDistance::sagCurveIsUnobstructed()
{
    scene::Road road = StraightRoad(2000.0, 80.0);
    road.profile = {{0, 140.0, 0}, {1000.0, 100.0, 400.0}, {2000.0, 140.0, 0}};
    const SightProfile profile = ProfileOf(ProjectOf(road, 0.0), Standard(QStringLiteral("JTG")));
    QVERIFY(!profile.samples.empty());
    for (const SightSample &sample : profile.samples) {
        QVERIFY2(sample.available == 220.0 && sample.blocker == Blocker::None,
                 qPrintable(Describe(sample)));
    }
}

void tst_SightDistance::straightLevelRoadIsCappedAtTwiceRequired_data()
{
    QTest::addColumn<QString>("standard");
    QTest::addColumn<double>("speed");
    QTest::newRow("JTG 80") << "JTG" << 80.0;
    QTest::newRow("JTG 120") << "JTG" << 120.0;
    QTest::newRow("AASHTO 80") << "AASHTO" << 80.0;
}

void tst_SightDistance::straightLevelRoadIsCappedAtTwiceRequired()
{
    QFETCH(QString, standard);
    QFETCH(double, speed);
    const scene::Road road = StraightRoad(1000.0, speed);
    const SightStandard sightStandard = Standard(standard);
    // The ground lies 1 m below the road's 10 m, so it cannot reach into the sight line.
    const SightProfile profile = ProfileOf(ProjectOf(road, 9.0), sightStandard);
    // A sample for every metre, in time order, on the whole road.
    QCOMPARE(int(profile.samples.size()), 1001);
    // The search goes no further than this. At 80 km/h under JTG it is 220 m, and the samples at
    // the road's very end must reach it too, since the lane is carried on straight beyond the end.
    const double cap = 2 * sightStandard.RequiredDistance(speed);
    for (size_t i = 0; i < profile.samples.size(); ++i) {
        const SightSample &sample = profile.samples[i];
        // One sample for each metre from 0 to 1000 makes 1001, so the index is the chainage.
        QCOMPARE(sample.chainage, double(i));
        if (i > 0)
            QVERIFY(sample.time > profile.samples[i - 1].time);
        QVERIFY2(sample.available == cap && sample.blocker == Blocker::None,
                 qPrintable(Describe(sample)));
        QCOMPARE(sample.Class(), SightClass::Enough);
        // The sight line runs along the lane at eye height to the object.
        QVERIFY(std::fabs(sample.object.x() - sample.eye.x() - cap) < 1e-3);
        // On a level road the line falls by just the difference between eye height and object
        // height, which shows that both were measured from the road surface.
        QVERIFY(std::fabs(sample.eye.z() - sample.object.z()
                          - (sightStandard.eyeHeight - sightStandard.objectHeight))
                < 1e-4);
    }
}

void tst_SightDistance::cutFaceOnTheInsideOfACurveLimitsSight_data()
{
    QTest::addColumn<QString>("standard");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("radius");    // of the centreline
    // Each clearance must exceed 5.625 m, the 1.875 m from the lane to the centreline plus half of
    // kWidth. A smaller one would put the face on the pavement.
    QTest::addColumn<double>("clearance"); // from the lane centre to the face, m
    QTest::newRow("JTG R 300, M 8") << "JTG" << 80.0 << 300.0 << 8.0;
    QTest::newRow("JTG R 600, M 7") << "JTG" << 100.0 << 600.0 << 7.0;
    QTest::newRow("AASHTO R 500, M 12") << "AASHTO" << 100.0 << 500.0 << 12.0;
}

void tst_SightDistance::cutFaceOnTheInsideOfACurveLimitsSight()
{
    QFETCH(QString, standard);
    QFETCH(double, speed);
    QFETCH(double, radius);
    QFETCH(double, clearance);
    const double arcLength = 800.0;
    const scene::Road road = CurvedRoad(radius, arcLength, speed, 0.0);
    // The right lane runs outside the left-hand curve.
    const double laneRadius = radius + kLane;
    const QPointF centre(kLead, radius);
    // Seen from the arc's centre the curve begins at -90 degrees and sweeps arcLength / radius.
    // Half a radian more at both ends keeps the ends of the wall out of the compared sight lines.
    // The foot, at -0.3, lies below the road at 0.
    const scene::Terrain wall = RingWall(centre, laneRadius - clearance, -kPi / 2 - 0.5,
                                         -kPi / 2 + arcLength / radius + 0.5, -0.3, 20.0);
    const SightStandard sightStandard = Standard(standard);
    const double expected = CurveSight(laneRadius, clearance);
    // If the formula gave more than the cap, the samples would show the cap and say nothing about
    // the wall.
    QVERIFY(expected < 2 * sightStandard.RequiredDistance(speed));

    const SightProfile profile = ProfileOf(ProjectOf(road, -0.3, &wall), sightStandard);
    QVERIFY(!profile.samples.empty());
    int checked = 0;
    for (const SightSample &sample : profile.samples) {
        // Chainage runs along the centreline, but the sight distance runs along the longer lane,
        // so the remaining chainage is scaled up: 100 m at radius 300 are 100.6 m on the lane.
        const double toArcEnd = (kLead + arcLength - sample.chainage) * laneRadius / radius;
        // The formula needs both the eye and the object on the arc, so samples before it, or too
        // close to its end, are left out. The extra metre matches the tolerance below.
        if (sample.chainage < kLead || toArcEnd < expected + 1.0)
            continue;
        ++checked;
        QVERIFY2(std::fabs(sample.available - expected) <= 1.0,
                 qPrintable(Describe(sample) + QStringLiteral(", expected %1").arg(expected)));
        QCOMPARE(sample.blocker, Blocker::Terrain);
    }
    // Guards against a loop that compared nothing. For radius 300 and clearance 8 about 660
    // samples qualify.
    QVERIFY(checked > 100);
}

void tst_SightDistance::groundARoadCutsThroughHidesNothingOnIt()
{
    // A TIN a little above a straight road: the ground over the carriageway and the cut beside
    // it are dug away, so nothing hides the lane.
    std::vector<scene::TerrainPoint> points;
    std::vector<scene::Terrain::Face> faces;
    // A grid of 26 by 5 points, 40 m apart along the road and 20 m across it, from y = -40 to 40.
    // It lies 0.3 m above the road's surface at 10.
    for (int i = 0; i <= 25; ++i) {
        for (int j = 0; j <= 4; ++j)
            points.push_back({40.0 * i, -40.0 + 20.0 * j, 10.3});
    }
    for (uint32_t i = 0; i < 25; ++i) {
        for (uint32_t j = 0; j < 4; ++j) {
            // Points are stored in rows of five across the road, so a + 5 is the next point along
            // it and a + 1 the next one across.
            const uint32_t a = i * 5 + j;
            faces.push_back({a, a + 5, a + 6});
            faces.push_back({a, a + 6, a + 1});
        }
    }
    scene::Terrain ground;
    QVERIFY(ground.Build(QStringLiteral("finished grade"), std::move(points), std::move(faces)));
    // Beyond the road's end, where the lane runs on straight, the ground is low.
    const SightProfile profile =
        ProfileOf(ProjectOf(StraightRoad(1000.0, 80.0), 9.0, &ground), sight::JtgStandard());
    // The profile must still cover the whole road, from 0 to 1000 m, although the ground was given
    // above it.
    QCOMPARE(int(profile.samples.size()), 1001);
    for (const SightSample &sample : profile.samples)
        QVERIFY2(sample.available == 220.0, qPrintable(Describe(sample)));
}

void tst_SightDistance::cuttingThroughLevelGroundLimitsSightOnACurve()
{
    // The level ground 10 m above the road: a cutting all along, its slope rising from the
    // paved edge one across for one up. The line meets the slope at about its middle height.
    const double radius = 300.0;
    const double arcLength = 800.0;
    const scene::Road road = CurvedRoad(radius, arcLength, 80.0, 0.0);
    const double laneRadius = radius + kLane;
    // From the lane to the inner paved edge, where the slope begins: 1.875 + 3.75 = 5.625 m.
    const double toEdge = kLane + kWidth / 2;
    // A vertical face at the paved edge would allow about 116.7 m. The slope leans away one for
    // one, so a line that touches it h above its foot has h more clearance. With 1.2 m as the most
    // that can be, the upper bound is about 128.6 m.
    const double shortest = CurveSight(laneRadius, toEdge);
    const double longest = CurveSight(laneRadius, toEdge + 1.2);
    const SightProfile profile = ProfileOf(ProjectOf(road, 10.0), sight::JtgStandard());
    int checked = 0;
    for (const SightSample &sample : profile.samples) {
        const double toArcEnd = (kLead + arcLength - sample.chainage) * laneRadius / radius;
        if (sample.chainage < kLead || toArcEnd < longest + 1.0)
            continue;
        ++checked;
        QVERIFY2(sample.available > shortest && sample.available < longest
                     && sample.blocker == Blocker::Terrain,
                 qPrintable(Describe(sample)));
    }
    QVERIFY(checked > 100);
}

void tst_SightDistance::bridgeParapetLimitsSightOnACurve()
{
    const double radius = 300.0;
    const double arcLength = 800.0;
    scene::Road road = CurvedRoad(radius, arcLength, 80.0, 10.0);
    // The bridge runs 50 m past both ends of the arc, from 250 to 1150, so the parapet is there
    // for every sight line that is compared. The ground, 10 m below, plays no part.
    road.structures = {{scene::StructureKind::Bridge, QStringLiteral("viaduct"), kLead - 50.0,
                        kLead + arcLength + 50.0}};
    // The parapet stands on the inner paved edge, over the line at its middle.
    const double laneRadius = radius + kLane;
    // Clearance 5.625 m at radius 301.875 gives about 116.7 m.
    const double expected = CurveSight(laneRadius, kLane + kWidth / 2);
    const SightProfile profile = ProfileOf(ProjectOf(road, 0.0), Standard(QStringLiteral("JTG")));
    int checked = 0;
    for (const SightSample &sample : profile.samples) {
        const double toArcEnd = (kLead + arcLength - sample.chainage) * laneRadius / radius;
        if (sample.chainage < kLead || toArcEnd < expected + 1.0)
            continue;
        ++checked;
        QVERIFY2(std::fabs(sample.available - expected) <= 1.0,
                 qPrintable(Describe(sample) + QStringLiteral(", expected %1").arg(expected)));
        QCOMPARE(sample.blocker, Blocker::Structure);
    }
    QVERIFY(checked > 100);
}

void tst_SightDistance::tunnelWallAndPortalLimitSight()
{
    const double radius = 300.0;
    const double arcLength = 800.0;
    scene::Road road = CurvedRoad(radius, arcLength, 80.0, 0.0);
    // The tunnel covers just the arc, from 300 to 1100, so the straight before it lies in the open
    // and the portal stands where the bend begins.
    road.structures = {
        {scene::StructureKind::Tunnel, QStringLiteral("tunnel"), kLead, kLead + arcLength}};
    const double laneRadius = radius + kLane;
    // The inner wall stands a metre beyond the paved edge.
    const double expected = CurveSight(laneRadius, kLane + kWidth / 2 + 1.0);
    const SightProfile profile = ProfileOf(ProjectOf(road, -0.1), Standard(QStringLiteral("JTG")));
    int inside = 0;
    int approaching = 0;
    for (const SightSample &sample : profile.samples) {
        const double toArcEnd = (kLead + arcLength - sample.chainage) * laneRadius / radius;
        if (sample.chainage >= kLead && toArcEnd >= expected + 1.0) {
            ++inside;
            QVERIFY2(std::fabs(sample.available - expected) <= 1.0,
                     qPrintable(Describe(sample) + QStringLiteral(", expected %1").arg(expected)));
            QCOMPARE(sample.blocker, Blocker::Structure);
        } else if (sample.chainage < kLead && sample.chainage > kLead - 100.0) {
            // Before the portal: the straight up to it is seen, round the bend the portal
            // and the wall hide the lane.
            ++approaching;
            // At chainage 250 the portal is 50 m ahead, so the result must be at least 50 m and
            // less than 126.7 + 50 = 176.7 m. No exact value is set, because the line starts on
            // the straight, where the arc formula does not hold.
            QVERIFY2(sample.available >= kLead - sample.chainage
                         && sample.available < expected + (kLead - sample.chainage)
                         && sample.blocker == Blocker::Structure,
                     qPrintable(Describe(sample)));
        }
    }
    QVERIFY(inside > 100);
    // The last 100 m before the portal hold the samples from 201 to 299, which are 99.
    QVERIFY(approaching > 90);
}

void tst_SightDistance::sampleTimesAreWhenTheViewsEyeIsThere_data()
{
    QTest::addColumn<bool>("linear");
    QTest::addColumn<bool>("eased");
    QTest::newRow("smooth") << false << false;
    QTest::newRow("smooth, eased") << false << true;
    QTest::newRow("linear") << true << false;
}

void tst_SightDistance::sampleTimesAreWhenTheViewsEyeIsThere()
{
    QFETCH(bool, linear);
    QFETCH(bool, eased);
    const auto pProject = ProjectOf(StraightRoad(1000.0, 80.0), 9.0);
    // Uneven keyframes along the right lane: the smooth path speeds up and slows down.
    sight::Keyframes keyframes;
    // The stretches are driven at 10, 25 and about 56 m/s on average, so times spread evenly over
    // the distance would be plainly wrong.
    const double xs[] = {0.0, 100.0, 150.0, 600.0};
    const double ts[] = {0.0, 10.0, 12.0, 20.0};
    for (int i = 0; i < 4; ++i) {
        quilo::CameraPositionParam camera;
        // The right lane of a road at elevation 10, with the eye 1.2 m above it; the target is 50
        // m further along the same line.
        camera.eye = pelta::Vector3d(xs[i], -kLane, 11.2);
        camera.target = pelta::Vector3d(xs[i] + 50, -kLane, 11.2);
        keyframes[ts[i]] = camera;
    }
    roamhost::KeyframeAttributeMap attributes;
    if (eased) {
        // Attributes are found by the keyframe's time, so the key must equal a time in ts exactly.
        // Just the keyframe at 10 s is eased.
        attributes[10.0].easeIn = 0.8;
        attributes[10.0].easeOut = 0.5;
    }
    const auto smoothAs =
        linear ? roamhost::CameraInterpolation::Linear : roamhost::CameraInterpolation::Smooth;
    SightProfile profile;
    QString problem;
    QVERIFY2(sight::ComputeProfile(pProject, QStringLiteral("uneven"), keyframes,
                                   sight::JtgStandard(), &profile, &problem, attributes, smoothAs),
             qPrintable(problem));
    QCOMPARE(int(profile.samples.size()), 601);
    for (const SightSample &sample : profile.samples) {
        // The road starts at the origin and runs due east, so the eye's x is its chainage.
        // CameraAt gets the same attributes and interpolation as the profile did; with others the
        // positions would drift apart.
        const auto camera = roamhost::CameraAt(keyframes, attributes, sample.time, smoothAs);
        QVERIFY2(std::fabs(camera->camera.eye.x - sample.chainage) < 0.05,
                 qPrintable(QStringLiteral("at %1 s the eye is at %2, the sample at %3")
                                .arg(sample.time)
                                .arg(camera->camera.eye.x)
                                .arg(sample.chainage)));
    }
}

void tst_SightDistance::schemeOffTheRoadDoesNotFollowIt()
{
    const auto pProject = ProjectOf(StraightRoad(1000.0, 80.0), 9.0);
    sight::Keyframes keyframes;
    quilo::CameraPositionParam camera;
    camera.eye = pelta::Vector3d(100, -1.875, 11.2);
    keyframes[0.0] = camera;
    // 30 m to the left of the centreline, far outside the 3.75 m of half the road. The first
    // keyframe is on the lane, so one stray part must be enough to refuse the whole scheme.
    camera.eye = pelta::Vector3d(200, 30.0, 11.2);
    keyframes[10.0] = camera;
    SightProfile profile;
    QString problem;
    QVERIFY(!sight::ComputeProfile(pProject, QStringLiteral("wander"), keyframes,
                                   sight::JtgStandard(), &profile, &problem));
    QVERIFY2(
        problem.startsWith(QStringLiteral("The scheme \"wander\" does not follow a road: at ")),
        qPrintable(problem));
    // A refused scheme leaves no partial samples in the caller's profile.
    QVERIFY(profile.samples.empty());
    // No roads at all.
    QVERIFY(!sight::ComputeProfile(std::make_shared<scene::RoadProject>(), QStringLiteral("wander"),
                                   keyframes, sight::JtgStandard(), &profile, &problem));
    QCOMPARE(problem, QStringLiteral("The scheme \"wander\" does not follow a road: there is no "
                                     "road project."));
}

void tst_SightDistance::classesAndShortStretches()
{
    SightProfile profile;
    // Against a required 100, the value 95 is marginal and 89 is short. The short samples are
    // numbers 2 and 3, then 5 and 6; the 100 between them separates two stretches.
    const double available[] = {100, 95, 89, 50, 100, 80, 80, 120};
    for (int i = 0; i < 8; ++i) {
        SightSample sample;
        sample.chainage = i;
        sample.time = i * 0.5;
        sample.available = available[i];
        sample.required = 100;
        profile.samples.push_back(sample);
    }
    QCOMPARE(profile.samples[0].Class(), SightClass::Enough);
    QCOMPARE(profile.samples[1].Class(), SightClass::Marginal);
    QCOMPARE(profile.samples[2].Class(), SightClass::Short);
    const std::vector<std::pair<double, double>> stretches = profile.ShortStretches();
    QCOMPARE(int(stretches.size()), 2);
    // A stretch runs from the time of its first short sample to that of its last, and samples are
    // half a second apart: numbers 2 and 3 give 1.0 to 1.5, numbers 5 and 6 give 2.5 to 3.0.
    QCOMPARE(stretches[0], std::make_pair(1.0, 1.5));
    QCOMPARE(stretches[1], std::make_pair(2.5, 3.0));
    // 1.2 s lies between the samples at 1.0 and 1.5 and gets the one at 1.0, which is number 2.
    // Times outside the profile get its first or last sample.
    QCOMPARE(profile.At(1.2)->chainage, 2.0);
    QCOMPARE(profile.At(-5)->chainage, 0.0);
    QCOMPARE(profile.At(99)->chainage, 7.0);
    // An empty profile has no sample to return, so callers must check for null.
    QVERIFY(SightProfile().At(0) == nullptr);
}

void tst_SightDistance::profilesComputeInTheBackgroundAndCache()
{
    // The store is declared before the profiles, so it is destroyed after them and stays in place
    // for as long as they may read from it.
    quilo::CRoamSchemeManager store;
    quilo::CRoamSchemeManager::SetInstance(&store);
    const scene::Road road = StraightRoad(600.0, 60.0);
    store.Create(QStringLiteral("drive"));
    QVERIFY(store.SetKeyframes(QStringLiteral("drive"), DriveAlong(road)));
    // A scheme without keyframes cannot be computed, which brings out the Failed signal.
    store.Create(QStringLiteral("empty"));

    sight::SightProfiles profiles;
    QSignalSpy ready(&profiles, &sight::SightProfiles::Ready);
    QSignalSpy failed(&profiles, &sight::SightProfiles::Failed);
    QSignalSpy progress(&profiles, &sight::SightProfiles::Progress);
    profiles.SetRoadProject(*ProjectOf(road, 9.0));
    profiles.Request(QStringLiteral("drive"));
    profiles.Request(QStringLiteral("empty"));
    // Results arrive through the event loop, and none has run yet, so there is no profile right
    // after Request.
    QVERIFY(profiles.Profile(QStringLiteral("drive")) == nullptr);
    QTRY_COMPARE(ready.count(), 1);
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.first().at(0).toString(), QStringLiteral("empty"));
    QVERIFY(progress.count() >= 1);
    QCOMPARE(progress.last().at(1).toInt(), 100);
    const SightProfile *pProfile = profiles.Profile(QStringLiteral("drive"));
    QVERIFY(pProfile);
    QCOMPARE(int(pProfile->samples.size()), 601);
    // Twice the 75 m that JTG requires at 60 km/h.
    QCOMPARE(pProfile->samples.front().available, 150.0);

    // Cached: ready at once.
    profiles.Request(QStringLiteral("drive"));
    // The count rises without any events being run, so Request sends Ready itself for a cached
    // profile. A caller must be connected before it asks.
    QCOMPARE(ready.count(), 2);
    // Another standard: computed again.
    profiles.SetStandard(sight::AashtoStandard());
    // The new standard discards the old profile at once, and the third Ready follows without
    // another Request: schemes already asked for are computed again.
    QVERIFY(profiles.Profile(QStringLiteral("drive")) == nullptr);
    QTRY_COMPARE(ready.count(), 3);
    QCOMPARE(profiles.Profile(QStringLiteral("drive"))->samples.front().required,
             sight::AashtoStandard().RequiredDistance(60.0));
    // Cancelled: nothing comes.
    profiles.SetRoadProject(*ProjectOf(road, 9.0));
    profiles.Cancel();
    // Waits for the background work to end, so the checks below do not race with it.
    profiles.WaitForFinished();
    QCOMPARE(ready.count(), 3);
    QVERIFY(profiles.Profile(QStringLiteral("drive")) == nullptr);
    // Asked again after the cancel: computed.
    profiles.SetRoadProject(*ProjectOf(road, 9.0));
    profiles.Cancel();
    // A cancel stops the work at hand but must not block later requests for the same scheme.
    profiles.Request(QStringLiteral("drive"));
    QTRY_COMPARE(ready.count(), 4);
    QVERIFY(profiles.Profile(QStringLiteral("drive")));
    // The store is a local of this function, so the global pointer has to be cleared before it
    // goes.
    quilo::CRoamSchemeManager::SetInstance(nullptr);
}

void tst_SightDistance::reportRowsMatchTheSamples()
{
    // A crest that hides the road short of what 100 km/h asks for.
    scene::Road road = StraightRoad(2000.0, 100.0);
    // Grades of 4 and -4 per cent meet in a vertical curve of 400 m, so the short view comes from
    // a single crest.
    road.profile = {{0, 60.0, 0}, {1000.0, 100.0, 400.0}, {2000.0, 60.0, 0}};
    const SightProfile profile = ProfileOf(ProjectOf(road, 0.0), sight::JtgStandard());
    // The text ends with a line break, so the split yields an empty last element. The lines are
    // therefore the header, one row per sample and that empty one, which is why 2 is subtracted
    // below.
    const QList<QByteArray> lines = sight::SightReportCsv(profile).split('\n');
    QCOMPARE(lines.first(), QByteArray("chainage,time,available,required,blocker,class"));
    QCOMPARE(lines.last(), QByteArray()); // the last row ends its line
    QCOMPARE(size_t(lines.size() - 2), profile.samples.size());
    int shortRows = 0;
    for (size_t i = 0; i < profile.samples.size(); ++i) {
        const SightSample &sample = profile.samples[i];
        const QList<QByteArray> cells = lines[int(i) + 1].split(',');
        QCOMPARE(cells.size(), 6);
        // Whole metres survive the two decimals of the report, so chainage can be compared
        // directly. Time and available distance are rounded, and may be off by half of their last
        // printed digit.
        QCOMPARE(cells[0].toDouble(), sample.chainage);
        QVERIFY(std::fabs(cells[1].toDouble() - sample.time) <= 0.0005);
        QVERIFY(std::fabs(cells[2].toDouble() - sample.available) <= 0.005);
        QCOMPARE(cells[3].toDouble(), sample.required);
        QCOMPARE(QString::fromUtf8(cells[4]), sight::BlockerName(sample.blocker));
        // The strip's colour: the same class.
        QCOMPARE(QString::fromUtf8(cells[5]), sight::ClassName(sample.Class()));
        shortRows += sample.Class() == SightClass::Short;
    }
    QVERIFY(shortRows > 100);
    // The short samples over the crest must form one unbroken stretch; a stray longer view among
    // them would split it.
    QCOMPARE(int(profile.ShortStretches().size()), 1);
    // At the start the view is open: 2 * 160 = 320 m under JTG at 100 km/h. The row also fixes the
    // number of decimals, two for distances and three for time.
    QCOMPARE(lines[1], QByteArray("0.00,0.000,320.00,160.00,none,enough"));
}

void tst_SightDistance::reportIsWrittenWholeOrNotAtAll()
{
    QTemporaryDir directory;
    const QString file = directory.filePath(QStringLiteral("sight.csv"));
    SightProfile profile;
    SightSample sample;
    sample.chainage = 12;
    sample.time = 1.5;
    sample.available = 80;
    sample.required = 110;
    sample.blocker = Blocker::Terrain;
    profile.samples = {sample};
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old content is longer than the report that replaces it, so any of it left behind would
    // show up after the new rows.
    old.write(QByteArray(4096, 'x'));
    old.close();
    QString problem;
    QVERIFY(sight::WriteSightReport(file, profile, &problem));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("chainage,time,available,required,blocker,class\n"
                                           "12.00,1.500,80.00,110.00,terrain,short\n"));
    // A folder in the way is no file to replace.
    QVERIFY(QDir(directory.path()).mkdir(QStringLiteral("folder.csv")));
    QVERIFY(!sight::WriteSightReport(directory.filePath(QStringLiteral("folder.csv")), profile,
                                     &problem));
    QVERIFY2(problem.endsWith(QStringLiteral(": it is not a regular file")), qPrintable(problem));
    // The refusal must leave the folder as it was, not remove it to make room for the file.
    QVERIFY(QFileInfo(directory.filePath(QStringLiteral("folder.csv"))).isDir());
    QVERIFY(!sight::WriteSightReport(directory.filePath(QStringLiteral("none/sight.csv")), profile,
                                     &problem));
    QVERIFY2(problem.startsWith(QStringLiteral("Cannot write ")), qPrintable(problem));
    // Nothing but the report is left beside it.
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files),
             QStringList{QStringLiteral("sight.csv")});
}

// No window is needed, so a core application without a display is enough; its event loop delivers
// the signals of the background computation.
QTEST_GUILESS_MAIN(tst_SightDistance)
#include "tst_sightdistance.moc"
