// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QString>

#include <cmath>

// The sane range of every number a person or a file gives the host: the dialogs, the command
// line and the readers all check against this one table, and their messages state the range.
namespace limits {

// A closed range; NaN lies in none.
struct Range
{
    double low = 0.0;
    double high = 0.0;

    constexpr bool Contains(double value) const { return value >= low && value <= high; }
};

constexpr Range kSpeed{1.0, 300.0};             // km/h
constexpr Range kEyeHeight{0.1, 1000.0};        // m above the road
constexpr Range kTargetHeight{-1000.0, 1000.0}; // m above the road, below it when negative
constexpr Range kTargetDistance{1.0, 10000.0};  // m ahead
constexpr Range kChordTolerance{0.001, 10.0};   // m
// A lateral offset may reach this far past the edge of the paved road, either side (m).
constexpr double kOffsetBeyondRoad = 1000.0;
// The latest time the panel's editor reaches (s); a generated keyframe must lie within it.
constexpr double kLatestKeyframeTime = 86399.99;
constexpr Range kExportSide{16.0, 8192.0};    // px, each side of an exported frame
constexpr Range kFramesPerSecond{1.0, 240.0}; // of an export
// Every coordinate and elevation of a road file within this of the origin (m), 10,000 km.
constexpr double kCoordinateReach = 1e7;
constexpr Range kCoordinate{-kCoordinateReach, kCoordinateReach};
constexpr double kLongestRoad = 1e6;            // m of centreline, 1,000 km
constexpr Range kRoadWidth{0.1, 1000.0};        // m of paved width
constexpr Range kRadius{0.0, kCoordinateReach}; // m; 0 leaves a corner
constexpr double kSteepestGrade = 1.0;          // rise over run of a road's profile, 100 %
constexpr Range kCardDuration{0.1, 3600.0};     // s, a storyboard's title card
constexpr Range kCrossFade{0.0, 60.0};          // s, between two shots of a storyboard

// The offsets a drive on a road of width may keep: within its corridor and a kilometre more.
constexpr Range OffsetRange(double roadWidth)
{
    return {-0.5 * roadWidth - kOffsetBeyondRoad, 0.5 * roadWidth + kOffsetBeyondRoad};
}

// A bound as the messages give it: plain digits, no exponent below 10 digits.
inline QString Number(double value)
{
    return QString::number(value, 'g', 10);
}

} // namespace limits
