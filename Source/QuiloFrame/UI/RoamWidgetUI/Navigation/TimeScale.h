// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include "RoamWidgetUtils.h"

namespace quilo {

// The one time scale of the timeline: the ruler layout at each zoom level, and
// time to content position and back. RoamWidgetUtils hands it to hosts.
class TimeScale
{
public:
    TimeScale() = delete;

    // Where the indicator and the player bar's seconds field stop, seconds.
    static constexpr double kLatestTime = 86399.99;

    // The ruler layout at zoomLevel: levels below the smallest take the smallest's,
    // above the largest the largest's. False between two levels, config unchanged, unless
    // fine zoom is on: then a level between two has the lower one's layout with its ticks
    // spread, so that pixels per second grow steadily from the lower level's to the upper's.
    static bool Configure(float zoomLevel, TimeRulerConfiguration &config);
    // Fine zoom, for the whole process; off until a host turns it on.
    static void SetFineZoom(bool enabled);
    static bool IsFineZoomEnabled();
    // Pixels per second at zoomLevel, as Configure lays it out.
    static double PixelsPerSecond(float zoomLevel);
    // The pixel of time, rounded half away from zero.
    static int Position(double time, float zoomLevel);
    // The time of the tick nearest position.
    static double Time(int position, float zoomLevel);
    // Clock parts of a time: minutes, seconds and milliseconds; or hours to milliseconds.
    static void Sections(float time, int &minutes, int &seconds, double &milliseconds);
    static void Sections(float time, int &hours, int &minutes, int &seconds, int &milliseconds);
    static double Seconds(int minutes, int seconds, double milliseconds);
};

} // namespace quilo
