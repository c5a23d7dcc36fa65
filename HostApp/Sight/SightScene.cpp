// SPDX-License-Identifier: BSD-3-Clause
#include "SightScene.h"

#include "Scene/RoadModel.h"
#include "View/RoadMesh.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace sight {

namespace {

// As the view builds the road (RoadMesh): the same slopes, walls and portals.
constexpr double kSkirtThreshold = 0.2; // fill higher than this gets a slope face
constexpr double kFillSlope = 1.5;      // metres across per metre down
constexpr double kParapetHeight = 1.1;
constexpr double kTunnelHeight = 7.0;
constexpr double kTunnelClearance = 1.0; // walls stand this far beyond the paved edge
constexpr double kPortalRim = 2.5;
// A cutting: its slope rises from the paved edge, a metre across per metre up, to where it
// meets the ground, at most this far out.
constexpr double kCutSlope = 1.0;
constexpr double kCutThreshold = 0.05; // ground higher than this above the edge is cut
constexpr double kCutReach = 80.0;
constexpr double kCutSearchStep = 1.0;
// Each halving cuts the 1 m search step in two, so 20 of them place the daylight line to about a
// thousandth of a millimetre.
constexpr int kCutBisections = 20;
// Sections: chords within this of the plan and the profile, at most this far apart.
constexpr double kPlanTolerance = 0.002;
constexpr double kProfileTolerance = 0.0005;
// Also guarantees progress in SightSections: however tight a curve is, each step moves at least
// this far or reaches the end.
constexpr double kShortestSection = 0.5;
constexpr double kLongestSection = 10.0;
constexpr double kCurveLookAhead = 10.0;
constexpr std::uint32_t kLeafSize = 4;
constexpr int kProjectionSteps = 4;

// Takes an absolute height and returns a point relative to origin. Positive offsets are the side
// that AddRoad stores in corridor.left.
Vec3 At(const scene::Road &road, double chainage, double offset, double z, const Vec3 &origin)
{
    const QPointF p = scene::OffsetPointAt(road, chainage, offset);
    return Vec3(p.x(), p.y(), z) - origin;
}

struct TriangleSink
{
    std::vector<ObstacleTriangle> &triangles;

    // A flat quadrilateral a-b-c-d as two triangles.
    void Quad(const Vec3 &a, const Vec3 &b, const Vec3 &c, const Vec3 &d, Blocker kind)
    {
        // The corners must run round the outline in order. Both triangles share the diagonal a-c,
        // so no gap opens between them even when the four corners are not quite flat.
        triangles.push_back(MakeTriangle(a, b, c, kind));
        triangles.push_back(MakeTriangle(a, c, d, kind));
    }
};

// Returns how far from the centreline the cut slope on one side (1 or -1) meets the ground. With a
// width of 8 m, z 100 and level ground at 103, the slope starts at offset 4; it is still below
// ground at 6 and level with it at 7, and bisection between them settles at 7. Where nothing is
// cut, the result is half the width.
double CutReach(const scene::RoadProject &project, const scene::Road &road, double chainage,
                double z, double side)
{
    const double half = road.width / 2;
    const auto ground = [&](double offset) {
        return scene::GroundElevationAt(project,
                                        scene::OffsetPointAt(road, chainage, side * offset));
    };
    const auto above = [&](double offset) {
        return ground(offset) > z + (offset - half) / kCutSlope;
    };
    // Written as a negation so that a NaN height also counts as not cut.
    if (!(ground(half) > z + kCutThreshold))
        return half;
    double inside = half;
    double outside = -1.0;
    for (double offset = half + kCutSearchStep; offset <= half + kCutReach;
         offset += kCutSearchStep) {
        if (!above(offset)) {
            outside = offset;
            break;
        }
        inside = offset;
    }
    if (outside < 0.0)
        return half + kCutReach;
    // Keeps the slope below the ground at inside and not below it at outside, so the crossing
    // stays between them.
    for (int i = 0; i < kCutBisections; ++i) {
        const double middle = 0.5 * (inside + outside);
        (above(middle) ? inside : outside) = middle;
    }
    return 0.5 * (inside + outside);
}

// Appends the road's faces to the shared triangle list and fills its corridor, one reach per
// section and side. A road without length adds nothing and leaves the corridor empty, for which
// Reach returns 0.
void AddRoad(const scene::RoadProject &project, const scene::Road &road, const Vec3 &origin,
             std::vector<ObstacleTriangle> &triangles, Corridor &corridor)
{
    const double length = scene::Length(road);
    if (!(length > 0.0))
        return;
    TriangleSink sink{triangles};
    const double half = road.width / 2;
    const double bore = half + kTunnelClearance;
    const std::vector<double> chainages = SightSections(road);
    std::vector<double> z(chainages.size());
    for (size_t i = 0; i < chainages.size(); ++i) {
        z[i] = scene::ElevationAt(road, chainages[i]);
        // The reach is what has been dug away beside the centreline: the bore in a tunnel, the cut
        // up to daylight on open road, and just the paved half on other structures.
        const scene::Structure *pStructure = scene::StructureAt(road, chainages[i]);
        double left = half;
        double right = half;
        if (pStructure && pStructure->kind == scene::StructureKind::Tunnel) {
            left = right = bore;
        } else if (!pStructure) {
            left = CutReach(project, road, chainages[i], z[i], 1.0);
            right = CutReach(project, road, chainages[i], z[i], -1.0);
        }
        corridor.chainages.push_back(chainages[i]);
        corridor.left.push_back(left);
        corridor.right.push_back(right);
    }
    const auto at = [&](size_t i, double offset, double height) {
        return At(road, chainages[i], offset, height, origin);
    };
    for (size_t a = 0; a + 1 < chainages.size(); ++a) {
        const size_t b = a + 1;
        // The middle decides which structure a stretch belongs to. SightSections puts a section at
        // each structure end inside the road, so the middle is clear of the boundary where two
        // kinds meet.
        const double middle = 0.5 * (chainages[a] + chainages[b]);
        const scene::Structure *pStructure = scene::StructureAt(road, middle);
        const bool bridge = pStructure && pStructure->kind == scene::StructureKind::Bridge;
        const bool tunnel = pStructure && pStructure->kind == scene::StructureKind::Tunnel;
        sink.Quad(at(a, half, z[a]), at(a, -half, z[a]), at(b, -half, z[b]), at(b, half, z[b]),
                  Blocker::Surface);
        if (tunnel) {
            for (double side : {bore, -bore})
                sink.Quad(at(a, side, z[a]), at(b, side, z[b]), at(b, side, z[b] + kTunnelHeight),
                          at(a, side, z[a] + kTunnelHeight), Blocker::Structure);
            sink.Quad(at(a, bore, z[a] + kTunnelHeight), at(a, -bore, z[a] + kTunnelHeight),
                      at(b, -bore, z[b] + kTunnelHeight), at(b, bore, z[b] + kTunnelHeight),
                      Blocker::Structure);
            continue;
        }
        if (bridge) {
            for (double side : {half, -half})
                sink.Quad(at(a, side, z[a]), at(b, side, z[b]), at(b, side, z[b] + kParapetHeight),
                          at(a, side, z[a] + kParapetHeight), Blocker::Structure);
            continue;
        }
        const double terrain = scene::GroundElevationAt(project, scene::PointAt(road, middle));
        // Using the lower end means that both ends must stand more than 0.2 m above the ground.
        // Ends at 102.0 and 102.3 over ground at 101.9 make no fill.
        const bool fill = std::min(z[a], z[b]) - terrain > kSkirtThreshold;
        for (double side : {1.0, -1.0}) {
            const std::vector<double> &reach = side > 0 ? corridor.left : corridor.right;
            if (reach[a] > half || reach[b] > half) {
                // The cut slope from the paved edge up to the daylight line.
                const auto top = [&](size_t i, size_t r) {
                    // With half 4, reach 7 and z 100 the top lies at 103, where CutReach found the
                    // ground. At an end with no cut the reach equals half, and the face narrows to
                    // the paved edge.
                    return at(i, side * reach[r], z[i] + (reach[r] - half) / kCutSlope);
                };
                sink.Quad(at(a, side * half, z[a]), at(b, side * half, z[b]), top(b, b), top(a, a),
                          Blocker::Terrain);
            } else if (fill) {
                // The fill widens by 1.5 m for each metre of height: 4 m above ground with half 4
                // puts the foot at offset 10.
                const double footA = side * (half + (z[a] - terrain) * kFillSlope);
                const double footB = side * (half + (z[b] - terrain) * kFillSlope);
                sink.Quad(at(a, side * half, z[a]), at(b, side * half, z[b]), at(b, footB, terrain),
                          at(a, footA, terrain), Blocker::Terrain);
            }
        }
    }
    // Portals: the concrete round the opening.
    const double outer = bore + kPortalRim;
    for (const scene::Structure &structure : road.structures) {
        if (structure.kind != scene::StructureKind::Tunnel)
            continue;
        for (double c : {structure.startChainage, structure.endChainage}) {
            if (c < 0.0 || c > length)
                continue;
            const double base = scene::ElevationAt(road, c);
            const double top = base + kTunnelHeight + kPortalRim;
            const auto p = [&](double offset, double height) {
                return At(road, c, offset, height, origin);
            };
            for (double side : {1.0, -1.0})
                sink.Quad(p(side * bore, base), p(side * outer, base), p(side * outer, top),
                          p(side * bore, top), Blocker::Structure);
            sink.Quad(p(bore, base + kTunnelHeight), p(-bore, base + kTunnelHeight), p(-bore, top),
                      p(bore, top), Blocker::Structure);
        }
    }
}

} // namespace

ObstacleTriangle MakeTriangle(const Vec3 &a, const Vec3 &b, const Vec3 &c, Blocker kind,
                              bool ground)
{
    return {a, b - a, c - a, kind, ground};
}

// Moller-Trumbore test of a segment against a triangle, hit from either side. delta is the whole
// segment and not a unit vector, so the result is a fraction of its length: from height 2 to
// height -2 through a triangle at height 0 gives 0.5. -1 means no hit, also for segments parallel
// to the triangle and for triangles without area.
double SegmentHit(const ObstacleTriangle &triangle, const Vec3 &from, const Vec3 &delta)
{
    const Vec3 p = roamhost::Cross(delta, triangle.edge2);
    const double det = roamhost::Dot(triangle.edge1, p);
    if (std::fabs(det) < 1e-12)
        return -1.0;
    const double inv = 1.0 / det;
    const Vec3 s = from - triangle.corner;
    const double u = roamhost::Dot(s, p) * inv;
    if (u < 0.0 || u > 1.0)
        return -1.0;
    const Vec3 q = roamhost::Cross(s, triangle.edge1);
    const double v = roamhost::Dot(delta, q) * inv;
    if (v < 0.0 || u + v > 1.0)
        return -1.0;
    const double t = roamhost::Dot(triangle.edge2, q) * inv;
    // Both ends are left out, so that a face which the eye or the object point merely touches does
    // not hide the line.
    return t > 1e-9 && t < 1.0 - 1e-9 ? t : -1.0;
}

// Sorts an index list instead of the triangles while the tree is built, then copies the triangles
// in that order, so that each leaf's triangles lie side by side. An empty input leaves no nodes;
// an earlier tree is dropped.
void ObstacleBvh::Build(std::vector<ObstacleTriangle> triangles)
{
    m_nodes.clear();
    m_triangles.clear();
    if (triangles.empty())
        return;
    std::vector<Vec3> centres;
    centres.reserve(triangles.size());
    for (const ObstacleTriangle &t : triangles)
        centres.push_back(t.corner + (t.edge1 + t.edge2) / 3.0);
    std::vector<std::uint32_t> order(triangles.size());
    std::iota(order.begin(), order.end(), 0u);
    m_nodes.reserve(2 * triangles.size() / kLeafSize + 1);
    BuildNode(order, 0, std::uint32_t(order.size()), centres, triangles);
    m_triangles.reserve(triangles.size());
    for (std::uint32_t i : order)
        m_triangles.push_back(triangles[i]);
}

// Adds the node for order[begin, end) and, depth first, those below it. The first child therefore
// sits directly after its parent, and only the second child's index is stored, in first. count
// tells the two kinds apart: above zero for a leaf, whose first is then its first triangle, and
// zero for an inner node.
std::uint32_t ObstacleBvh::BuildNode(std::vector<std::uint32_t> &order, std::uint32_t begin,
                                     std::uint32_t end, const std::vector<Vec3> &centres,
                                     const std::vector<ObstacleTriangle> &input)
{
    const std::uint32_t index = std::uint32_t(m_nodes.size());
    m_nodes.emplace_back();
    double low[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::max()};
    double high[3] = {-low[0], -low[1], -low[2]};
    double centreLow[3] = {low[0], low[1], low[2]};
    double centreHigh[3] = {high[0], high[1], high[2]};
    for (std::uint32_t i = begin; i < end; ++i) {
        const ObstacleTriangle &t = input[order[i]];
        for (const Vec3 &p : {t.corner, t.corner + t.edge1, t.corner + t.edge2}) {
            const double c[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], c[k]);
                high[k] = std::max(high[k], c[k]);
            }
        }
        const Vec3 &m = centres[order[i]];
        const double c[3] = {m.x, m.y, m.z};
        for (int k = 0; k < 3; ++k) {
            centreLow[k] = std::min(centreLow[k], c[k]);
            centreHigh[k] = std::max(centreHigh[k], c[k]);
        }
    }
    // This reference is good only until the recursive calls add nodes, which may move the vector.
    // That is why the end of the function goes through m_nodes[index] again.
    Node &node = m_nodes[index];
    // Single precision boxes, rounded outwards so that they still hold their triangles.
    for (int k = 0; k < 3; ++k) {
        node.low[k] = std::nextafter(float(low[k]), -std::numeric_limits<float>::infinity());
        node.high[k] = std::nextafter(float(high[k]), std::numeric_limits<float>::infinity());
    }
    if (end - begin <= kLeafSize) {
        node.first = begin;
        node.count = end - begin;
        return index;
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k) {
        if (centreHigh[k] - centreLow[k] > centreHigh[axis] - centreLow[axis])
            axis = k;
    }
    const auto key = [&](std::uint32_t i) {
        const Vec3 &c = centres[i];
        return axis == 0 ? c.x : axis == 1 ? c.y : c.z;
    };
    // Splitting by count and not by position leaves both halves filled even when all centres
    // coincide, so the recursion ends. Nine triangles split into 4 and 5, and the 5 into 2 and 3.
    const std::uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(order.begin() + begin, order.begin() + middle, order.begin() + end,
                     [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    BuildNode(order, begin, middle, centres, input);
    const std::uint32_t second = BuildNode(order, middle, end, centres, input);
    m_nodes[index].first = second;
    m_nodes[index].count = 0;
    return index;
}

// Interpolates the reach between the sections on either side: 4 m at chainage 10 and 7 m at
// chainage 20 give 5.5 m at 15. Chainages beyond the road's sections give 0. The division relies
// on SightSections having removed coinciding sections.
double Corridor::Reach(double chainage, double offset) const
{
    if (chainages.empty() || chainage < chainages.front() || chainage > chainages.back())
        return 0.0;
    const std::vector<double> &reach = offset >= 0.0 ? left : right;
    const auto after = std::upper_bound(chainages.begin(), chainages.end(), chainage);
    if (after == chainages.end())
        return reach.back();
    const size_t b = size_t(after - chainages.begin());
    const size_t a = b - 1;
    const double u = (chainage - chainages[a]) / (chainages[b] - chainages[a]);
    return reach[a] + u * (reach[b] - reach[a]);
}

// Returns ascending chainages from 0 to the road's end, closer together where the plan or the
// profile bends more. A road without length gives just 0.
std::vector<double> SightSections(const scene::Road &road)
{
    const double length = scene::Length(road);
    std::vector<double> chainages = {0.0};
    double s = 0.0;
    while (s < length) {
        const double curvature = std::max(std::fabs(scene::CurvatureAt(road, s)),
                                          std::fabs(scene::CurvatureAt(road, s + kLongestSection)));
        double step = kLongestSection;
        if (curvature > 0.0)
            step = std::min(step, roamhost::ChordSpacing(1.0 / curvature, kPlanTolerance));
        const double vertical = scene::TightestVerticalRadius(road, s, s + kCurveLookAhead);
        // A chord c on radius R strays from the curve by about c * c / (8 * R), solved here for c.
        // A radius of 1000 m and 0.0005 m of tolerance give 2 m.
        if (std::isfinite(vertical))
            step = std::min(step, std::sqrt(8.0 * vertical * kProfileTolerance));
        // Clamping to length makes the last step land exactly on the road's end, which also ends
        // the loop.
        s = std::min(length, s + std::max(step, kShortestSection));
        chainages.push_back(s);
    }
    for (const scene::Structure &structure : road.structures) {
        for (double c : {structure.startChainage, structure.endChainage}) {
            if (c > 0.0 && c < length)
                chainages.push_back(c);
        }
    }
    std::sort(chainages.begin(), chainages.end());
    chainages.erase(std::unique(chainages.begin(), chainages.end(),
                                [](double a, double b) { return b - a < 1e-6; }),
                    chainages.end());
    return chainages;
}

SightScene::SightScene(std::shared_ptr<const scene::RoadProject> pProject)
    : m_pProject(std::move(pProject))
{
    const scene::RoadProject &project = *m_pProject;
    m_origin = roamhost::LocalOrigin(project);
    m_levelGround = project.terrainElevation - m_origin.z;
    std::vector<ObstacleTriangle> triangles;
    if (const scene::Terrain *pTerrain = scene::ActiveTerrain(project)) {
        const auto &points = pTerrain->Points();
        triangles.reserve(pTerrain->Faces().size());
        const auto point = [&](std::uint32_t i) {
            return Vec3(points[i].x, points[i].y, points[i].z) - m_origin;
        };
        // These faces are marked as ground, because roads are cut through them: Hidden and
        // FirstBlocker ignore a hit on them where Excavated says the road has removed the terrain.
        for (const scene::Terrain::Face &face : pTerrain->Faces())
            triangles.push_back(MakeTriangle(point(face[0]), point(face[1]), point(face[2]),
                                             Blocker::Terrain, true));
    }
    m_corridors.resize(project.roads.size());
    for (size_t i = 0; i < project.roads.size(); ++i)
        AddRoad(project, project.roads[i], m_origin, triangles, m_corridors[i]);
    m_bvh.Build(std::move(triangles));
}

// Tells whether a ground point lies within the strip the road has dug away. Starting at hint, it
// moves the chainage by the part of the remaining distance that runs along the tangent. On a
// straight road along x, hint 10 and point (12, 3) move to chainage 12 in one step, with offset 3
// to the left. On curves a hint near the answer matters, since the steps are few.
bool SightScene::Excavated(int road, const Vec3 &point, double hint) const
{
    const scene::Road &r = m_pProject->roads[size_t(road)];
    const double length = scene::Length(r);
    const QPointF p(point.x + m_origin.x, point.y + m_origin.y);
    double chainage = std::clamp(hint, 0.0, length);
    QPointF foot;
    QPointF tangent;
    for (int i = 0; i < kProjectionSteps; ++i) {
        foot = scene::PointAt(r, chainage);
        tangent = scene::TangentAt(r, chainage);
        const QPointF v = p - foot;
        const double along = v.x() * tangent.x() + v.y() * tangent.y();
        chainage = std::clamp(chainage + along, 0.0, length);
    }
    foot = scene::PointAt(r, chainage);
    tangent = scene::TangentAt(r, chainage);
    const QPointF v = p - foot;
    // Off the road's ends the nearest point is an end, not a perpendicular foot.
    if (std::fabs(v.x() * tangent.x() + v.y() * tangent.y()) > 0.05)
        return false;
    const double offset = tangent.x() * v.y() - tangent.y() * v.x();
    return std::fabs(offset) <= m_corridors[size_t(road)].Reach(chainage, offset) + 1e-3;
}

// Finds where the line crosses the flat ground that lies around the terrain model. Crossings over
// a terrain face are left to that face's triangle, and those inside the road's corridor do not
// count. pT is written only on a hit.
bool SightScene::LevelGroundHit(int road, const Vec3 &from, const Vec3 &to, double fromChainage,
                                double toChainage, double *pT) const
{
    const double a = from.z - m_levelGround;
    const double b = to.z - m_levelGround;
    if ((a > 0.0) == (b > 0.0) || a == b)
        return false;
    // a and b are heights above the ground with opposite signs. 1.2 m above and 0.4 m below give
    // 1.2 / 1.6, so the crossing is at 0.75.
    const double t = a / (a - b);
    if (!(t > 1e-9 && t < 1.0 - 1e-9))
        return false;
    const Vec3 point = roamhost::Lerp(from, to, t);
    if (const scene::Terrain *pTerrain = scene::ActiveTerrain(*m_pProject)) {
        if (pTerrain->FaceAt(point.x + m_origin.x, point.y + m_origin.y) >= 0)
            return false;
    }
    if (Excavated(road, point, fromChainage + t * (toChainage - fromChainage)))
        return false;
    *pT = t;
    return true;
}

// Answers only whether something is in the way, so one accepted hit is enough and the level ground
// is tried only without one. The chainage at the hit is interpolated between the two ends as the
// hint for Excavated.
bool SightScene::Hidden(int road, const Vec3 &from, const Vec3 &to, double fromChainage,
                        double toChainage, std::uint64_t *pTests) const
{
    const Vec3 delta = to - from;
    const bool hit = m_bvh.AnyHit(
        from, to,
        [&](int triangle, double t) {
            return !m_bvh.Triangles()[size_t(triangle)].ground
                   || !Excavated(road, from + delta * t,
                                 fromChainage + t * (toChainage - fromChainage));
        },
        pTests);
    double t = 0.0;
    return hit || LevelGroundHit(road, from, to, fromChainage, toChainage, &t);
}

Blocker SightScene::FirstBlocker(int road, const Vec3 &from, const Vec3 &to, double fromChainage,
                                 double toChainage) const
{
    const Vec3 delta = to - from;
    // Starts beyond the segment, whose fractions end at 1, so that a level ground hit counts as
    // nearer when there is no triangle hit.
    double t = 2.0;
    const int triangle = m_bvh.NearestHit(
        from, to,
        [&](int i, double u) {
            return !m_bvh.Triangles()[size_t(i)].ground
                   || !Excavated(road, from + delta * u,
                                 fromChainage + u * (toChainage - fromChainage));
        },
        &t);
    double groundT = 2.0;
    // The level ground is not among the triangles, so its crossing is compared separately. On a
    // tie the triangle's kind is kept.
    if (LevelGroundHit(road, from, to, fromChainage, toChainage, &groundT) && groundT < t)
        return Blocker::Terrain;
    return triangle >= 0 ? m_bvh.Triangles()[size_t(triangle)].kind : Blocker::None;
}

} // namespace sight
