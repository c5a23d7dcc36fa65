#include "NumberChecks.h"

#include "Limits.h"

#include <cmath>

namespace scene {

// The texts below state these bounds.
static_assert(limits::kLongestRoad == 1e6 && limits::kCoordinateReach == 1e7);
static_assert(limits::kSpeed.low == 1.0 && limits::kSpeed.high == 300.0);
static_assert(limits::kRoadWidth.low == 0.1 && limits::kRoadWidth.high == 1000.0);

const char *NumberProblem(double value, Quantity quantity)
{
    if (!std::isfinite(value))
        return "is not finite";
    // The bounds are the host's table of limits; the texts state them.
    switch (quantity) {
    case Quantity::Length:
        if (value < 0.0)
            return "is negative";
        if (value > limits::kLongestRoad)
            return "is longer than 1000000 m";
        break;
    case Quantity::Radius:
        if (!(value > 0.0))
            return "is not positive";
        break;
    case Quantity::Speed:
        if (!(value > 0.0))
            return "is not positive";
        if (!limits::kSpeed.Contains(value))
            return "is outside 1 to 300 km/h";
        break;
    case Quantity::Width:
        if (!(value > 0.0))
            return "is not positive";
        if (!limits::kRoadWidth.Contains(value))
            return "is outside 0.1 to 1000 m";
        break;
    case Quantity::Coordinate:
    case Quantity::Elevation:
    case Quantity::Station:
        if (!limits::kCoordinate.Contains(value))
            return "lies more than 10000000 m from the origin";
        break;
    }
    return nullptr;
}

} // namespace scene
