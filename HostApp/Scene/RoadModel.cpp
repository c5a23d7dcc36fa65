#include "RoadModel.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace scene {

namespace {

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
    const auto it = std::upper_bound(
        road.plan.begin(), road.plan.end(), chainage,
        [](double s, const PlanElement &element) { return s < element.startChainage; });
    return it == road.plan.begin() ? road.plan.front() : *(it - 1);
}

double HeadingOn(const PlanElement &element, double u)
{
    return element.startHeading + element.curvature * u;
}

QPointF PointOn(const PlanElement &element, double u)
{
    const double k = element.curvature;
    if (k == 0.0)
        return element.start + u * Direction(element.startHeading);
    // Chord of the arc: 2 sin(ku/2)/k long, at the heading halfway along;
    // stable for the flattest arcs, unlike the difference of two sines.
    const double half = 0.5 * k * u;
    const double chord = u * (half == 0.0 ? 1.0 : std::sin(half) / half);
    return element.start + chord * Direction(element.startHeading + half);
}

// The distance along element to its point nearest to point.
double NearestOn(const PlanElement &element, const QPointF &point)
{
    const double k = element.curvature;
    if (k == 0.0)
        return Clamp(Dot(point - element.start, Direction(element.startHeading)), 0.0,
                     element.length);
    const QPointF centre = element.start + LeftNormal(Direction(element.startHeading)) / k;
    const QPointF radial = point - centre;
    if (Norm(radial) < kTiny)
        return 0.0;
    // The heading at which the arc passes the radial line through point.
    const double heading =
        k > 0.0 ? std::atan2(radial.x(), -radial.y()) : std::atan2(-radial.x(), radial.y());
    // Wrapped around the arc's middle, so that the nearer end wins outside it.
    const double middleTurn = 0.5 * k * element.length;
    const double turn =
        std::remainder(heading - element.startHeading - middleTurn, 2.0 * kPi) + middleTurn;
    return Clamp(turn / k, 0.0, element.length);
}

double Grade(const ProfilePoint &from, const ProfilePoint &to)
{
    return (to.elevation - from.elevation) / (to.chainage - from.chainage);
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
    const size_t from = next - 1;

    // A vertical curve around point i (interior), if chainage lies on it.
    const auto onCurve = [&](size_t i) {
        const ProfilePoint &point = profile[i];
        if (i == 0 || i == last || point.curveLength <= 0.0)
            return false;
        const double begin = point.chainage - 0.5 * point.curveLength;
        if (chainage < begin || chainage > point.chainage + 0.5 * point.curveLength)
            return false;
        const double gradeIn = Grade(profile[i - 1], point);
        const double gradeOut = Grade(point, profile[i + 1]);
        const double x = chainage - begin;
        const double bend = (gradeOut - gradeIn) / (2.0 * point.curveLength);
        *pElevation =
            point.elevation - gradeIn * 0.5 * point.curveLength + gradeIn * x + bend * x * x;
        *pGrade = gradeIn + 2.0 * bend * x;
        return true;
    };
    if (onCurve(from) || onCurve(next))
        return;
    const double grade = Grade(profile[from], profile[next]);
    *pElevation = profile[from].elevation + grade * (chainage - profile[from].chainage);
    *pGrade = grade;
}

} // namespace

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
        if (Norm(points[i + 1] - points[i]) < kTiny)
            return fail(i + 1);
    }

    // Per corner: deflection (left positive) and the tangent length its arc takes.
    std::vector<double> deflection(count, 0.0);
    std::vector<double> tangentLength(count, 0.0);
    for (size_t i = 1; i + 1 < count; ++i) {
        const QPointF in = points[i] - points[i - 1];
        const QPointF out = points[i + 1] - points[i];
        deflection[i] = std::atan2(Cross(in, out), Dot(in, out));
        const double radius = i < road.radii.size() ? road.radii[i] : 0.0;
        if (radius > 0.0 && std::abs(deflection[i]) > kTiny) {
            if (std::abs(deflection[i]) >= kPi - kTiny)
                return fail(i); // turns back on itself: no arc fits
            tangentLength[i] = radius * std::tan(0.5 * std::abs(deflection[i]));
        }
    }

    double chainage = 0.0;
    for (size_t i = 0; i + 1 < count; ++i) {
        const QPointF leg = points[i + 1] - points[i];
        const double legLength = Norm(leg);
        const double straight = legLength - tangentLength[i] - tangentLength[i + 1];
        if (straight < -kTiny * std::max(1.0, legLength)) {
            road.plan.clear();
            return fail(i);
        }
        const QPointF direction = leg / legLength;
        const double heading = std::atan2(direction.y(), direction.x());
        if (straight > kTiny) {
            road.plan.push_back(
                {chainage, straight, points[i] + tangentLength[i] * direction, heading, 0.0});
            chainage += straight;
        }
        if (tangentLength[i + 1] > 0.0) {
            const double radius = road.radii[i + 1];
            const double turn = deflection[i + 1];
            const double length = radius * std::abs(turn);
            road.plan.push_back({chainage, length, points[i + 1] - tangentLength[i + 1] * direction,
                                 heading, (turn > 0.0 ? 1.0 : -1.0) / radius});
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
    return PointAt(road, chainage) + offset * LeftNormal(TangentAt(road, chainage));
}

double CurvatureAt(const Road &road, double chainage)
{
    if (road.plan.empty())
        return 0.0;
    return ElementAt(road, Clamp(chainage, 0.0, Length(road))).curvature;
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

RoadProjection Project(const Road &road, const QPointF &point)
{
    RoadProjection best;
    best.distance = std::numeric_limits<double>::infinity();
    for (const PlanElement &element : road.plan) {
        const double u = NearestOn(element, point);
        const QPointF nearest = PointOn(element, u);
        const double distance = Norm(point - nearest);
        if (distance < best.distance) {
            best.chainage = element.startChainage + u;
            best.offset = Cross(Direction(HeadingOn(element, u)), point - nearest);
            best.distance = distance;
        }
    }
    if (road.plan.empty()) {
        best.distance = road.centreline.empty() ? 0.0 : Norm(point - road.centreline.front());
        best.offset = 0.0;
    }
    return best;
}

const Structure *StructureAt(const Road &road, double chainage)
{
    for (const Structure &structure : road.structures) {
        if (chainage >= structure.startChainage && chainage <= structure.endChainage)
            return &structure;
    }
    return nullptr;
}

double LaneWidth(const Road &road)
{
    return road.lanes > 0 ? road.width / road.lanes : road.width;
}

double FirstLaneOffset(const Road &road, bool reverse)
{
    const double laneWidth = LaneWidth(road);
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
    const double scaled = std::round(std::abs(chainage) * scale);
    const double perKilometre = 1000.0 * scale;
    const double kilometres = std::floor(scaled / perKilometre);
    const double metres = (scaled - kilometres * perKilometre) / scale;
    const int width = decimals > 0 ? 4 + decimals : 3;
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
        if (metres >= 1000.0)
            return false;
        chainage = match.captured(2).toDouble() * 1000.0 + metres;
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

} // namespace scene
