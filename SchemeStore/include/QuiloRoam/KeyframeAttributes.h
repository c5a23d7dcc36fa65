// SPDX-License-Identifier: BSD-3-Clause
#pragma once

namespace quilo {

// How the segment that starts at a keyframe is flown.
enum class KeyframeInterpolation { Smooth, Linear, Hold };

// What a keyframe holds besides its camera.
struct KeyframeAttributes
{
    double fieldOfView = 45.0; // vertical, degrees
    KeyframeInterpolation interpolation = KeyframeInterpolation::Smooth;
    double easeIn = 0.0;  // 0..1: how gently the segment leaves this key (speed 0 at 1)
    double easeOut = 0.0; // 0..1: how gently it arrives at the next key (speed 0 at 1)

    bool operator==(const KeyframeAttributes &other) const
    {
        return fieldOfView == other.fieldOfView && interpolation == other.interpolation
               && easeIn == other.easeIn && easeOut == other.easeOut;
    }
    bool operator!=(const KeyframeAttributes &other) const { return !(*this == other); }
};

} // namespace quilo
