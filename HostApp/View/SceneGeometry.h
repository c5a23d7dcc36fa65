#pragma once

#include "Vec3.h"

#include <QColor>
#include <QPointF>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace roamhost {

// A flat polygon of the scene, world coordinates, one colour.
struct SceneFace
{
    std::vector<Vec3> points;
    QColor colour;
};

// Faces drawn together, in their order, as one step of the depth sort: a road segment with
// the markings on it, a bridge pier. Keeping overlays with their base keeps them on top.
struct SceneItem
{
    std::vector<SceneFace> faces;
    Vec3 centre; // the sort point
};

// One road seen from above, for the plan view.
struct PlanRoad
{
    std::vector<QPointF> centreline;
    double width = 0.0;
};

// A triangulated ground surface, world coordinates.
struct TerrainMesh
{
    std::vector<Vec3> points;
    std::vector<std::array<std::uint32_t, 3>> triangles; // indices into points
};

// Everything the renderer draws besides sky and terrain; built once per road project.
struct SceneGeometry
{
    // Tells one built geometry from another, so a renderer keeps its buffers while it stays;
    // 0 (a geometry made by hand, perhaps changed since) has them built again for each picture.
    std::uint64_t revision = 0;
    double terrainElevation = 0.0;
    // The ground's surface; without one the ground is flat at terrainElevation.
    std::shared_ptr<const TerrainMesh> terrain;
    std::vector<SceneItem> items;
    std::vector<PlanRoad> planRoads;
};

} // namespace roamhost
