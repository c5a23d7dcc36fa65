// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace scene {

// A terrain point, metres: x east, y north, z up.
struct TerrainPoint
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A triangulated terrain surface (a TIN): points and the triangles between them,
// with a grid of cells over the plan that lists the triangles touching each cell,
// so that an elevation query looks at a handful of triangles, never all of them.
class Terrain
{
public:
    using Face = std::array<uint32_t, 3>; // indices into Points()

    Terrain() = default;
    // Takes points and faces; false (the terrain left empty) when a face names a
    // point that is not there. Faces with no plan area are dropped from the index.
    bool Build(QString name, std::vector<TerrainPoint> points, std::vector<Face> faces,
               QString *pProblem = nullptr);

    const QString &Name() const { return m_name; }
    const std::vector<TerrainPoint> &Points() const { return m_points; }
    const std::vector<Face> &Faces() const { return m_faces; }
    bool IsEmpty() const { return m_faces.empty(); }
    // The plan extent of the points; null when there are none.
    QRectF Bounds() const { return m_bounds; }
    double MinElevation() const { return m_minZ; }
    double MaxElevation() const { return m_maxZ; }

    // The elevation of the surface at a plan point, interpolated in the triangle
    // holding it (on an edge or a corner: either triangle's, they agree); nothing
    // outside the surface.
    std::optional<double> ElevationAt(double x, double y) const;
    // The triangle holding a plan point, or -1.
    int FaceAt(double x, double y) const;
    // A face's upward unit normal.
    std::array<double, 3> Normal(int face) const;
    // A face's slope: rise over run of its steepest line (0 flat).
    double Slope(int face) const;

private:
    bool Holds(int face, double x, double y, double *pZ) const;

    QString m_name;
    std::vector<TerrainPoint> m_points;
    std::vector<Face> m_faces;
    QRectF m_bounds;
    double m_minZ = 0.0;
    double m_maxZ = 0.0;
    // The grid: columns x rows cells of m_cell metres from (m_x0, m_y0); the faces
    // of cell i are m_cellFaces[m_cellStart[i] .. m_cellStart[i + 1]).
    double m_x0 = 0.0;
    double m_y0 = 0.0;
    double m_cell = 1.0;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<uint32_t> m_cellStart;
    std::vector<uint32_t> m_cellFaces;
};

} // namespace scene
