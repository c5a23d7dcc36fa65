// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Vec3.h"

#include <QColor>
#include <QPointF>

#include <array>
#include <cstdint>
#include <vector>

namespace roamhost {

// Which side of a level face shows it. A tunnel's ceiling and the hill over it lie one above
// the other: the depth test of OpenGL picks the right one, the painter needs telling.
enum class FaceSide { Both, Above, Below };

// A flat polygon of the scene, world coordinates, one colour.
struct SceneFace
{
    std::vector<Vec3> points;
    QColor colour;
    FaceSide shownFrom = FaceSide::Both;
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

// A terrain surface ready to draw: its points (world coordinates), its triangles, and a
// colour for each triangle, shaded by how its slope faces the light and tinted by its height.
struct TerrainMesh
{
    std::vector<Vec3> points;
    std::vector<std::array<uint32_t, 3>> faces;
    std::vector<QRgb> colours; // one per face
};

// Everything the renderer draws besides the sky; built once per road project. Level ground
// at terrainElevation reaches to the horizon; the terrain mesh (when the project has one)
// lies on it, and the road items on top.
struct SceneGeometry
{
    // Tells one built geometry from another, so a renderer keeps its buffers while it stays;
    // 0 (a geometry made by hand, perhaps changed since) has them built again for each picture.
    std::uint64_t revision = 0;
    // A point near the data, on whole hundreds of metres. Renderers draw relative to it, so
    // that map coordinates hundreds of kilometres from 0 keep their precision in single
    // precision; everything here is still in world coordinates.
    Vec3 origin;
    double terrainElevation = 0.0;
    TerrainMesh terrain;
    std::vector<SceneItem> items;
    std::vector<PlanRoad> planRoads;
};

} // namespace roamhost
