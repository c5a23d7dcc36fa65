// SPDX-License-Identifier: BSD-3-Clause
#include "TimeScale.h"

#include <pelta/Constants.h>
#include <pelta/MathUtils.h>

#include <QTime>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace quilo {

namespace {
struct ZoomLayout
{
    double zoomLevel;
    TimeRulerConfiguration config; // medium, long, spacing, duration, labels
};

// The levels with a layout of their own, smallest first.
constexpr ZoomLayout kLayouts[] = {
    {0.125, {5, 10, 8, 2.0f, 10}}, {0.25, {5, 10, 8, 1.0f, 10}}, {0.5, {0, 5, 16, 1.0f, 5}},
    {1.0, {0, 5, 16, 0.2f, 5}},    {2.0, {0, 5, 16, 0.1f, 5}},   {4.0, {0, 1, 80, 0.1f, 1}},
    {8.0, {0, 1, 80, 0.1f, 1}},
};

bool g_fineZoom = false;

double LayoutPixelsPerSecond(const TimeRulerConfiguration &config)
{
    return config.tickSpacing / double(config.tickDuration);
}

// The layout strictly between two levels with layouts of their own: the lower level's, its
// ticks spread so that pixels per second grow geometrically with the zoom level, in whole
// pixels between ticks.
TimeRulerConfiguration LayoutBetween(const ZoomLayout &lower, const ZoomLayout &upper, double zoom)
{
    const double share =
        std::log(zoom / lower.zoomLevel) / std::log(upper.zoomLevel / lower.zoomLevel);
    const double lowerScale = LayoutPixelsPerSecond(lower.config);
    const double upperScale = LayoutPixelsPerSecond(upper.config);
    const double scale = lowerScale * std::pow(upperScale / lowerScale, share);
    TimeRulerConfiguration config = lower.config;
    const double spacing = std::floor(scale * double(config.tickDuration) + 1e-9);
    config.tickSpacing = std::max(lower.config.tickSpacing, int(spacing));
    return config;
}

// Truncates toward zero. Values past the int range (times far outside the
// timeline, which a host may still pass in) saturate instead of being undefined.
int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Rounds half away from zero, as the ruler does on both sides of time 0.
int RoundHalfAwayFromZero(double value)
{
    const int magnitude = TruncateToInt(std::fabs(value) + 0.5);
    return value > 0 ? magnitude : -magnitude;
}
} // namespace

bool TimeScale::Configure(float zoomLevel, TimeRulerConfiguration &config)
{
    using pelta::MathUtils;
    const double zoom = zoomLevel;
    const double eps = pelta::Constants::FLOAT_EPS;
    const ZoomLayout &smallest = *std::begin(kLayouts);
    const ZoomLayout &largest = *std::prev(std::end(kLayouts));
    const ZoomLayout *pLayout = nullptr;
    if (MathUtils::IsEqual(zoom, smallest.zoomLevel, eps)
        || MathUtils::IsLessThan(zoom, smallest.zoomLevel, eps)) {
        pLayout = &smallest;
    } else if (MathUtils::IsEqual(zoom, largest.zoomLevel, eps)
               || MathUtils::IsGreaterThan(zoom, largest.zoomLevel, eps)) {
        pLayout = &largest;
    } else {
        for (const ZoomLayout &layout : kLayouts) {
            if (MathUtils::IsEqual(zoom, layout.zoomLevel, eps)) {
                pLayout = &layout;
                break;
            }
        }
    }
    if (pLayout) {
        config = pLayout->config;
        return true;
    }
    if (!g_fineZoom || !std::isfinite(zoom))
        return false;
    for (auto it = std::begin(kLayouts); std::next(it) != std::end(kLayouts); ++it) {
        if (zoom > it->zoomLevel && zoom < std::next(it)->zoomLevel) {
            config = LayoutBetween(*it, *std::next(it), zoom);
            return true;
        }
    }
    return false;
}

void TimeScale::SetFineZoom(bool enabled)
{
    g_fineZoom = enabled;
}

bool TimeScale::IsFineZoomEnabled()
{
    return g_fineZoom;
}

double TimeScale::PixelsPerSecond(float zoomLevel)
{
    TimeRulerConfiguration config;
    Configure(zoomLevel, config);
    return LayoutPixelsPerSecond(config);
}

int TimeScale::Position(double time, float zoomLevel)
{
    // The layout of the last level asked for is kept: a row places thousands of markers at one
    // level, and finding the layout costs more than placing one.
    static float s_zoomLevel = std::numeric_limits<float>::quiet_NaN();
    static bool s_fineZoom = false;
    static TimeRulerConfiguration s_config;
    if (!(zoomLevel == s_zoomLevel) || s_fineZoom != g_fineZoom) {
        s_config = TimeRulerConfiguration();
        Configure(zoomLevel, s_config);
        s_zoomLevel = zoomLevel;
        s_fineZoom = g_fineZoom;
    }
    const TimeRulerConfiguration &config = s_config;
    // tickDuration is widened from float on purpose: rounding absorbs its noise.
    const double v = time / double(config.tickDuration) * config.tickSpacing;
    return RoundHalfAwayFromZero(v);
}

double TimeScale::Time(int position, float zoomLevel)
{
    TimeRulerConfiguration config;
    Configure(zoomLevel, config);
    const int ticks = RoundHalfAwayFromZero(double(position) / config.tickSpacing);
    return ticks * double(config.tickDuration);
}

void TimeScale::Sections(float time, int &minutes, int &seconds, double &milliseconds)
{
    minutes = 0;
    seconds = 0;
    milliseconds = 0.0;
    minutes = TruncateToInt(time / 60.0f);
    float rest = time - float(minutes) * 60.0f;
    if (rest > 0.0f)
        seconds = TruncateToInt(rest);
    rest = rest - float(seconds);
    if (!pelta::MathUtils::IsLessThan(rest, 0.0, pelta::Constants::FLOAT_EPS))
        milliseconds = double(rest) * 1000.0;
}

void TimeScale::Sections(float time, int &hours, int &minutes, int &seconds, int &milliseconds)
{
    hours = 0;
    minutes = 0;
    seconds = 0;
    milliseconds = 0;
    const int ms = TruncateToInt(time * 1000.0f);
    const QTime clock = QTime(0, 0, 0, 0).addMSecs(ms);
    hours = clock.hour();
    minutes = clock.minute();
    seconds = clock.second();
    milliseconds = clock.msec();
}

double TimeScale::Seconds(int minutes, int seconds, double milliseconds)
{
    return minutes * 60.0 + seconds * 1.0 + milliseconds * 0.001;
}

} // namespace quilo
