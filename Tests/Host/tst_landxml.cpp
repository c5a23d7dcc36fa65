// SPDX-License-Identifier: BSD-3-Clause
#include "Scene/LandXmlReader.h"
#include "Scene/RoadModel.h"
#include "Scene/RoadProjectReader.h"
#include "Scene/Terrain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace scene;

namespace {

// Checks reading LandXML designs into a RoadProject, both directly through ReadLandXml and through
// a JSON road project that links to such a file and is opened with LoadRoadProject. Documents come
// from a sample file on disk or from small builders that wrap a fragment in the least XML needed.
// Good input is compared with geometry worked out by hand in the document's unit and scaled to
// metres. Bad input has to fail with a reason that names the element or field. The message tests
// depend on where the builders put their line breaks, since reasons quote line numbers.
constexpr double kFoot = 0.3048;
// About 0.3048006 m, only 0.0000006 m longer than the foot above. At a northing of 4,567,000 units
// that adds up to some 2.8 m, so the start point check, held to 1e-6 m, tells the two units apart.
constexpr double kSurveyFoot = 1200.0 / 3937.0;

// The folder comes from the environment, so ROAM_EXAMPLES_DIR must be set before the tests run. A
// file that cannot be opened ends the whole run through qFatal, so it is not mistaken for a reader
// failure.
QByteArray SampleDesign()
{
    QFile file(qEnvironmentVariable("ROAM_EXAMPLES_DIR") + QStringLiteral("/sample-design.xml"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the sample design is missing");
    return file.readAll();
}

// The sample with its lengths read in another unit: every number then means that unit.
QByteArray InUnit(const QByteArray &xml, const char *pUnits)
{
    QByteArray converted = xml;
    const QByteArray metric =
        R"(<Metric linearUnit="meter" areaUnit="squareMeter" volumeUnit="cubicMeter" angularUnit="decimal degrees" directionUnit="decimal degrees"/>)";
    // The replacement below does nothing when the text is not found. The tests would then read
    // metres while expecting feet, so a sample whose Units element differs in even one character
    // stops the run here.
    if (!converted.contains(metric))
        qFatal("the sample's units changed");
    return converted.replace(metric, pUnits);
}

// QVERIFY2 returns only from this helper when it fails. The failure is recorded but the calling
// test goes on to its next line, so one run can report several wrong numbers. A NaN fails too,
// because its comparison with the tolerance is false.
void CompareNear(double actual, double expected, double tolerance, const char *pWhat = "")
{
    QVERIFY2(std::abs(actual - expected) <= tolerance,
             qPrintable(QStringLiteral("%1: actual %2, expected %3")
                            .arg(QLatin1String(pWhat))
                            .arg(actual, 0, 'f', 9)
                            .arg(expected, 0, 'f', 9)));
}

// The tolerance is a distance in the plane, not a limit on each coordinate. As with the scalar
// overload, a failure does not stop the calling test.
void CompareNear(const QPointF &actual, const QPointF &expected, double tolerance,
                 const char *pWhat = "")
{
    QVERIFY2(std::hypot(actual.x() - expected.x(), actual.y() - expected.y()) <= tolerance,
             qPrintable(QStringLiteral("%1: actual (%2, %3), expected (%4, %5)")
                            .arg(QLatin1String(pWhat))
                            .arg(actual.x(), 0, 'f', 6)
                            .arg(actual.y(), 0, 'f', 6)
                            .arg(expected.x(), 0, 'f', 6)
                            .arg(expected.y(), 0, 'f', 6)));
}

// A document of one alignment "A" with the given CoordGeom contents, in metres.
QByteArray Alignment(const QByteArray &coordGeom, const QByteArray &more = QByteArray())
{
    return "<?xml version=\"1.0\"?>\n<LandXML version=\"1.0\">\n"
           "<Units><Metric linearUnit=\"meter\"/></Units>\n"
           "<Alignments><Alignment name=\"A\" staStart=\"0\">\n<CoordGeom>\n"
           + coordGeom + "\n</CoordGeom>\n" + more + "</Alignment></Alignments>\n</LandXML>\n";
}

QByteArray Surface(const QByteArray &faces)
{
    return "<LandXML><Surfaces><Surface name=\"S\"><Definition surfType=\"TIN\"><Pnts>"
           "<P id=\"1\">0 0 10</P><P id=\"2\">0 10 20</P><P id=\"3\">10 10 40</P>"
           "<P id=\"4\">10 0 20</P><P id=\"5\">0 20 99</P>"
           "</Pnts><Faces>"
           + faces + "</Faces></Definition></Surface></Surfaces></LandXML>";
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its table. The test then runs once per row, with QFETCH picking the columns by
// name, so names and types must agree in both.
class TestLandXml : public QObject
{
    Q_OBJECT

private slots:
    void sampleReadsIntoTheGeometryComputedByHand_data();
    void sampleReadsIntoTheGeometryComputedByHand();
    void sampleReportsWhatItSkippedAndLeftUnused();
    void unitsAfterTheGeometryStillScaleIt();
    void documentWithoutNamespaceReads();
    void tinElevationInsideOnAnEdgeAndOutside_data();
    void tinElevationInsideOnAnEdgeAndOutside();
    void terrainFaceNamingAMissingPointIsRefused();
    void smallGapIsToleratedAndListed();
    void roadProjectPointsAtLandXmlWithOverrides();
    void roadProjectLinkProblemsNameTheField_data();
    void roadProjectLinkProblemsNameTheField();
    void badDocumentIsRefusedWithItsReasonAndNothingTaken_data();
    void badDocumentIsRefusedWithItsReasonAndNothingTaken();
};

void TestLandXml::sampleReadsIntoTheGeometryComputedByHand_data()
{
    QTest::addColumn<QByteArray>("units"); // the Units element in place of the sample's
    QTest::addColumn<double>("metres");    // per unit of the document
    QTest::addColumn<bool>("imperial");
    // Empty units leave the sample as it is. The other rows swap in their own Units element and
    // keep every number.
    QTest::newRow("metres") << QByteArray() << 1.0 << false;
    QTest::newRow("feet") << QByteArray(R"(<Imperial linearUnit="foot"/>)") << kFoot << true;
    QTest::newRow("US survey feet")
        << QByteArray(R"(<Imperial linearUnit="USSurveyFoot"/>)") << kSurveyFoot << true;
}

// The expected figures are written once, in document units, and multiplied by metres, so a length,
// coordinate or elevation that misses its scaling fails in the feet rows. Curvatures are per
// length and are divided by it instead.
void TestLandXml::sampleReadsIntoTheGeometryComputedByHand()
{
    QFETCH(QByteArray, units);
    QFETCH(double, metres);
    QFETCH(bool, imperial);
    const QByteArray xml =
        units.isEmpty() ? SampleDesign() : InUnit(SampleDesign(), units.constData());
    RoadProject project;
    QString problem;
    QVERIFY2(ReadLandXml(xml, project, &problem), qPrintable(problem));
    QCOMPARE(project.unit == LinearUnit::Metre, !imperial);
    QCOMPARE(project.roads.size(), size_t(1));
    const Road &road = project.roads.front();
    QCOMPARE(road.name, QStringLiteral("Main"));
    // The lane count and width are defaults, not numbers read in the document's unit: 4 lanes of
    // 3.75 m make 15 m in every row, so width is not multiplied by metres.
    QCOMPARE(road.lanes, 4);
    CompareNear(road.width, 15.0, 1e-12, "width");

    // Line, clothoid in, arc, clothoid from curve to curve, clothoid out, line, arc right, line.
    const std::vector<PlanElementKind> kinds = {
        PlanElementKind::Line,     PlanElementKind::Clothoid, PlanElementKind::Arc,
        PlanElementKind::Clothoid, PlanElementKind::Clothoid, PlanElementKind::Line,
        PlanElementKind::Arc,      PlanElementKind::Line};
    // A wrong count returns from the test here, which keeps the loops below from indexing past the
    // end of plan.
    QCOMPARE(road.plan.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        QVERIFY2(Kind(road.plan[i]) == kinds[i], qPrintable(QStringLiteral("element %1").arg(i)));
    const double lengths[] = {200, 100, 150, 60, 80, 150, 120, 100};
    for (size_t i = 0; i < kinds.size(); ++i)
        CompareNear(road.plan[i].length, lengths[i] * metres, 1e-3 * metres, "element length");
    // The eight lengths add up to 960.
    CompareNear(Length(road), 960.0 * metres, 2e-3 * metres, "length");

    // Northing first in the file: x is the easting.
    CompareNear(PointAt(road, 0.0), QPointF(314000.0, 4567000.0) * metres, 1e-6, "start");
    // Each element's end as the file states it (easting, northing), to the file's 0.1 mm.
    const QPointF ends[] = {{314200.0000, 4567000.0000}, {314299.8439, 4567004.1620},
                            {314441.7442, 4567050.0081}, {314492.4727, 4567081.9893},
                            {314556.3534, 4567130.1331}, {314674.6220, 4567222.3966},
                            {314781.3002, 4567275.5828}, {314877.8746, 4567301.5323}};
    // Adds up the lengths as read, not the rounded ones above, so that each query falls at the
    // element's own end and small differences do not pile up along the road.
    double chainage = 0.0;
    for (size_t i = 0; i < kinds.size(); ++i) {
        chainage += road.plan[i].length;
        // Stepping back 1e-9 m keeps the query inside element i. Exactly at the joint the answer
        // could come from the start of the next element instead.
        CompareNear(PointAt(road, chainage - 1e-9), ends[i] * metres, 3e-4 * metres, "element end");
    }
    // Curvature: half way into the first clothoid, on both arcs.
    CompareNear(CurvatureAt(road, 250.0 * metres), 0.5 / (400.0 * metres), 1e-12, "clothoid");
    // The arcs' radii come from the file's points, rounded to 0.1 mm.
    CompareNear(CurvatureAt(road, 375.0 * metres), 1.0 / (400.0 * metres), 1e-9 / metres,
                "arc left");
    // The third clothoid runs from 450 to 510, so 480 is its middle. Curvature changes evenly
    // along a clothoid, which gives the mean of 1/400 and 1/800, or 0.001875.
    CompareNear(CurvatureAt(road, 480.0 * metres), 0.5 * (1.0 / 400.0 + 1.0 / 800.0) / metres,
                1e-9 / metres, "curve-to-curve");
    // The second arc runs from 740 to 860. Curvature is signed: left is positive and right is
    // negative.
    CompareNear(CurvatureAt(road, 800.0 * metres), -1.0 / (300.0 * metres), 1e-9 / metres,
                "arc right");

    // Stationing: from 1000, jumping from 1500 to 1600.
    QCOMPARE(FormatStation(road, 0.0),
             imperial ? QStringLiteral("10+00.00") : QStringLiteral("K1+000.00"));
    // Just before the jump the station is still 1000 + 499.99.
    QCOMPARE(FormatStation(road, 499.99 * metres),
             imperial ? QStringLiteral("14+99.99") : QStringLiteral("K1+499.99"));
    // The joint itself already belongs to the stretch after the jump, so 500 shows as 1600 and not
    // as 1500.
    QCOMPARE(FormatStation(road, 500.0 * metres),
             imperial ? QStringLiteral("16+00.00") : QStringLiteral("K1+600.00"));
    // The end is 460 past the jump: 1600 + 460 = 2060, not 1000 + 960.
    QCOMPARE(FormatStation(road, Length(road)),
             imperial ? QStringLiteral("20+60.00") : QStringLiteral("K2+060.00"));
    double parsed = -1.0;
    QVERIFY(
        ParseStation(road, imperial ? QStringLiteral("17+00") : QStringLiteral("K1+700"), &parsed));
    // Parsing undoes the jump: 1700 is 100 past 1600, and 1600 sits at chainage 500, so the result
    // is 600, returned in metres.
    CompareNear(parsed, 600.0 * metres, 1e-9, "station after the equation");
    // 1550 lies between 1500 and 1600, which no point of the road carries, so there is no chainage
    // to return.
    QVERIFY(!ParseStation(road, imperial ? QStringLiteral("15+50") : QStringLiteral("K1+550"),
                          &parsed)); // jumped over

    // The profile: internal stations, so chainage = station - 1000.
    const auto elevation = [&](double station) {
        // Takes a station in document units and gives the elevation in the same units, converting
        // to metres only for the call. Internal stations run on without the jump: 1600 here is
        // chainage 600, which FormatStation would show as 1700.
        return ElevationAt(road, (station - 1000.0) * metres) / metres;
    };
    CompareNear(elevation(1000.0), 100.0, 1e-9, "start");
    // The first grade is 0.024, so 100 units on from elevation 100 the road is 2.4 higher.
    CompareNear(elevation(1100.0), 102.4, 1e-9, "on the first grade");
    // A symmetric parabola sits (g2 - g1) L / 8 off its point.
    CompareNear(elevation(1250.0), 106.0 + (-0.02 - 0.024) * 120.0 / 8.0, 1e-9, "parabola");
    // An unsymmetrical one L1 L2 (g2 - g1) / (2 (L1 + L2)) off.
    CompareNear(elevation(1500.0), 101.0 + 60.0 * 100.0 * (0.016 + 0.02) / (2.0 * 160.0), 1e-9,
                "unsymmetrical parabola");
    // The curve reaches 60 before its point at 1500, so at 1440 it still meets the incoming grade:
    // 101 + 0.02 * 60 = 102.2.
    CompareNear(elevation(1440.0), 101.0 + 0.02 * 60.0, 1e-9, "its start on the grade");
    // It reaches 100 beyond the point and meets the outgoing grade at 101 + 1.6 = 102.6. Together
    // with the line above this shows that the two unequal halves are not swapped.
    CompareNear(elevation(1600.0), 101.0 + 0.016 * 100.0, 1e-9, "its end on the grade");
    // A circle of radius R sits R (sec(delta / 2) - 1) off its point along the bisector.
    const double delta = std::atan(0.016) - std::atan(-2.0 / 210.0);
    // The grade turns from 0.016 to -2/210, a crest, so the curve passes about 0.244 below its
    // point, near 104.756. The bisector leans slightly from the vertical, which makes the formula
    // a close figure and not an exact one; hence the wider tolerance.
    CompareNear(elevation(1750.0), 105.0 - 3000.0 * (1.0 / std::cos(0.5 * delta) - 1.0), 2e-4,
                "circular curve");
    CompareNear(elevation(1960.0), 103.0, 1e-9, "end");
    QCOMPARE(road.groundProfile.size(), size_t(3));
    // The ground line is kept as points with the elevation in y, in metres like the rest of the
    // road, so it is divided back before comparing.
    CompareNear(road.groundProfile[1].y() / metres, 100.2, 1e-9, "ground line");

    // Design speeds by station; miles per hour in an imperial file.
    const double speedUnit = imperial ? 1.609344 : 1.0;
    // Speeds are held in km/h whatever the file's unit, so 80 in an imperial file becomes about
    // 128.7. This factor is separate from the length factor.
    CompareNear(road.designSpeed, 80.0 * speedUnit, 1e-9, "design speed");
    CompareNear(DesignSpeedAt(road, 650.0 * metres), 60.0 * speedUnit, 1e-9, "second speed");

    // The TIN: a plane, with its invisible face left out.
    const Terrain *pTerrain = ActiveTerrain(project);
    // ActiveTerrain returns a pointer that may be null, so it is checked before the lines below
    // use it.
    QVERIFY(pTerrain);
    QCOMPARE(pTerrain->Name(), QStringLiteral("EG"));
    QCOMPARE(pTerrain->Points().size(), size_t(12));
    QCOMPARE(pTerrain->Faces().size(), size_t(12));
    const QRectF bounds = pTerrain->Bounds();
    CompareNear(bounds.left(), 313900.0 * metres, 1e-6, "west");
    // QRectF's y grows towards bottom(), and y holds the northing here, so bottom() is the
    // northern edge.
    CompareNear(bounds.bottom(), 4567500.0 * metres, 1e-6, "north");
    const double e = 314400.0;
    const double n = 4567100.0;
    const std::optional<double> z = pTerrain->ElevationAt(e * metres, n * metres);
    QVERIFY(z);
    // At this point the plane gives 95 + 0.01 * 500 + 0.005 * 200 = 101. Both slopes count, so
    // swapped axes would not give the same value.
    CompareNear(*z / metres, 95.0 + 0.01 * (e - 313900.0) + 0.005 * (n - 4566900.0), 1e-6,
                "terrain");
}

// Counts are kept by element name, and looking up a name that was never skipped gives 0, so an
// element ignored without being reported fails as well. Warnings are matched as whole strings, so
// a change of wording has to be made here too.
void TestLandXml::sampleReportsWhatItSkippedAndLeftUnused()
{
    RoadProject project;
    QVERIFY(ReadLandXml(SampleDesign(), project));
    const ImportReport &report = project.report;
    QCOMPARE(report.skipped.value(QStringLiteral("Parcels")), 1);
    QCOMPARE(report.skipped.value(QStringLiteral("Feature")), 1);
    QCOMPARE(report.skipped.value(QStringLiteral("CoordinateSystem")), 1);
    QCOMPARE(report.skipped.value(QStringLiteral("Application")), 1);
    QVERIFY2(
        report.warnings.contains(QStringLiteral(
            "Alignment \"Main\": ProfAlign \"FG option B\" is not used: the first, \"FG\", is")),
        qPrintable(report.warnings.join(QLatin1Char('\n'))));
    QVERIFY(
        report.warnings.contains(QStringLiteral("Surface \"EG\": 1 invisible face(s) left out")));
}

// The geometry is read before its unit is known, so a reader that scales numbers as they arrive
// would give 100 m. The right length is 100 * 0.3048 = 30.48 m.
void TestLandXml::unitsAfterTheGeometryStillScaleIt()
{
    const QByteArray xml = "<LandXML><Alignments><Alignment name=\"A\"><CoordGeom>"
                           "<Line><Start>0 0</Start><End>0 100</End></Line>"
                           "</CoordGeom></Alignment></Alignments>"
                           "<Units><Imperial linearUnit=\"foot\"/></Units></LandXML>";
    RoadProject project;
    QString problem;
    QVERIFY2(ReadLandXml(xml, project, &problem), qPrintable(problem));
    CompareNear(Length(project.roads.front()), 100.0 * kFoot, 1e-12, "length");
    QCOMPARE(project.unit, LinearUnit::Foot);
}

void TestLandXml::documentWithoutNamespaceReads()
{
    RoadProject project;
    QString problem;
    QVERIFY2(ReadLandXml(Alignment("<Line><Start>10 20</Start><End>10 120</End></Line>"), project,
                         &problem),
             qPrintable(problem));
    // The line runs east along northing 10 from easting 20, so 50 m on is easting 70. The expected
    // point has x first, the reverse of the file's order.
    CompareNear(PointAt(project.roads.front(), 50.0), QPointF(70.0, 10.0), 1e-12, "midpoint");
}

void TestLandXml::tinElevationInsideOnAnEdgeAndOutside_data()
{
    QTest::addColumn<QPointF>("point"); // x east, y north
    QTest::addColumn<bool>("covered");
    QTest::addColumn<double>("elevation");
    // Face 1-2-3 is the plane z = 10 + x + 2y, face 1-3-4 the plane z = 10 + 2x + y.
    QTest::newRow("inside the first face") << QPointF(6, 2) << true << 10.0 + 6 + 2 * 2;
    QTest::newRow("inside the second face") << QPointF(1, 5) << true << 10.0 + 2 * 1 + 5;
    // Both planes give 25 at (5, 5), so it does not matter which of the two faces answers.
    QTest::newRow("on the shared edge") << QPointF(5, 5) << true << 25.0;
    // Halfway between P2 at 20 and P3 at 40. A border point counts as covered.
    QTest::newRow("on the outer edge") << QPointF(10, 5) << true << 30.0;
    QTest::newRow("on a corner") << QPointF(0, 0) << true << 10.0;
    // The elevation in an uncovered row is only a filler; the test does not compare it.
    QTest::newRow("outside") << QPointF(-1, 5) << false << 0.0;
    // (15, 2) lies inside triangle 2-5-3, the one marked i="1", so this row fails if that face is
    // kept.
    QTest::newRow("in the invisible face") << QPointF(15, 2) << false << 0.0;
}

void TestLandXml::tinElevationInsideOnAnEdgeAndOutside()
{
    QFETCH(QPointF, point);
    QFETCH(bool, covered);
    QFETCH(double, elevation);
    // Points are northing, easting: P2 is 10 m east, P4 10 m north, P5 20 m east.
    RoadProject project;
    QString problem;
    QVERIFY2(
        ReadLandXml(Surface("<F>1 2 3</F><F>1 3 4</F><F i=\"1\">2 5 3</F>"), project, &problem),
        qPrintable(problem));
    const Terrain *pTerrain = ActiveTerrain(project);
    QVERIFY(pTerrain);
    // Three faces are given and one is invisible.
    QCOMPARE(pTerrain->Faces().size(), size_t(2));
    const std::optional<double> z = pTerrain->ElevationAt(point.x(), point.y());
    // Whether there is a value is settled first; only a covered point has an elevation to compare.
    QCOMPARE(bool(z), covered);
    if (z)
        CompareNear(*z, elevation, 1e-9, "elevation");
}

void TestLandXml::terrainFaceNamingAMissingPointIsRefused()
{
    RoadProject project;
    QString problem;
    QVERIFY(!ReadLandXml(Surface("<F>1 2 3</F>\n<F>1 3 9</F>"), project, &problem));
    QCOMPARE(problem,
             QStringLiteral("Surface \"S\" Faces/F[2]: names point \"9\", which is not in Pnts "
                            "(line 2)"));
}

// The second line starts 5 mm north of where the first one ends. Such a gap is accepted but must
// leave a warning, while the 0.41 m gap in the table of bad documents is refused.
void TestLandXml::smallGapIsToleratedAndListed()
{
    RoadProject project;
    QString problem;
    QVERIFY2(ReadLandXml(Alignment("<Line><Start>0 0</Start><End>0 100</End></Line>\n"
                                   "<Line><Start>0.005 100</Start><End>0 200</End></Line>"),
                         project, &problem),
             qPrintable(problem));
    QVERIFY2(project.report.warnings.contains(
                 QStringLiteral("Alignment \"A\" CoordGeom/Line[2]: Start is 0.005 m from the "
                                "previous element's End (tolerated)")),
             qPrintable(project.report.warnings.join(QLatin1Char('\n'))));
}

namespace {
// Writes the sample design and a road project pointing at it into dir; the project's path.
QString WriteLinkedProject(const QTemporaryDir &dir, const QByteArray &project)
{
    // QFile does not create missing folders, so the subfolder has to exist before the design is
    // opened. Calling this again for the same dir is fine: mkpath accepts an existing folder and
    // WriteOnly replaces the old contents.
    QDir(dir.path()).mkpath(QStringLiteral("designs"));
    QFile design(dir.filePath(QStringLiteral("designs/design.xml")));
    QFile road(dir.filePath(QStringLiteral("project-road.json")));
    if (!design.open(QIODevice::WriteOnly) || design.write(SampleDesign()) < 0
        || !road.open(QIODevice::WriteOnly) || road.write(project) < 0)
        qFatal("cannot write the test files");
    // Both files are closed when the QFile objects go out of scope, so their contents are on disk
    // before the caller opens the path. They last only as long as the caller's QTemporaryDir.
    return road.fileName();
}
} // namespace

void TestLandXml::roadProjectPointsAtLandXmlWithOverrides()
{
    // Has to outlive every load below, because its destructor deletes the folder and the files in
    // it.
    QTemporaryDir dir;
    // The landxml path is relative to the folder of the project file, not to the working directory
    // of the test.
    const QString path = WriteLinkedProject(
        dir, R"({"format": "QuiloRoadProject", "version": 2, "landxml": "designs/design.xml",
                 "terrain": "EG",
                 "roads": [{"alignment": "Main", "lanes": 3, "laneWidth": 3.5, "oneWay": true}]})");
    RoadProject project;
    QString problem;
    QVERIFY2(LoadRoadProject(path, project, &problem), qPrintable(problem));
    QCOMPARE(project.roads.size(), size_t(1));
    const Road &road = project.roads.front();
    QCOMPARE(road.lanes, 3);
    // Three lanes of 3.5 m. The width follows from the two overrides and replaces the default 15
    // m.
    QCOMPARE(road.width, 10.5);
    QVERIFY(road.oneWay);
    // The surface is named in the JSON but stored as an index; "EG" is the first one.
    QCOMPARE(project.terrain, 0);
    // The source recorded is the linked design, not the JSON file that points at it.
    QCOMPARE(QFileInfo(project.sourceFile).fileName(), QStringLiteral("design.xml"));

    // Without overrides: the LandXML defaults, two lanes of 3.75 m each way.
    RoadProject plain;
    QVERIFY(LoadRoadProject(WriteLinkedProject(dir, R"({"format": "QuiloRoadProject",
                 "version": 2, "landxml": "designs/design.xml"})"),
                            plain, &problem));
    QCOMPARE(plain.roads.front().lanes, 4);
    QCOMPARE(plain.roads.front().width, 15.0);
    QVERIFY(!plain.roads.front().oneWay);

    // The LandXML file attached as it is reads the same.
    RoadProject direct;
    // The same function takes either kind of file. Without a JSON project around it, the design
    // still gives its eight plan elements.
    QVERIFY2(LoadRoadProject(dir.filePath(QStringLiteral("designs/design.xml")), direct, &problem),
             qPrintable(problem));
    QCOMPARE(direct.roads.front().plan.size(), size_t(8));
}

void TestLandXml::roadProjectLinkProblemsNameTheField_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("problem"); // after the file's name
    // Only the field name is fixed here; whatever follows it in the message is not compared.
    QTest::newRow("missing LandXML file")
        << QByteArray(R"({"format": "QuiloRoadProject", "version": 2, "landxml": "none.xml"})")
        << QStringLiteral("landxml: ");
    QTest::newRow("unknown surface")
        << QByteArray(R"({"format": "QuiloRoadProject", "version": 2,
                          "landxml": "designs/design.xml", "terrain": "FG"})")
        << QStringLiteral("terrain \"FG\" is not a surface of designs/design.xml (it has \"EG\")");
    QTest::newRow("unknown alignment")
        << QByteArray(R"({"format": "QuiloRoadProject", "version": 2,
                          "landxml": "designs/design.xml", "roads": [{"alignment": "Ramp"}]})")
        << QStringLiteral("roads[0].alignment \"Ramp\" is not an alignment of designs/design.xml");
    // 0 is the first value below the allowed range of 1 to 64.
    QTest::newRow("bad lane count")
        << QByteArray(R"({"format": "QuiloRoadProject", "version": 2,
                          "landxml": "designs/design.xml",
                          "roads": [{"alignment": "Main", "lanes": 0}]})")
        << QStringLiteral("roads[0].lanes is not a whole number from 1 to 64");
    // Nothing is written at design.xml beside the project either, so the expected message also
    // shows that the version is checked before the link is followed.
    QTest::newRow("link in version 1")
        << QByteArray(R"({"format": "QuiloRoadProject", "version": 1, "landxml": "design.xml"})")
        << QStringLiteral("landxml needs version 2 or later");
}

// Each row is written as a project next to a valid sample design, so the only fault is the one in
// the JSON. The reason must begin with the project's path and then the field.
void TestLandXml::roadProjectLinkProblemsNameTheField()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = WriteLinkedProject(dir, json);
    RoadProject project;
    QString reason;
    QVERIFY(!LoadRoadProject(path, project, &reason));
    // Messages show the path in the platform's own form, while the temporary path has forward
    // slashes; without the conversion the two would differ on Windows.
    const QString expected = QDir::toNativeSeparators(path) + QStringLiteral(": ") + problem;
    QVERIFY2(reason.startsWith(expected), qPrintable(reason));
    // A link that fails must not leave roads from the design in the project.
    QVERIFY(project.roads.empty());
}

// Each row holds one fault and the opening of its message. The line number is part of the text
// only in some rows, and the rest of a message is not compared.
void TestLandXml::badDocumentIsRefusedWithItsReasonAndNothingTaken_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("problem"); // the start of the reason
    // A sound first element running east from 0 to 100. Elements added after it start at "0 100"
    // to join it, unless the gap itself is the fault.
    const QByteArray line = "<Line><Start>0 0</Start><End>0 100</End></Line>";
    QTest::newRow("malformed XML") << QByteArray("<LandXML><Alignments></LandXML>")
                                   << QStringLiteral("not well-formed XML at line 1, column ");
    QTest::newRow("another kind of document")
        << QByteArray("<kml/>")
        << QStringLiteral("the document: its root element is <kml>, not <LandXML>");
    QTest::newRow("no roads and no terrain")
        << QByteArray("<LandXML/>") << QStringLiteral("the document: holds no Alignment");
    QTest::newRow("unknown unit")
        << QByteArray("<LandXML><Units><Metric linearUnit=\"furlong\"/></Units></LandXML>")
        << QStringLiteral("Units/Metric: linearUnit \"furlong\" is not a unit this program reads");
    QTest::newRow("missing End") << Alignment("<Line><Start>0 0</Start></Line>")
                                 << QStringLiteral(
                                        "Alignment \"A\" CoordGeom/Line[1]: has no End (line 6)");
    QTest::newRow("missing Start")
        << Alignment(line + "<Curve rot=\"cw\"><Center>0 0</Center><End>0 0</End></Curve>")
        << QStringLiteral("Alignment \"A\" CoordGeom/Curve[1]: has no Start");
    QTest::newRow("gap between elements")
        << Alignment(line + "\n<Line><Start>0.41 100</Start><End>0 200</End></Line>")
        << QStringLiteral("Alignment \"A\" CoordGeom/Line[2]: Start is 0.41 m from the "
                          "previous element's End (line 7)");
    // Start and End both lie 100 m from Center, so the points agree with each other and only the
    // radius attribute is wrong.
    QTest::newRow("radius that does not match Start-Center")
        << Alignment(line
                     + "<Curve rot=\"cw\" radius=\"250\"><Start>0 100</Start>"
                       "<Center>-100 100</Center><End>-100 200</End></Curve>")
        << QStringLiteral("Alignment \"A\" CoordGeom/Curve[1]: radius 250.00 m does not match "
                          "Start-Center, 100.00 m");
    // Carried on east from the line, this clothoid would end about 49.69 m on and 4.15 m to the
    // left. The stated End is 50 m on and 5 m to the left, roughly 0.9 m away.
    QTest::newRow("clothoid End off its computed end")
        << Alignment(line
                     + "<Spiral rot=\"ccw\" length=\"50\" radiusStart=\"INF\" radiusEnd=\"100\">"
                       "<Start>0 100</Start><End>5 150</End></Spiral>")
        << QStringLiteral("Alignment \"A\" CoordGeom/Spiral[1]: End is ");
    QTest::newRow("number that is not finite")
        << Alignment("<Line><Start>nan 0</Start><End>0 100</End></Line>")
        << QStringLiteral("Alignment \"A\" CoordGeom/Line[1]/Start: \"nan 0\" holds a number "
                          "that is not finite");
    // 1e999 is written as a proper number but exceeds the range of a double, so it gets the same
    // message as nan and not the one for text.
    QTest::newRow("number too large to hold")
        << Alignment("<Line><Start>1e999 0</Start><End>0 100</End></Line>")
        << QStringLiteral("Alignment \"A\" CoordGeom/Line[1]/Start: \"1e999 0\" holds a number "
                          "that is not finite");
    QTest::newRow("word for a number")
        << Alignment("<Line><Start>north 0</Start><End>0 100</End></Line>")
        << QStringLiteral("Alignment \"A\" CoordGeom/Line[1]/Start: \"north 0\" is not a list "
                          "of numbers");
    QTest::newRow("element the reader cannot follow")
        << Alignment(line + "<IrregularLine/>")
        << QStringLiteral("Alignment \"A\" CoordGeom/IrregularLine[1]: is not a Line, Curve or "
                          "Spiral");
    // Stations must increase from point to point: the third, 40, comes after 50.
    QTest::newRow("profile stations going back")
        << Alignment(line, "<Profile><ProfAlign name=\"P\"><PVI>0 10</PVI><PVI>50 11</PVI>"
                           "<PVI>40 12</PVI></ProfAlign></Profile>")
        << QStringLiteral("Alignment \"A\" ProfAlign \"P\"/PVI[3]: station 40 is not after the "
                          "one before it");
    // The first curve covers stations 20 to 60 and the second 50 to 90, so they share 50 to 60.
    // The number in brackets counts elements of the same name: the third point of the profile is
    // ParaCurve[2].
    QTest::newRow("overlapping vertical curves")
        << Alignment(line, "<Profile><ProfAlign name=\"P\"><PVI>0 10</PVI>"
                           "<ParaCurve length=\"40\">40 11</ParaCurve>"
                           "<ParaCurve length=\"40\">70 10</ParaCurve>"
                           "<PVI>100 12</PVI></ProfAlign></Profile>")
        << QStringLiteral("Alignment \"A\" ProfAlign \"P\"/ParaCurve[2]: its curve overlaps");
    // The host's bounds on every number.
    QTest::newRow("a point beyond 10,000 km")
        << Alignment("<Line><Start>0 10000001</Start><End>0 100</End></Line>")
        << QStringLiteral("Alignment \"A\" CoordGeom/Line[1]/Start: coordinate 10000001 lies "
                          "more than 10,000 km from the origin (line 6)");
    // The rise is 50.5 over 50, or 101 %, just past the limit.
    QTest::newRow("a grade steeper than 100 %")
        << Alignment(line, "<Profile><ProfAlign name=\"P\"><PVI>0 10</PVI>"
                           "<PVI>50 60.5</PVI></ProfAlign></Profile>")
        << QStringLiteral("Alignment \"A\" ProfAlign \"P\"/PVI[2]: the grade from the point "
                          "before is 101 %, steeper than 100 %");
    QTest::newRow("face naming a missing point")
        << Surface("<F>1 2 7</F>")
        << QStringLiteral("Surface \"S\" Faces/F[1]: names point \"7\", which is not in Pnts");
    QTest::newRow("pntRef to no point")
        << Alignment("<Line><Start pntRef=\"nowhere\"/><End>0 100</End></Line>")
        << QStringLiteral("Alignment \"A\" CoordGeom/Line[1]/Start: pntRef \"nowhere\" names no "
                          "CgPoint");
}

// The project is filled with recognisable values before the call, because an empty one could not
// show whether a failed read had changed it. All of them must survive, including the road's name,
// which a replaced road would lose.
void TestLandXml::badDocumentIsRefusedWithItsReasonAndNothingTaken()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, problem);
    RoadProject project;
    project.terrainElevation = 42.0;
    project.roads.resize(1);
    project.roads.front().name = QStringLiteral("kept");
    QString reason;
    QVERIFY(!ReadLandXml(xml, project, &reason));
    QVERIFY2(reason.startsWith(problem), qPrintable(reason));
    QCOMPARE(project.terrainElevation, 42.0);
    QCOMPARE(project.roads.size(), size_t(1));
    QCOMPARE(project.roads.front().name, QStringLiteral("kept"));
}

// Nothing here needs a display, so the tests run on a plain QCoreApplication.
QTEST_GUILESS_MAIN(TestLandXml)
#include "tst_landxml.moc"
