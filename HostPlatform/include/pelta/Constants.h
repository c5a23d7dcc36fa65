// SPDX-License-Identifier: BSD-3-Clause
#pragma once

namespace pelta {

struct Constants
{
    // Tolerance for values that went through a float; far below the 0.125 gap
    // between the smallest zoom levels.
    static constexpr double FLOAT_EPS = 1e-6;
    static constexpr double DOUBLE_EPS = 1e-12;
};

} // namespace pelta
