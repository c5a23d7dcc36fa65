// SPDX-License-Identifier: BSD-3-Clause
#include "InspectorValues.h"

#include <limits>

namespace roamhost {

// Turns points into places along roads and back, and reduces a list of numbers to the one they
// share. RoadPlaceOf projects the point in plan onto each road that has a plan, keeps the nearest,
// and takes height as z minus the surface there: z 12 over a surface at 10 gives 2. PointAt goes
// the other way from the same surface lookup, adding the height back.
std::optional<RoadPlace> RoadPlaceOf(const scene::RoadProject &project, const Vec3 &point)
{
    std::optional<RoadPlace> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    const QPointF plan(point.x, point.y);
    for (size_t i = 0; i < project.roads.size(); ++i) {
        const scene::Road &road = project.roads[i];
        if (road.plan.empty())
            continue;
        const scene::RoadProjection projection = scene::Project(road, plan);
        // Strictly nearer, so the earlier of two equally near roads stays; the negated test also
        // passes over a NaN distance.
        if (!(projection.distance < bestDistance))
            continue;
        bestDistance = projection.distance;
        const scene::SurfacePoint surface =
            scene::SurfaceAt(road, projection.chainage, projection.offset);
        best =
            RoadPlace{int(i), projection.chainage, projection.offset, point.z - surface.elevation};
    }
    return best;
}

std::optional<Vec3> PointAt(const scene::RoadProject &project, const RoadPlace &place)
{
    // A default RoadPlace has road -1 and ends here.
    if (place.road < 0 || size_t(place.road) >= project.roads.size())
        return std::nullopt;
    const scene::Road &road = project.roads[size_t(place.road)];
    if (road.plan.empty())
        return std::nullopt;
    const scene::SurfacePoint surface = scene::SurfaceAt(road, place.chainage, place.offset);
    return Vec3(surface.plan.x(), surface.plan.y(), surface.elevation + place.height);
}

std::optional<double> CommonValue(const std::vector<double> &values)
{
    if (values.empty())
        return std::nullopt;
    for (double value : values) {
        if (!(value == values.front())) // also NaN
            return std::nullopt;
    }
    return values.front();
}

} // namespace roamhost
