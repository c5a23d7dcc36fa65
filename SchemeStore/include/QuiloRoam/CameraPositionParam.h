// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <pelta/Vector3d.h>

namespace quilo {

// Where the roam camera stands at a keyframe, in the road model's coordinates: metres,
// x and y in plan, z up.
struct CameraPositionParam
{
    pelta::Vector3d eye;    // camera position
    pelta::Vector3d target; // the point the camera looks at
    pelta::Vector3d up;     // the camera's up direction

    bool operator==(const CameraPositionParam &other) const
    {
        return eye == other.eye && target == other.target && up == other.up;
    }
    bool operator!=(const CameraPositionParam &other) const { return !(*this == other); }
};

} // namespace quilo
