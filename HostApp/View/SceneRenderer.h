// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Vec3.h"

class QPainter;

namespace quilo {
struct CameraPositionParam;
}

namespace roamhost {

class Projection;
struct SceneGeometry;

// Paints the scene as the projection's camera sees it: sky, level ground with its grid, the
// terrain mesh, and the scene's faces depth-sorted back to front, every polygon clipped at
// the near plane. The projection is in the scene's local coordinates: made from
// LocalCamera(camera, scene.origin).
void RenderScene(QPainter &painter, const Projection &projection, const SceneGeometry &scene);

// camera moved by -origin: the same view in coordinates relative to origin.
quilo::CameraPositionParam LocalCamera(const quilo::CameraPositionParam &camera,
                                       const Vec3 &origin);

// Image row of the horizon, or a value outside the image when the camera looks too far up
// or down to see it.
double HorizonRow(const Projection &projection);

} // namespace roamhost
