// SPDX-License-Identifier: BSD-3-Clause
#include "NumberChecks.h"

#include "Limits.h"

#include <cmath>

namespace scene {

// Turns a number and its kind into null or a phrase that completes an error message. Finiteness is
// tested first and holds for every kind, Number included, so the range tests below see only finite
// values.
const char *NumberProblem(double value, Quantity quantity)
{
    if (!std::isfinite(value))
        return "is not finite";
    switch (quantity) {
    case Quantity::Length:
        if (value < 0.0)
            return "is negative";
        if (value > limits::kLongestRoad)
            return "is longer than 1,000 km";
        break;
    case Quantity::Radius:
    case Quantity::Speed:
    case Quantity::Width:
        // Comes before the upper and range tests, so a speed of 0 is reported as not positive
        // rather than as outside 1 to 300 km/h.
        if (!(value > 0.0))
            return "is not positive";
        if (quantity == Quantity::Speed && !limits::kSpeed.Contains(value))
            return "is outside 1 to 300 km/h";
        if (quantity == Quantity::Width && !limits::kRoadWidth.Contains(value))
            return "is outside 0.1 to 1000 m";
        if (quantity == Quantity::Radius && !(value <= limits::kCoordinateReach))
            return "is more than 10,000 km";
        break;
    case Quantity::Coordinate:
    case Quantity::Elevation:
    case Quantity::Station:
        if (!limits::kCoordinate.Contains(value))
            return "lies more than 10,000 km from the origin";
        break;
    case Quantity::Number:
        break;
    }
    return nullptr;
}

} // namespace scene
