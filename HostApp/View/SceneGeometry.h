#pragma once

#include "Vec3.h"

#include <QColor>
#include <QPointF>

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

// Everything the renderer draws besides sky and terrain; built once per road project.
struct SceneGeometry
{
    double terrainElevation = 0.0;
    std::vector<SceneItem> items;
    std::vector<PlanRoad> planRoads;
};

} // namespace roamhost
