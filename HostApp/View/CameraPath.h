#pragma once

#include "Vec3.h"

#include <QuiloRoam/CameraPositionParam.h>

#include <map>
#include <optional>
#include <vector>

namespace roamhost {

// How the camera moves between two keyframes.
enum class CameraInterpolation {
    Smooth, // centripetal Catmull-Rom through the keyframe eyes and targets
    Linear, // straight lines between keyframes
};

using Keyframes = std::map<double, quilo::CameraPositionParam>;

// The camera of a fly-through at time t: before the first keyframe the first camera, after the
// last the last one, exactly the stored camera at a keyframe's time, and in between eye and
// target interpolated as asked, up blended and normalised. No keyframes: nothing.
std::optional<quilo::CameraPositionParam> CameraAt(const Keyframes &keyframes, double t,
                                                   CameraInterpolation interpolation);

// The time of the last keyframe, 0 without keyframes.
double LastKeyframeTime(const Keyframes &keyframes);

// Points along the eye's path from the first keyframe to the last, at most about maxPoints,
// every keyframe's eye among them.
std::vector<Vec3> SampleEyePath(const Keyframes &keyframes, CameraInterpolation interpolation,
                                int maxPoints);

} // namespace roamhost
