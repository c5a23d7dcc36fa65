// SPDX-License-Identifier: BSD-3-Clause
#include "KeyframeTiming.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace quilo {

namespace {
// Viridis at 0, 1/8, ..., 1.
constexpr QColor kScaleStops[] = {QColor(68, 1, 84),    QColor(71, 45, 123),  QColor(59, 82, 139),
                                  QColor(44, 114, 142), QColor(33, 144, 140), QColor(39, 173, 129),
                                  QColor(93, 200, 99),  QColor(170, 220, 50), QColor(253, 231, 37)};
constexpr double kKilometresPerHourPerMetrePerSecond = 3.6;
// Nine stops bound eight equal intervals of the scale.
constexpr int kStopCount = int(std::size(kScaleStops));

// Rounds to the nearest integer: halfway from 68 to 71 is 69.5, which gives 70.
int Blend(int from, int to, double fraction)
{
    return int(std::lround(from + (to - from) * fraction));
}

using KeyframeIterator = std::map<double, CameraPositionParam>::const_iterator;

// Eye speed over each pair of consecutive keyframes from first to last, in time order.
std::vector<double> SegmentSpeeds(KeyframeIterator first, KeyframeIterator last)
{
    std::vector<double> speeds;
    // std::next must not be applied to the end of an empty range. A single keyframe passes this
    // test and yields no speeds either.
    if (first == last)
        return speeds;
    // Map keys are distinct and ascending, so the divisor is above zero.
    for (auto from = first, to = std::next(from); to != last; ++from, ++to)
        speeds.push_back(EyeDistance(from->second, to->second) / (to->first - from->first));
    return speeds;
}

TimeSpans SpansOf(KeyframeIterator first, KeyframeIterator last, double jumpHalfWidth)
{
    TimeSpans spans;
    const std::vector<double> speeds = SegmentSpeeds(first, last);
    if (speeds.empty())
        return spans;
    // n speeds make n spans and at most n - 1 marks.
    spans.reserve(speeds.size() * 2);
    auto keyframe = first;
    for (double speed : speeds) {
        const double start = keyframe->first;
        ++keyframe;
        spans.emplace_back(start, keyframe->first, SpeedStripColour(speed));
    }
    // Drawn after the speeds, so a mark stays on top of both neighbours.
    keyframe = std::next(first);
    // speeds[i - 1] and speeds[i] meet at keyframe i, so the walk starts at the second keyframe,
    // and the first and last never get a mark.
    for (size_t i = 1; i < speeds.size(); ++i, ++keyframe) {
        const double slower = std::min(speeds[i - 1], speeds[i]);
        const double faster = std::max(speeds[i - 1], speeds[i]);
        // Multiplying instead of dividing copes with a standing eye: any movement beside speed 0
        // is a jump, two standing segments are not. Next to 5 m/s, 16 is marked and 15 is not.
        if (faster > kSpeedJumpFactor * slower) {
            spans.emplace_back(std::max(0.0, keyframe->first - jumpHalfWidth),
                               keyframe->first + jumpHalfWidth, kSpeedJumpColor);
        }
    }
    return spans;
}
} // namespace

double EyeDistance(const CameraPositionParam &from, const CameraPositionParam &to)
{
    return std::hypot(to.eye.x - from.eye.x, to.eye.y - from.eye.y, to.eye.z - from.eye.z);
}

QColor SpeedStripColour(double metresPerSecond)
{
    double position = metresPerSecond / kSpeedStripFastest;
    // A standing eye, a backward step and NaN go to the slow end.
    if (!(position > 0.0))
        position = 0.0;
    position = std::min(position, 1.0) * (kStopCount - 1);
    // Capped so that stop + 1 exists. At the fastest speed position is 8, so stop is 7 and
    // fraction 1, which gives the last colour exactly. Half that speed gives position 4, the
    // middle stop.
    const int stop = std::min(int(position), kStopCount - 2);
    const double fraction = position - stop;
    const QColor &from = kScaleStops[stop];
    const QColor &to = kScaleStops[stop + 1];
    return QColor(Blend(from.red(), to.red(), fraction), Blend(from.green(), to.green(), fraction),
                  Blend(from.blue(), to.blue(), fraction), kSpeedStripAlpha);
}

std::vector<std::pair<double, QColor>> SpeedStripLegend()
{
    std::vector<std::pair<double, QColor>> stops;
    const double fastest = kSpeedStripFastest * kKilometresPerHourPerMetrePerSecond;
    // The small tolerance keeps the last stop, 120 km/h, when converting to m/s and back rounds
    // slightly below it.
    for (int i = 0; i * kSpeedLegendStep <= fastest + 1e-9; ++i) {
        const double kilometresPerHour = i * kSpeedLegendStep;
        stops.emplace_back(
            kilometresPerHour,
            SpeedStripColour(kilometresPerHour / kKilometresPerHourPerMetrePerSecond));
    }
    return stops;
}

TimeSpans SpeedStripSpans(const std::map<double, CameraPositionParam> &keyframes,
                          double jumpHalfWidth)
{
    return SpansOf(keyframes.begin(), keyframes.end(), jumpHalfWidth);
}

// Each new time builds on the previous new time. Eyes 20 m and then 0 m apart, at 10 m/s from time
// 3, give 3, 5 and 5.1. The speed is a divisor and must be above zero.
std::map<double, CameraPositionParam> RetimedKeyframes(
    const std::map<double, CameraPositionParam> &keyframes, double metresPerSecond)
{
    std::map<double, CameraPositionParam> retimed;
    if (keyframes.empty())
        return retimed;
    auto previous = keyframes.begin();
    double time = previous->first;
    retimed.emplace_hint(retimed.end(), time, previous->second);
    for (auto current = std::next(previous); current != keyframes.end(); ++previous, ++current) {
        double gap = EyeDistance(previous->second, current->second) / metresPerSecond;
        // Coincident eyes, or a step too small to tell the times apart.
        if (!(time + gap > time))
            gap = kRetimeMinimalGap;
        // The time has to rise at each step, because the map would drop a keyframe whose time is
        // already taken.
        time += gap;
        retimed.emplace_hint(retimed.end(), time, current->second);
    }
    return retimed;
}

} // namespace quilo
