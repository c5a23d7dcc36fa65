// SPDX-License-Identifier: BSD-3-Clause
#include "pelta/MathUtils.h"

#include <cmath>

namespace pelta {

// Compares doubles with an absolute tolerance: at eps 0.5, 1.0 equals 1.5 but is less than 1.6.
bool MathUtils::IsEqual(double a, double b, double eps)
{
    return !IsLessThan(a, b, eps) && !IsGreaterThan(a, b, eps);
}

bool MathUtils::IsLessThan(double a, double b, double eps)
{
    return a < b - eps;
}

bool MathUtils::IsGreaterThan(double a, double b, double eps)
{
    return a > b + eps;
}

} // namespace pelta
