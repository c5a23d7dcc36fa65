// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "View/Vec3.h"

#include <QuiloRoam/CameraPositionParam.h>
#include <QuiloRoam/KeyframeAttributes.h>

#include <map>
#include <optional>
#include <vector>

namespace roamhost {

// How the camera moves along the segments that the file leaves smooth.
enum class CameraInterpolation {
    Smooth, // centripetal Catmull-Rom through the keyframe eyes and targets
    Linear, // straight lines between keyframes
};

using Keyframes = std::map<double, quilo::CameraPositionParam>;
// By keyframe time; a keyframe that is missing has the default attributes.
using KeyframeAttributeMap = std::map<double, quilo::KeyframeAttributes>;

// A camera of the fly-through with the field of view it sees with.
struct PathCamera
{
    quilo::CameraPositionParam camera;
    double fieldOfView = quilo::KeyframeAttributes().fieldOfView; // vertical, degrees
};

// The attributes of the keyframe at time, the defaults when it has none.
const quilo::KeyframeAttributes &AttributesAt(const KeyframeAttributeMap &attributes, double time);

// Where a segment stands at u (0..1 of its duration) once eased: a cubic with slope
// 1 - easeIn where it leaves its first key and 1 - easeOut where it reaches the next, so
// 0/0 is no remap and 1/1 starts and ends at rest. Amounts outside 0..1 are clamped.
double EasedParameter(double u, double easeIn, double easeOut);

// The camera of a fly-through at time t: before the first keyframe the first camera, after the
// last the last one, exactly the stored camera at a keyframe's time, and in between as the
// segment's first keyframe says (smooth as smoothAs asks, linear, or held until the next
// keyframe), eased in time within the segment; up blended and normalised, the field of view
// blended along. No keyframes: nothing.
std::optional<PathCamera> CameraAt(const Keyframes &keyframes,
                                   const KeyframeAttributeMap &attributes, double t,
                                   CameraInterpolation smoothAs = CameraInterpolation::Smooth);
// The same without attributes: every segment as interpolation asks, without easing.
std::optional<quilo::CameraPositionParam> CameraAt(const Keyframes &keyframes, double t,
                                                   CameraInterpolation interpolation);

// How fast the eye moves at time t, metres per second: along the segment that t lies in
// (at a keyframe's time, the one that starts there); 0 outside the keyframes and on hold.
double EyeSpeedAt(const Keyframes &keyframes, const KeyframeAttributeMap &attributes, double t,
                  CameraInterpolation smoothAs = CameraInterpolation::Smooth);

// The time of the last keyframe, 0 without keyframes.
double LastKeyframeTime(const Keyframes &keyframes);

// Points along the eye's path from the first keyframe to the last, at most about maxPoints,
// every keyframe's eye among them.
std::vector<Vec3> SampleEyePath(const Keyframes &keyframes, const KeyframeAttributeMap &attributes,
                                CameraInterpolation smoothAs, int maxPoints);
std::vector<Vec3> SampleEyePath(const Keyframes &keyframes, CameraInterpolation interpolation,
                                int maxPoints);

} // namespace roamhost
