// SPDX-License-Identifier: BSD-3-Clause
#include "RoadModel.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace scene {

namespace {

// Turns a road's corner points and radii into a chain of lines and arcs, and answers questions
// about it by chainage in metres from its start. BuildPlan, or a caller filling in the plan with
// clothoids too, has to come before the plan queries; without a plan they fall back to the first
// centreline point and a length of zero. A query clamps its chainage, finds the element there and
// evaluates it at the distance into it, while heights come separately from the profile. The last
// functions convert between chainage and the stations people read, which can jump at equations or
// be in feet.
constexpr double kPi = 3.14159265358979323846;
// Legs and turns below this are treated as none (metres, radians).
constexpr double kTiny = 1e-9;

double Dot(const QPointF &a, const QPointF &b)
{
    return a.x() * b.x() + a.y() * b.y();
}

double Cross(const QPointF &a, const QPointF &b)
{
    return a.x() * b.y() - a.y() * b.x();
}

double Norm(const QPointF &a)
{
    return std::hypot(a.x(), a.y());
}

QPointF Direction(double heading)
{
    return QPointF(std::cos(heading), std::sin(heading));
}

QPointF LeftNormal(const QPointF &tangent)
{
    return QPointF(-tangent.y(), tangent.x());
}

double Clamp(double value, double low, double high)
{
    // NaN goes to low, so that a bad chainage still names a point of the road.
    if (!(value > low))
        return low;
    return value < high ? value : high;
}

// The element holding chainage (already clamped to the road).
const PlanElement &ElementAt(const Road &road, double chainage)
{
    // Finds the first element starting after chainage and steps back one, so at a joint the later
    // element wins: with starts 0, 80 and 120, chainage 80 gives the second. Needs elements in
    // ascending order and a plan that is not empty, which callers check first.
    const auto it = std::upper_bound(
        road.plan.begin(), road.plan.end(), chainage,
        [](double s, const PlanElement &element) { return s < element.startChainage; });
    return it == road.plan.begin() ? road.plan.front() : *(it - 1);
}

// Gauss-Legendre nodes and weights on [-1, 1], the positive half: exact for
// polynomials to degree 15, so a piece over which the heading turns by at most
// kPieceTurn is integrated to rounding.
constexpr double kGaussNodes[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                   0.9602898564975363};
// Paired by index with the nodes above. The four weights sum to 1, so the two mirrored halves sum
// to 2, the width of [-1, 1]; ElementPoint scales by half a piece's length for that reason.
constexpr double kGaussWeights[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                     0.1012285362903763};
constexpr double kPieceTurn = 0.5; // radians
// Bounds the work for one point. The accuracy promised by kPieceTurn holds up to 4096 * 0.5 = 2048
// radians of turning.
constexpr int kMaxPieces = 4096;

double CurvatureRate(const PlanElement &element)
{
    // Curvature changes linearly along an element, so one rate describes it. It is 0 for lines and
    // arcs, and a zero length gives 0 instead of a division by zero.
    return element.length > 0.0 ? (element.endCurvature - element.curvature) / element.length : 0.0;
}

QPointF PointOn(const PlanElement &element, double u)
{
    return ElementPoint(element, u);
}

double HeadingOn(const PlanElement &element, double u)
{
    return ElementHeading(element, u);
}

// The distance along element to its point nearest to point.
double NearestOn(const PlanElement &element, const QPointF &point)
{
    const double k = element.curvature;
    if (Kind(element) == PlanElementKind::Clothoid) {
        // Samples, then Newton's method on the tangential distance from the best.
        const int samples = std::clamp(static_cast<int>(element.length / 2.0), 8, 512);
        // Samples lie about 2 m apart up to 1024 m of length, then further apart. Starting from
        // the best one keeps Newton's method from settling on a farther stationary point of a
        // spiral that curls around the point.
        double best = 0.0;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (int i = 0; i <= samples; ++i) {
            const double u = element.length * i / samples;
            const double distance = Norm(point - PointOn(element, u));
            if (distance < bestDistance) {
                bestDistance = distance;
                best = u;
            }
        }
        for (int iteration = 0; iteration < 8; ++iteration) {
            const QPointF away = PointOn(element, best) - point;
            const QPointF tangent = Direction(HeadingOn(element, best));
            // Zero where the line to the point is square to the road. Its derivative along the
            // element is slope below: 1 from moving along the tangent, plus the curvature times
            // the part of away along the left normal.
            const double f = Dot(away, tangent);
            const double slope =
                1.0 + ElementCurvature(element, best) * Dot(away, LeftNormal(tangent));
            // The slope vanishes when the point sits at the centre of curvature, where the
            // distance hardly changes along the curve; the step would blow up, so the best
            // position so far is kept.
            if (!(std::abs(slope) > 1e-6))
                break;
            const double next = Clamp(best - f / slope, 0.0, element.length);
            if (std::abs(next - best) < 1e-10) {
                best = next;
                break;
            }
            best = next;
        }
        return best;
    }
    if (k == 0.0)
        return Clamp(Dot(point - element.start, Direction(element.startHeading)), 0.0,
                     element.length);
    // Dividing by the signed curvature puts the centre on the left for a left turn and on the
    // right for a right turn.
    const QPointF centre = element.start + LeftNormal(Direction(element.startHeading)) / k;
    const QPointF radial = point - centre;
    // From the centre all points of the arc are equally far and the radial direction is undefined,
    // so the start of the arc is taken.
    if (Norm(radial) < kTiny)
        return 0.0;
    // The heading at which the arc passes the radial line through point.
    const double heading =
        k > 0.0 ? std::atan2(radial.x(), -radial.y()) : std::atan2(-radial.x(), radial.y());
    // Wrapped around the arc's middle, so that the nearer end wins outside it.
    const double middleTurn = 0.5 * k * element.length;
    // With k = 0.01 and a length of 157 m the middle turn is 0.785. A raw difference of 6.183
    // wraps to -0.1 and clamps to the start; unwrapped it would give 618 m and clamp to the far
    // end.
    const double turn =
        std::remainder(heading - element.startHeading - middleTurn, 2.0 * kPi) + middleTurn;
    // Turn and k share a sign along the arc, so right turns also give a positive distance: -0.5 /
    // -0.01 = 50 m.
    return Clamp(turn / k, 0.0, element.length);
}

double Grade(const ProfilePoint &from, const ProfilePoint &to)
{
    // A plain ratio, 0.04 for 4 %. Chainages in the profile must strictly ascend, since two equal
    // ones would divide by zero.
    return (to.elevation - from.elevation) / (to.chainage - from.chainage);
}

// The stretch a vertical curve takes before and after its point.
void CurveReach(const ProfilePoint &point, double gradeIn, double gradeOut, double *pIn,
                double *pOut)
{
    // A radius takes precedence over separate lengths, and those over curveLength, which is split
    // evenly about the point.
    if (point.radius > 0.0) {
        const double a1 = std::atan(gradeIn);
        const double a2 = std::atan(gradeOut);
        // This tangent runs along the slope, so the cosines below project it onto chainage. Radius
        // 5000 between grades +0.03 and -0.02 gives about 124.94 m before the point and 124.97 m
        // after it.
        const double tangent = point.radius * std::tan(0.5 * std::abs(a2 - a1));
        *pIn = tangent * std::cos(a1);
        *pOut = tangent * std::cos(a2);
    } else if (point.lengthIn > 0.0 || point.lengthOut > 0.0) {
        *pIn = point.lengthIn;
        *pOut = point.lengthOut;
    } else {
        *pIn = *pOut = 0.5 * point.curveLength;
    }
}

// Elevation and grade at chainage on the vertical curve of point, which lies
// within [point.chainage - in, point.chainage + out].
void OnVerticalCurve(const ProfilePoint &point, double gradeIn, double gradeOut, double in,
                     double out, double chainage, double *pElevation, double *pGrade)
{
    const double begin = point.chainage - in;
    // Follows the incoming grade back from the point to where the curve leaves it; both kinds of
    // curve below are measured from there.
    const double beginElevation = point.elevation - gradeIn * in;
    if (point.radius > 0.0) {
        const double a1 = std::atan(gradeIn);
        const double r = point.radius;
        // The centre lies above a sag, below a crest, square to the grade coming in.
        const double side = gradeOut > gradeIn ? 1.0 : -1.0;
        const double cx = begin - side * r * std::sin(a1);
        const double cy = beginElevation + side * r * std::cos(a1);
        const double dx = chainage - cx;
        // Rounding at the ends of the arc can push dx slightly past r; the max keeps the square
        // root from turning into NaN.
        const double root = std::sqrt(std::max(0.0, r * r - dx * dx));
        *pElevation = cy - side * root;
        *pGrade = root > 0.0 ? side * dx / root : gradeOut;
        return;
    }
    // Two parabolas meeting above the point with the grade that keeps both ends.
    const double middleGrade = (gradeIn * in + gradeOut * out) / (in + out);
    const double x = chainage - begin;
    // For grades +0.04 and -0.02 with 50 m on both sides, the middle grade is 0.01 and bend is
    // -0.0003. At x = 50 the curve has risen 2 - 0.75 = 1.25 m, passing 0.75 m below the point.
    // With no length before the point the second parabola takes over, avoiding a division by zero.
    if (x <= in && in > 0.0) {
        const double bend = (middleGrade - gradeIn) / (2.0 * in);
        *pElevation = beginElevation + gradeIn * x + bend * x * x;
        *pGrade = gradeIn + 2.0 * bend * x;
        return;
    }
    const double u = chainage - point.chainage;
    // The second parabola is measured from the point itself. Its starting height is the first
    // one's mean grade times in, 0.025 * 50 = 1.25 m in the example above, so the two join without
    // a step.
    const double bend = out > 0.0 ? (gradeOut - middleGrade) / (2.0 * out) : 0.0;
    *pElevation =
        beginElevation + 0.5 * in * (gradeIn + middleGrade) + middleGrade * u + bend * u * u;
    *pGrade = middleGrade + 2.0 * bend * u;
}

// Elevation and grade of the profile; the vertical curve of an end point is ignored.
void ProfileAt(const std::vector<ProfilePoint> &profile, double chainage, double *pElevation,
               double *pGrade)
{
    *pGrade = 0.0;
    if (profile.empty()) {
        *pElevation = 0.0;
        return;
    }
    // Written as a negated comparison so that NaN also lands here. Outside the profile the end
    // elevation is held level and the grade stays 0, as it does for a single point.
    if (!(chainage >= profile.front().chainage) || profile.size() == 1) {
        *pElevation = profile.front().elevation;
        return;
    }
    if (chainage > profile.back().chainage) {
        *pElevation = profile.back().elevation;
        return;
    }
    const auto it =
        std::upper_bound(profile.begin(), profile.end(), chainage,
                         [](double s, const ProfilePoint &point) { return s < point.chainage; });
    const size_t last = profile.size() - 1;
    // The last point itself belongs to the last grade.
    const size_t next = std::min(static_cast<size_t>(it - profile.begin()), last);
    // Cannot wrap below zero: chainage is at or past the first point here, so the search returned
    // index 1 or more.
    const size_t from = next - 1;

    // A vertical curve around point i (interior), if chainage lies on it.
    const auto onCurve = [&](size_t i) {
        const ProfilePoint &point = profile[i];
        // An end point has a grade on one side only, so no curve can be fitted; this also keeps
        // the i - 1 and i + 1 below in range.
        if (i == 0 || i == last)
            return false;
        if (!(point.curveLength > 0.0 || point.lengthIn > 0.0 || point.lengthOut > 0.0
              || point.radius > 0.0))
            return false;
        const double gradeIn = Grade(profile[i - 1], point);
        const double gradeOut = Grade(point, profile[i + 1]);
        double in = 0.0;
        double out = 0.0;
        CurveReach(point, gradeIn, gradeOut, &in, &out);
        // The reach is zero when a radius joins two equal grades; leaving here avoids dividing by
        // in + out in OnVerticalCurve.
        if (!(in + out > 0.0) || chainage < point.chainage - in || chainage > point.chainage + out)
            return false;
        OnVerticalCurve(point, gradeIn, gradeOut, in, out, chainage, pElevation, pGrade);
        return true;
    };
    // Only the two points around chainage are tried, which relies on curves not reaching past
    // their neighbours. Where two curves touch, the earlier point's curve decides.
    if (onCurve(from) || onCurve(next))
        return;
    const double grade = Grade(profile[from], profile[next]);
    *pElevation = profile[from].elevation + grade * (chainage - profile[from].chainage);
    *pGrade = grade;
}

} // namespace

PlanElementKind Kind(const PlanElement &element)
{
    // The comparison is exact, so a constant-curvature element must store the same value twice, as
    // BuildPlan does. The smallest difference moves it from the closed formulas to numerical
    // integration.
    if (element.curvature != element.endCurvature)
        return PlanElementKind::Clothoid;
    return element.curvature == 0.0 ? PlanElementKind::Line : PlanElementKind::Arc;
}

double ElementCurvature(const PlanElement &element, double u)
{
    return element.curvature + CurvatureRate(element) * u;
}

double ElementHeading(const PlanElement &element, double u)
{
    // The integral of the linear curvature. From 0 to 0.01 over 100 m the heading turns by 0.5 *
    // 0.0001 * 100 * 100 = 0.5 radians.
    return element.startHeading + element.curvature * u + 0.5 * CurvatureRate(element) * u * u;
}

QPointF ElementPoint(const PlanElement &element, double u)
{
    const double k = element.curvature;
    if (Kind(element) != PlanElementKind::Clothoid) {
        if (k == 0.0)
            return element.start + u * Direction(element.startHeading);
        // Chord of the arc: 2 sin(ku/2)/k long, at the heading halfway along;
        // stable for the flattest arcs, unlike the difference of two sines.
        const double half = 0.5 * k * u;
        // At u = 0 half is 0 and the quotient would be 0 / 0, so its limit, 1, is used.
        const double chord = u * (half == 0.0 ? 1.0 : std::sin(half) / half);
        return element.start + chord * Direction(element.startHeading + half);
    }
    // The heading is a quadratic in u; pieces over which it turns little.
    const double reach = std::max(std::abs(k), std::abs(ElementCurvature(element, u))) * u;
    // Linear curvature is largest at one end, so reach bounds the turning. For 0 to 0.01 over 100
    // m it is 1 radian, giving two pieces. At u = 0 the clamp still leaves one piece of zero
    // length, and the result is the start point.
    const int pieces = std::clamp(static_cast<int>(std::ceil(reach / kPieceTurn)), 1, kMaxPieces);
    const double h = u / pieces;
    double x = 0.0;
    double y = 0.0;
    for (int piece = 0; piece < pieces; ++piece) {
        const double middle = (piece + 0.5) * h;
        for (int i = 0; i < 4; ++i) {
            for (double sign : {-1.0, 1.0}) {
                const double heading =
                    ElementHeading(element, middle + sign * 0.5 * h * kGaussNodes[i]);
                x += kGaussWeights[i] * std::cos(heading);
                y += kGaussWeights[i] * std::sin(heading);
            }
        }
    }
    return element.start + QPointF(x, y) * (0.5 * h);
}

double MetresPer(LinearUnit unit)
{
    switch (unit) {
    case LinearUnit::Foot:
        return 0.3048;
    case LinearUnit::UsSurveyFoot:
        // Longer than the international foot by about two parts in a million, which still comes to
        // 0.6 m at a coordinate of 1,000,000 ft, so the two must not be mixed.
        return 1200.0 / 3937.0;
    case LinearUnit::Metre:
        break;
    }
    return 1.0;
}

bool IsImperial(LinearUnit unit)
{
    return unit != LinearUnit::Metre;
}

const Terrain *ActiveTerrain(const RoadProject &project)
{
    // The index is signed, so a negative value can mean that no surface is active; a stale index
    // past the end is treated the same way.
    if (project.terrain < 0 || project.terrain >= static_cast<int>(project.surfaces.size()))
        return nullptr;
    return &project.surfaces[static_cast<size_t>(project.terrain)];
}

double GroundElevationAt(const RoadProject &project, const QPointF &point)
{
    if (const Terrain *pTerrain = ActiveTerrain(project)) {
        // A surface can have no height at this point; the project's flat terrain elevation then
        // serves, just as it does with no active surface.
        if (const std::optional<double> z = pTerrain->ElevationAt(point.x(), point.y()))
            return *z;
    }
    return project.terrainElevation;
}

// Works in three passes: reject coinciding points, measure what the arc at each corner takes from
// its legs, then lay down lines and arcs in order. On failure the plan is left empty and
// *pFailedPoint, when given, holds the index of the point at fault; on success it is not written.
bool BuildPlan(Road &road, size_t *pFailedPoint)
{
    road.plan.clear();
    const auto fail = [pFailedPoint](size_t point) {
        if (pFailedPoint)
            *pFailedPoint = point;
        return false;
    };
    const std::vector<QPointF> &points = road.centreline;
    const size_t count = points.size();
    if (count < 2)
        return fail(0);
    for (size_t i = 0; i + 1 < count; ++i) {
        // Two points in one place give a leg without direction; the second of them is reported.
        if (Norm(points[i + 1] - points[i]) < kTiny)
            return fail(i + 1);
    }

    // Per corner: deflection (left positive) and the tangent length its arc takes.
    std::vector<double> deflection(count, 0.0);
    std::vector<double> tangentLength(count, 0.0);
    for (size_t i = 1; i + 1 < count; ++i) {
        const QPointF in = points[i] - points[i - 1];
        const QPointF out = points[i + 1] - points[i];
        // Both products carry the same leg lengths, so these cancel. Legs (100, 0) and (0, 50)
        // give atan2(5000, 0), a quarter turn to the left.
        deflection[i] = std::atan2(Cross(in, out), Dot(in, out));
        // radii runs parallel to centreline but may be shorter. A missing or zero radius leaves a
        // sharp corner, where the heading jumps and no element is added.
        const double radius = i < road.radii.size() ? road.radii[i] : 0.0;
        if (radius > 0.0 && std::abs(deflection[i]) > kTiny) {
            if (std::abs(deflection[i]) >= kPi - kTiny)
                return fail(i); // turns back on itself: no arc fits
            // The distance from the corner to both ends of the arc: radius 50 on a quarter turn
            // takes 50 m from both legs and adds an arc of 78.54 m.
            tangentLength[i] = radius * std::tan(0.5 * std::abs(deflection[i]));
        }
    }

    double chainage = 0.0;
    for (size_t i = 0; i + 1 < count; ++i) {
        const QPointF leg = points[i + 1] - points[i];
        const double legLength = Norm(leg);
        // A leg of 100 m with tangents of 50 and 30 leaves a 20 m line; with 60 and 50 it leaves
        // -10, so the arcs would overlap. The first and last points have no arc and take nothing.
        const double straight = legLength - tangentLength[i] - tangentLength[i + 1];
        // The tolerance grows with the leg, so arcs that meet exactly are not refused because of
        // rounding. The leg is reported by its starting point.
        if (straight < -kTiny * std::max(1.0, legLength)) {
            road.plan.clear();
            return fail(i);
        }
        const QPointF direction = leg / legLength;
        const double heading = std::atan2(direction.y(), direction.x());
        // When two arcs use up the leg they join directly, without a line of near-zero length
        // between them.
        if (straight > kTiny) {
            road.plan.push_back(
                {chainage, straight, points[i] + tangentLength[i] * direction, heading, 0.0, 0.0});
            chainage += straight;
        }
        if (tangentLength[i + 1] > 0.0) {
            const double radius = road.radii[i + 1];
            const double turn = deflection[i + 1];
            const double length = radius * std::abs(turn);
            const double curvature = (turn > 0.0 ? 1.0 : -1.0) / radius;
            // The arc starts on the incoming leg with that leg's heading, so it continues the line
            // before it, and it ends where the next leg's remainder begins.
            road.plan.push_back({chainage, length, points[i + 1] - tangentLength[i + 1] * direction,
                                 heading, curvature, curvature});
            chainage += length;
        }
    }
    return !road.plan.empty();
}

double Length(const Road &road)
{
    if (road.plan.empty())
        return 0.0;
    const PlanElement &last = road.plan.back();
    // Holds because elements are chained without gaps, the last one ending at the end of the road.
    return last.startChainage + last.length;
}

QPointF PointAt(const Road &road, double chainage)
{
    if (road.plan.empty())
        return road.centreline.empty() ? QPointF() : road.centreline.front();
    const double s = Clamp(chainage, 0.0, Length(road));
    const PlanElement &element = ElementAt(road, s);
    return PointOn(element, s - element.startChainage);
}

QPointF TangentAt(const Road &road, double chainage)
{
    if (road.plan.empty())
        return QPointF(1.0, 0.0);
    const double s = Clamp(chainage, 0.0, Length(road));
    const PlanElement &element = ElementAt(road, s);
    return Direction(HeadingOn(element, s - element.startChainage));
}

QPointF OffsetPointAt(const Road &road, double chainage, double offset)
{
    // Positive offsets lie to the left of travel. Both calls clamp chainage, so beyond an end the
    // offset is measured square to the road at that end.
    return PointAt(road, chainage) + offset * LeftNormal(TangentAt(road, chainage));
}

double CurvatureAt(const Road &road, double chainage)
{
    if (road.plan.empty())
        return 0.0;
    const double s = Clamp(chainage, 0.0, Length(road));
    const PlanElement &element = ElementAt(road, s);
    return ElementCurvature(element, s - element.startChainage);
}

double ElevationAt(const Road &road, double chainage)
{
    double elevation = 0.0;
    double grade = 0.0;
    ProfileAt(road.profile, chainage, &elevation, &grade);
    return elevation;
}

double GradeAt(const Road &road, double chainage)
{
    double elevation = 0.0;
    double grade = 0.0;
    ProfileAt(road.profile, chainage, &elevation, &grade);
    return grade;
}

SurfacePoint SurfaceAt(const Road &road, double chainage, double offset)
{
    SurfacePoint point;
    point.plan = OffsetPointAt(road, chainage, offset);
    // The profile height is used at all offsets, so the surface is level across the road.
    point.elevation = ElevationAt(road, chainage);
    // Tests the chainage as given, not clamped: at -5 the plan point is that of the road's start,
    // yet onRoad is false. The edges and both ends count as on the road.
    point.onRoad =
        std::abs(offset) <= 0.5 * road.width && chainage >= 0.0 && chainage <= Length(road);
    return point;
}

double DesignSpeedAt(const Road &road, double chainage)
{
    double speed = road.designSpeed;
    for (const DesignSpeed &range : road.designSpeeds) {
        // Needs ranges in ascending order. With 80 as the road's speed, 60 from 500 and 100 from
        // 900, chainage 700 gives 60, and so does 500 itself.
        if (range.chainage > chainage)
            break;
        speed = range.speed;
    }
    return speed;
}

double TightestVerticalRadius(const Road &road, double from, double to)
{
    // Stays infinite when no vertical curve touches the stretch, so callers can compare it with a
    // minimum directly.
    double tightest = std::numeric_limits<double>::infinity();
    const std::vector<ProfilePoint> &profile = road.profile;
    // The profile ascends and no curve reaches past its neighbours: the search starts at the
    // point before the first at or past from, and ends at the first curve beyond to.
    const auto next =
        std::lower_bound(profile.begin(), profile.end(), from,
                         [](const ProfilePoint &point, double s) { return point.chainage < s; });
    const size_t first = static_cast<size_t>(next - profile.begin());
    // Starts at index 1 at the earliest, since end points carry no curve. Writing i + 1 < size
    // rather than subtracting from the unsigned size keeps an empty profile from wrapping around.
    for (size_t i = first > 1 ? first - 1 : 1; i + 1 < profile.size(); ++i) {
        const ProfilePoint &point = profile[i];
        const double gradeIn = Grade(profile[i - 1], point);
        const double gradeOut = Grade(point, profile[i + 1]);
        double in = 0.0;
        double out = 0.0;
        CurveReach(point, gradeIn, gradeOut, &in, &out);
        if (point.chainage - in > to)
            break;
        if (!(in + out > 0.0) || point.chainage + out < from)
            continue;
        if (point.radius > 0.0) {
            tightest = std::min(tightest, point.radius);
            continue;
        }
        // Each parabola bends at a constant rate: its length over its change of grade.
        const double middle = (gradeIn * in + gradeOut * out) / (in + out);
        // A 50 m half whose grade changes by 0.03 has a radius of about 1667 m. Equal grades mean
        // a straight half, which is skipped rather than divided by zero.
        if (in > 0.0 && middle != gradeIn)
            tightest = std::min(tightest, in / std::abs(middle - gradeIn));
        if (out > 0.0 && gradeOut != middle)
            tightest = std::min(tightest, out / std::abs(gradeOut - middle));
    }
    return tightest;
}

RoadProjection Project(const Road &road, const QPointF &point)
{
    RoadProjection best;
    best.distance = std::numeric_limits<double>::infinity();
    for (const PlanElement &element : road.plan) {
        const double u = NearestOn(element, point);
        const QPointF nearest = PointOn(element, u);
        const double distance = Norm(point - nearest);
        // The strict comparison keeps the earlier element when two are equally near, as at a
        // joint.
        if (distance < best.distance) {
            best.chainage = element.startChainage + u;
            // Positive to the left. Past an end the offset holds only the part across the road:
            // for a road running along +x from the origin, point (-3, 4) gives chainage 0, offset
            // 4 and distance 5.
            best.offset = Cross(Direction(HeadingOn(element, u)), point - nearest);
            best.distance = distance;
        }
    }
    if (road.plan.empty()) {
        // The loop did not run, so the infinite starting distance has to be replaced.
        best.distance = road.centreline.empty() ? 0.0 : Norm(point - road.centreline.front());
        best.offset = 0.0;
    }
    return best;
}

const Structure *StructureAt(const Road &road, double chainage)
{
    for (const Structure &structure : road.structures) {
        // Both ends are inclusive; where structures touch or overlap, the first in the list is
        // returned.
        if (chainage >= structure.startChainage && chainage <= structure.endChainage)
            return &structure;
    }
    return nullptr;
}

double LaneWidth(const Road &road)
{
    // Without a lane count the whole width serves as one lane.
    return road.lanes > 0 ? road.width / road.lanes : road.width;
}

double FirstLaneOffset(const Road &road, bool reverse)
{
    const double laneWidth = LaneWidth(road);
    // The innermost lane of forward traffic, which keeps right and so has a negative offset. Four
    // lanes on 15 m give -1.875, three on 10.5 m give -3.5, and a single two-way lane stays at 0.
    // On a one-way road it is the leftmost lane, 5.625 for four lanes on 15 m.
    double offset = 0.0;
    if (road.oneWay)
        offset = 0.5 * (road.width - laneWidth);
    else if (road.lanes >= 2)
        // An odd lane count leaves a shared lane in the middle.
        offset = -(road.lanes % 2 == 0 ? 0.5 * laneWidth : laneWidth);
    return reverse ? -offset : offset;
}

QString FormatChainage(double chainage, int decimals)
{
    if (!std::isfinite(chainage))
        return QString();
    decimals = std::clamp(decimals, 0, 6);
    const double scale = std::pow(10.0, decimals);
    // Rounds before splitting, so that 1999.996 with two decimals becomes K2+000.00 and not
    // K1+1000.00.
    const double scaled = std::round(std::abs(chainage) * scale);
    const double perKilometre = 1000.0 * scale;
    const double kilometres = std::floor(scaled / perKilometre);
    const double metres = (scaled - kilometres * perKilometre) / scale;
    const int width = decimals > 0 ? 4 + decimals : 3;
    // A small negative value that rounds to zero loses its sign, so -0.001 with two decimals reads
    // K0+000.00.
    const bool negative = chainage < 0.0 && scaled > 0.0;
    return QStringLiteral("%1K%2+%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(kilometres, 0, 'f', 0)
        .arg(metres, width, 'f', decimals, QLatin1Char('0'));
}

bool ParseChainage(const QString &text, double *pChainage)
{
    static const QRegularExpression stationPattern(
        QStringLiteral("^\\s*(-?)K(\\d+)\\+(\\d{1,3}(?:\\.\\d*)?)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    double chainage = 0.0;
    const QRegularExpressionMatch match = stationPattern.match(text);
    if (match.hasMatch()) {
        const double metres = match.captured(3).toDouble();
        // The pattern allows three digits before the point, but a long run of nines after it can
        // round up to 1000.
        if (metres >= 1000.0)
            return false;
        chainage = match.captured(2).toDouble() * 1000.0 + metres;
        // The sign covers the whole value: -K1+200 is -1200.
        if (!match.captured(1).isEmpty())
            chainage = -chainage;
    } else {
        bool ok = false;
        chainage = text.trimmed().toDouble(&ok);
        if (!ok)
            return false;
    }
    if (!std::isfinite(chainage))
        return false;
    if (pChainage)
        *pChainage = chainage;
    return true;
}

double StationAt(const Road &road, double chainage)
{
    const double internal = road.startStation + chainage;
    double station = internal;
    for (const StationEquation &equation : road.stationEquations) {
        // Needs equations in ascending order; the last one reached counts. With a start station of
        // 1000 and an equation at internal 1500 with ahead 2000, chainage 600 is internal 1600 and
        // reads 2100.
        if (internal < equation.internal)
            break;
        station = equation.ahead + (internal - equation.internal);
    }
    return station;
}

bool ChainageOfStation(const Road &road, double station, double *pChainage)
{
    if (!std::isfinite(station))
        return false;
    const double length = Length(road);
    const double end = road.startStation + length;
    constexpr double kSlack = 1e-9;
    // Each stretch between equations: its internal start and end, and its first station.
    double from = road.startStation;
    double first = road.startStation;
    const size_t count = road.stationEquations.size();
    for (size_t i = 0; i <= count; ++i) {
        const double to = i < count ? std::min(road.stationEquations[i].internal, end) : end;
        const double internal = from + (station - first);
        // Reverses StationAt stretch by stretch. In the example there, station 2100 misses the
        // first stretch and maps to internal 1600 in the second, chainage 600, while 1700 lies in
        // the gap and fails. A station that occurs twice resolves to its first place.
        if (internal >= from - kSlack && internal <= to + kSlack) {
            if (pChainage)
                *pChainage = Clamp(internal - road.startStation, 0.0, length);
            return true;
        }
        if (i < count) {
            // An equation before the road begins still renumbers it, so its stretch is moved up to
            // the start: internal 900, ahead 5000 and a start of 1000 give a first station of
            // 5100.
            from = std::max(road.stationEquations[i].internal, road.startStation);
            first = road.stationEquations[i].ahead + (from - road.stationEquations[i].internal);
        }
    }
    return false;
}

QString FormatDistance(const Road &road, double metres, int decimals)
{
    // A negative count asks for the road's own number of decimals.
    if (decimals < 0)
        decimals = road.stationDecimals;
    if (IsImperial(road.displayUnit))
        return QStringLiteral("%1 ft").arg(metres / MetresPer(road.displayUnit), 0, 'f', decimals);
    return QStringLiteral("%1 m").arg(metres, 0, 'f', decimals);
}

QString FormatStation(const Road &road, double chainage, int decimals)
{
    return FormatStationValue(road, StationAt(road, chainage), decimals);
}

QString FormatStationValue(const Road &road, double station, int decimals)
{
    if (decimals < 0)
        decimals = road.stationDecimals;
    if (!IsImperial(road.displayUnit))
        return FormatChainage(station, decimals);
    if (!std::isfinite(station))
        return QString();
    decimals = std::clamp(decimals, 0, 6);
    const double scale = std::pow(10.0, decimals);
    const double feet = station / MetresPer(road.displayUnit);
    // Rounded before splitting, as in FormatChainage: 1299.996 ft with two decimals gives
    // 13+00.00, not 12+100.00.
    const double scaled = std::round(std::abs(feet) * scale);
    const double perStation = 100.0 * scale;
    const double stations = std::floor(scaled / perStation);
    const double rest = (scaled - stations * perStation) / scale;
    const int width = decimals > 0 ? 3 + decimals : 2;
    const bool negative = feet < 0.0 && scaled > 0.0;
    return QStringLiteral("%1%2+%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(stations, 0, 'f', 0)
        .arg(rest, width, 'f', decimals, QLatin1Char('0'));
}

bool ParseStation(const Road &road, const QString &text, double *pChainage)
{
    double station = 0.0;
    // The second step runs only if the text was understood, so *pChainage is written only when
    // both succeed.
    return ParseStationText(road, text, &station) && ChainageOfStation(road, station, pChainage);
}

bool ParseStationText(const Road &road, const QString &text, double *pStation)
{
    // "12+34.56": stations of 100 ft; "1+234.56": kilometres and metres.
    static const QRegularExpression plusPattern(
        QStringLiteral("^\\s*(-?)(\\d+)\\+(\\d{2,3})(\\.\\d*)?\\s*$"));
    // A metric road has no foot of its own, so the international foot is used for the two-digit
    // form, which means feet on any road.
    const double foot =
        IsImperial(road.displayUnit) ? MetresPer(road.displayUnit) : MetresPer(LinearUnit::Foot);
    double station = 0.0;
    const QRegularExpressionMatch plus = plusPattern.match(text);
    if (plus.hasMatch()) {
        const double rest = (plus.captured(3) + plus.captured(4)).toDouble();
        // The digits after the plus decide the unit, not the road's: 12+34 is 1234 ft, or 376.12
        // m, while 12+345 is 12,345 m.
        if (plus.captured(3).size() == 3)
            station = plus.captured(2).toDouble() * 1000.0 + rest;
        else
            station = (plus.captured(2).toDouble() * 100.0 + rest) * foot;
        if (!plus.captured(1).isEmpty())
            station = -station;
    } else if (text.trimmed().startsWith(QLatin1Char('K'), Qt::CaseInsensitive)
               || text.trimmed().startsWith(QLatin1String("-K"), Qt::CaseInsensitive)) {
        if (!ParseChainage(text, &station))
            return false;
    } else {
        bool ok = false;
        station = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(station))
            return false;
        // A plain number is read in the road's display unit, unlike the K form, which is in metres
        // on any road.
        if (IsImperial(road.displayUnit))
            station *= foot;
    }
    // Written only on success; passing null merely checks the text.
    if (pStation)
        *pStation = station;
    return true;
}

} // namespace scene
