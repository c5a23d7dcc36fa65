// SPDX-License-Identifier: BSD-3-Clause
#include "Terrain.h"

#include <algorithm>
#include <cmath>

namespace scene {

namespace {
// About this many faces per grid cell on average: few enough to test each one.
constexpr double kFacesPerCell = 2.0;
// Sizing square cells by area alone would give a long, thin surface a huge number of columns.
// Build widens the cells again where this limit cuts in.
constexpr int kMaxCellsPerSide = 4096;
// A point this close outside a triangle (relative to its size) still lies on its
// edge: rounding must not open cracks between neighbours.
constexpr double kEdgeSlack = 1e-12;
} // namespace

// Starts from an empty terrain, then goes in a fixed order: check the faces, keep the points and
// their extent, drop flat faces, size the grid, fill it. Points without a usable face are a
// success too: the bounds are set, IsEmpty() is true and no grid exists, which is why FaceAt looks
// at m_faces first.
bool Terrain::Build(QString name, std::vector<TerrainPoint> points, std::vector<Face> faces,
                    QString *pProblem)
{
    *this = Terrain();
    // Checked before anything is stored, so that a refusal leaves the terrain empty and the loops
    // below can index m_points without a test. The message counts faces from 1 but gives the
    // point's index as it stands, from 0.
    for (size_t i = 0; i < faces.size(); ++i) {
        for (uint32_t corner : faces[i]) {
            if (corner >= points.size()) {
                if (pProblem)
                    *pProblem = QStringLiteral("face %1 names point %2, which is not there")
                                    .arg(i + 1)
                                    .arg(corner);
                return false;
            }
        }
    }
    m_name = std::move(name);
    m_points = std::move(points);
    if (m_points.empty())
        return true;

    double x0 = m_points.front().x, x1 = x0, y0 = m_points.front().y, y1 = y0;
    m_minZ = m_maxZ = m_points.front().z;
    for (const TerrainPoint &p : m_points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
        m_minZ = std::min(m_minZ, p.z);
        m_maxZ = std::max(m_maxZ, p.z);
    }
    // y grows north while QRectF calls its smaller y the top, so top() is the southern edge here.
    // FaceAt compares in that sense.
    m_bounds = QRectF(QPointF(x0, y0), QPointF(x1, y1));

    // Only faces with a plan area: a sliver would hold no point anyway.
    m_faces.reserve(faces.size());
    for (const Face &face : faces) {
        const TerrainPoint &a = m_points[face[0]];
        const TerrainPoint &b = m_points[face[1]];
        const TerrainPoint &c = m_points[face[2]];
        // Twice the signed plan area: (0,0), (4,0), (0,3) gives 12, the reverse order -12, and
        // both are kept. Holds divides by this value, so a zero must not get into m_faces. Face
        // numbers elsewhere count this filtered list, not the caller's.
        const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (area != 0.0 && std::isfinite(area))
            m_faces.push_back(face);
    }
    if (m_faces.empty())
        return true;

    const double width = std::max(x1 - x0, 1e-6);
    const double height = std::max(y1 - y0, 1e-6);
    const double cells = std::max(1.0, m_faces.size() / kFacesPerCell);
    // 1000 faces over 100 m by 50 m ask for 500 cells, so a side of sqrt(5000 / 500) = 3.16 m,
    // which rounds up to 32 columns and 16 rows.
    m_cell = std::sqrt(width * height / cells);
    m_columns = std::clamp(static_cast<int>(std::ceil(width / m_cell)), 1, kMaxCellsPerSide);
    m_rows = std::clamp(static_cast<int>(std::ceil(height / m_cell)), 1, kMaxCellsPerSide);
    // Refitted to the rounded or clamped counts, so that the grid still spans the whole extent; in
    // the example above both quotients are 3.125 m.
    m_cell = std::max(width / m_columns, height / m_rows);
    m_x0 = x0;
    m_y0 = y0;

    // Two passes over the faces' cell ranges: count, then fill.
    const auto cellRange = [this](const Face &face, int *c0, int *c1, int *r0, int *r1) {
        // The range is that of the face's bounding box, ends included. A cell may so list a face
        // that only comes near it, which costs a test but misses nothing. The clamp puts the far
        // edges in the last column and row, as FaceAt does.
        double fx0 = m_points[face[0]].x, fx1 = fx0, fy0 = m_points[face[0]].y, fy1 = fy0;
        for (int k = 1; k < 3; ++k) {
            fx0 = std::min(fx0, m_points[face[k]].x);
            fx1 = std::max(fx1, m_points[face[k]].x);
            fy0 = std::min(fy0, m_points[face[k]].y);
            fy1 = std::max(fy1, m_points[face[k]].y);
        }
        *c0 = std::clamp(static_cast<int>(std::floor((fx0 - m_x0) / m_cell)), 0, m_columns - 1);
        *c1 = std::clamp(static_cast<int>(std::floor((fx1 - m_x0) / m_cell)), 0, m_columns - 1);
        *r0 = std::clamp(static_cast<int>(std::floor((fy0 - m_y0) / m_cell)), 0, m_rows - 1);
        *r1 = std::clamp(static_cast<int>(std::floor((fy1 - m_y0) / m_cell)), 0, m_rows - 1);
    };
    // One entry more than there are cells, with each count stored one place ahead, so that the
    // running sum below turns counts into starts.
    m_cellStart.assign(static_cast<size_t>(m_columns) * m_rows + 1, 0);
    for (const Face &face : m_faces) {
        int c0, c1, r0, r1;
        cellRange(face, &c0, &c1, &r0, &r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                ++m_cellStart[static_cast<size_t>(r) * m_columns + c + 1];
    }
    // Counts of 2, 0 and 3 stand as 0, 2, 0, 3 and become 0, 2, 2, 5: cell 1 is empty and the last
    // entry is the total.
    for (size_t i = 1; i < m_cellStart.size(); ++i)
        m_cellStart[i] += m_cellStart[i - 1];
    m_cellFaces.resize(m_cellStart.back());
    // A copy of the starts serves as write positions, as m_cellStart itself must stay intact for
    // the queries.
    std::vector<uint32_t> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    for (size_t f = 0; f < m_faces.size(); ++f) {
        int c0, c1, r0, r1;
        cellRange(m_faces[f], &c0, &c1, &r0, &r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                m_cellFaces[fill[static_cast<size_t>(r) * m_columns + c]++] =
                    static_cast<uint32_t>(f);
    }
    return true;
}

// Needs a valid index into m_faces. *pZ is written only when the point is held.
bool Terrain::Holds(int face, double x, double y, double *pZ) const
{
    const Face &f = m_faces[static_cast<size_t>(face)];
    const TerrainPoint &a = m_points[f[0]];
    const TerrainPoint &b = m_points[f[1]];
    const TerrainPoint &c = m_points[f[2]];
    const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // Barycentric weights of b and c, and of a as the rest; either winding.
    const double wb = ((x - a.x) * (c.y - a.y) - (y - a.y) * (c.x - a.x)) / area;
    const double wc = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / area;
    const double wa = 1.0 - wb - wc;
    // For a (0,0), b (4,0), c (0,3) and the point (1,1) the weights are wb = 3/12, wc = 4/12 and
    // wa = 5/12: none is negative, so it is inside.
    if (wa < -kEdgeSlack || wb < -kEdgeSlack || wc < -kEdgeSlack)
        return false;
    if (pZ)
        *pZ = wa * a.z + wb * b.z + wc * c.z;
    return true;
}

int Terrain::FaceAt(double x, double y) const
{
    // Written as negated comparisons so that a NaN coordinate is refused here, before it is cast
    // to an int.
    if (m_faces.empty() || !(x >= m_bounds.left() && x <= m_bounds.right())
        || !(y >= m_bounds.top() && y <= m_bounds.bottom()))
        return -1;
    const int c = std::clamp(static_cast<int>((x - m_x0) / m_cell), 0, m_columns - 1);
    const int r = std::clamp(static_cast<int>((y - m_y0) / m_cell), 0, m_rows - 1);
    const size_t cell = static_cast<size_t>(r) * m_columns + c;
    // Faces stand in ascending order within a cell, so on a shared edge the lowest index wins.
    for (uint32_t i = m_cellStart[cell]; i < m_cellStart[cell + 1]; ++i) {
        if (Holds(static_cast<int>(m_cellFaces[i]), x, y, nullptr))
            return static_cast<int>(m_cellFaces[i]);
    }
    return -1;
}

std::optional<double> Terrain::ElevationAt(double x, double y) const
{
    const int face = FaceAt(x, y);
    if (face < 0)
        return std::nullopt;
    double z = 0.0;
    Holds(face, x, y, &z);
    return z;
}

std::array<double, 3> Terrain::Normal(int face) const
{
    const Face &f = m_faces[static_cast<size_t>(face)];
    const TerrainPoint &a = m_points[f[0]];
    const TerrainPoint &b = m_points[f[1]];
    const TerrainPoint &c = m_points[f[2]];
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    // nz is the same expression as the plan area in Build, so it is not zero for a kept face and
    // the length below is above zero.
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    if (nz < 0.0) {
        nx = -nx;
        ny = -ny;
        nz = -nz;
    }
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    return {nx / length, ny / length, nz / length};
}

double Terrain::Slope(int face) const
{
    const std::array<double, 3> n = Normal(face);
    // A normal of (0.6, 0, 0.8) gives 0.75, that is 0.75 m of rise per metre.
    return std::hypot(n[0], n[1]) / n[2];
}

} // namespace scene
