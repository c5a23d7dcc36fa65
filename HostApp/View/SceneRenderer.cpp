#include "SceneRenderer.h"

#include "Projection.h"
#include "SceneGeometry.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace roamhost {

namespace {

constexpr QRgb kSkyTop = qRgb(78, 128, 190);
constexpr QRgb kSkyHorizon = qRgb(206, 224, 240);
constexpr QRgb kTerrain = qRgb(128, 152, 100);
constexpr QRgb kGridLine = qRgb(112, 136, 88);
constexpr double kTerrainReach = 6000.0; // metres around the eye the terrain covers
constexpr double kGridSpacing = 50.0;    // metres
constexpr int kGridHalfLines = 24;       // grid lines each side of the eye
// Far below or behind the image: the horizon is out of sight.
constexpr double kNoHorizon = -1e9;

QPolygonF ToImagePolygon(const Projection &projection, const std::vector<Vec3> &worldPoints)
{
    std::vector<Vec3> view;
    view.reserve(worldPoints.size());
    for (const Vec3 &point : worldPoints)
        view.push_back(projection.ToView(point));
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
    const QPolygonF polygon = ToImagePolygon(projection, ground);
    if (polygon.size() >= 3) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(kTerrain));
        painter.drawPolygon(polygon);
    }

    // Lines on whole multiples of the spacing, so the grid stays put as the eye moves.
    painter.setPen(QPen(QColor(kGridLine), 1.0));
    const double reach = kGridHalfLines * kGridSpacing;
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

} // namespace

double HorizonRow(const Projection &projection)
{
    // A horizontal direction straight ahead meets the image at the horizon.
    const Vec3 &forward = projection.Forward();
    const Vec3 ahead = Normalized(Vec3(forward.x, forward.y, 0.0));
    const Vec3 view(Dot(ahead, projection.Right()), Dot(ahead, projection.Up()),
                    Dot(ahead, forward));
    if (view.z <= 1e-6)
        return forward.z > 0 ? projection.ImageSize().height() * 2 : kNoHorizon;
    return 0.5 * projection.ImageSize().height() - projection.FocalLength() * view.y / view.z;
}

void RenderScene(QPainter &painter, const Projection &projection, const SceneGeometry &scene)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    PaintSky(painter, projection);
    if (projection.Eye().z > scene.terrainElevation)
        PaintTerrain(painter, projection, scene.terrainElevation);

    // Back to front by the depth of each item's sort point.
    std::vector<std::pair<double, const SceneItem *>> order;
    order.reserve(scene.items.size());
    for (const SceneItem &item : scene.items) {
        const double depth = projection.ToView(item.centre).z;
        order.emplace_back(depth, &item);
    }
    std::sort(order.begin(), order.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });

    for (const auto &entry : order) {
        for (const SceneFace &face : entry.second->faces) {
            const QPolygonF polygon = ToImagePolygon(projection, face.points);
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
