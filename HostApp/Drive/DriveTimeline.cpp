// SPDX-License-Identifier: BSD-3-Clause
#include "DriveTimeline.h"

#include <cmath>
#include <limits>

namespace drive {

namespace {

// Drops the height, so the distances measured below are plan distances and a drive's eye height
// does not affect them.
QPointF Plan(const pelta::Vector3d &v)
{
    return QPointF(v.x, v.y);
}

double Distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Where along the segment from a to b (0..1) it comes nearest to point.
double NearestFraction(const QPointF &a, const QPointF &b, const QPointF &point)
{
    const QPointF along = b - a;
    const double lengthSquared = QPointF::dotProduct(along, along);
    // Two keyframes with the same plan position give a segment without length; the start stands
    // for it, which avoids dividing by zero.
    if (lengthSquared <= 0.0)
        return 0.0;
    // Projects the point on the segment: from (0,0) to (10,0), the point (4,3) gives 40 / 100 =
    // 0.4. A point past an end is clamped to that end.
    const double t = QPointF::dotProduct(point - a, along) / lengthSquared;
    return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
}

} // namespace

RoadPosition NearestRoad(const scene::RoadProject &project, const QPointF &point)
{
    RoadPosition nearest;
    for (size_t i = 0; i < project.roads.size(); ++i) {
        const scene::RoadProjection at = scene::Project(project.roads[i], point);
        // The first road is taken whatever its distance; a later one must be strictly nearer, so a
        // tie keeps the lower index. Without roads the index stays -1.
        if (nearest.road < 0 || at.distance < nearest.at.distance) {
            nearest.road = static_cast<int>(i);
            nearest.at = at;
        }
    }
    return nearest;
}

int RoadOfScheme(const scene::RoadProject &project, const Keyframes &keyframes)
{
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    if (keyframes.empty())
        return best;
    // Comparing sums ranks the roads as averages would, since each road is measured against the
    // same keyframes.
    for (size_t i = 0; i < project.roads.size(); ++i) {
        double total = 0.0;
        for (const auto &keyframe : keyframes)
            total += scene::Project(project.roads[i], Plan(keyframe.second.eye)).distance;
        if (total < bestDistance) {
            bestDistance = total;
            best = static_cast<int>(i);
        }
    }
    return best;
}

std::optional<QPointF> EyeAt(const Keyframes &keyframes, double time)
{
    if (keyframes.empty())
        return std::nullopt;
    // upper_bound finds the first keyframe strictly later than time, so a time exactly on a
    // keyframe gets fraction 0 from that keyframe. Map keys are distinct, so the division below
    // has no zero divisor.
    const auto after = keyframes.upper_bound(time);
    if (after == keyframes.begin())
        return Plan(after->second.eye);
    if (after == keyframes.end())
        return Plan(keyframes.rbegin()->second.eye);
    const auto before = std::prev(after);
    const double fraction = (time - before->first) / (after->first - before->first);
    const QPointF from = Plan(before->second.eye);
    return from + fraction * (Plan(after->second.eye) - from);
}

std::optional<double> TimeNearestChainage(const scene::Road &road, const Keyframes &keyframes,
                                          double chainage)
{
    if (keyframes.empty())
        return std::nullopt;
    const QPointF station = scene::PointAt(road, chainage);
    // Starting from the first keyframe gives a scheme with a single keyframe its answer, as the
    // loop then has no segment to visit.
    double bestTime = keyframes.begin()->first;
    double bestDistance = Distance(Plan(keyframes.begin()->second.eye), station);
    for (auto it = keyframes.begin(); std::next(it) != keyframes.end(); ++it) {
        const auto next = std::next(it);
        const QPointF a = Plan(it->second.eye);
        const QPointF b = Plan(next->second.eye);
        const double fraction = NearestFraction(a, b, station);
        const double distance = Distance(a + fraction * (b - a), station);
        // Strictly less, so equal distances keep the earlier time. A fraction of 0.25 between
        // keyframes at 10 s and 14 s gives 11 s.
        if (distance < bestDistance) {
            bestDistance = distance;
            bestTime = it->first + fraction * (next->first - it->first);
        }
    }
    return bestTime;
}

QString ChainageLabel(const QString &roadName, double chainage)
{
    // One arg() call with all the strings replaces them in a single pass, so a "%2" inside a road
    // name is left alone.
    return QStringLiteral("%1  %2  %3 m")
        .arg(roadName, scene::FormatChainage(chainage, 1), QString::number(chainage, 'f', 1));
}

QString ChainageLabel(const scene::Road &road, double chainage)
{
    return QStringLiteral("%1  %2  %3")
        .arg(road.name, scene::FormatStation(road, chainage),
             scene::FormatDistance(road, chainage));
}

QString FreeSchemeName(const QString &base, const std::function<bool(const QString &)> &isFree)
{
    if (isFree(base))
        return base;
    // Ends when isFree accepts a name, so the callback must do so for some number.
    for (int n = 2;; ++n) {
        const QString name = QStringLiteral("%1 %2").arg(base).arg(n);
        if (isFree(name))
            return name;
    }
}

} // namespace drive
