// SPDX-License-Identifier: BSD-3-Clause
#include "RoadMesh.h"

#include "Scene/RoadModel.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace roamhost {

namespace {

// Builds the drawable scene from a road project. Each road with a positive length is cut into
// cross-sections, and each pair of neighbours becomes an item of flat coloured faces, with the
// structure at its middle deciding which extra faces it gets. Piers, tunnel walkways and portals
// become items of their own. The active terrain is copied as a mesh with one colour per triangle.
// Vertices stay in world coordinates, and the origin is only stored alongside them. Face order
// within an item matters, since overlays follow their base.
constexpr QRgb kAsphalt = qRgb(74, 76, 82);
constexpr QRgb kTunnelAsphalt = qRgb(46, 47, 52);
constexpr QRgb kMarking = qRgb(236, 236, 226);
constexpr QRgb kEmbankment = qRgb(140, 150, 104);
constexpr QRgb kConcrete = qRgb(178, 176, 168);
constexpr QRgb kPier = qRgb(150, 148, 140);
// Inside a tunnel everything is concrete: walls, ceiling and the verges by the walls.
constexpr QRgb kTunnelWall = qRgb(150, 148, 142);
constexpr QRgb kTunnelCeiling = qRgb(164, 162, 156);
constexpr QRgb kTunnelVerge = qRgb(170, 168, 160);
constexpr QRgb kTunnelRoof = qRgb(112, 128, 88); // the hill over it, seen from above
constexpr QRgb kPortalOpening = qRgb(20, 20, 24);

constexpr double kChordTolerance = 0.05; // metres the road edge may stray from its arc
constexpr double kMinStep = 2.0;         // metres between cross-sections, at least
constexpr double kMaxStep = 20.0;        // and at most
constexpr double kMarkingWidth = 0.15;
constexpr double kEdgeLineInset = 0.3; // from the paved edge to the edge line's centre
constexpr double kDashLength = 3.0;
constexpr double kDashPeriod = 9.0;
constexpr double kLift = 0.02;          // markings sit this far above the surface
constexpr double kSkirtThreshold = 0.2; // fill higher than this gets a visible slope face
constexpr double kFillSlope = 1.5;      // metres across per metre down
constexpr double kParapetHeight = 1.1;
constexpr double kPierSpacing = 30.0;
constexpr double kPierHalfWidth = 0.8;
constexpr double kTunnelHeight = 7.0;
constexpr double kTunnelClearance = 1.0; // walls stand this far beyond the paved edge
constexpr double kTunnelCover = 1.0;     // the hill's top this far over the ceiling
constexpr double kWalkwayHeight = 0.2;   // the raised verges along a tunnel's walls
constexpr double kPortalRim = 2.5;       // concrete around the opening
constexpr double kOriginStep = 100.0;    // the local origin lies on whole multiples of this
// Terrain colours: low ground green, high ground brown; lit from the north-west, above.
constexpr QRgb kTerrainLow = qRgb(118, 148, 88);
constexpr QRgb kTerrainHigh = qRgb(158, 140, 104);
// Unit vector pointing towards the light, (-1, 1, 2) / sqrt(6), so its dot product with a unit
// normal is the cosine of the angle between them.
constexpr double kLight[3] = {-0.4082482904638630, 0.4082482904638630, 0.8164965809277260};
constexpr double kAmbient = 0.45;

// One cross-section of a road. Its single height serves the full width, so the surface is level
// from side to side.
struct Section
{
    double chainage = 0.0;
    double z = 0.0;
};

Vec3 At(const scene::Road &road, double chainage, double offset, double z)
{
    const QPointF p = scene::OffsetPointAt(road, chainage, offset);
    return {p.x(), p.y(), z};
}

SceneFace Strip(const scene::Road &road, const Section &a, const Section &b, double left,
                double right, double lift, QRgb colour)
{
    return {{At(road, a.chainage, left, a.z + lift), At(road, a.chainage, right, a.z + lift),
             At(road, b.chainage, right, b.z + lift), At(road, b.chainage, left, b.z + lift)},
            QColor(colour)};
}

// A vertical face along the road at offset, from bottom to top above each section.
SceneFace Wall(const scene::Road &road, const Section &a, const Section &b, double offset,
               double bottomA, double bottomB, double topA, double topB, QRgb colour)
{
    return {{At(road, a.chainage, offset, bottomA), At(road, b.chainage, offset, bottomB),
             At(road, b.chainage, offset, topB), At(road, a.chainage, offset, topA)},
            QColor(colour)};
}

// Offsets of the lane dividers and whether each is solid (the centre line of a two-way road).
std::vector<std::pair<double, bool>> Dividers(const scene::Road &road)
{
    // Walks from the positive edge across, giving lanes - 1 offsets. With a width of 14, four
    // lanes and a lane width of 3.5 they are 3.5, 0 and -3.5, and 0 is solid unless the road is
    // one-way. An odd lane count has no divider in the middle, so none is solid.
    std::vector<std::pair<double, bool>> dividers;
    const double laneWidth = scene::LaneWidth(road);
    const double half = road.width / 2;
    for (int i = 1; i < road.lanes; ++i) {
        const double offset = half - i * laneWidth;
        const bool centre = !road.oneWay && road.lanes % 2 == 0 && i == road.lanes / 2;
        dividers.emplace_back(offset, centre);
    }
    return dividers;
}

std::vector<double> SectionChainages(const scene::Road &road, double length)
{
    // Steps along the road by the curvature at each step's start: a radius of 100 m gives steps of
    // about 6.3 m, a straight the full 20 m.
    std::vector<double> chainages = {0.0};
    double s = 0.0;
    while (s < length) {
        const double curvature = std::fabs(scene::CurvatureAt(road, s));
        double step = curvature > 0 ? ChordSpacing(1.0 / curvature, kChordTolerance) : kMaxStep;
        // The lower bound also keeps the loop moving, since ChordSpacing returns 0 for a radius no
        // larger than the tolerance.
        step = std::clamp(step, kMinStep, kMaxStep);
        s = std::min(length, s + step);
        chainages.push_back(s);
    }
    // Structure ends get a section of their own, so a segment is wholly in or out.
    for (const scene::Structure &structure : road.structures) {
        for (double c : {structure.startChainage, structure.endChainage}) {
            if (c > 0 && c < length)
                chainages.push_back(c);
        }
    }
    std::sort(chainages.begin(), chainages.end());
    // A structure end may coincide with a step or with another structure's end, which would leave
    // a segment of no length. Sorting first puts such pairs side by side, where unique can find
    // them.
    chainages.erase(std::unique(chainages.begin(), chainages.end(),
                                [](double a, double b) { return b - a < 1e-6; }),
                    chainages.end());
    return chainages;
}

// A concrete slab with the dark opening laid over it in the same plane, so the slab has to come
// first. For a road 8 m wide the opening is 10 m by 7 m and the slab 15 m by 9.5 m.
void AddPortal(SceneGeometry &geometry, const scene::Road &road, double chainage, double z)
{
    const double half = road.width / 2 + kTunnelClearance;
    const double outer = half + kPortalRim;
    SceneItem item;
    item.faces.push_back({{At(road, chainage, outer, z), At(road, chainage, -outer, z),
                           At(road, chainage, -outer, z + kTunnelHeight + kPortalRim),
                           At(road, chainage, outer, z + kTunnelHeight + kPortalRim)},
                          QColor(kConcrete)});
    item.faces.push_back({{At(road, chainage, half, z), At(road, chainage, -half, z),
                           At(road, chainage, -half, z + kTunnelHeight),
                           At(road, chainage, half, z + kTunnelHeight)},
                          QColor(kPortalOpening)});
    item.centre = At(road, chainage, 0, z + kTunnelHeight / 2);
    geometry.items.push_back(std::move(item));
}

void AddRoad(SceneGeometry &geometry, const scene::Road &road, const scene::RoadProject &project)
{
    const double length = scene::Length(road);
    // Written this way round so that a NaN length is turned away too. Such a road leaves no plan
    // entry, so planRoads need not match project.roads index by index.
    if (!(length > 0))
        return;
    const std::vector<double> chainages = SectionChainages(road, length);
    std::vector<Section> sections;
    sections.reserve(chainages.size());
    for (double c : chainages)
        sections.push_back({c, scene::ElevationAt(road, c)});

    PlanRoad plan;
    plan.width = road.width;
    for (const Section &section : sections)
        plan.centreline.push_back(scene::PointAt(road, section.chainage));
    geometry.planRoads.push_back(std::move(plan));

    const double half = road.width / 2;
    const double edge = half - kEdgeLineInset;
    const double mark = kMarkingWidth / 2;
    const auto dividers = Dividers(road);
    // Chainage of the next pier, carried from segment to segment, so that the spacing on a bridge
    // does not depend on where the sections fall.
    double nextPier = kPierSpacing / 2;

    for (size_t i = 0; i + 1 < sections.size(); ++i) {
        const Section &a = sections[i];
        const Section &b = sections[i + 1];
        // Structure ends are sections, so the middle tells for the whole segment which structure
        // it is in. The ground is sampled only there and taken as level along the segment.
        const double middle = (a.chainage + b.chainage) / 2;
        // The ground under the segment's middle: the terrain's, else the level ground.
        const double terrain = scene::GroundElevationAt(project, scene::PointAt(road, middle));
        const scene::Structure *pStructure = scene::StructureAt(road, middle);
        const bool bridge = pStructure && pStructure->kind == scene::StructureKind::Bridge;
        const bool tunnel = pStructure && pStructure->kind == scene::StructureKind::Tunnel;

        SceneItem item;
        item.centre = At(road, middle, 0, (a.z + b.z) / 2);
        // The lower end decides, so that both ends are above the ground and the foot of the slope
        // falls outside the paved edge at each.
        const double zMin = std::min(a.z, b.z);
        if (!bridge && !tunnel && zMin - terrain > kSkirtThreshold) {
            // Fill slopes down to the terrain on both sides.
            for (double side : {1.0, -1.0}) {
                // With half 4, a surface at 12 and ground at 10, the foot lies 4 + 2 * 1.5 = 7
                // from the centre line; side mirrors it.
                const double footA = side * (half + (a.z - terrain) * kFillSlope);
                const double footB = side * (half + (b.z - terrain) * kFillSlope);
                item.faces.push_back(
                    {{At(road, a.chainage, side * half, a.z),
                      At(road, b.chainage, side * half, b.z), At(road, b.chainage, footB, terrain),
                      At(road, a.chainage, footA, terrain)},
                     QColor(kEmbankment)});
            }
        }
        if (tunnel) {
            const double top = kTunnelHeight + kTunnelCover;
            for (double side : {half + kTunnelClearance, -half - kTunnelClearance})
                item.faces.push_back(
                    Wall(road, a, b, side, a.z, b.z, a.z + top, b.z + top, kTunnelWall));
        }
        item.faces.push_back(
            Strip(road, a, b, half, -half, 0.0, tunnel ? kTunnelAsphalt : kAsphalt));
        for (double side : {edge, -edge})
            item.faces.push_back(Strip(road, a, b, side + mark, side - mark, kLift, kMarking));
        for (const auto &[offset, solid] : dividers) {
            if (solid) {
                item.faces.push_back(
                    Strip(road, a, b, offset + mark, offset - mark, kLift, kMarking));
                continue;
            }
            // The dashes of this divider that fall within the segment, cut at its ends.
            double dash = std::floor(a.chainage / kDashPeriod) * kDashPeriod;
            // Dashes start at multiples of kDashPeriod from the road's start, not the segment's,
            // so the pattern runs on across sections. For a segment from 20 to 40 the starts are
            // 18, 27 and 36, giving 20-21, 27-30 and 36-39.
            for (; dash < b.chainage; dash += kDashPeriod) {
                const double from = std::max(dash, a.chainage);
                const double to = std::min(dash + kDashLength, b.chainage);
                // The first dash may end before the segment begins: for a segment from 13, the
                // dash at 9 ended at 12.
                if (to <= from)
                    continue;
                const Section sa{from, scene::ElevationAt(road, from)};
                const Section sb{to, scene::ElevationAt(road, to)};
                item.faces.push_back(
                    Strip(road, sa, sb, offset + mark, offset - mark, kLift, kMarking));
            }
        }
        if (bridge) {
            for (double side : {half, -half})
                item.faces.push_back(Wall(road, a, b, side, a.z, b.z, a.z + kParapetHeight,
                                          b.z + kParapetHeight, kConcrete));
        }
        if (tunnel) {
            // The ceiling seen from inside, the hill over the tunnel from above; the walls
            // reach up to the hill, so that no gap shows between them from the side.
            const double roof = half + kTunnelClearance;
            SceneFace ceiling = Strip(road, a, b, roof, -roof, kTunnelHeight, kTunnelCeiling);
            ceiling.shownFrom = FaceSide::Below;
            item.faces.push_back(std::move(ceiling));
            SceneFace hill =
                Strip(road, a, b, roof, -roof, kTunnelHeight + kTunnelCover, kTunnelRoof);
            hill.shownFrom = FaceSide::Above;
            item.faces.push_back(std::move(hill));
        }
        geometry.items.push_back(std::move(item));
        if (tunnel) {
            // Walkways along the walls, a kerb's height over the road; each an item of its own,
            // as the two lie in one plane and would count as lying on each other.
            for (double side : {half, -half}) {
                SceneItem walkway;
                // copysign pushes outwards on either side: 4 becomes 5 and -4 becomes -5, so the
                // walkway fills the gap between the paved edge and the wall.
                const double outer = side + std::copysign(kTunnelClearance, side);
                walkway.faces.push_back(
                    Strip(road, a, b, side, outer, kWalkwayHeight, kTunnelVerge));
                walkway.faces.push_back(Wall(road, a, b, side, a.z, b.z, a.z + kWalkwayHeight,
                                             b.z + kWalkwayHeight, kTunnelVerge));
                walkway.centre = At(road, middle, (side + outer) / 2, (a.z + b.z) / 2);
                geometry.items.push_back(std::move(walkway));
            }
        }

        if (bridge) {
            // A pier exactly on a shared section is left to the following segment, so it is not
            // built twice.
            for (; nextPier < b.chainage; nextPier += kPierSpacing) {
                if (nextPier < a.chainage)
                    continue;
                const double z = scene::ElevationAt(road, nextPier);
                // Where the road lies at or below the ground there is nothing to hold up. The
                // position is still used up, so later piers keep their spacing.
                if (z <= terrain)
                    continue;
                SceneItem pier;
                // Both ends take the height at the pier's middle, so its top is level even on a
                // gradient. The pier is two upright plates 1.6 m long, a quarter of the road's
                // width either side of the centre line.
                const Section p0{nextPier - kPierHalfWidth, z};
                const Section p1{nextPier + kPierHalfWidth, z};
                for (double side : {half * 0.5, -half * 0.5})
                    pier.faces.push_back(
                        Wall(road, p0, p1, side, terrain, terrain, z - 0.8, z - 0.8, kPier));
                pier.centre = At(road, nextPier, 0, (terrain + z) / 2);
                geometry.items.push_back(std::move(pier));
            }
        } else {
            // Off a bridge this is set anew at each segment, so the first pier stands 15 m past
            // the start of the bridge: one starting at 100 gets piers at 115, 145 and so on while
            // it lasts.
            nextPier = b.chainage + kPierSpacing / 2;
        }
    }

    for (const scene::Structure &structure : road.structures) {
        if (structure.kind != scene::StructureKind::Tunnel)
            continue;
        for (double c : {structure.startChainage, structure.endChainage}) {
            // Unlike the section test, this includes 0 and length: a tunnel reaching the road's
            // end has a portal there, while an end outside the road gets none.
            if (c >= 0 && c <= length)
                AddPortal(geometry, road, c, scene::ElevationAt(road, c));
        }
    }
}

} // namespace

double ChordSpacing(double radius, double tolerance)
{
    // The negated comparisons also catch NaN, and a radius above the tolerance keeps the value
    // under the root positive. Radius 100 with tolerance 0.05 gives 2 * sqrt(10 - 0.0025), about
    // 6.32.
    if (!(radius > tolerance) || !std::isfinite(radius) || !(tolerance > 0))
        return 0.0;
    // The sagitta of a chord c on radius r is tolerance when c = 2 sqrt(2 r t - t^2).
    return 2.0 * std::sqrt(2.0 * radius * tolerance - tolerance * tolerance);
}

SceneGeometry BuildSceneGeometry(const scene::RoadProject &project)
{
    static std::atomic<std::uint64_t> lastRevision{0};
    SceneGeometry geometry;
    // The atomic increment gives each build its own number even when builds run in several
    // threads. Numbers start at 1, which leaves 0 for geometries made by hand.
    geometry.revision = ++lastRevision;
    geometry.origin = LocalOrigin(project);
    geometry.terrainElevation = project.terrainElevation;
    if (const scene::Terrain *pTerrain = scene::ActiveTerrain(project)) {
        TerrainMesh &mesh = geometry.terrain;
        // Points keep the terrain's order, as the face indices copied below refer to it.
        mesh.points.reserve(pTerrain->Points().size());
        for (const scene::TerrainPoint &point : pTerrain->Points())
            mesh.points.emplace_back(point.x, point.y, point.z);
        mesh.faces.assign(pTerrain->Faces().begin(), pTerrain->Faces().end());
        mesh.colours.reserve(mesh.faces.size());
        const double low = pTerrain->MinElevation();
        // Flat terrain has no height range; the floor avoids dividing 0 by 0.
        const double range = std::max(pTerrain->MaxElevation() - low, 1e-9);
        for (size_t face = 0; face < mesh.faces.size(); ++face) {
            const auto &corners = mesh.faces[face];
            const double z =
                (mesh.points[corners[0]].z + mesh.points[corners[1]].z + mesh.points[corners[2]].z)
                / 3.0;
            mesh.colours.push_back(
                TerrainShade(pTerrain->Normal(static_cast<int>(face)), (z - low) / range));
        }
    }
    for (const scene::Road &road : project.roads)
        AddRoad(geometry, road, project);
    return geometry;
}

Vec3 LocalOrigin(const scene::RoadProject &project)
{
    QRectF bounds;
    bool empty = true;
    const auto include = [&](const QRectF &rect) {
        bounds = empty ? rect : bounds.united(rect);
        empty = false;
    };
    // The origin's height is a plain mean: three samples for each road with a length, however
    // long, and one for the terrain. Road heights of 210, 230 and 250 with a terrain middle of 130
    // give 820 / 4 = 205, rounded to 200.
    double zSum = 0.0;
    int zCount = 0;
    for (const scene::Road &road : project.roads) {
        const double length = scene::Length(road);
        if (!(length > 0.0))
            continue;
        for (double u : {0.0, 0.5, 1.0}) {
            const QPointF p = scene::PointAt(road, u * length);
            include(QRectF(p, QSizeF(0.0, 0.0)));
            zSum += scene::ElevationAt(road, u * length);
            ++zCount;
        }
    }
    if (const scene::Terrain *pTerrain = scene::ActiveTerrain(project)) {
        include(pTerrain->Bounds());
        zSum += 0.5 * (pTerrain->MinElevation() + pTerrain->MaxElevation());
        ++zCount;
    }
    if (empty)
        return Vec3();
    const auto round = [](double value) { return std::round(value / kOriginStep) * kOriginStep; };
    return {round(bounds.center().x()), round(bounds.center().y()),
            zCount > 0 ? round(zSum / zCount) : 0.0};
}

QRgb TerrainShade(const std::array<double, 3> &normal, double height)
{
    // A face turned away from the light gives a negative product; cut at 0, it keeps just the
    // ambient share.
    const double lit =
        std::max(0.0, normal[0] * kLight[0] + normal[1] * kLight[1] + normal[2] * kLight[2]);
    // Level ground at the lowest point has lit 0.816 and light 0.45 + 0.55 * 0.816 = 0.899, so the
    // low colour 118, 148, 88 becomes 106, 133, 79.
    const double light = kAmbient + (1.0 - kAmbient) * lit;
    const double t = std::clamp(height, 0.0, 1.0);
    const auto channel = [&](int low, int high) {
        return std::clamp(static_cast<int>(std::lround((low + (high - low) * t) * light)), 0, 255);
    };
    return qRgb(channel(qRed(kTerrainLow), qRed(kTerrainHigh)),
                channel(qGreen(kTerrainLow), qGreen(kTerrainHigh)),
                channel(qBlue(kTerrainLow), qBlue(kTerrainHigh)));
}

} // namespace roamhost
