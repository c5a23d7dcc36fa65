#pragma once

class QPainter;

namespace roamhost {

class Projection;
struct SceneGeometry;

// Paints the scene as the projection's camera sees it: sky, terrain with its grid, and the
// scene's faces depth-sorted back to front, every polygon clipped at the near plane.
void RenderScene(QPainter &painter, const Projection &projection, const SceneGeometry &scene);

// Image row of the horizon, or a value outside the image when the camera looks too far up
// or down to see it.
double HorizonRow(const Projection &projection);

} // namespace roamhost
