#include "NumberChecks.h"

#include <cmath>

namespace scene {

const char *NumberProblem(double value, Quantity quantity)
{
    if (!std::isfinite(value))
        return "is not finite";
    switch (quantity) {
    case Quantity::Length:
        if (value < 0.0)
            return "is negative";
        break;
    case Quantity::Radius:
    case Quantity::Speed:
    case Quantity::Width:
        if (!(value > 0.0))
            return "is not positive";
        break;
    case Quantity::Coordinate:
    case Quantity::Elevation:
    case Quantity::Station:
        break;
    }
    return nullptr;
}

} // namespace scene
