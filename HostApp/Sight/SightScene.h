// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Sight/SightProfile.h"
#include "View/Vec3.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace scene {
struct Road;
struct RoadProject;
} // namespace scene

namespace sight {

using roamhost::Vec3;

// A triangle that may hide the object: its first corner and two edges (for the ray test),
// what it is, and whether it is natural ground that a road's cutting removes.
struct ObstacleTriangle
{
    Vec3 corner;
    Vec3 edge1;
    Vec3 edge2;
    Blocker kind = Blocker::Terrain;
    bool ground = false; // a face of the terrain surface
};

ObstacleTriangle MakeTriangle(const Vec3 &a, const Vec3 &b, const Vec3 &c, Blocker kind,
                              bool ground = false);

// The distance along the segment (0..1) at which it meets the triangle, or a negative number.
double SegmentHit(const ObstacleTriangle &triangle, const Vec3 &from, const Vec3 &delta);

// A bounding-volume hierarchy over triangles: boxes split at the median of the longest axis,
// a few triangles a leaf, so that a segment is tested against the triangles near it only.
class ObstacleBvh
{
public:
    void Build(std::vector<ObstacleTriangle> triangles);
    const std::vector<ObstacleTriangle> &Triangles() const { return m_triangles; }

    // Calls accept(triangle index, t) for the triangles the segment meets (0 < t < 1), in no
    // particular order, until it returns true; true then. *pTests counts ray-triangle tests.
    template <typename Accept>
    bool AnyHit(const Vec3 &from, const Vec3 &to, Accept accept,
                std::uint64_t *pTests = nullptr) const;
    // The nearest hit that accept(triangle, t) takes: its triangle, or -1.
    template <typename Accept>
    int NearestHit(const Vec3 &from, const Vec3 &to, Accept accept, double *pT = nullptr) const;

private:
    struct Node
    {
        float low[3];
        float high[3];
        std::uint32_t first = 0; // a leaf's first triangle, or the second child
        std::uint32_t count = 0; // triangles of a leaf; 0 for an inner node
    };
    std::uint32_t BuildNode(std::vector<std::uint32_t> &order, std::uint32_t begin,
                            std::uint32_t end, const std::vector<Vec3> &centres,
                            const std::vector<ObstacleTriangle> &input);
    template <typename Visit>
    void Traverse(const Vec3 &from, const Vec3 &to, Visit visit) const;

    std::vector<Node> m_nodes;
    std::vector<ObstacleTriangle> m_triangles;
};

// Where a road's cutting removed the ground: at each section, how far left and right of the
// centreline the terrain is dug away (the paved width at least, the daylight line of a cut
// slope, a tunnel's bore).
struct Corridor
{
    std::vector<double> chainages;
    std::vector<double> left;  // offsets, metres from the centreline
    std::vector<double> right; // positive too
    // The reach at chainage on the side of offset (left positive), 0 off the road.
    double Reach(double chainage, double offset) const;
};

// Everything the sight lines of one road project are checked against, built once per road
// revision: the obstacle triangles in a hierarchy, each road's corridor, the level ground.
// Coordinates relative to the local origin the view uses.
class SightScene
{
public:
    explicit SightScene(std::shared_ptr<const scene::RoadProject> pProject);

    const scene::RoadProject &Project() const { return *m_pProject; }
    const Vec3 &Origin() const { return m_origin; }
    const ObstacleBvh &Bvh() const { return m_bvh; }
    const Corridor &CorridorOf(int road) const { return m_corridors[size_t(road)]; }

    // What first hides to from from (world positions relative to the origin) for a driver on
    // road, whose cutting is taken out of the ground; chainages at the two ends help find
    // where a ground hit lies on the road. None when nothing does.
    bool Hidden(int road, const Vec3 &from, const Vec3 &to, double fromChainage, double toChainage,
                std::uint64_t *pTests = nullptr) const;
    Blocker FirstBlocker(int road, const Vec3 &from, const Vec3 &to, double fromChainage,
                         double toChainage) const;

private:
    bool Excavated(int road, const Vec3 &point, double hint) const;
    bool LevelGroundHit(int road, const Vec3 &from, const Vec3 &to, double fromChainage,
                        double toChainage, double *pT) const;

    std::shared_ptr<const scene::RoadProject> m_pProject;
    Vec3 m_origin;
    ObstacleBvh m_bvh;
    std::vector<Corridor> m_corridors;
    double m_levelGround = 0.0; // relative to the origin
};

// The sections a road's obstacles are built at: close enough that the surface's chords stray
// less than a millimetre from its curves in plan and profile.
std::vector<double> SightSections(const scene::Road &road);

template <typename Visit>
void ObstacleBvh::Traverse(const Vec3 &from, const Vec3 &to, Visit visit) const
{
    if (m_nodes.empty())
        return;
    const double d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    const double o[3] = {from.x, from.y, from.z};
    double inv[3];
    for (int i = 0; i < 3; ++i)
        inv[i] = d[i] != 0.0 ? 1.0 / d[i] : (std::signbit(d[i]) ? -1e300 : 1e300);
    std::uint32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node &node = m_nodes[stack[--top]];
        double t0 = 0.0;
        double t1 = 1.0;
        bool miss = false;
        for (int i = 0; i < 3 && !miss; ++i) {
            double tNear = (double(node.low[i]) - o[i]) * inv[i];
            double tFar = (double(node.high[i]) - o[i]) * inv[i];
            if (tNear > tFar)
                std::swap(tNear, tFar);
            t0 = tNear > t0 ? tNear : t0;
            t1 = tFar < t1 ? tFar : t1;
            miss = t0 > t1;
        }
        if (miss)
            continue;
        if (node.count > 0) {
            for (std::uint32_t i = node.first; i < node.first + node.count; ++i) {
                if (visit(i))
                    return;
            }
            continue;
        }
        const std::uint32_t self = std::uint32_t(&node - m_nodes.data());
        stack[top++] = node.first;
        stack[top++] = self + 1;
    }
}

template <typename Accept>
bool ObstacleBvh::AnyHit(const Vec3 &from, const Vec3 &to, Accept accept,
                         std::uint64_t *pTests) const
{
    const Vec3 delta = to - from;
    bool hit = false;
    std::uint64_t tests = 0;
    Traverse(from, to, [&](std::uint32_t i) {
        ++tests;
        const double t = SegmentHit(m_triangles[i], from, delta);
        if (t > 0.0 && accept(int(i), t)) {
            hit = true;
            return true;
        }
        return false;
    });
    if (pTests)
        *pTests += tests;
    return hit;
}

template <typename Accept>
int ObstacleBvh::NearestHit(const Vec3 &from, const Vec3 &to, Accept accept, double *pT) const
{
    const Vec3 delta = to - from;
    int nearest = -1;
    double nearestT = 2.0;
    Traverse(from, to, [&](std::uint32_t i) {
        const double t = SegmentHit(m_triangles[i], from, delta);
        if (t > 0.0 && t < nearestT && accept(int(i), t)) {
            nearest = int(i);
            nearestT = t;
        }
        return false;
    });
    if (pT)
        *pT = nearestT;
    return nearest;
}

} // namespace sight
