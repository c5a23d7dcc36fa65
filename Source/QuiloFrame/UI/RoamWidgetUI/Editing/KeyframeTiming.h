// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QuiloRoam/CameraPositionParam.h>

#include <QColor>

#include <map>
#include <tuple>
#include <vector>

namespace quilo {

// Camera speed over a fly-through and its retiming. Store coordinates are metres,
// so speeds are metres per second.

// The speed strip's colour scale: a viridis ramp, dark violet at the slow end to
// yellow at the fast end, logarithmic in speed and translucent so that the row's
// highlight and the markers stay legible. Speeds beyond the ends take the end colours.
constexpr double kSpeedStripSlowest = 1.0;  // m/s (3.6 km/h)
constexpr double kSpeedStripFastest = 64.0; // m/s (230 km/h)
constexpr int kSpeedStripAlpha = 112;
// A boundary where the speed changes by more than this factor is marked.
constexpr double kSpeedJumpFactor = 3.0;
constexpr QColor kSpeedJumpColor(232, 64, 32, 208);
// Coincident eyes are kept this far apart when a scheme is retimed.
constexpr double kRetimeMinimalGap = 0.1; // s

using TimeSpans = std::vector<std::tuple<double, double, QColor>>;

// Straight-line distance between the eyes of two cameras.
double EyeDistance(const CameraPositionParam &from, const CameraPositionParam &to);
// The scale's colour for a speed.
QColor SpeedStripColour(double metresPerSecond);
// One span per pair of consecutive keyframes, coloured by the eye's speed over it,
// then a jump mark reaching jumpHalfWidth seconds either side of every boundary
// where the speed jumps by more than kSpeedJumpFactor.
TimeSpans SpeedStripSpans(const std::map<double, CameraPositionParam> &keyframes,
                          double jumpHalfWidth);
// The keyframes moved so that the eye travels at metresPerSecond along the
// straight segments between their eyes: the first time and the order stay, and
// coincident eyes are kRetimeMinimalGap apart.
std::map<double, CameraPositionParam> RetimedKeyframes(
    const std::map<double, CameraPositionParam> &keyframes, double metresPerSecond);

} // namespace quilo
