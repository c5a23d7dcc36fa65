// SPDX-License-Identifier: BSD-3-Clause
#include "Scene/RoadModel.h"
#include "Scene/RoadProjectReader.h"
#include "TestSupportWindows.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace scene;

namespace {

constexpr double kPi = 3.14159265358979323846;
// A nanometre on roads of a few hundred metres: far above the rounding of doubles, far below an
// error in the geometry.
constexpr double kTolerance = 1e-9;
// A curvature where a straight meets an arc: either piece's is right.
const double kEither = std::numeric_limits<double>::quiet_NaN();

// A road east 100 m, then north 100 m, the corner rounded with radius 50:
// 50 m straight, a quarter circle about (50, 50), 50 m straight. Mirrored, it
// turns right instead (y negated).
Road CornerRoad(bool mirrored = false)
{
    const double sign = mirrored ? -1.0 : 1.0;
    Road road;
    road.name = QStringLiteral("corner");
    road.centreline = {QPointF(0, 0), QPointF(100, 0), QPointF(100, 100 * sign)};
    // One radius for each point, 0 at both ends. At a right angle the curve takes 50 * tan(45
    // degrees) = 50 m of each leg, so the arc runs from chainage 50 to 50 + 25 pi, about 128.5,
    // and the road is about 178.5 m long.
    road.radii = {0, 50, 0};
    road.profile = {{0, 0, 0}};
    // The helper returns a value, so the QVERIFY macros, which return nothing, can't be used in
    // it.
    if (!BuildPlan(road))
        qFatal("the corner road does not build");
    return road;
}

// A road of these points and radii, its plan not built yet.
Road Unbuilt(const QVector<QPointF> &centreline, const QVector<double> &radii)
{
    // The plan stays empty on purpose: these tests call BuildPlan() themselves and look at its
    // result.
    Road road;
    road.centreline.assign(centreline.begin(), centreline.end());
    road.radii.assign(radii.begin(), radii.end());
    return road;
}

bool Near(double actual, double expected, double tolerance = kTolerance)
{
    // A comparison with NaN is false, so a result that is not a number counts as a miss.
    return std::abs(actual - expected) <= tolerance;
}

QString Describe(const QPointF &point)
{
    return QStringLiteral("(%1, %2)").arg(point.x(), 0, 'g', 12).arg(point.y(), 0, 'g', 12);
}

void CompareNear(double actual, double expected, double tolerance = kTolerance)
{
    // On failure the macro leaves this helper only. The test is marked as failed, but its caller
    // runs on, so later lines must not count on the value being right.
    QVERIFY2(Near(actual, expected, tolerance), qPrintable(QStringLiteral("actual %1, expected %2")
                                                               .arg(actual, 0, 'g', 15)
                                                               .arg(expected, 0, 'g', 15)));
}

void CompareNear(const QPointF &actual, const QPointF &expected, double tolerance = kTolerance)
{
    // The tolerance holds for x and y separately, not for the distance between the points.
    QVERIFY2(
        Near(actual.x(), expected.x(), tolerance) && Near(actual.y(), expected.y(), tolerance),
        qPrintable(
            QStringLiteral("actual %1, expected %2").arg(Describe(actual), Describe(expected))));
}

// The point l metres along the clothoid of parameter a from its tangent point (heading 0 at
// the origin, turning left), by the clothoid's power series.
QPointF ClothoidSeries(double l, double a)
{
    // On this curve the curvature grows evenly as l / a^2, so the heading is its integral. For a =
    // 200 and l = 100 that is 10000 / 80000 = 0.125 radians.
    const double t = l * l / (2.0 * a * a); // the heading there
    double x = 0.0;
    double y = 0.0;
    double term = 1.0; // t^k / k!
    // x and y are the integrals of the cosine and sine of the heading, taken term by term. The
    // largest heading in the rows is about 0.83, so thirty terms go far beyond the precision of a
    // double.
    for (int k = 0; k < 30; ++k) {
        const double part = l * term / (2 * k + 1);
        // The signs repeat in fours: even terms belong to the cosine and go to x, odd ones to the
        // sine and go to y, and each second term of either is subtracted.
        if (k % 4 == 0)
            x += part;
        else if (k % 4 == 1)
            y += part;
        else if (k % 4 == 2)
            x -= part;
        else
            y -= part;
        // Makes t^(k+1) / (k+1)! from the term before, so no factorial is ever computed and
        // nothing overflows.
        term *= t / (k + 1);
    }
    return {x, y};
}

QPointF Rotated(const QPointF &v, double angle)
{
    // A positive angle turns anticlockwise, the same sense as a left turn of the road.
    return {v.x() * std::cos(angle) - v.y() * std::sin(angle),
            v.x() * std::sin(angle) + v.y() * std::cos(angle)};
}

// Where a clothoid element from the origin at heading h0, its curvature going from k0 to k1
// over length, ends: a piece of the series clothoid, turned (and mirrored) into place.
QPointF ClothoidEnd(double h0, double k0, double k1, double length)
{
    // Over the element the curvature changes by length / a^2, which gives a. The two curvatures
    // must differ, or this divides by zero.
    const double a = std::sqrt(length / std::abs(k1 - k0));
    const bool sharpening = std::abs(k1) > std::abs(k0);
    // The side is taken from the sharper end, since the other may be straight with a curvature of
    // 0. The two ends must not bend to opposite sides.
    const double sign = (sharpening ? k1 : k0) > 0.0 ? 1.0 : -1.0;
    // Curvature l / a^2 turned round. From 1/800 to 1/400 over 60 m, a^2 is 48000, so the element
    // is the piece from l = 60 to l = 120, again 60 m long.
    const double l0 = std::abs(k0) * a * a; // where the element lies on the series clothoid
    const double l1 = std::abs(k1) * a * a;
    const auto heading = [a](double l) { return l * l / (2.0 * a * a); };
    QPointF local;
    if (sharpening) {
        // The piece starts with the heading of l0; turning it back makes it start along x, ready
        // for the real heading.
        local = Rotated(ClothoidSeries(l1, a) - ClothoidSeries(l0, a), -heading(l0));
    } else {
        // Run backwards from the sharp end, which turns the other way: mirrored.
        const QPointF back =
            Rotated(ClothoidSeries(l1, a) - ClothoidSeries(l0, a), -(heading(l0) + kPi));
        // Flipping y makes the backward run bend left again, so both branches hand on the same
        // kind of curve.
        local = QPointF(back.x(), -back.y());
    }
    // The side is applied before the turn to h0. Flipped afterwards, the start heading would be
    // mirrored as well.
    return Rotated(QPointF(local.x(), sign * local.y()), h0);
}

QString ExamplesDir()
{
    return qEnvironmentVariable("ROAM_EXAMPLES_DIR");
}

QJsonObject SampleDocument()
{
    QFile file(QDir(ExamplesDir()).filePath(QStringLiteral("sample-road.json")));
    // A missing sample gives an empty object, which the tests check for before they change a field
    // in it.
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// value with the member or element at path replaced (undefined: removed).
QJsonValue ReplacedAt(const QJsonValue &value, const QStringList &path, const QJsonValue &with)
{
    // The recursion ends here: with no steps left, the replacement stands in for the old value.
    // Each level above puts it into its own copy, so the caller's document stays unchanged.
    if (path.isEmpty())
        return with;
    const QString step = path.first();
    bool isIndex = false;
    // A step that reads as a whole number indexes an array, anything else names a member.
    // "roads.0.width" goes through the object, element 0 of the array and then the member. The
    // index must exist.
    const int index = step.toInt(&isIndex);
    if (isIndex) {
        QJsonArray array = value.toArray();
        array[index] = ReplacedAt(array.at(index), path.mid(1), with);
        return array;
    }
    QJsonObject object = value.toObject();
    // Removal works on members only, and only at the last step. Further up, the value is rebuilt
    // and put back.
    if (path.size() == 1 && with.isUndefined())
        object.remove(step);
    else
        object[step] = ReplacedAt(object.value(step), path.mid(1), with);
    return object;
}

const Road *RoadNamed(const RoadProject &project, const QString &name)
{
    // Returns a pointer into the project's own vector, valid while the project lives and its roads
    // aren't changed; null if no road has the name.
    for (const Road &road : project.roads) {
        if (road.name == name)
            return &road;
    }
    return nullptr;
}

} // namespace

// The first group checks the geometry on small roads built by hand, with expected values worked
// out on paper or by a separate series. The second group checks the reader, on the sample files
// and on documents spoilt in one place at a time. The tests share no state: each builds its own
// Road or RoadProject, and helpers above take care of the common shapes.
class TestRoadModel : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void pointAndTangentFollowTheStraightsAndTheArc_data();
    void pointAndTangentFollowTheStraightsAndTheArc();
    void clothoidEndsWhereTheSeriesPutsIt_data();
    void clothoidEndsWhereTheSeriesPutsIt();
    void stationTakesBothStyles_data();
    void stationTakesBothStyles();
    void lengthAddsTheStraightsAndTheArcs_data();
    void lengthAddsTheStraightsAndTheArcs();
    void buildPlanRefusesCentrelinesThatMakeNoRoad_data();
    void buildPlanRefusesCentrelinesThatMakeNoRoad();
    void offsetPointsLieOnParallelCurves();
    void projectionFindsChainageAndSignedOffset_data();
    void projectionFindsChainageAndSignedOffset();
    void projectionOfAnOffsetPointGivesItsChainageAndOffsetBack();
    void elevationFollowsGradesAndVerticalCurves_data();
    void elevationFollowsGradesAndVerticalCurves();
    void elevationOfShortProfiles();
    void structureAtFindsTheStructureOverAChainage();
    void firstLaneOffsetIsTheInnerLaneOfTheDirection_data();
    void firstLaneOffsetIsTheInnerLaneOfTheDirection();
    void chainageFormatsAsKilometresPlusMetres_data();
    void chainageFormatsAsKilometresPlusMetres();
    void chainageParsesStationsAndMetres_data();
    void chainageParsesStationsAndMetres();

    void roadFileIsNamedAfterTheSchemeFile_data();
    void roadFileIsNamedAfterTheSchemeFile();
    void sampleProjectLoadsItsRoads();
    void badDocumentIsRefusedNamingTheFieldAndTakesNothing_data();
    void badDocumentIsRefusedNamingTheFieldAndTakesNothing();
    void numbersWithinTheirBoundsAreTaken_data();
    void numbersWithinTheirBoundsAreTaken();
    void documentTextBeyondTheBoundsIsRefused_data();
    void documentTextBeyondTheBoundsIsRefused();
    void missingFileIsRefusedNamingIt();
    void sampleSchemesDriveOnTheSampleRoads();
    void sampleBridgeViewLooksAtTheBridge();
};

void TestRoadModel::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestRoadModel::pointAndTangentFollowTheStraightsAndTheArc_data()
{
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<double>("chainage");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<double>("heading");   // degrees
    QTest::addColumn<double>("curvature"); // kEither where two pieces meet

    // A quarter of a circle of radius 50. The middle of the arc lies at 45 degrees below the
    // centre (50, 50), which half turns into the point (85.36, 14.64).
    const double arcLength = 25.0 * kPi;
    const double half = 50.0 * std::sqrt(0.5);
    for (const bool mirrored : {false, true}) {
        const double sign = mirrored ? -1.0 : 1.0;
        const char *pSide = mirrored ? "right turn" : "left turn";
        // Starts a row with the mirrored column filled in, so the lines below add the other four.
        // The side in front of the name keeps the row names unique over both passes.
        const auto row = [&](const char *pName) -> QTestData & {
            return QTest::addRow("%s: %s", pSide, pName) << mirrored;
        };
        row("start") << 0.0 << QPointF(0, 0) << 0.0 << 0.0;
        row("on the first straight") << 25.0 << QPointF(25, 0) << 0.0 << 0.0;
        // The curvature jumps from 0 to 1/50 here, and either value is right, so this row leaves
        // it open.
        row("where the arc begins") << 50.0 << QPointF(50, 0) << 0.0 << kEither;
        // Chainage about 89.3, halfway round the turn. The curvature is 1/50 = 0.02, positive to
        // the left and negative on the mirrored road.
        row("middle of the arc") << 50.0 + arcLength / 2 << QPointF(50 + half, (50 - half) * sign)
                                 << 45.0 * sign << 0.02 * sign;
        row("where the arc ends") << 50.0 + arcLength << QPointF(100, 50 * sign) << 90.0 * sign
                                  << kEither;
        row("end") << 100.0 + arcLength << QPointF(100, 100 * sign) << 90.0 * sign << 0.0;
        // Chainages off the road are held to its ends, for the point as well as for the direction.
        row("before the start is the start") << -5.0 << QPointF(0, 0) << 0.0 << 0.0;
        row("after the end is the end") << 1000.0 << QPointF(100, 100 * sign) << 90.0 * sign << 0.0;
        row("not a number is the start")
            << std::numeric_limits<double>::quiet_NaN() << QPointF(0, 0) << 0.0 << 0.0;
    }
}

void TestRoadModel::pointAndTangentFollowTheStraightsAndTheArc()
{
    QFETCH(bool, mirrored);
    QFETCH(double, chainage);
    QFETCH(QPointF, point);
    QFETCH(double, heading);
    QFETCH(double, curvature);

    const Road road = CornerRoad(mirrored);
    CompareNear(PointAt(road, chainage), point);
    const double radians = heading * kPi / 180.0;
    // Comparing unit vectors instead of angles leaves no question of whether a heading is given as
    // -90 or 270 degrees.
    CompareNear(TangentAt(road, chainage), QPointF(std::cos(radians), std::sin(radians)));
    // NaN marks the joints, where no single value can be expected.
    if (!std::isnan(curvature))
        CompareNear(CurvatureAt(road, chainage), curvature);
}

void TestRoadModel::clothoidEndsWhereTheSeriesPutsIt_data()
{
    QTest::addColumn<double>("heading"); // at the start, radians
    QTest::addColumn<double>("k0");      // curvature at the start, 1/m, left positive
    QTest::addColumn<double>("k1");      // and at the end
    QTest::addColumn<double>("length");
    // Heading and curvature are positive to the left. This one turns by half of 1/400 times 100 m,
    // so 0.125 radians, and ends at 0.425.
    QTest::newRow("tangent to curve, left") << 0.3 << 0.0 << 1.0 / 400 << 100.0;
    QTest::newRow("tangent to curve, right") << 0.3 << 0.0 << -1.0 / 400 << 100.0;
    QTest::newRow("curve to tangent, left") << -1.2 << 1.0 / 250 << 0.0 << 120.0;
    QTest::newRow("curve to tangent, right") << 2.0 << -1.0 / 250 << 0.0 << 120.0;
    // Neither end is straight, so the expected curve starts in the middle of the series clothoid
    // and not at its tangent point.
    QTest::newRow("curve to curve, sharpening left") << 0.0 << 1.0 / 800 << 1.0 / 400 << 60.0;
    QTest::newRow("curve to curve, easing right") << 1.0 << -1.0 / 400 << -1.0 / 800 << 60.0;
    // Turns by 500 / 600 = 0.83 radians, the largest turn of these rows, where an approximation
    // with too few terms would show first.
    QTest::newRow("long and tight") << 0.7 << 0.0 << 1.0 / 300 << 500.0;
}

void TestRoadModel::clothoidEndsWhereTheSeriesPutsIt()
{
    QFETCH(double, heading);
    QFETCH(double, k0);
    QFETCH(double, k1);
    QFETCH(double, length);
    PlanElement element;
    // A double near 4.5 million steps by about 1e-9, which is why the points below are compared to
    // 1e-6 and not to the usual tolerance.
    element.start = QPointF(314000.0, 4567000.0); // map coordinates keep their precision
    element.startHeading = heading;
    element.length = length;
    element.curvature = k0;
    element.endCurvature = k1;
    // No kind is stored in the element; two different end curvatures make it a clothoid.
    QCOMPARE(Kind(element), PlanElementKind::Clothoid);
    // Well within a millimetre, however long.
    CompareNear(ElementPoint(element, length), element.start + ClothoidEnd(heading, k0, k1, length),
                1e-6);
    // The curvature changes evenly, so the heading gained is the mean curvature times the length.
    CompareNear(ElementHeading(element, length), heading + 0.5 * (k0 + k1) * length, 1e-12);
    CompareNear(ElementCurvature(element, 0.5 * length), 0.5 * (k0 + k1), 1e-15);
    // Halfway, the first half of the element is a clothoid of its own.
    PlanElement half = element;
    // Halfway the curvature is the mean of the two ends. The same clothoid cut there has to end
    // where the full element passes.
    half.length = 0.5 * length;
    half.endCurvature = 0.5 * (k0 + k1);
    CompareNear(ElementPoint(element, 0.5 * length),
                element.start + ClothoidEnd(heading, k0, half.endCurvature, half.length), 1e-6);
    // A road of it projects its own points back to where they are.
    Road road;
    // The plan is set directly, so BuildPlan() and a centreline aren't needed; projecting works on
    // the elements alone.
    road.plan = {element};
    const RoadProjection projection =
        Project(road, ElementPoint(element, 0.3 * length) + QPointF(0.0, 0.0));
    CompareNear(projection.chainage, 0.3 * length, 1e-6);
}

void TestRoadModel::stationTakesBothStyles_data()
{
    QTest::addColumn<bool>("imperial"); // the road's unit: foot, else metre
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("chainage"); // metres; NaN: refused
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The road starts at station 100, so the chainage is the station less 100: 234.5 gives 134.5.
    QTest::newRow("metric station") << false << QStringLiteral("K0+234.5") << 134.5;
    QTest::newRow("kilometres plus metres") << false << QStringLiteral("0+234.5") << 134.5;
    // Two digits after the plus mean hundreds of feet, even on a metric road: 500 ft are 152.4 m,
    // so the chainage is 52.4. Three digits, as in the row above, mean kilometres and metres.
    QTest::newRow("stations of 100 ft on a metric road")
        << false << QStringLiteral("5+00") << 500 * 0.3048 - 100;
    QTest::newRow("plain metres") << false << QStringLiteral("250") << 150.0;
    // Station 50 lies 50 m before the start station of 100, and is refused instead of being moved
    // to the start.
    QTest::newRow("before the start") << false << QStringLiteral("K0+050") << nan;
    QTest::newRow("feet station") << true << QStringLiteral("5+00") << 500 * 0.3048 - 100;
    // The K settles the style, so the road's unit has no say. A plain number like those nearby is
    // read in that unit.
    QTest::newRow("metric station on an imperial road")
        << true << QStringLiteral("K0+250") << 150.0;
    QTest::newRow("plain feet") << true << QStringLiteral("800") << 800 * 0.3048 - 100;
    // One digit after the plus fits neither the two of a feet station nor the three of a metric
    // one.
    QTest::newRow("nonsense") << true << QStringLiteral("12+3") << nan;
}

void TestRoadModel::stationTakesBothStyles()
{
    QFETCH(bool, imperial);
    QFETCH(QString, text);
    QFETCH(double, chainage);
    Road road = CornerRoad(); // 50 + 25 pi + 50 m long
    road.startStation = 100.0;
    road.displayUnit = imperial ? LinearUnit::Foot : LinearUnit::Metre;
    double parsed = -1.0;
    // NaN in the table stands for a refusal, and parsed is then left out of the comparison.
    QCOMPARE(ParseStation(road, text, &parsed), !std::isnan(chainage));
    if (!std::isnan(chainage))
        CompareNear(parsed, chainage, 1e-9);
}

void TestRoadModel::lengthAddsTheStraightsAndTheArcs_data()
{
    QTest::addColumn<QVector<QPointF>>("centreline");
    QTest::addColumn<QVector<double>>("radii");
    QTest::addColumn<double>("length");

    // The difference is (3, 4), so the length is 5. There are no radii at all, which is allowed
    // and means no rounding.
    QTest::newRow("one straight") << QVector<QPointF>{{3, 4}, {6, 8}} << QVector<double>{} << 5.0;
    // A radius of 0 leaves the corner sharp, and both legs count in full.
    QTest::newRow("an unrounded corner")
        << QVector<QPointF>{{0, 0}, {100, 0}, {100, 100}} << QVector<double>{0, 0, 0} << 200.0;
    QTest::newRow("a quarter circle between straights")
        << QVector<QPointF>{{0, 0}, {100, 0}, {100, 100}} << QVector<double>{0, 50, 0}
        << 100.0 + 25.0 * kPi;
    // The curve needs 100 * tan(45 degrees) = 100 m of each leg, just what there is. No straight
    // is left and the road is a quarter circle of radius 100.
    QTest::newRow("a quarter circle that takes both legs whole")
        << QVector<QPointF>{{0, 0}, {100, 0}, {100, 100}} << QVector<double>{0, 100, 0}
        << 50.0 * kPi;
    // The middle leg is 100 m and each arc takes 50 of it, so they touch without a straight
    // between them. The outer legs keep 50 m each.
    QTest::newRow("two arcs meeting on their leg")
        << QVector<QPointF>{{0, 0}, {100, 0}, {100, 100}, {200, 100}}
        << QVector<double>{0, 50, 50, 0} << 100.0 + 50.0 * kPi;
    // The direction doesn't change here, so the arc has no length whatever its radius.
    QTest::newRow("a straight-through point with a radius")
        << QVector<QPointF>{{0, 0}, {50, 0}, {100, 0}} << QVector<double>{0, 300, 0} << 100.0;
}

void TestRoadModel::lengthAddsTheStraightsAndTheArcs()
{
    QFETCH(QVector<QPointF>, centreline);
    QFETCH(QVector<double>, radii);
    QFETCH(double, length);

    Road road = Unbuilt(centreline, radii);
    QVERIFY(BuildPlan(road));
    CompareNear(Length(road), length);
    // The end of the plan must meet the last point given, which shows that the pieces join up and
    // not just that their lengths add up.
    CompareNear(PointAt(road, length), centreline.back());
}

void TestRoadModel::buildPlanRefusesCentrelinesThatMakeNoRoad_data()
{
    QTest::addColumn<QVector<QPointF>>("centreline");
    QTest::addColumn<QVector<double>>("radii");
    QTest::addColumn<int>("failedPoint");

    // The last column is the index that BuildPlan() reports: 0 with too few points, the second of
    // two equal points, or the point at which a leg too short for its curves begins.
    QTest::newRow("no point") << QVector<QPointF>{} << QVector<double>{} << 0;
    QTest::newRow("one point") << QVector<QPointF>{{1, 1}} << QVector<double>{} << 0;
    QTest::newRow("a point repeated")
        << QVector<QPointF>{{0, 0}, {5, 0}, {5, 0}, {9, 0}} << QVector<double>{} << 2;
    // The curve needs 150 m on both sides, and the first leg has only 100. The leg starts at point
    // 0.
    QTest::newRow("an arc longer than its first leg")
        << QVector<QPointF>{{0, 0}, {100, 0}, {100, 300}} << QVector<double>{0, 150, 0} << 0;
    QTest::newRow("an arc longer than its second leg")
        << QVector<QPointF>{{0, 0}, {300, 0}, {300, 100}} << QVector<double>{0, 150, 0} << 1;
    // Either curve alone would fit, but 60 + 60 m are more than the 100 m of the leg they share,
    // which begins at point 1.
    QTest::newRow("two arcs that overlap on their leg")
        << QVector<QPointF>{{0, 0}, {100, 0}, {100, 100}, {200, 100}}
        << QVector<double>{0, 60, 60, 0} << 1;
    // A turn of 180 degrees would need curve legs of infinite length, as tan(90 degrees) has no
    // finite value, so the corner itself is reported.
    QTest::newRow("a rounded corner that turns straight back")
        << QVector<QPointF>{{0, 0}, {100, 0}, {0, 0}} << QVector<double>{0, 10, 0} << 1;
}

void TestRoadModel::buildPlanRefusesCentrelinesThatMakeNoRoad()
{
    QFETCH(QVector<QPointF>, centreline);
    QFETCH(QVector<double>, radii);
    QFETCH(int, failedPoint);

    Road road = Unbuilt(centreline, radii);
    // An old element is put in first, to show that a refusal empties the plan and doesn't leave
    // the road with a shape from before.
    road.plan.push_back(PlanElement());
    // A number no row expects, so an index that was never written would be noticed.
    size_t failed = 99;
    QVERIFY(!BuildPlan(road, &failed));
    QCOMPARE(static_cast<int>(failed), failedPoint);
    QVERIFY(road.plan.empty());
    QCOMPARE(Length(road), 0.0);
}

void TestRoadModel::offsetPointsLieOnParallelCurves()
{
    const Road road = CornerRoad();
    const double arcStart = 50.0;
    const double arcLength = 25.0 * kPi;
    // Positive offsets lie to the left. They stay below the radius of 50, as beyond the centre of
    // the arc a parallel curve would turn back on itself.
    for (const double offset : {-10.0, -1.875, 0.0, 3.5, 10.0}) {
        // On the arc: concentric with it, radius shrinking to the left.
        for (const double fraction : {0.0, 0.25, 0.5, 1.0}) {
            const QPointF point = OffsetPointAt(road, arcStart + fraction * arcLength, offset);
            // The road turns left about (50, 50), so an offset of 3.5 is nearer the centre, at
            // 46.5, and one of -10 farther away, at 60.
            CompareNear(std::hypot(point.x() - 50.0, point.y() - 50.0), 50.0 - offset);
        }
        // On the straights: the straight moved sideways.
        CompareNear(OffsetPointAt(road, 20.0, offset), QPointF(20.0, offset));
        // This chainage is the end of the road, heading north. Left is now -x, so the offset is
        // taken from x and not added to y as on the first straight.
        CompareNear(OffsetPointAt(road, 100.0 + arcLength, offset), QPointF(100.0 - offset, 100.0));
    }
}

void TestRoadModel::projectionFindsChainageAndSignedOffset_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<double>("chainage");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("distance");

    const double arcMiddle = 50.0 + 12.5 * kPi;
    const double diagonal = std::sqrt(0.5);
    // The middle of the arc, about (85.36, 14.64) at chainage 89.27. The direction from the centre
    // to it is (diagonal, -diagonal).
    const QPointF onArc(50 + 50 * diagonal, 50 - 50 * diagonal);
    QTest::newRow("left of the first straight") << QPointF(30, 5) << 30.0 << 5.0 << 5.0;
    QTest::newRow("right of the first straight") << QPointF(30, -5) << 30.0 << -5.0 << 5.0;
    QTest::newRow("on the centreline") << QPointF(40, 0) << 40.0 << 0.0 << 0.0;
    // Outside a left turn is the right-hand side, so the offset is negative while the distance
    // stays positive.
    QTest::newRow("outside the arc")
        << onArc + QPointF(10 * diagonal, -10 * diagonal) << arcMiddle << -10.0 << 10.0;
    QTest::newRow("inside the arc")
        << onArc + QPointF(-10 * diagonal, 10 * diagonal) << arcMiddle << 10.0 << 10.0;
    // The last straight runs north at x = 100 and ends at y = 100, so y = 80 is 20 m before the
    // end and x = 104 is 4 m to the right.
    QTest::newRow("right of the last straight")
        << QPointF(104, 80) << 100.0 + 25.0 * kPi - 20.0 << -4.0 << 4.0;
    // Chainage stops at 0, and the offset is measured across the road's direction there. Only the
    // distance includes the 10 m before the start, so here it's more than the offset.
    QTest::newRow("before the start") << QPointF(-10, 3) << 0.0 << 3.0 << std::hypot(10.0, 3.0);
    // From the end at (100, 100), heading north, the point is 20 m ahead and 10 m to the right:
    // offset -10, distance about 22.4.
    QTest::newRow("beyond the end")
        << QPointF(110, 120) << 100.0 + 25.0 * kPi << -10.0 << std::hypot(10.0, 20.0);
}

void TestRoadModel::projectionFindsChainageAndSignedOffset()
{
    QFETCH(QPointF, point);
    QFETCH(double, chainage);
    QFETCH(double, offset);
    QFETCH(double, distance);

    const RoadProjection projection = Project(CornerRoad(), point);
    CompareNear(projection.chainage, chainage);
    CompareNear(projection.offset, offset);
    CompareNear(projection.distance, distance);
}

void TestRoadModel::projectionOfAnOffsetPointGivesItsChainageAndOffsetBack()
{
    for (const bool mirrored : {false, true}) {
        const Road road = CornerRoad(mirrored);
        // Steps of 7.25 m put samples on both straights and on the arc without hitting the joint
        // at 50.
        for (double chainage = 0.0; chainage <= Length(road); chainage += 7.25) {
            // The largest offset, 20, is well below the radius of 50, so the nearest point on the
            // road is the one the offset was taken from. From the centre of the arc, many points
            // would be equally near.
            for (const double offset : {-20.0, -1.875, 0.0, 5.0, 20.0}) {
                const RoadProjection projection =
                    Project(road, OffsetPointAt(road, chainage, offset));
                CompareNear(projection.chainage, chainage, 1e-7);
                CompareNear(projection.offset, offset, 1e-7);
            }
        }
    }
}

void TestRoadModel::elevationFollowsGradesAndVerticalCurves_data()
{
    QTest::addColumn<bool>("sag");
    QTest::addColumn<double>("chainage");
    QTest::addColumn<double>("elevation");
    QTest::addColumn<double>("grade");

    // Crest: +10 % to -10 % through (100, 110), a 40 m parabola from 80 to 120,
    // 108 + 0.1 x - x^2 / 400 on it. The sag is its mirror about 100 m.
    for (const bool sag : {false, true}) {
        const char *pKind = sag ? "sag" : "crest";
        // Rows are written for the crest. For the sag the height is mirrored about 100, as 200
        // less the elevation, and the grade changes its sign.
        const auto row = [&](const char *pName, double chainage, double elevation, double grade) {
            QTest::addRow("%s: %s", pKind, pName)
                << sag << chainage << (sag ? 200.0 - elevation : elevation)
                << (sag ? -grade : grade);
        };
        // Off the ends of the profile the nearest height is kept and the grade is 0. At the first
        // point itself the grade is already that of the profile.
        row("before the profile", -10.0, 100.0, 0.0);
        row("its first point", 0.0, 100.0, 0.1);
        row("on the rising grade", 50.0, 105.0, 0.1);
        row("where the curve begins", 80.0, 108.0, 0.1);
        // 10 m into the curve: 108 + 1 - 100 / 400 = 108.75, with a grade of 0.1 - 2 * 10 / 400 =
        // 0.05.
        row("a quarter into the curve", 90.0, 108.75, 0.05);
        // The curve passes 1 m below the point where the grades meet: 40 m of curve times the
        // change of 0.2, divided by 8.
        row("the top of the curve", 100.0, 109.0, 0.0);
        row("three quarters into the curve", 110.0, 108.75, -0.05);
        row("where the curve ends", 120.0, 108.0, -0.1);
        row("on the falling grade", 150.0, 105.0, -0.1);
        row("its last point", 200.0, 100.0, -0.1);
        row("after the profile", 300.0, 100.0, 0.0);
    }
}

void TestRoadModel::elevationFollowsGradesAndVerticalCurves()
{
    QFETCH(bool, sag);
    QFETCH(double, chainage);
    QFETCH(double, elevation);
    QFETCH(double, grade);

    Road road = CornerRoad();
    // Each entry is chainage, elevation and length of vertical curve, the curve being centred on
    // its point. The plan is only about 178.5 m long, yet the rows go to 300: heights follow the
    // profile alone.
    road.profile = {{0, 100, 0}, {100, sag ? 90.0 : 110.0, 40}, {200, 100, 0}};
    CompareNear(ElevationAt(road, chainage), elevation);
    CompareNear(GradeAt(road, chainage), grade);
}

void TestRoadModel::elevationOfShortProfiles()
{
    Road road = CornerRoad();
    // Without a profile the height is 0, so callers needn't check for one.
    road.profile.clear();
    QCOMPARE(ElevationAt(road, 10.0), 0.0);
    // A single point means a level road at that height, before it as well as after it.
    road.profile = {{30, 142.5, 0}};
    for (const double chainage : {-1.0, 0.0, 30.0, 100.0})
        QCOMPARE(ElevationAt(road, chainage), 142.5);
    QCOMPARE(GradeAt(road, 50.0), 0.0);
}

void TestRoadModel::structureAtFindsTheStructureOverAChainage()
{
    Road road = CornerRoad();
    // The last two numbers are the chainages at which the structure starts and ends, in metres.
    road.structures = {{StructureKind::Bridge, QStringLiteral("b"), 10, 20},
                       {StructureKind::Tunnel, QStringLiteral("t"), 60, 90}};
    QCOMPARE(StructureAt(road, 5.0), nullptr);
    // Both ends belong to the structure, so 10 and 20 find the bridge. The result points into the
    // road's own vector, and so the addresses can be compared.
    QCOMPARE(StructureAt(road, 10.0), &road.structures[0]);
    QCOMPARE(StructureAt(road, 20.0), &road.structures[0]);
    QCOMPARE(StructureAt(road, 40.0), nullptr);
    QCOMPARE(StructureAt(road, 75.0), &road.structures[1]);
    QCOMPARE(StructureAt(road, 90.5), nullptr);
}

void TestRoadModel::firstLaneOffsetIsTheInnerLaneOfTheDirection_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("lanes");
    QTest::addColumn<bool>("oneWay");
    QTest::addColumn<double>("laneWidth");
    QTest::addColumn<double>("forward");

    // Offsets to the right are negative, and traffic keeps right. The inner lane's middle is half
    // a lane from the centreline, -3.75 / 2 = -1.875, however many lanes lie outside it.
    QTest::newRow("two-way, two lanes") << 7.5 << 2 << false << 3.75 << -1.875;
    QTest::newRow("two-way, four lanes") << 15.0 << 4 << false << 3.75 << -1.875;
    // With an odd number the middle lane straddles the centreline and belongs to neither
    // direction, so the first lane is a full lane width away.
    QTest::newRow("two-way, three lanes: past the middle lane")
        << 10.5 << 3 << false << 3.5 << -3.5;
    // One lane for both directions: they share its middle, and there is no side to keep to.
    QTest::newRow("two-way, one lane") << 4.0 << 1 << false << 4.0 << 0.0;
    QTest::newRow("one-way, one lane") << 6.5 << 1 << true << 6.5 << 0.0;
    // The left edge is at 3.5 and half a lane back from it is 1.75. On a one-way road the first
    // lane is the leftmost one and may lie left of the centreline.
    QTest::newRow("one-way, two lanes: the left one") << 7.0 << 2 << true << 3.5 << 1.75;
}

void TestRoadModel::firstLaneOffsetIsTheInnerLaneOfTheDirection()
{
    QFETCH(double, width);
    QFETCH(int, lanes);
    QFETCH(bool, oneWay);
    QFETCH(double, laneWidth);
    QFETCH(double, forward);

    Road road;
    road.width = width;
    road.lanes = lanes;
    road.oneWay = oneWay;
    QCOMPARE(LaneWidth(road), laneWidth);
    QCOMPARE(FirstLaneOffset(road, false), forward);
    // Driving the other way, the same lane lies on the other side, so the offset just changes its
    // sign.
    QCOMPARE(FirstLaneOffset(road, true), -forward);
}

void TestRoadModel::chainageFormatsAsKilometresPlusMetres_data()
{
    QTest::addColumn<double>("chainage");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0.0 << 1 << QStringLiteral("K0+000.0");
    QTest::newRow("metres only") << 12.34 << 1 << QStringLiteral("K0+012.3");
    QTest::newRow("kilometres and metres") << 1234.5 << 1 << QStringLiteral("K1+234.5");
    // Rounding has to come before the split into kilometres and metres. Done after it, this would
    // read K0+1000.0.
    QTest::newRow("rounds up into the next kilometre") << 999.96 << 1 << QStringLiteral("K1+000.0");
    QTest::newRow("many kilometres") << 123456.7 << 1 << QStringLiteral("K123+456.7");
    QTest::newRow("whole metres") << 1234.56 << 0 << QStringLiteral("K1+235");
    QTest::newRow("millimetres") << 5.0 << 3 << QStringLiteral("K0+005.000");
    // The sign goes in front of the whole station, and the metres are those of the absolute value.
    QTest::newRow("before the start") << -12.3 << 1 << QStringLiteral("-K0+012.3");
    // Rounds to zero, so the sign has to go as well: there is no -K0+000.0.
    QTest::newRow("a hair before the start is the start")
        << -0.04 << 1 << QStringLiteral("K0+000.0");
    // NaN has no station, and the empty text lets a caller tell it from chainage 0.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1 << QString();
}

void TestRoadModel::chainageFormatsAsKilometresPlusMetres()
{
    QFETCH(double, chainage);
    QFETCH(int, decimals);
    QFETCH(QString, text);

    QCOMPARE(FormatChainage(chainage, decimals), text);
}

void TestRoadModel::chainageParsesStationsAndMetres_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("chainage");

    QTest::newRow("station") << QStringLiteral("K1+234.5") << true << 1234.5;
    QTest::newRow("lower case, short metres") << QStringLiteral("k0+12.25") << true << 12.25;
    QTest::newRow("spaces around, no decimals") << QStringLiteral(" K2+000 ") << true << 2000.0;
    QTest::newRow("before the start") << QStringLiteral("-K0+012.3") << true << -12.3;
    QTest::newRow("plain metres") << QStringLiteral("1234.5") << true << 1234.5;
    // The metres must stay below 1000, so that each chainage has one way to be written as a
    // station.
    QTest::newRow("a thousand metres or more after the plus")
        << QStringLiteral("K1+1000") << false << 0.0;
    QTest::newRow("no plus") << QStringLiteral("K1234.5") << false << 0.0;
    QTest::newRow("nothing after the plus") << QStringLiteral("K1+") << false << 0.0;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("words") << QStringLiteral("bridge") << false << 0.0;
    // Qt's own number parser takes this word as a number, so the refusal has to be made on
    // purpose.
    QTest::newRow("infinity") << QStringLiteral("inf") << false << 0.0;
}

void TestRoadModel::chainageParsesStationsAndMetres()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, chainage);

    // Not a value any row expects. After a refusal it must still be there, so callers can keep
    // their old value in the same variable.
    double parsed = -77.0;
    QCOMPARE(ParseChainage(text, &parsed), ok);
    QCOMPARE(parsed, ok ? chainage : -77.0);
    // Formatted to the millimetre, parsed and expected chainage must read the same, which ties the
    // parser to FormatChainage().
    if (ok)
        QCOMPARE(FormatChainage(parsed, 3), FormatChainage(chainage, 3));
}

void TestRoadModel::roadFileIsNamedAfterTheSchemeFile_data()
{
    QTest::addColumn<QString>("schemeFile");
    QTest::addColumn<QString>("roadFile");

    // The ending -schemes is exchanged for -road. In the next row there is no such ending, and
    // -road is added to the whole name.
    QTest::newRow("the sample") << QStringLiteral("/data/Examples/sample-schemes.json")
                                << QStringLiteral("/data/Examples/sample-road.json");
    QTest::newRow("no -schemes") << QStringLiteral("/data/bypass.json")
                                 << QStringLiteral("/data/bypass-road.json");
    // Only the last dot starts the suffix; the one in the version number is part of the name.
    QTest::newRow("dots in the name")
        << QStringLiteral("/data/v1.2-schemes.json") << QStringLiteral("/data/v1.2-road.json");
}

void TestRoadModel::roadFileIsNamedAfterTheSchemeFile()
{
    QFETCH(QString, schemeFile);
    QFETCH(QString, roadFile);

    QCOMPARE(RoadFileFor(schemeFile), roadFile);
}

void TestRoadModel::sampleProjectLoadsItsRoads()
{
    RoadProject project;
    QString problem;
    QVERIFY2(LoadRoadProject(QDir(ExamplesDir()).filePath(QStringLiteral("sample-road.json")),
                             project, &problem),
             qPrintable(problem));
    // This and the following values come from the sample file, so a change to the sample has to be
    // made here as well.
    QCOMPARE(project.terrainElevation, 142.0);
    QCOMPARE(project.roads.size(), size_t(2));

    // A reference into the project's vector, good as long as no road is added or removed.
    const Road &main = project.roads[0];
    QCOMPARE(main.name, QStringLiteral("主线"));
    QCOMPARE(main.designSpeed, 80.0);
    QCOMPARE(main.lanes, 4);
    QVERIFY(!main.oneWay);
    QVERIFY(Length(main) > 1700.0);
    QCOMPARE(main.structures.size(), size_t(2));
    QCOMPARE(main.structures[0].kind, StructureKind::Bridge);
    QCOMPARE(main.structures[1].kind, StructureKind::Tunnel);
    // The profile has a sag and a crest.
    QVERIFY(GradeAt(main, 300.0) < 0.0 && GradeAt(main, 900.0) > 0.0
            && GradeAt(main, 1280.0) < 0.0);

    const Road &ramp = project.roads[1];
    QCOMPARE(ramp.name, QStringLiteral("匝道A"));
    QVERIFY(ramp.oneWay);
    QCOMPARE(ramp.lanes, 1);
    // Positive curvature is a left turn, as in the tests on the corner road.
    QVERIFY(CurvatureAt(ramp, 250.0) > 0.0); // the ramp loops left
}

void TestRoadModel::badDocumentIsRefusedNamingTheFieldAndTakesNothing_data()
{
    QTest::addColumn<QString>("path"); // dot-separated; numbers index arrays
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("problem");

    // Each row changes one field of the sample, which is sound otherwise. The message can
    // therefore come from that field alone, and it's compared in full.
    const auto row = [](const char *pName, const char *pPath, const QJsonValue &value,
                        const QString &problem) {
        QTest::newRow(pName) << QString::fromUtf8(pPath) << value << problem;
    };
    // An undefined value makes ReplacedAt() remove the member, which is how the rows about missing
    // fields are made.
    const QJsonValue missing(QJsonValue::Undefined);
    row("another format", "format", QStringLiteral("x"),
        QStringLiteral("format is \"x\", expected \"QuiloRoadProject\""));
    row("a newer version", "version", 3,
        QStringLiteral("version 3 is newer than this program reads (2)"));
    row("no version", "version", missing, QStringLiteral("version is missing"));
    row("terrain not an object", "terrain", 5, QStringLiteral("terrain is not an object"));
    row("roads not an array", "roads", QStringLiteral("x"),
        QStringLiteral("roads is not an array"));
    row("a road not an object", "roads.1", 3, QStringLiteral("roads[1] is not an object"));
    // A name of nothing but a space counts as empty.
    row("an empty name", "roads.0.name", QStringLiteral(" "),
        QStringLiteral("roads[0].name is empty"));
    row("a name twice", "roads.1.name", QStringLiteral("主线"),
        QStringLiteral("roads[1].name \"主线\" is also the name of roads[0]"));
    row("a point of one number", "roads.0.centreline.3", QJsonArray{1},
        QStringLiteral("roads[0].centreline[3] is not an array of two numbers"));
    row("a point of text", "roads.0.centreline.2", QJsonArray{1, QStringLiteral("2")},
        QStringLiteral("roads[0].centreline[2] is not an array of two numbers"));
    row("a single point", "roads.0.centreline", QJsonArray{QJsonArray{0, 0}},
        QStringLiteral("roads[0].centreline has fewer than 2 points"));
    // The sample's first point is (0, -0.6), so this makes the second one equal to it. The message
    // names both.
    row("a point repeated", "roads.0.centreline.1", QJsonArray{0, -0.6},
        QStringLiteral("roads[0].centreline[1] is the same point as roads[0].centreline[0]"));
    // Radii may be left out, but if given there has to be one for each of the four points.
    row("radii not one per point", "roads.0.radii", QJsonArray{0, 0},
        QStringLiteral("roads[0].radii has 2 entries, expected 4 (one per centreline point)"));
    row("a negative radius", "roads.0.radii.1", -5,
        QStringLiteral("roads[0].radii[1] is negative"));
    row("a radius at an end", "roads.0.radii.0", 10,
        QStringLiteral("roads[0].radii[0] is not 0: the ends of a road have no curve"));
    // The radius alone is within its bounds. It's the plan that can't be built, and the index of
    // the failed leg becomes a message that names both of its ends.
    row("a curve too large for its leg", "roads.0.radii.1", 5000,
        QStringLiteral("the curves of roads[0].radii[0] and roads[0].radii[1] do not fit between "
                       "roads[0].centreline[0] and roads[0].centreline[1]"));
    row("no width", "roads.0.width", missing, QStringLiteral("roads[0].width is missing"));
    row("a zero width", "roads.0.width", 0, QStringLiteral("roads[0].width is not positive"));
    row("part of a lane", "roads.0.lanes", 2.5,
        QStringLiteral("roads[0].lanes is not a whole number from 1 to 64"));
    row("one-way as text", "roads.1.oneWay", QStringLiteral("yes"),
        QStringLiteral("roads[1].oneWay is not true or false"));
    row("a negative design speed", "roads.0.designSpeed", -80,
        QStringLiteral("roads[0].designSpeed is not positive"));
    row("an empty profile", "roads.0.profile", QJsonArray(),
        QStringLiteral("roads[0].profile is empty"));
    row("a profile going back", "roads.0.profile.2.chainage", 500,
        QStringLiteral("roads[0].profile[2].chainage is not after roads[0].profile[1].chainage"));
    row("an elevation of text", "roads.0.profile.3.elevation", QStringLiteral("high"),
        QStringLiteral("roads[0].profile[3].elevation is not a number"));
    row("a vertical curve at the start", "roads.0.profile.0.curveLength", 10,
        QStringLiteral("roads[0].profile[0].curveLength is not 0: the ends of the profile have "
                       "no vertical curve"));
    // A curve reaches half its length to either side, here 600 m, and so runs into that of the
    // next point.
    row("overlapping vertical curves", "roads.0.profile.1.curveLength", 1200,
        QStringLiteral(
            "the vertical curves of roads[0].profile[1] and roads[0].profile[2] overlap"));
    row("an unknown structure", "roads.0.structures.0.kind", QStringLiteral("viaduct"),
        QStringLiteral("roads[0].structures[0].kind is \"viaduct\", expected \"bridge\" or "
                       "\"tunnel\""));
    // The start is no earlier than 560, and a structure must have some length.
    row("a structure ending at its start", "roads.0.structures.0.end", 560,
        QStringLiteral("roads[0].structures[0].end is not after roads[0].structures[0].start"));
    row("a structure before the road", "roads.0.structures.1.start", -1,
        QStringLiteral("roads[0].structures[1] lies off the road (chainage 0 to 1794.5)"));
    // The bounds every number of a road file keeps.
    row("terrain far below", "terrain.elevation", -10000001,
        QStringLiteral("terrain.elevation is -10000001, outside -10000000 to 10000000"));
    // Half a metre beyond the bound is enough. The bound is checked for each coordinate, not for
    // the distance from the origin.
    row("a point beyond 10,000 km", "roads.0.centreline.0", QJsonArray{10000000.5, -0.6},
        QStringLiteral("roads[0].centreline[0] lies more than 10000000 m from the origin"));
    row("a point beyond 10,000 km south", "roads.0.centreline.1", QJsonArray{470.4, -1.0e8},
        QStringLiteral("roads[0].centreline[1] lies more than 10000000 m from the origin"));
    row("a radius beyond 10,000 km", "roads.0.radii.1", 10000001,
        QStringLiteral("roads[0].radii[1] is 10000001, outside 0 to 10000000"));
    row("a road wider than a kilometre", "roads.0.width", 1000.5,
        QStringLiteral("roads[0].width is 1000.5, outside 0.1 to 1000"));
    row("a road narrower than 10 cm", "roads.0.width", 0.09,
        QStringLiteral("roads[0].width is 0.09, outside 0.1 to 1000"));
    row("a design speed past 300 km/h", "roads.0.designSpeed", 300.5,
        QStringLiteral("roads[0].designSpeed is 300.5, outside 1 to 300"));
    row("a design speed below 1 km/h", "roads.0.designSpeed", 0.5,
        QStringLiteral("roads[0].designSpeed is 0.5, outside 1 to 300"));
    row("an elevation beyond 10,000 km", "roads.0.profile.0.elevation", 10000001,
        QStringLiteral("roads[0].profile[0].elevation is 10000001, outside -10000000 to "
                       "10000000"));
    row("a chainage beyond 10,000 km", "roads.0.profile.4.chainage", 1e12,
        QStringLiteral("roads[0].profile[4].chainage is 1e+12, outside -10000000 to 10000000"));
    row("a vertical curve longer than 1,000 km", "roads.0.profile.1.curveLength", 1000001,
        QStringLiteral("roads[0].profile[1].curveLength is 1000001, outside 0 to 1000000"));
    // A bound on two fields together: both heights are allowed, but not the slope between them.
    row("a grade steeper than 100 %", "roads.0.profile.1.elevation", 900,
        QStringLiteral("the grade from roads[0].profile[0] to roads[0].profile[1] is 122.9042904 "
                       "%, steeper than 100 %"));
}

void TestRoadModel::numbersWithinTheirBoundsAreTaken_data()
{
    QTest::addColumn<QString>("path"); // dot-separated; numbers index arrays
    QTest::addColumn<QJsonValue>("value");

    // The bounds themselves are still allowed. Together with the rows just outside them above,
    // these show exactly where each limit lies.
    QTest::newRow("terrain at 10,000 km")
        << QStringLiteral("terrain.elevation") << QJsonValue(10000000);
    QTest::newRow("a kilometre wide") << QStringLiteral("roads.0.width") << QJsonValue(1000);
    QTest::newRow("10 cm wide") << QStringLiteral("roads.0.width") << QJsonValue(0.1);
    QTest::newRow("300 km/h") << QStringLiteral("roads.0.designSpeed") << QJsonValue(300);
    QTest::newRow("1 km/h") << QStringLiteral("roads.0.designSpeed") << QJsonValue(1);
}

void TestRoadModel::numbersWithinTheirBoundsAreTaken()
{
    QFETCH(QString, path);
    QFETCH(QJsonValue, value);

    const QJsonObject sample = SampleDocument();
    QVERIFY(!sample.isEmpty());
    // The same path notation as for the refused documents, so a row can be moved from one table to
    // the other.
    const QJsonValue document = ReplacedAt(sample, path.split(QLatin1Char('.')), value);
    RoadProject project;
    QString problem;
    QVERIFY2(ReadRoadProject(QJsonDocument(document.toObject()).toJson(), project, &problem),
             qPrintable(problem));
}

void TestRoadModel::documentTextBeyondTheBoundsIsRefused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("problem"); // empty: the document is taken

    // Builds the smallest road document as text. NaN, 1e999 and a member given twice can't be
    // expressed through QJsonValue, so replacing a value in the sample wouldn't do.
    const auto road = [](const char *pCentreline, const char *pElevation = "0",
                         const char *pMore = "") {
        return QByteArray("{\"format\": \"QuiloRoadProject\", \"version\": 1, \"roads\": "
                          "[{\"name\": \"r\", \"centreline\": ")
               + pCentreline + ", \"width\": 7.5, \"lanes\": 2, \"profile\": "
               + "[{\"chainage\": 0, \"elevation\": " + pElevation + "}" + pMore + "]}]}";
    };
    // Both coordinates are at the bound, so the distance from the origin is more than 10,000 km,
    // and the road is taken.
    QTest::newRow("a road 10,000 km from the origin")
        << road("[[9999900, -10000000], [10000000, -10000000]]") << QString();
    // A fall of 100 m over 100 m: the limit holds for the size of the grade, in both directions,
    // and 100 % itself is allowed.
    QTest::newRow("a grade of 100 %")
        << road("[[0, 0], [200, 0]]", "0", ", {\"chainage\": 100, \"elevation\": -100}")
        << QString();
    QTest::newRow("a grade just past 100 %")
        << road("[[0, 0], [200, 0]]", "0", ", {\"chainage\": 100, \"elevation\": 100.001}")
        << QStringLiteral("the grade from roads[0].profile[0] to roads[0].profile[1] is 100.001 %, "
                          "steeper than 100 %");
    QTest::newRow("1,000 km long") << road("[[0, 0], [1000000, 0]]") << QString();
    QTest::newRow("just past 1,000 km long")
        << road("[[0, 0], [1000000.5, 0]]")
        << QStringLiteral("roads[0] is 1000000.5 m long, longer than 1000000 m");
    // Also beyond the range of a 64-bit integer, so the bound has to be checked before a
    // coordinate is converted to one.
    QTest::newRow("a point at -1.09e19 m")
        << road("[[0, 0], [-1.09e19, 0]]")
        << QStringLiteral("roads[0].centreline[1] lies more than 10000000 m from the origin");
    // Too large for a double, so it's refused as JSON before a bound is ever looked at.
    QTest::newRow("an overflowing number")
        << road("[[0, 0], [1e999, 0]]") << QStringLiteral("not valid JSON");
    QTest::newRow("NaN") << road("[[0, 0], [100, 0]]", "NaN") << QString("not valid JSON");
    QTest::newRow("Infinity") << road("[[0, 0], [100, 0]]", "Infinity")
                              << QString("not valid JSON");
    QTest::newRow("minus Infinity")
        << road("[[0, 0], [100, 0]]", "-Infinity") << QString("not valid JSON");
    // Qt would keep the last and drop (and, in Qt 5, leak) the first.
    QTest::newRow("a member twice")
        << QByteArray("{\"format\": \"QuiloRoadProject\", \"format\": {\"a\": [1]}}")
        << QStringLiteral("the member \"format\" is given twice in one object (offset 31)");
    QTest::newRow("a member twice, once escaped")
        << QByteArray("{\"roads\": [{\"name\": 1, \"n\\u0061me\": [2]}]}")
        << QStringLiteral("the member \"name\" is given twice in one object (offset 23)");
    // Two objects may each have the member, so the check for doubles lets this pass and the array
    // at the top is what's refused.
    QTest::newRow("the same member in two objects")
        << QByteArray("[{\"a\": 1}, {\"a\": 2}]")
        << QStringLiteral("the document is not a JSON object");
}

void TestRoadModel::documentTextBeyondTheBoundsIsRefused()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, problem);

    RoadProject project;
    QString reported;
    const bool read = ReadRoadProject(json, project, &reported);
    // An empty problem marks the documents that must be taken; the rest of the function is for
    // refusals.
    if (problem.isEmpty()) {
        QVERIFY2(read, qPrintable(reported));
        return;
    }
    QVERIFY(!read);
    // Only the beginning is compared, because the JSON parser may add details of its own after it.
    QVERIFY2(reported.startsWith(problem), qPrintable(reported));
    QVERIFY(project.roads.empty());
}

void TestRoadModel::badDocumentIsRefusedNamingTheFieldAndTakesNothing()
{
    QFETCH(QString, path);
    QFETCH(QJsonValue, value);
    QFETCH(QString, problem);

    const QJsonObject sample = SampleDocument();
    QVERIFY(!sample.isEmpty());
    const QJsonValue document = ReplacedAt(sample, path.split(QLatin1Char('.')), value);
    RoadProject project;
    // The project is filled with recognisable values first. Reading must change it completely or
    // not at all, so a refusal halfway through may leave no trace.
    project.terrainElevation = -7.0;
    project.roads.resize(1);
    project.roads[0].name = QStringLiteral("kept");
    QString reported;
    QVERIFY(!ReadRoadProject(QJsonDocument(document.toObject()).toJson(), project, &reported));
    QCOMPARE(reported, problem);
    QCOMPARE(project.terrainElevation, -7.0);
    QCOMPARE(project.roads.size(), size_t(1));
    QCOMPARE(project.roads[0].name, QStringLiteral("kept"));
}

void TestRoadModel::missingFileIsRefusedNamingIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("absent-road.json"));
    RoadProject project;
    QString problem;
    QVERIFY(!LoadRoadProject(path, project, &problem));
    // The path comes first, in the platform's own spelling, so the user can see which file is
    // meant.
    QVERIFY2(problem.startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": ")),
             qPrintable(problem));

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The same path now has a file that breaks off in the middle, so reading gets past opening it
    // and fails in the parser.
    file.write("{\"format\": ");
    file.close();
    QVERIFY(!LoadRoadProject(path, project, &problem));
    QVERIFY2(problem.contains(QStringLiteral("not valid JSON")), qPrintable(problem));
}

void TestRoadModel::sampleSchemesDriveOnTheSampleRoads()
{
    const QString schemeFile = QDir(ExamplesDir()).filePath(QStringLiteral("sample-schemes.json"));
    RoadProject project;
    QString problem;
    // Takes the way the program does, from the scheme file's name to its road file, so the two
    // samples must stay side by side.
    QVERIFY2(LoadRoadProject(RoadFileFor(schemeFile), project, &problem), qPrintable(problem));
    // A store of the test's own, not installed as the instance, so nothing is left to undo.
    quilo::CRoamSchemeManager store;
    store.SetFilePath(schemeFile);
    QVERIFY(store.Load());

    // Scheme, its road, and the first keyframe time from which it drives
    // (the tunnel approach comes down from above first).
    struct Drive
    {
        const char *pScheme;
        const char *pRoad;
        double from;
    };
    // Scheme and road names have to match the sample files. The tunnel scheme is checked from 11.7
    // s on.
    const Drive drives[] = {
        {"主线漫游", "主线", 0.0}, {"匝道A漫游", "匝道A", 0.0}, {"隧道入口", "主线", 11.7}};
    for (const Drive &drive : drives) {
        const auto pScheme = store.Item(QString::fromUtf8(drive.pScheme));
        const Road *pRoad = RoadNamed(project, QString::fromUtf8(drive.pRoad));
        QVERIFY(pScheme && pRoad);
        int driven = 0;
        for (const auto &keyframe : pScheme->GetSchemeData()) {
            if (keyframe.first < drive.from)
                continue;
            const pelta::Vector3d &eye = keyframe.second.eye;
            // The eye's place in plan gives the chainage, and from that the road's height below
            // it, so the check holds on bends and slopes alike.
            const RoadProjection at = Project(*pRoad, QPointF(eye.x, eye.y));
            const double height = eye.z - ElevationAt(*pRoad, at.chainage);
            const QString where = QStringLiteral("%1 at %2 s: offset %3, %4 m above the road")
                                      .arg(QString::fromUtf8(drive.pScheme))
                                      .arg(keyframe.first)
                                      .arg(at.offset)
                                      .arg(height);
            // The range of a driver's eye, from a low car to a lorry. Outside it the camera would
            // be in the road or flying above it.
            QVERIFY2(height >= 1.2 && height <= 3.0, qPrintable(where));
            // A one-way road may be used over its full width. On a two-way road the eye has to
            // stay between the centreline and one lane to the right of it.
            if (pRoad->oneWay)
                QVERIFY2(std::abs(at.offset) <= 0.5 * pRoad->width, qPrintable(where));
            else // in the inner lane of its direction
                QVERIFY2(at.offset <= 0.0 && at.offset >= -LaneWidth(*pRoad), qPrintable(where));
            ++driven;
        }
        // Without this count, a start time after the last keyframe would skip them all and the
        // scheme would pass unchecked.
        QVERIFY(driven >= 4);
    }

    // The tunnel scheme ends inside the tunnel's mouth.
    const auto pTunnelScheme = store.Item(QStringLiteral("隧道入口"));
    // Keyframes are ordered by time, so the last one is where the drive ends.
    const pelta::Vector3d lastEye = pTunnelScheme->GetSchemeData().rbegin()->second.eye;
    // Safe to dereference: the loop above has already found this road in the project.
    const Road &main = *RoadNamed(project, QStringLiteral("主线"));
    const Structure *pStructure =
        StructureAt(main, Project(main, QPointF(lastEye.x, lastEye.y)).chainage);
    QVERIFY(pStructure);
    QCOMPARE(pStructure->kind, StructureKind::Tunnel);
}

void TestRoadModel::sampleBridgeViewLooksAtTheBridge()
{
    const QDir examples(ExamplesDir());
    RoadProject project;
    QVERIFY(LoadRoadProject(examples.filePath(QStringLiteral("sample-road.json")), project));
    quilo::CRoamSchemeManager store;
    store.SetFilePath(examples.filePath(QStringLiteral("sample-schemes.json")));
    QVERIFY(store.Load());
    const Road &main = *RoadNamed(project, QStringLiteral("主线"));
    const auto pScheme = store.Item(QStringLiteral("桥梁俯瞰"));
    QVERIFY(pScheme);
    for (const auto &keyframe : pScheme->GetSchemeData()) {
        // The point looked at is what counts here, not the eye, which may be well away from the
        // road.
        const pelta::Vector3d &target = keyframe.second.target;
        const RoadProjection at = Project(main, QPointF(target.x, target.y));
        const Structure *pStructure = StructureAt(main, at.chainage);
        QVERIFY(pStructure && pStructure->kind == StructureKind::Bridge);
        // Measured in plan. The camera may look a little past the deck, but not at another part of
        // the valley.
        QVERIFY2(at.distance <= 25.0, qPrintable(QString::number(at.distance)));
        // Between the ground and the deck: the piers.
        QVERIFY(target.z > project.terrainElevation && target.z < ElevationAt(main, at.chainage));
        // From well above the road.
        QVERIFY(keyframe.second.eye.z - ElevationAt(main, at.chainage) > 50.0);
    }
}

// Nothing in these tests needs a widget, so a plain core application is enough and they run
// without a display.
QTEST_GUILESS_MAIN(TestRoadModel)
#include "tst_roadmodel.moc"
