// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QuiloRoam/CameraPositionParam.h>

#include <QColor>

#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace quilo {

// Camera speed over a fly-through and its retiming. Store coordinates are metres,
// so speeds are metres per second.

// The speed strip's colour scale: the viridis ramp, dark violet for a standing eye to yellow
// at kSpeedStripFastest, linear in speed so that road speeds 20 km/h apart (60 and 100 km/h
// far apart) differ clearly in hue, while lightness still grows with speed. Translucent, so
// that the row's highlight and the markers stay legible. Faster speeds take the end colour.
constexpr double kSpeedStripFastest = 120.0 / 3.6; // m/s (120 km/h)
constexpr int kSpeedStripAlpha = 144;
// The legend's stops: every this many km/h from 0 to the fast end.
constexpr double kSpeedLegendStep = 20.0; // km/h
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
// The legend of the scale: km/h, ascending, with the colour of that speed.
std::vector<std::pair<double, QColor>> SpeedStripLegend();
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
