// SPDX-License-Identifier: BSD-3-Clause
#pragma once

namespace pelta {

struct Vector3d
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vector3d() = default;
    Vector3d(double xValue, double yValue, double zValue) : x(xValue), y(yValue), z(zValue) {}

    bool operator==(const Vector3d &other) const
    {
        return x == other.x && y == other.y && z == other.z;
    }
    bool operator!=(const Vector3d &other) const { return !(*this == other); }
};

} // namespace pelta
