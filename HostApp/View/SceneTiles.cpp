// SPDX-License-Identifier: BSD-3-Clause
#include "SceneTiles.h"

#include "Projection.h"
#include "SceneGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

namespace roamhost {

namespace {

// Turns a scene into vertex and index lists per map square, and offers the tests for choosing
// which squares to draw and how finely. BuildSceneTiles sorts each item's faces into base and
// overlay, assigns each to a tile by its centre and appends it as a triangle fan.
// BuildTerrainTiles makes two passes: the first hands out triangles and finds the points that
// several tiles use, the second builds the full level and the merged ones, which rely on that
// finished list. Bounds stay in world coordinates, while vertices are relative to their tile's
// origin. The level, frustum and distance functions keep no state and work on plain numbers and
// boxes.
constexpr QRgb kTerrain = qRgb(128, 152, 100);
// Faces of one item this close to an earlier face's plane, and as near parallel, lie on it.
constexpr double kOverlayDistance = 0.1; // metres
// Compared with the cosine between two unit normals, so it allows about 8 degrees.
constexpr double kOverlayParallel = 0.99;
// Terrain tiles become coarser at these multiples of their size from the eye: 2, 4, 8, …
constexpr double kFirstLevelDistance = 2.0;
// Terrain colours come shaded already: no normal, no light of the renderer's on them.
constexpr Vec3 kTerrainNormal(0.0, 0.0, 0.0);
constexpr std::uint32_t kNoVertex = std::numeric_limits<std::uint32_t>::max();

using TileKey = std::pair<long long, long long>;

// Rounds down rather than towards zero, so squares left of zero keep their full size: with 250 m
// tiles, x = -10 gives -1 and x = 10 gives 0. MergedLevel uses the same function for its much
// smaller cells.
TileKey KeyOf(double x, double y, double tileSize)
{
    return {static_cast<long long>(std::floor(x / tileSize)),
            static_cast<long long>(std::floor(y / tileSize))};
}

// Key (2, -1) with 250 m tiles gives (625, -125). The height stays 0 for the caller to set.
Vec3 CentreOf(const TileKey &key, double tileSize)
{
    return {(key.first + 0.5) * tileSize, (key.second + 0.5) * tileSize, 0.0};
}

// Newell's normal: exact for planar polygons, a fair average for nearly planar ones.
Vec3 NormalOf(const std::vector<Vec3> &points)
{
    // Sums over the edges, with the modulo closing the outline from the last point to the first.
    // The result points to the side from which the points run counter-clockwise, so reversing
    // their order flips it.
    Vec3 normal;
    const size_t count = points.size();
    for (size_t i = 0; i < count; ++i) {
        const Vec3 &a = points[i];
        const Vec3 &b = points[(i + 1) % count];
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
    }
    return Normalized(normal);
}

// The mean of the corners, not the centre of the area. The list must not be empty; ClassifyFaces
// has already dropped faces with fewer than 3 points.
Vec3 Centroid(const std::vector<Vec3> &points)
{
    Vec3 sum;
    for (const Vec3 &p : points)
        sum += p;
    return sum / double(points.size());
}

void Grow(Vec3 &boxMin, Vec3 &boxMax, const Vec3 &p)
{
    boxMin = {std::min(boxMin.x, p.x), std::min(boxMin.y, p.y), std::min(boxMin.z, p.z)};
    boxMax = {std::max(boxMax.x, p.x), std::max(boxMax.y, p.y), std::max(boxMax.z, p.z)};
}

// An inside-out box, lowest above highest, so that the first point given to Grow sets both
// corners.
constexpr Vec3 kEmptyMin(std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::max());
constexpr Vec3 kEmptyMax(-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                         -std::numeric_limits<double>::max());

// The subtraction is done in double before narrowing to float. At 300 km a float steps by about 3
// cm, at 100 m from the origin by less than a hundredth of a millimetre.
TileVertex MakeVertex(const Vec3 &world, const Vec3 &origin, const Vec3 &normal, QRgb colour)
{
    const Vec3 p = world - origin;
    return {{float(p.x), float(p.y), float(p.z)},
            {float(normal.x), float(normal.y), float(normal.z)},
            {std::uint8_t(qRed(colour)), std::uint8_t(qGreen(colour)), std::uint8_t(qBlue(colour)),
             255}};
}

// Points into the item's own face list, so it is valid only while that item stays in place.
struct FaceRef
{
    const SceneFace *face;
    Vec3 normal;
    bool overlay;
};

// Which faces of an item lie on an earlier one of the same item.
std::vector<FaceRef> ClassifyFaces(const SceneItem &item)
{
    std::vector<FaceRef> faces;
    faces.reserve(item.faces.size());
    for (const SceneFace &face : item.faces) {
        if (face.points.size() < 3)
            continue;
        const Vec3 normal = NormalOf(face.points);
        bool overlay = false;
        // Only faces already accepted are compared, so the first is always a base and stored order
        // decides which of two is the overlay. The absolute value lets opposite windings match. A
        // marking 0.02 m above its road is an overlay, a surface 0.15 m above it is not. The test
        // looks at planes, not outlines, so a coplanar face beside an earlier one counts too.
        for (const FaceRef &earlier : faces) {
            if (std::fabs(Dot(earlier.normal, normal)) < kOverlayParallel)
                continue;
            const double apart =
                std::fabs(Dot(earlier.normal, face.points.front() - earlier.face->points.front()));
            if (apart < kOverlayDistance) {
                overlay = true;
                break;
            }
        }
        faces.push_back({&face, normal, overlay});
    }
    return faces;
}

struct TileBuilder
{
    SceneTile tile;
    std::vector<std::uint32_t> overlays;
};

// Gives each face vertices of its own, since neighbours differ in normal and colour. Five points
// yield the triangles (0,1,2), (0,2,3) and (0,3,4), offset by the vertices already in the tile;
// this covers the outline exactly when it is convex. The tile's origin and empty bounds must be
// set before the first call.
void AddFan(TileBuilder &builder, const FaceRef &ref)
{
    SceneTile &tile = builder.tile;
    const auto first = std::uint32_t(tile.vertices.size());
    const QRgb colour = ref.face->colour.rgb();
    for (const Vec3 &p : ref.face->points) {
        tile.vertices.push_back(MakeVertex(p, tile.origin, ref.normal, colour));
        Grow(tile.boundsMin, tile.boundsMax, p);
    }
    std::vector<std::uint32_t> &indices = ref.overlay ? builder.overlays : tile.indices;
    for (std::uint32_t i = 1; i + 1 < ref.face->points.size(); ++i)
        indices.insert(indices.end(), {first, first + i, first + i + 1});
}

// Rejects indices past the point list and triangles that repeat a corner. PointColours and
// BuildTerrainTiles both skip what fails here, which keeps their lookups by point in range.
bool ValidTriangle(const TerrainMesh &terrain, const std::array<std::uint32_t, 3> &t)
{
    const auto count = terrain.points.size();
    return t[0] < count && t[1] < count && t[2] < count && t[0] != t[1] && t[1] != t[2]
           && t[0] != t[2];
}

// The mean colour of the faces around every point of the terrain, as red, green, blue.
std::vector<Vec3> PointColours(const TerrainMesh &terrain)
{
    std::vector<Vec3> sums(terrain.points.size());
    std::vector<int> counts(terrain.points.size(), 0);
    for (size_t face = 0; face < terrain.faces.size(); ++face) {
        if (!ValidTriangle(terrain, terrain.faces[face]))
            continue;
        // Every face around a point weighs the same, whatever its area. A face without a colour
        // entry, or a point no valid face uses, gets the plain terrain colour.
        const QRgb colour = face < terrain.colours.size() ? terrain.colours[face] : kTerrain;
        for (std::uint32_t index : terrain.faces[face]) {
            sums[index] += Vec3(qRed(colour), qGreen(colour), qBlue(colour));
            ++counts[index];
        }
    }
    for (size_t i = 0; i < sums.size(); ++i)
        sums[i] = counts[i] > 0 ? sums[i] / counts[i]
                                : Vec3(qRed(kTerrain), qGreen(kTerrain), qBlue(kTerrain));
    return sums;
}

QRgb ToRgb(const Vec3 &colour)
{
    const auto channel = [](double c) { return std::clamp(int(std::lround(c)), 0, 255); };
    return qRgb(channel(colour.x), channel(colour.y), channel(colour.z));
}

// One coarser level: the tile's own points merged per cell, the shared ones kept.
TerrainLevel MergedLevel(const TerrainMesh &terrain, const std::vector<Vec3> &colours,
                         const std::vector<std::uint32_t> &triangles,
                         const std::vector<bool> &shared, const Vec3 &origin, double cell)
{
    TerrainLevel level;
    std::unordered_map<std::uint32_t, std::uint32_t> local; // terrain point -> level vertex
    std::map<TileKey, std::uint32_t> cells;                 // cell -> level vertex
    std::vector<Vec3> sums;
    std::vector<Vec3> colourSums;
    std::vector<int> counts;
    // Gives the level vertex for a terrain point, creating or joining one on first sight. The
    // lookup in local also makes sure a point used by several triangles enters its cell's sum
    // once; otherwise it would drag the average towards itself.
    auto vertexOf = [&](std::uint32_t point) {
        const auto found = local.find(point);
        if (found != local.end())
            return found->second;
        std::uint32_t vertex = kNoVertex;
        // A shared point gets a vertex that is never entered in cells, so nothing merges into it.
        // It therefore has the same place in the neighbouring tile, whichever level that one
        // shows.
        if (shared[point]) {
            vertex = std::uint32_t(sums.size());
            sums.push_back(terrain.points[point]);
            colourSums.push_back(colours[point]);
            counts.push_back(-1); // fixed in place
        } else {
            const Vec3 p = terrain.points[point] - origin;
            const TileKey key = KeyOf(p.x, p.y, cell);
            const auto inCell = cells.find(key);
            if (inCell == cells.end()) {
                vertex = std::uint32_t(sums.size());
                cells.emplace(key, vertex);
                sums.push_back(terrain.points[point]);
                colourSums.push_back(colours[point]);
                counts.push_back(1);
            } else {
                vertex = inCell->second;
                sums[vertex] += terrain.points[point];
                colourSums[vertex] += colours[point];
                ++counts[vertex];
            }
        }
        local.emplace(point, vertex);
        return vertex;
    };
    for (size_t i = 0; i < triangles.size(); i += 3) {
        const std::uint32_t a = vertexOf(triangles[i]);
        const std::uint32_t b = vertexOf(triangles[i + 1]);
        const std::uint32_t c = vertexOf(triangles[i + 2]);
        // Triangles whose corners fell into one cell have shrunk to a line or point and are left
        // out.
        if (a != b && b != c && a != c)
            level.indices.insert(level.indices.end(), {a, b, c});
    }
    level.vertices.reserve(sums.size());
    for (size_t v = 0; v < sums.size(); ++v) {
        // Merged points end up at their mean: x values 10, 12 and 17 give 13. The -1 of a fixed
        // point becomes a divisor of 1, leaving it unchanged.
        const double n = counts[v] > 0 ? counts[v] : 1.0;
        level.vertices.push_back(
            MakeVertex(sums[v] / n, origin, kTerrainNormal, ToRgb(colourSums[v] / n)));
    }
    return level;
}

} // namespace

std::vector<SceneTile> BuildSceneTiles(const SceneGeometry &scene, double tileSize)
{
    std::map<TileKey, TileBuilder> tiles;
    for (const SceneItem &item : scene.items) {
        for (const FaceRef &ref : ClassifyFaces(item)) {
            // A face is never split, so it can reach past its tile's square; the true extent is in
            // the bounds, not the key.
            const Vec3 centre = Centroid(ref.face->points);
            const TileKey key = KeyOf(centre.x, centre.y, tileSize);
            auto found = tiles.find(key);
            if (found == tiles.end()) {
                found = tiles.emplace(key, TileBuilder()).first;
                SceneTile &tile = found->second.tile;
                tile.origin = CentreOf(key, tileSize);
                // The first face's height serves as the tile's, which keeps the relative heights
                // small as well.
                tile.origin.z = centre.z;
                tile.boundsMin = kEmptyMin;
                tile.boundsMax = kEmptyMax;
            }
            AddFan(found->second, ref);
        }
    }
    std::vector<SceneTile> result;
    result.reserve(tiles.size());
    for (auto &entry : tiles) {
        SceneTile &tile = entry.second.tile;
        // Has to be read before the overlays are appended, as it marks where they begin. It is 0
        // for a tile that holds nothing but overlays.
        tile.overlayStart = tile.indices.size();
        tile.indices.insert(tile.indices.end(), entry.second.overlays.begin(),
                            entry.second.overlays.end());
        result.push_back(std::move(tile));
    }
    return result;
}

std::vector<TerrainTile> BuildTerrainTiles(const TerrainMesh &terrain, double tileSize, int levels)
{
    // Averaged over the whole mesh before splitting, so a point on a border has the same colour in
    // each tile that uses it.
    const std::vector<Vec3> colours = PointColours(terrain);
    // Each triangle goes to the tile its centre lies in.
    std::map<TileKey, std::vector<std::uint32_t>> trianglesOf;
    std::vector<long long> tileOfPoint(terrain.points.size(), -1);
    std::vector<bool> shared(terrain.points.size(), false);
    std::map<TileKey, long long> tileIds;
    for (const auto &t : terrain.faces) {
        if (!ValidTriangle(terrain, t))
            continue;
        const Vec3 centre =
            (terrain.points[t[0]] + terrain.points[t[1]] + terrain.points[t[2]]) / 3.0;
        const TileKey key = KeyOf(centre.x, centre.y, tileSize);
        // emplace leaves an existing key alone, so a tile keeps the number from its first
        // triangle, and a new one gets the count so far: 0, 1, 2 and so on. That leaves -1 free to
        // mean a point not yet used.
        const long long id = tileIds.emplace(key, (long long)tileIds.size()).first->second;
        std::vector<std::uint32_t> &list = trianglesOf[key];
        list.insert(list.end(), t.begin(), t.end());
        for (std::uint32_t point : t) {
            if (tileOfPoint[point] < 0)
                tileOfPoint[point] = id;
            else if (tileOfPoint[point] != id)
                shared[point] = true;
        }
    }

    // Merging may start only now: until the last triangle is assigned, a point could still turn
    // out to be shared.
    std::vector<TerrainTile> result;
    result.reserve(trianglesOf.size());
    for (const auto &[key, triangles] : trianglesOf) {
        TerrainTile tile;
        tile.origin = CentreOf(key, tileSize);
        tile.boundsMin = kEmptyMin;
        tile.boundsMax = kEmptyMax;
        for (std::uint32_t point : triangles)
            Grow(tile.boundsMin, tile.boundsMax, terrain.points[point]);
        // Heights from 12.3 to 20.1 have their middle at 16.2, which gives 16.
        tile.origin.z = std::floor((tile.boundsMin.z + tile.boundsMax.z) / 2);

        // The full level keeps every triangle; its point spacing sets the coarser cells.
        TerrainLevel full;
        std::unordered_map<std::uint32_t, std::uint32_t> local;
        for (std::uint32_t point : triangles) {
            auto found = local.find(point);
            if (found == local.end()) {
                found = local.emplace(point, std::uint32_t(full.vertices.size())).first;
                full.vertices.push_back(MakeVertex(terrain.points[point], tile.origin,
                                                   kTerrainNormal, ToRgb(colours[point])));
            }
            full.indices.push_back(found->second);
        }
        // Takes the vertices as spread evenly over the square: 2500 of them in 500 m make 50 a
        // side, 10 m apart. The coarser levels then use cells of 20, 40 and 80 m.
        const double spacing = tileSize / std::sqrt(std::max<double>(1.0, full.vertices.size()));
        tile.levels.push_back(std::move(full));
        for (int level = 1; level < levels; ++level) {
            tile.levels.push_back(MergedLevel(terrain, colours, triangles, shared, tile.origin,
                                              spacing * std::pow(2.0, level)));
        }
        result.push_back(std::move(tile));
    }
    return result;
}

int TerrainLevelAt(double distance, double tileSize, int levels)
{
    // With 500 m tiles and 4 levels the steps lie at 1000, 2000 and 4000 m; from 8000 m the
    // formula would give 4 and is held at 3. The negated comparison also sends a NaN distance to
    // level 0. levels must be at least 1.
    const double ratio = distance / (kFirstLevelDistance * tileSize);
    if (!(ratio >= 1.0))
        return 0;
    return std::min(levels - 1, 1 + int(std::floor(std::log2(ratio))));
}

Frustum ViewFrustum(const Projection &projection, double farDistance)
{
    const QSizeF size = projection.ImageSize();
    // Half the image's width at a depth of 1, the tangent of half the viewing angle: 1000 pixels
    // with a focal length of 500 give 1, or 45 degrees to each side. A point is inside the left
    // plane when x + halfWidth * z >= 0.
    const double halfWidth = 0.5 * size.width() / projection.FocalLength();
    const double halfHeight = 0.5 * size.height() / projection.FocalLength();
    const Vec3 &right = projection.Right();
    const Vec3 &up = projection.Up();
    const Vec3 &forward = projection.Forward();
    const Vec3 &eye = projection.Eye();
    // Inward normals in view coordinates (x right, y up, z ahead), then into the world.
    const Vec3 viewNormals[4] = {
        {1, 0, halfWidth}, {-1, 0, halfWidth}, {0, 1, halfHeight}, {0, -1, halfHeight}};
    Frustum frustum;
    for (int i = 0; i < 4; ++i) {
        const Vec3 &v = viewNormals[i];
        const Vec3 normal = Normalized(right * v.x + up * v.y + forward * v.z);
        // The four side planes pass through the eye, which fixes their offsets. All planes are in
        // the coordinates of projection.Eye(), so boxes tested against them must be in the same
        // ones.
        frustum.planes[size_t(i)] = {normal, -Dot(normal, eye)};
    }
    frustum.planes[4] = {forward, -Dot(forward, eye) - projection.NearPlane()};
    frustum.planes[5] = {-forward, Dot(forward, eye) + farDistance};
    return frustum;
}

// If even the corner farthest along the inward normal is outside a plane, the whole box is. A box
// near an edge of the frustum can pass every plane and still be out of sight, which costs only
// some needless drawing.
bool Intersects(const Frustum &frustum, const Vec3 &boxMin, const Vec3 &boxMax)
{
    for (const Frustum::Plane &plane : frustum.planes) {
        // The box corner farthest along the plane's normal.
        const Vec3 corner(plane.normal.x >= 0 ? boxMax.x : boxMin.x,
                          plane.normal.y >= 0 ? boxMax.y : boxMin.y,
                          plane.normal.z >= 0 ? boxMax.z : boxMin.z);
        if (Dot(plane.normal, corner) + plane.offset < 0)
            return false;
    }
    return true;
}

double DistanceToBox(const Vec3 &point, const Vec3 &boxMin, const Vec3 &boxMax)
{
    // Needs boxMin no greater than boxMax on each axis, so a box that never took a point won't do.
    // For a box from 0 to 10 and the point (13, 4, 14), the nearest point is (10, 4, 10) and the
    // distance 5.
    const Vec3 nearest(std::clamp(point.x, boxMin.x, boxMax.x),
                       std::clamp(point.y, boxMin.y, boxMax.y),
                       std::clamp(point.z, boxMin.z, boxMax.z));
    return Distance(point, nearest);
}

} // namespace roamhost
