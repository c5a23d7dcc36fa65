// SPDX-License-Identifier: BSD-3-Clause
#include "CameraNavigation.h"

#include "Vec3.h"

#include <algorithm>
#include <cmath>

namespace roamhost {

namespace {
// Turns navigation steps into new camera positions, with z as the vertical. Each step takes a
// camera and returns a changed copy, and no state is kept between calls. Orbit and Dolly hold the
// target and move the eye, Look holds the eye and swings the target, and Fly, Pan and Walk shift
// both by one vector, which keeps direction and distance.
constexpr double kMaxElevation = 1.5533; // 89 degrees, radians
constexpr double kMinDistance = 1.0;     // metres from eye to target
const Vec3 kUp(0.0, 0.0, 1.0);

// Starts from a copy, so the camera's other fields, its up vector among them, carry over.
quilo::CameraPositionParam Placed(const quilo::CameraPositionParam &camera, const Vec3 &eye,
                                  const Vec3 &target)
{
    quilo::CameraPositionParam moved = camera;
    moved.eye = eye.ToVector3d();
    moved.target = target.ToVector3d();
    return moved;
}

// Level unit vectors ahead and to the right of the line of sight.
void LevelAxes(const quilo::CameraPositionParam &camera, Vec3 &ahead, Vec3 &right)
{
    const Vec3 sight = Vec3(camera.target) - Vec3(camera.eye);
    ahead = Normalized(Vec3(sight.x, sight.y, 0.0));
    if (Length(ahead) == 0.0)
        ahead = Normalized(Vec3(camera.up.x, camera.up.y, 0.0)); // looking straight down
    // Reached when the up vector has no level part either; any level direction will do then.
    if (Length(ahead) == 0.0)
        ahead = Vec3(0.0, 1.0, 0.0);
    // The order of the factors matters: ahead along +y gives right along +x.
    right = Cross(ahead, kUp);
}
} // namespace

// Works in angles around the target: the eye's azimuth and elevation are changed and the distance
// kept. Elevation stops at 89 degrees, so 80 plus 15 gives 89; straight above the target, sight
// and up would be parallel.
quilo::CameraPositionParam Orbit(const quilo::CameraPositionParam &camera, double yaw, double pitch)
{
    const Vec3 target(camera.target);
    const Vec3 offset = Vec3(camera.eye) - target;
    const double distance = Length(offset);
    if (distance == 0.0)
        return camera;
    const double azimuth = std::atan2(offset.y, offset.x) + yaw;
    // The inner clamp guards asin, which gives NaN if rounding takes the ratio just past 1.
    const double elevation =
        std::clamp(std::asin(std::clamp(offset.z / distance, -1.0, 1.0)) + pitch, -kMaxElevation,
                   kMaxElevation);
    const Vec3 eye = target
                     + Vec3(std::cos(elevation) * std::cos(azimuth),
                            std::cos(elevation) * std::sin(azimuth), std::sin(elevation))
                           * distance;
    quilo::CameraPositionParam moved = Placed(camera, eye, target);
    // Up is set back to vertical, which takes out any roll.
    moved.up = kUp.ToVector3d();
    return moved;
}

// Orbit with the roles of eye and target swapped. The angles are those of the sight, so a positive
// pitch looks higher, while in Orbit it raises the eye.
quilo::CameraPositionParam Look(const quilo::CameraPositionParam &camera, double yaw, double pitch)
{
    const Vec3 eye(camera.eye);
    const Vec3 sight = Vec3(camera.target) - eye;
    const double distance = Length(sight);
    if (distance == 0.0)
        return camera;
    const double azimuth = std::atan2(sight.y, sight.x) + yaw;
    const double elevation =
        std::clamp(std::asin(std::clamp(sight.z / distance, -1.0, 1.0)) + pitch, -kMaxElevation,
                   kMaxElevation);
    const Vec3 target = eye
                        + Vec3(std::cos(elevation) * std::cos(azimuth),
                               std::cos(elevation) * std::sin(azimuth), std::sin(elevation))
                              * distance;
    quilo::CameraPositionParam moved = Placed(camera, eye, target);
    moved.up = kUp.ToVector3d();
    return moved;
}

quilo::CameraPositionParam Fly(const quilo::CameraPositionParam &camera, double forward)
{
    const Vec3 sight = Normalized(Vec3(camera.target) - Vec3(camera.eye));
    // With eye and target in one place there is no line of sight, so the step is taken on the
    // level.
    if (Length(sight) == 0.0)
        return Walk(camera, forward, 0.0, 0.0);
    const Vec3 shift = sight * forward;
    return Placed(camera, Vec3(camera.eye) + shift, Vec3(camera.target) + shift);
}

quilo::CameraPositionParam Pan(const quilo::CameraPositionParam &camera, double right, double up)
{
    const Vec3 eye(camera.eye);
    const Vec3 target(camera.target);
    const Vec3 forward = Normalized(target - eye);
    Vec3 side = Normalized(Cross(forward, Vec3(camera.up)));
    // The side vector vanishes when the sight runs along the up vector, as in a view straight down
    // with a vertical up; the y axis then stands in for up.
    if (Length(side) == 0.0)
        side = Normalized(Cross(forward, Vec3(0.0, 1.0, 0.0)));
    // Perpendicular to the sight, unlike camera.up, which may lean along it; the shift therefore
    // brings the eye no nearer to what it looks at.
    const Vec3 lift = Cross(side, forward);
    const Vec3 shift = side * right + lift * up;
    return Placed(camera, eye + shift, target + shift);
}

quilo::CameraPositionParam Dolly(const quilo::CameraPositionParam &camera, double factor)
{
    const Vec3 target(camera.target);
    const Vec3 offset = Vec3(camera.eye) - target;
    const double distance = Length(offset);
    // A factor of 0, a negative one or NaN leaves the camera as it is.
    if (distance == 0.0 || !(factor > 0))
        return camera;
    // A factor below 1 moves closer, but not past the minimum: 5 m times 0.1 gives 1 m, not 0.5.
    const double wanted = std::max(kMinDistance, distance * factor);
    return Placed(camera, target + offset * (wanted / distance), target);
}

quilo::CameraPositionParam Walk(const quilo::CameraPositionParam &camera, double forward,
                                double right, double up)
{
    Vec3 ahead;
    Vec3 side;
    LevelAxes(camera, ahead, side);
    // Forward is level whatever the pitch, so walking while looking down loses no height; up
    // follows the vertical, not the camera's up vector.
    const Vec3 shift = ahead * forward + side * right + kUp * up;
    return Placed(camera, Vec3(camera.eye) + shift, Vec3(camera.target) + shift);
}

} // namespace roamhost
