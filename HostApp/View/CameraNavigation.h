// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QuiloRoam/CameraPositionParam.h>

namespace roamhost {

// Moves of the view camera by mouse and keyboard, as pure functions of the camera.

// Turns the eye around the target: yaw about the vertical, pitch up or down (radians),
// stopping short of looking straight up or down.
quilo::CameraPositionParam Orbit(const quilo::CameraPositionParam &camera, double yaw,
                                 double pitch);
// Slides eye and target together across the line of sight by (right, up) metres.
quilo::CameraPositionParam Pan(const quilo::CameraPositionParam &camera, double right, double up);
// Moves the eye towards the target (factor < 1) or away (> 1), never closer than a metre.
quilo::CameraPositionParam Dolly(const quilo::CameraPositionParam &camera, double factor);
// Turns the line of sight about the standing eye: yaw about the vertical, pitch up or down
// (radians), stopping short of looking straight up or down; the distance to the target stays.
quilo::CameraPositionParam Look(const quilo::CameraPositionParam &camera, double yaw, double pitch);
// Moves eye and target together along the line of sight, climbing or diving as it points.
quilo::CameraPositionParam Fly(const quilo::CameraPositionParam &camera, double forward);
// Walks eye and target: forward along the level line of sight, right across it, up vertically.
quilo::CameraPositionParam Walk(const quilo::CameraPositionParam &camera, double forward,
                                double right, double up);

} // namespace roamhost
