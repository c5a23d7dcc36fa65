// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Terrain.h"

#include <QMap>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

// The host's road model: plain values in metres, plan coordinates x/y (x east,
// y north), elevation z up. Chainage is the distance along a road's centreline
// from its first point. Everything here is pure: no widgets, no files.
namespace scene {

// A point of vertical intersection of the height profile. Grades run straight
// between these points; a vertical curve eases one grade into the next:
// - a symmetric parabola of curveLength, centred on the point (0: a plain
//   change of grade);
// - an unsymmetrical parabola when lengthIn and lengthOut are given: two
//   parabolas from lengthIn before the point to lengthOut after it, meeting
//   above the point with a common grade;
// - a circular curve of radius (metres) tangent to both grades.
struct ProfilePoint
{
    double chainage = 0.0;
    double elevation = 0.0;
    double curveLength = 0.0;
    double lengthIn = 0.0;
    double lengthOut = 0.0;
    double radius = 0.0;
};

enum class StructureKind { Bridge, Tunnel };

// A bridge or a tunnel between two chainages of its road.
struct Structure
{
    StructureKind kind = StructureKind::Bridge;
    QString name;
    double startChainage = 0.0;
    double endChainage = 0.0;
};

// One piece of the horizontal alignment, its curvature (1/m, left positive)
// changing linearly from curvature at its start to endCurvature at its end: a
// straight (both 0), a circular arc (both equal) or a clothoid (they differ:
// tangent to curve, curve to tangent, or curve to curve, either way round).
struct PlanElement
{
    double startChainage = 0.0;
    double length = 0.0;
    QPointF start;
    double startHeading = 0.0; // radians, counter-clockwise from +x
    double curvature = 0.0;
    double endCurvature = 0.0;
};

enum class PlanElementKind { Line, Arc, Clothoid };
PlanElementKind Kind(const PlanElement &element);
// The exact point, heading and curvature u metres along element (0 <= u <= length).
// A clothoid's point is its curvature integrated twice, by Gauss-Legendre
// quadrature on pieces short enough to be exact to well below a millimetre.
QPointF ElementPoint(const PlanElement &element, double u);
double ElementHeading(const PlanElement &element, double u);
double ElementCurvature(const PlanElement &element, double u);

// The unit a document measures lengths in; the model itself is in metres.
enum class LinearUnit { Metre, Foot, UsSurveyFoot };
double MetresPer(LinearUnit unit);
bool IsImperial(LinearUnit unit);

// Where the stationing of a road jumps: from the internal station (start station
// plus the distance along) staInternal on, stations count from staAhead; staBack
// is what they had reached. Stations in metres.
struct StationEquation
{
    double internal = 0.0;
    double back = 0.0;
    double ahead = 0.0;
};

// The design speed from chainage on (km/h).
struct DesignSpeed
{
    double chainage = 0.0;
    double speed = 0.0;
};

struct Road
{
    QString name;
    // The points of intersection of the alignment. radii[i] > 0 rounds the
    // corner at centreline[i] with a circular arc of that radius; 0 (and the
    // two ends) leave it a corner. radii is empty or one entry per point.
    std::vector<QPointF> centreline;
    std::vector<double> radii;
    double width = 7.5; // paved width, centred on the centreline
    int lanes = 2;
    // Two-way roads split their lanes evenly and keep to the right; a one-way
    // road spreads its lanes over the whole width.
    bool oneWay = false;
    double designSpeed = 0.0;          // km/h; 0 when the document gives none
    std::vector<ProfilePoint> profile; // ascending chainage, at least one point
    std::vector<Structure> structures;
    // Derived from centreline and radii by BuildPlan, or read as it is (a LandXML
    // alignment, whose centreline stays empty); every query reads this.
    std::vector<PlanElement> plan;

    // Stationing as the document states it: the station at chainage 0, the
    // equations in ascending internal station, and the unit stations are shown in.
    double startStation = 0.0;
    std::vector<StationEquation> stationEquations;
    LinearUnit displayUnit = LinearUnit::Metre;
    int stationDecimals = 1; // as stations are shown: 1 for our own roads, 2 for LandXML's
    std::vector<DesignSpeed> designSpeeds; // ascending chainage; designSpeed is the first
    // The existing ground along the centreline (chainage, elevation), when known.
    std::vector<QPointF> groundProfile;
};

// What an import met besides the roads: warnings a person should see (tolerated
// gaps, ignored profiles) and the elements it skipped, counted by name.
struct ImportReport
{
    QStringList warnings;
    QMap<QString, int> skipped;
};

struct RoadProject
{
    double terrainElevation = 0.0; // the level ground around the roads
    std::vector<Road> roads;
    // Terrain surfaces (LandXML TINs); terrain indexes the one shown and driven on,
    // -1 for the level ground of terrainElevation.
    std::vector<Terrain> surfaces;
    int terrain = -1;
    LinearUnit unit = LinearUnit::Metre; // of the document, for display
    QString sourceFile;                  // the LandXML file read, if any
    ImportReport report;
};

// The terrain surface shown, or null when the ground is level.
const Terrain *ActiveTerrain(const RoadProject &project);
// Ground elevation at a plan point: the active terrain's where it covers the point,
// else the level ground.
double GroundElevationAt(const RoadProject &project, const QPointF &point);

// Where a plan point lies relative to a road.
struct RoadProjection
{
    double chainage = 0.0; // of the nearest centreline point
    double offset = 0.0;   // signed distance from it, left of the direction of travel positive
    double distance = 0.0; // plain distance to that centreline point
};

// Fills road.plan from its centreline and radii. False (plan emptied) when the
// road has fewer than two points, two equal points in a row, a corner that
// turns straight back, or arcs that do not fit their leg; *pFailedPoint is
// then the point in question (the repeated one, the corner, or the first
// point of the leg).
bool BuildPlan(Road &road, size_t *pFailedPoint = nullptr);

double Length(const Road &road);
// Chainage is clamped to [0, Length]. The tangent is a unit vector.
QPointF PointAt(const Road &road, double chainage);
QPointF TangentAt(const Road &road, double chainage);
// The plan point offset metres left of the centreline (negative: right).
QPointF OffsetPointAt(const Road &road, double chainage, double offset);
// Signed curvature of the centreline at chainage (1/m, left positive).
double CurvatureAt(const Road &road, double chainage);
// The height profile at chainage; before the first and after the last profile
// point the end elevations hold.
double ElevationAt(const Road &road, double chainage);
double GradeAt(const Road &road, double chainage);
// The road surface at chainage and offset (left positive): the plan point and its
// elevation (the profile's: the surface has no crossfall). *pOnRoad tells whether
// the offset lies within the paved width.
struct SurfacePoint
{
    QPointF plan;
    double elevation = 0.0;
    bool onRoad = false;
};
SurfacePoint SurfaceAt(const Road &road, double chainage, double offset);
// The smallest radius of the vertical curves reaching into [from, to] (infinite when none).
double TightestVerticalRadius(const Road &road, double from, double to);
// The design speed at chainage (km/h), 0 when the road has none.
double DesignSpeedAt(const Road &road, double chainage);
// The nearest point of the centreline to point.
RoadProjection Project(const Road &road, const QPointF &point);
// The structure at chainage, or null.
const Structure *StructureAt(const Road &road, double chainage);

// Lane width, and the offset of the centre of the first lane in the direction
// of travel (the inner lane: next to the centre line of a two-way road, the
// leftmost lane of a one-way road; reverse is the mirror).
double LaneWidth(const Road &road);
double FirstLaneOffset(const Road &road, bool reverse);

// "K1+234.5": kilometres, then metres to three digits, rounded to decimals.
QString FormatChainage(double chainage, int decimals = 1);
// The inverse of FormatChainage; also takes plain metres ("1234.5"). False on
// anything else.
bool ParseChainage(const QString &text, double *pChainage);

// The station shown at chainage: the start station, the distance along and the
// station equations. In metres.
double StationAt(const Road &road, double chainage);
// The chainage of a station as shown; false when no stretch of the road has it.
// Where equations make a station occur twice, the first stretch holding it wins.
bool ChainageOfStation(const Road &road, double station, double *pChainage);
// The chainage shown in the road's style: metric "K1+234.56"; imperial
// "12+34.56" (stations of 100 ft, in the road's foot); decimals -1: the road's.
QString FormatStation(const Road &road, double chainage, int decimals = -1);
// A station (metres, as StationAt gives) in the road's style.
QString FormatStationValue(const Road &road, double station, int decimals = -1);
// A length in the road's unit: "234.56 m", "769.55 ft".
QString FormatDistance(const Road &road, double metres, int decimals = -1);
// The inverse of FormatStation, taking either style on any road: "K1+234.56"
// (metres), "12+34.56" (100 ft stations), or a plain number in the road's unit.
bool ParseStation(const Road &road, const QString &text, double *pChainage);
// Only the reading: the station (metres) the text names, on the road or not.
bool ParseStationText(const Road &road, const QString &text, double *pStation);

} // namespace scene
