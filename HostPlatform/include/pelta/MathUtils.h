// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <pelta/pelta_export.h>

namespace pelta {

// Tolerant comparisons: for any a and b exactly one of the three holds.
class PELTA_EXPORT MathUtils
{
public:
    // a lies within eps of b.
    static bool IsEqual(double a, double b, double eps);
    // a is below b by more than eps.
    static bool IsLessThan(double a, double b, double eps);
    // a is above b by more than eps.
    static bool IsGreaterThan(double a, double b, double eps);
};

} // namespace pelta
