// SPDX-License-Identifier: BSD-3-Clause
// Reading a LandXML design with a large TIN, against walking the same file with the XML reader
// alone; a terrain elevation query on 100,000 faces, against interpolating in a known face.
#include "Fixtures.h"
#include "ResultTable.h"
#include "Scenarios.h"

#include "Scene/LandXmlReader.h"
#include "Scene/Terrain.h"

#include <QXmlStreamReader>

#include <cmath>
#include <random>

namespace roambench {

namespace {

// Times a LandXML read and a terrain elevation query, each beside a floor that does only the
// unavoidable part of the work. LargeDesign builds one document, which Design keeps, so ReadDesign
// and WalkDesign go through the same bytes. QueryTerrain and QueryPoints give equal data on each
// call, so QueryElevation and QueryElevationFloor can build their own before their timed loops and
// still be compared. RegisterTerrain ties each measurement to its floor by benchmark name.
constexpr int kIterations = 5;
constexpr int kRepetitions = 5;
// The sizes are repeated as text in RegisterTerrain's rows, so a change here needs the labels
// changed too. Faces are two per grid cell: 99 x 99 x 2 = 19,602.
constexpr int kReadSide = 100;  // TIN points each way: 10,000 points, 19,602 faces
constexpr int kQuerySide = 224; // 50,176 points, 99,458 faces
constexpr int kQueries = 100000;
constexpr double kSpacing = 10.0;  // metres between TIN points
constexpr double kEast = 314000.0; // map coordinates, as real files have them
constexpr double kNorth = 4567000.0;

// Waves of up to 8 m about a level of 100 m, plus a rise of 1 cm per row. The result depends only
// on the grid position, so repeated builds agree; row 0 is exactly 100 m throughout, as sin(0) is
// 0.
double Height(int row, int column)
{
    return 100.0 + 8.0 * std::sin(row * 0.07) * std::cos(column * 0.05) + 0.01 * row;
}

// A LandXML document as a design program writes one: units, an alignment, and a TIN whose
// faces list their neighbours; about 2 MB.
QByteArray LargeDesign()
{
    QByteArray xml;
    xml.reserve(2200000);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\n"
           "  <Units><Metric linearUnit=\"meter\"/></Units>\n"
           "  <Surfaces>\n    <Surface name=\"EG\">\n      <Definition surfType=\"TIN\">\n"
           "        <Pnts>\n";
    // Point ids count from 1, row by row, so row 1, column 0 is id 101. LandXML writes northing
    // before easting, hence kNorth comes first.
    for (int r = 0; r < kReadSide; ++r) {
        for (int c = 0; c < kReadSide; ++c) {
            xml += QStringLiteral("          <P id=\"%1\">%2 %3 %4</P>\n")
                       .arg(r * kReadSide + c + 1)
                       .arg(kNorth + r * kSpacing, 0, 'f', 4)
                       .arg(kEast + c * kSpacing, 0, 'f', 4)
                       .arg(Height(r, c), 0, 'f', 4)
                       .toLatin1();
        }
    }
    xml += "        </Pnts>\n        <Faces>\n";
    int face = 0;
    for (int r = 0; r + 1 < kReadSide; ++r) {
        for (int c = 0; c + 1 < kReadSide; ++c) {
            // a is the id of the cell's first corner. The two halves share the diagonal from a to
            // a + 101: the first cell gives the faces 1 2 102 and 1 102 101.
            const int a = r * kReadSide + c + 1;
            for (int half = 0; half < 2; ++half, ++face) {
                const int b = half == 0 ? a + 1 : a + kReadSide + 1;
                const int d = half == 0 ? a + kReadSide + 1 : a + kReadSide;
                xml += QStringLiteral("          <F n=\"%1 %2 %3\">%4 %5 %6</F>\n")
                           .arg(face)
                           .arg(face + 2)
                           .arg(face + 2 * kReadSide)
                           .arg(a)
                           .arg(b)
                           .arg(d)
                           .toLatin1();
            }
        }
    }
    // The alignment starts 100 m north and 50 m east of the grid's first point and runs 900 m
    // east, so it stays within the 990 m that the TIN spans.
    xml += "        </Faces>\n      </Definition>\n    </Surface>\n  </Surfaces>\n"
           "  <Alignments>\n    <Alignment name=\"Main\" staStart=\"0\" length=\"900\">\n"
           "      <CoordGeom>\n"
           "        <Line><Start>4567100 314050</Start><End>4567100 314950</End></Line>\n"
           "      </CoordGeom>\n"
           "      <Profile><ProfAlign name=\"FG\"><PVI>0 101</PVI><PVI>900 103</PVI>"
           "</ProfAlign></Profile>\n"
           "    </Alignment>\n  </Alignments>\n</LandXML>\n";
    return xml;
}

// The document is built on the first call and lives until the program ends, so the reference stays
// valid. Both callers fetch it before their loops, which keeps the building out of the figures.
const QByteArray &Design()
{
    static const QByteArray design = LargeDesign();
    return design;
}

void ReadDesign(benchmark::State &state)
{
    const QByteArray &xml = Design();
    for (auto _ : state) {
        const auto start = Clock::now();
        // A fresh project for each iteration keeps one read from adding to the last one's result.
        // It is destroyed after the time is taken, so freeing it is not counted.
        scene::RoadProject project;
        QString problem;
        const bool read = scene::ReadLandXml(xml, project, &problem);
        state.SetIterationTime(Seconds(Clock::now() - start));
        // A true return is not enough: the first surface must hold all 10,000 points, or a reader
        // that passed over the TIN would look fast.
        if (!read || project.surfaces.empty()
            || project.surfaces.front().Points().size() != size_t(kReadSide * kReadSide)) {
            state.SkipWithError(read ? "the TIN was not read" : qPrintable(problem));
            break;
        }
    }
    state.counters["MB"] = xml.size() / 1e6;
}

// The XML reader taking every token of the same file, looking at none.
void WalkDesign(benchmark::State &state)
{
    const QByteArray &xml = Design();
    for (auto _ : state) {
        const auto start = Clock::now();
        QXmlStreamReader reader(xml);
        int tokens = 0;
        // atEnd() also turns true after a parse error, so the loop ends on malformed input too.
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        state.SetIterationTime(Seconds(Clock::now() - start));
        // Using the count keeps the compiler from dropping the work that led to it.
        benchmark::DoNotOptimize(tokens);
    }
}

// Builds a square grid with x as easting and y as northing, the reverse of the order in
// LargeDesign's text.
scene::Terrain QueryTerrain()
{
    std::vector<scene::TerrainPoint> points;
    std::vector<scene::Terrain::Face> faces;
    for (int r = 0; r < kQuerySide; ++r)
        for (int c = 0; c < kQuerySide; ++c)
            points.push_back({kEast + c * kSpacing, kNorth + r * kSpacing, Height(r, c)});
    for (int r = 0; r + 1 < kQuerySide; ++r) {
        for (int c = 0; c + 1 < kQuerySide; ++c) {
            // Indices count from 0 here, unlike the ids in the XML. The first cell gives {0, 1,
            // 225} and {0, 225, 224}.
            const uint32_t a = static_cast<uint32_t>(r * kQuerySide + c);
            faces.push_back({a, a + 1, a + kQuerySide + 1});
            faces.push_back({a, a + kQuerySide + 1, a + kQuerySide});
        }
    }
    scene::Terrain terrain;
    terrain.Build(QStringLiteral("bench"), std::move(points), std::move(faces));
    return terrain;
}

std::vector<std::pair<double, double>> QueryPoints()
{
    // The fixed seed makes each call return the same points, so the query and its floor work on
    // equal input.
    std::mt19937 random(17);
    // 223 cells of 10 m make 2,230 m, so the points are drawn from within the grid's outline.
    const double extent = (kQuerySide - 1) * kSpacing;
    std::uniform_real_distribution<double> along(0.0, extent);
    std::vector<std::pair<double, double>> points(kQueries);
    for (auto &point : points)
        point = {kEast + along(random), kNorth + along(random)};
    return points;
}

// Seconds per query.
void QueryElevation(benchmark::State &state)
{
    const scene::Terrain terrain = QueryTerrain();
    const auto points = QueryPoints();
    for (auto _ : state) {
        const auto start = Clock::now();
        double sum = 0.0;
        // A query without a result adds 0 to the sum instead of stopping the run.
        for (const auto &[x, y] : points)
            sum += terrain.ElevationAt(x, y).value_or(0.0);
        // One iteration runs all 100,000 queries; the division gives seconds per query, the unit
        // of the row's target.
        state.SetIterationTime(Seconds(Clock::now() - start) / kQueries);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["faces"] = static_cast<double>(terrain.Faces().size());
}

// The interpolation alone, in a face already known: what any query ends with.
void QueryElevationFloor(benchmark::State &state)
{
    const scene::Terrain terrain = QueryTerrain();
    const auto points = QueryPoints();
    const auto &faces = terrain.Faces();
    const auto &corners = terrain.Points();
    for (auto _ : state) {
        const auto start = Clock::now();
        double sum = 0.0;
        size_t index = 0;
        for (const auto &[x, y] : points) {
            // Faces are taken in turn and start again after the last. The face need not contain
            // the point: the arithmetic costs the same, and the sum is not used as an elevation.
            const auto &face = faces[index++ % faces.size()];
            const scene::TerrainPoint &a = corners[face[0]];
            const scene::TerrainPoint &b = corners[face[1]];
            const scene::TerrainPoint &c = corners[face[2]];
            // Twice the signed area of the face, the divisor of both weights. With corners (0,0),
            // (10,0), (10,10) it is 100; the point (6,2) then gets wb = 0.4 and wc = 0.2, leaving
            // 0.4 for a.
            const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            const double wb = ((x - a.x) * (c.y - a.y) - (y - a.y) * (c.x - a.x)) / area;
            const double wc = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / area;
            sum += (1.0 - wb - wc) * a.z + wb * b.z + wc * c.z;
        }
        state.SetIterationTime(Seconds(Clock::now() - start) / kQueries);
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

// The names given to AddRow must equal the registered ones, since they are what links a row to its
// measurements. The read is held to 1.5 times its floor, the query to 2 microseconds whatever its
// floor; 0.0 leaves that limit out.
void RegisterTerrain(ResultTable &table)
{
    RegisterTimed("landxml/read", ReadDesign, kIterations, kRepetitions);
    RegisterTimed("landxml/read-floor", WalkDesign, kIterations, kRepetitions);
    table.AddRow({"LandXML read, TIN", "2 MB, 10,000 points, 19,602 faces", "landxml/read",
                  "landxml/read-floor", 1.0, Target{1.5, 0.0}, Unit::Seconds});
    RegisterTimed("terrain/elevation", QueryElevation, kIterations, kRepetitions);
    RegisterTimed("terrain/elevation-floor", QueryElevationFloor, kIterations, kRepetitions);
    table.AddRow({"terrain elevation query", "99,458 faces, per query", "terrain/elevation",
                  "terrain/elevation-floor", 1.0, Target{0.0, 2e-6}, Unit::Seconds});
    table.AddLegend("LandXML read, TIN: QXmlStreamReader reading every token of the same file");
    table.AddLegend("terrain elevation query: the interpolation in a face already known");
}

} // namespace roambench
