#pragma once

#include <QPointF>
#include <QString>

#include <vector>

// The host's road model: plain values in metres, plan coordinates x/y (x east,
// y north), elevation z up. Chainage is the distance along a road's centreline
// from its first point. Everything here is pure: no widgets, no files.
namespace scene {

// A point of vertical intersection of the height profile. Grades run straight
// between these points; a symmetric parabola of curveLength, centred on the
// point, eases one grade into the next (0: a plain change of grade).
struct ProfilePoint
{
    double chainage = 0.0;
    double elevation = 0.0;
    double curveLength = 0.0;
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

// One piece of the horizontal alignment: a straight (curvature 0) or a circular
// arc of radius 1/|curvature|, turning left where curvature is positive.
struct PlanElement
{
    double startChainage = 0.0;
    double length = 0.0;
    QPointF start;
    double startHeading = 0.0; // radians, counter-clockwise from +x
    double curvature = 0.0;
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
    // Derived from centreline and radii by BuildPlan; every query reads this.
    std::vector<PlanElement> plan;
};

struct RoadProject
{
    double terrainElevation = 0.0; // the level ground around the roads
    std::vector<Road> roads;
};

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

} // namespace scene
