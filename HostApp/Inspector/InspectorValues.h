// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Scene/RoadModel.h"
#include "View/Vec3.h"

#include <optional>
#include <vector>

namespace roamhost {

// Where a point stands relative to the nearest road of a project: along it, across it (left
// positive) and above its surface there.
struct RoadPlace
{
    int road = -1; // index into the project's roads
    double chainage = 0.0;
    double offset = 0.0;
    double height = 0.0;
};

// The place of point relative to the project's nearest road; none without a road with a plan.
std::optional<RoadPlace> RoadPlaceOf(const scene::RoadProject &project, const Vec3 &point);
// The point at a place of a road; none when the project has no such road. Chainage outside
// the road is clamped to it, as the road model does.
std::optional<Vec3> PointAt(const scene::RoadProject &project, const RoadPlace &place);

// The value all of values share, or none when they differ or there are none.
std::optional<double> CommonValue(const std::vector<double> &values);

} // namespace roamhost
