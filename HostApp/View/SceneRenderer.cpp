// SPDX-License-Identifier: BSD-3-Clause
#include "SceneRenderer.h"

#include "Projection.h"
#include "SceneGeometry.h"

#include <QuiloRoam/CameraPositionParam.h>

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace roamhost {

namespace {

// Draws a scene with a QPainter and no depth buffer: what is painted later covers what came
// before, so the order of the passes is what makes the picture right. RenderScene fills the sky
// down to the row HorizonRow gives, lays the level ground and its grid, then the terrain
// triangles, then the faces of the items. The last two passes sort by view depth, farthest first.
// Scene points are stored in world coordinates while the projection works relative to
// scene.origin, so each pass subtracts that origin before calling ToView.
constexpr QRgb kSkyTop = qRgb(78, 128, 190);
constexpr QRgb kSkyHorizon = qRgb(206, 224, 240);
constexpr QRgb kTerrain = qRgb(128, 152, 100);
constexpr QRgb kGridLine = qRgb(112, 136, 88);
constexpr double kTerrainReach = 6000.0; // metres around the eye the terrain covers
constexpr double kGridSpacing = 50.0;    // metres
constexpr int kGridHalfLines = 24;       // grid lines each side of the eye
// Far below or behind the image: the horizon is out of sight.
constexpr double kNoHorizon = -1e9;

// Goes from world to view to image, clipping in view space in between, because perspective
// division has no meaning for points at or behind the eye. Clipping changes the number of points:
// a triangle with one corner cut off becomes a quadrilateral, and a polygon wholly behind the
// plane leaves too few to draw, so callers check for at least 3.
QPolygonF ToImagePolygon(const Projection &projection, const std::vector<Vec3> &worldPoints,
                         const Vec3 &origin)
{
    std::vector<Vec3> view;
    view.reserve(worldPoints.size());
    for (const Vec3 &point : worldPoints)
        view.push_back(projection.ToView(point - origin));
    const std::vector<Vec3> clipped = projection.ClipToNearPlane(view);
    QPolygonF polygon;
    polygon.reserve(int(clipped.size()));
    for (const Vec3 &point : clipped)
        polygon << projection.ToImage(point);
    return polygon;
}

void PaintSky(QPainter &painter, const Projection &projection)
{
    const QSizeF size = projection.ImageSize();
    // The clamp keeps the gradient at least one pixel long and within the image, whatever
    // HorizonRow returns; it needs an image at least 1 pixel high. Below the horizon row the
    // gradient's default padding carries on the horizon colour.
    const double horizon = std::clamp(HorizonRow(projection), 1.0, size.height());
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, QColor(kSkyTop));
    sky.setColorAt(1, QColor(kSkyHorizon));
    painter.fillRect(QRectF(QPointF(0, 0), size), sky);
}

void PaintTerrain(QPainter &painter, const Projection &projection, double elevation)
{
    const Vec3 &eye = projection.Eye();
    const std::vector<Vec3> ground = {
        {eye.x - kTerrainReach, eye.y - kTerrainReach, elevation},
        {eye.x + kTerrainReach, eye.y - kTerrainReach, elevation},
        {eye.x + kTerrainReach, eye.y + kTerrainReach, elevation},
        {eye.x - kTerrainReach, eye.y + kTerrainReach, elevation},
    };
    // The corners are built around the local eye and elevation is already local, so the origin
    // passed here is zero.
    const QPolygonF polygon = ToImagePolygon(projection, ground, Vec3());
    if (polygon.size() >= 3) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(kTerrain));
        painter.drawPolygon(polygon);
    }

    // Lines on whole multiples of the spacing, so the grid stays put as the eye moves.
    painter.setPen(QPen(QColor(kGridLine), 1.0));
    const double reach = kGridHalfLines * kGridSpacing;
    // With the eye at x = 130, floor(2.6) * 50 gives x0 = 100, and the lines run from -1100 to
    // 1300. They shift by a whole spacing only when the eye crosses into the next cell.
    const double x0 = std::floor(eye.x / kGridSpacing) * kGridSpacing;
    const double y0 = std::floor(eye.y / kGridSpacing) * kGridSpacing;
    for (int i = -kGridHalfLines; i <= kGridHalfLines; ++i) {
        const double x = x0 + i * kGridSpacing;
        const double y = y0 + i * kGridSpacing;
        const Vec3 lines[2][2] = {
            {{x, y0 - reach, elevation}, {x, y0 + reach, elevation}},
            {{x0 - reach, y, elevation}, {x0 + reach, y, elevation}},
        };
        for (const auto &line : lines) {
            Vec3 from = projection.ToView(line[0]);
            Vec3 to = projection.ToView(line[1]);
            if (projection.ClipToNearPlane(from, to))
                painter.drawLine(projection.ToImage(from), projection.ToImage(to));
        }
    }
}

// The terrain's triangles back to front, each in its shade; the road is drawn over them.
void PaintTerrainMesh(QPainter &painter, const Projection &projection, const TerrainMesh &mesh,
                      const Vec3 &origin)
{
    if (mesh.faces.empty())
        return;
    std::vector<Vec3> view;
    view.reserve(mesh.points.size());
    // Each point is transformed once here, as neighbouring triangles share it; the sort and the
    // drawing below both read this array by corner index.
    for (const Vec3 &point : mesh.points)
        view.push_back(projection.ToView(point - origin));
    std::vector<std::pair<double, uint32_t>> order;
    order.reserve(mesh.faces.size());
    for (size_t face = 0; face < mesh.faces.size(); ++face) {
        const auto &corners = mesh.faces[face];
        const Vec3 &a = view[corners[0]];
        const Vec3 &b = view[corners[1]];
        const Vec3 &c = view[corners[2]];
        // Only a triangle with all three corners before the near plane is dropped here. One that
        // straddles the plane stays and is cut by ClipToNearPlane further down.
        if (a.z < projection.NearPlane() && b.z < projection.NearPlane()
            && c.z < projection.NearPlane())
            continue;
        const double depth = (a.z + b.z + c.z) / 3.0;
        if (depth > kTerrainReach)
            continue;
        order.emplace_back(depth, static_cast<uint32_t>(face));
    }
    std::sort(order.begin(), order.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });
    // Without antialiasing: an outline in the fill colour closes the seams, and it is faster.
    painter.save();
    // The save and restore around this loop give the caller its antialiasing back for the faces
    // drawn next.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPolygonF polygon;
    for (const auto &entry : order) {
        const auto &corners = mesh.faces[entry.second];
        const std::vector<Vec3> clipped =
            projection.ClipToNearPlane({view[corners[0]], view[corners[1]], view[corners[2]]});
        if (clipped.size() < 3)
            continue;
        polygon.clear();
        for (const Vec3 &point : clipped)
            polygon << projection.ToImage(point);
        // Colours are looked up by face index, so mesh.colours must have an entry for each face.
        const QColor colour(mesh.colours[entry.second]);
        painter.setPen(QPen(colour, 1.0));
        painter.setBrush(colour);
        painter.drawPolygon(polygon);
    }
    painter.restore();
}

// Whether the eye is on a side of the face that shows it.
bool ShownTo(const SceneFace &face, const Vec3 &eye)
{
    if (face.shownFrom == FaceSide::Both || face.points.empty())
        return true;
    // The mean height of the points stands for the whole face: heights 10, 10, 12 and 12 give 11.
    // An eye at 15 sees a face marked Above; an eye at exactly 11 counts as not above.
    double level = 0.0;
    for (const Vec3 &point : face.points)
        level += point.z;
    level /= double(face.points.size());
    return (eye.z > level) == (face.shownFrom == FaceSide::Above);
}

} // namespace

quilo::CameraPositionParam LocalCamera(const quilo::CameraPositionParam &camera, const Vec3 &origin)
{
    quilo::CameraPositionParam local = camera;
    local.eye = (Vec3(camera.eye) - origin).ToVector3d();
    local.target = (Vec3(camera.target) - origin).ToVector3d();
    return local;
}

double HorizonRow(const Projection &projection)
{
    // A horizontal direction straight ahead meets the image at the horizon.
    const Vec3 &forward = projection.Forward();
    const Vec3 ahead = Normalized(Vec3(forward.x, forward.y, 0.0));
    // The level direction expressed in the camera's own axes. For a camera tilted 10 degrees down,
    // view.y is 0.174 and view.z 0.985; with a focal length of 1000 and a height of 800 the row is
    // 400 - 176 = 224, above the middle.
    const Vec3 view(Dot(ahead, projection.Right()), Dot(ahead, projection.Up()),
                    Dot(ahead, forward));
    // Looking straight up or down, view.z is about zero and the division below would blow up.
    // Upwards the horizon is put below the image, downwards far above it.
    if (view.z <= 1e-6)
        return forward.z > 0 ? projection.ImageSize().height() * 2 : kNoHorizon;
    return 0.5 * projection.ImageSize().height() - projection.FocalLength() * view.y / view.z;
}

void RenderScene(QPainter &painter, const Projection &projection, const SceneGeometry &scene)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    PaintSky(painter, projection);
    // projection is in local coordinates (see LocalProjection): the scene moves by its origin.
    const Vec3 &origin = scene.origin;
    const double ground = scene.terrainElevation - origin.z;
    // The level ground is painted only for an eye above it, and before the mesh, so that the mesh
    // covers it.
    if (projection.Eye().z > ground)
        PaintTerrain(painter, projection, ground);
    PaintTerrainMesh(painter, projection, scene.terrain, origin);

    // Back to front by the depth of each item's sort point.
    std::vector<std::pair<double, const SceneItem *>> order;
    order.reserve(scene.items.size());
    for (const SceneItem &item : scene.items) {
        const double depth = projection.ToView(item.centre - origin).z;
        order.emplace_back(depth, &item);
    }
    // Only whole items are sorted. The faces of one item keep their stored order, so a face stored
    // after its base is painted on top of it.
    std::sort(order.begin(), order.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });

    // ShownTo compares against face points in world coordinates, so the local eye is moved back by
    // the origin.
    const Vec3 eye = projection.Eye() + origin;
    for (const auto &entry : order) {
        for (const SceneFace &face : entry.second->faces) {
            if (!ShownTo(face, eye))
                continue;
            const QPolygonF polygon = ToImagePolygon(projection, face.points, origin);
            if (polygon.size() < 3)
                continue;
            // An outline in the fill colour closes the hairline seams between neighbours.
            painter.setPen(QPen(face.colour, 1.0));
            painter.setBrush(face.colour);
            painter.drawPolygon(polygon);
        }
    }
    painter.restore();
}

} // namespace roamhost
