// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Vec3.h"

#include <array>
#include <cstdint>
#include <vector>

namespace roamhost {

class Projection;
struct SceneGeometry;
struct TerrainMesh;

// One vertex as the graphics card takes it: a position relative to its tile's origin (small,
// so 32-bit floats keep millimetres 300 km from the map origin), a unit normal and a colour.
struct TileVertex
{
    float position[3];
    float normal[3];
    std::uint8_t colour[4];
};

// The triangles of one square of the map, ready for vertex buffers.
struct SceneTile
{
    Vec3 origin;    // world point the vertices are relative to
    Vec3 boundsMin; // world box around every vertex
    Vec3 boundsMax;
    std::vector<TileVertex> vertices;
    std::vector<std::uint32_t> indices;
    // Indices from here on are faces laid on another face of their item (markings, a portal's
    // opening): drawn after the rest, pulled towards the eye so they never sink into their base.
    std::size_t overlayStart = 0;
};

// One level of detail of a terrain tile.
struct TerrainLevel
{
    std::vector<TileVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// A square of the terrain at several levels of detail, the first the full surface. Vertices the
// tile shares with a neighbour keep their place at every level, so tiles of different levels
// meet without cracks.
struct TerrainTile
{
    Vec3 origin;
    Vec3 boundsMin;
    Vec3 boundsMax;
    std::vector<TerrainLevel> levels;
};

// The six planes of what a projection sees, out to a far distance; inside is where
// Dot(normal, p) + offset >= 0 for every plane.
struct Frustum
{
    struct Plane
    {
        Vec3 normal;
        double offset = 0.0;
    };
    std::array<Plane, 6> planes;
};

constexpr double kSceneTileSize = 250.0;   // metres
constexpr double kTerrainTileSize = 500.0; // metres
constexpr int kTerrainLevels = 4;

// The scene's faces split into tiles by where each face's centre lies, triangulated as fans.
std::vector<SceneTile> BuildSceneTiles(const SceneGeometry &scene,
                                       double tileSize = kSceneTileSize);

// The terrain's triangles split into tiles, each with coarser levels made by merging the
// vertices that fall into one cell of a grid a half, a quarter, … of the tile's resolution.
std::vector<TerrainTile> BuildTerrainTiles(const TerrainMesh &terrain,
                                           double tileSize = kTerrainTileSize,
                                           int levels = kTerrainLevels);

// The level of detail a tile of tileSize gets at distance metres from the eye.
int TerrainLevelAt(double distance, double tileSize, int levels);

Frustum ViewFrustum(const Projection &projection, double farDistance);
// False only when the box lies wholly outside one of the planes (so never for a visible box).
bool Intersects(const Frustum &frustum, const Vec3 &boxMin, const Vec3 &boxMax);
// Distance from a point to the nearest point of a box; 0 inside it.
double DistanceToBox(const Vec3 &point, const Vec3 &boxMin, const Vec3 &boxMax);

} // namespace roamhost
