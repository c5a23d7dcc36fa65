// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <pelta/Vector3d.h>

#include <cmath>

namespace roamhost {

// A point or direction in the scene, metres, z up; the arithmetic the view maths needs.
struct Vec3
{
    // The coordinates start at zero, so a default Vec3 is the origin or a direction of no length.
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Vec3() = default;
    constexpr Vec3(double xValue, double yValue, double zValue) : x(xValue), y(yValue), z(zValue) {}
    // Explicit, so a pelta vector becomes a Vec3 just where the code says so; ToVector3d is the
    // way back.
    explicit Vec3(const pelta::Vector3d &v) : x(v.x), y(v.y), z(v.z) {}

    pelta::Vector3d ToVector3d() const { return {x, y, z}; }

    Vec3 operator+(const Vec3 &o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3 &o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 &operator+=(const Vec3 &o) { return *this = *this + o; }
    // Compares exactly: points a rounding error apart differ, and a NaN coordinate makes a vector
    // unequal even to itself.
    bool operator==(const Vec3 &o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vec3 &o) const { return !(*this == o); }
};

inline double Dot(const Vec3 &a, const Vec3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The order matters: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), swapped it gives (0, 0, -1).
inline Vec3 Cross(const Vec3 &a, const Vec3 &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline double Length(const Vec3 &v)
{
    return std::sqrt(Dot(v, v));
}

inline double Distance(const Vec3 &a, const Vec3 &b)
{
    return Length(a - b);
}

// v scaled to length 1; the zero vector stays zero.
inline Vec3 Normalized(const Vec3 &v)
{
    const double length = Length(v);
    // The test keeps a zero length out of the division; a NaN length fails it too and gives the
    // zero vector.
    return length > 0.0 ? v / length : Vec3();
}

// u is not clamped: 0 gives a, 0.5 the midpoint, and 1.5 runs past b by half the distance.
inline Vec3 Lerp(const Vec3 &a, const Vec3 &b, double u)
{
    return a + (b - a) * u;
}

} // namespace roamhost
