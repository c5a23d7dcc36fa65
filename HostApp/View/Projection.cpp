// SPDX-License-Identifier: BSD-3-Clause
#include "Projection.h"

#include <QuiloRoam/CameraPositionParam.h>

#include <cmath>

namespace roamhost {

namespace {

// Turns a camera position into an orthonormal basis and a focal length in pixels, then maps points
// in two steps: world to view coordinates, and view to image by dividing by depth. That division
// only makes sense in front of the near plane, so shapes are clipped in view coordinates between
// the two steps. The matrix methods express the same camera for a renderer, with the depth axis
// reversed.
constexpr double kPi = 3.14159265358979323846;
const Vec3 kWorldUp(0.0, 0.0, 1.0);
const Vec3 kWorldNorth(0.0, 1.0, 0.0);
const Vec3 kWorldEast(1.0, 0.0, 0.0);

// A unit vector across forward from the wanted up; a fallback where they are parallel.
Vec3 RightOf(const Vec3 &forward, const Vec3 &up)
{
    for (const Vec3 &candidate : {up, kWorldUp, kWorldNorth}) {
        const Vec3 right = Normalized(Cross(forward, candidate));
        // The length test tells a unit vector from the zero one that parallel directions give.
        // Looking straight down with up also vertical, the first two candidates fail and north
        // gives (1, 0, 0).
        if (Length(right) > 0.5)
            return right;
    }
    return kWorldEast;
}

} // namespace

Projection::Projection(const quilo::CameraPositionParam &camera, const QSizeF &imageSize,
                       double verticalFieldOfViewDegrees, double nearPlane)
    : m_eye(camera.eye),
      m_size(imageSize),
      m_fieldOfView(verticalFieldOfViewDegrees),
      m_near(nearPlane)
{
    m_forward = Normalized(Vec3(camera.target) - m_eye);
    if (Length(m_forward) == 0.0) // eye on the target: look east
        m_forward = kWorldEast;
    m_right = RightOf(m_forward, Vec3(camera.up));
    m_up = Cross(m_right, m_forward);
    // Dividing by 360 halves the angle and converts it to radians at once; 50 degrees on an image
    // 1000 pixels high gives 500 / tan(25 degrees), about 1072 pixels.
    const double halfAngle = verticalFieldOfViewDegrees * kPi / 360.0;
    m_focal = 0.5 * imageSize.height() / std::tan(halfAngle);
}

Vec3 Projection::ToView(const Vec3 &world) const
{
    const Vec3 d = world - m_eye;
    return {Dot(d, m_right), Dot(d, m_up), Dot(d, m_forward)};
}

QPointF Projection::ToImage(const Vec3 &view) const
{
    return {0.5 * m_size.width() + m_focal * view.x / view.z,
            0.5 * m_size.height() - m_focal * view.y / view.z};
}

std::optional<QPointF> Projection::Project(const Vec3 &world) const
{
    const Vec3 view = ToView(world);
    if (view.z < m_near)
        return std::nullopt;
    return ToImage(view);
}

std::vector<Vec3> Projection::ClipToNearPlane(const std::vector<Vec3> &viewPolygon) const
{
    std::vector<Vec3> clipped;
    const size_t count = viewPolygon.size();
    clipped.reserve(count + 2);
    for (size_t i = 0; i < count; ++i) {
        const Vec3 &a = viewPolygon[i];
        const Vec3 &b = viewPolygon[(i + 1) % count];
        const bool aIn = a.z >= m_near;
        const bool bIn = b.z >= m_near;
        if (aIn)
            clipped.push_back(a);
        // The edge crosses the plane, so the depths differ and the divisor is not zero: with near
        // 0.5, depths 2 and -1 give (0.5 - 2) / (-1 - 2) = 0.5, the edge's midpoint.
        if (aIn != bIn)
            clipped.push_back(Lerp(a, b, (m_near - a.z) / (b.z - a.z)));
    }
    return clipped;
}

QMatrix4x4 Projection::ViewMatrix(const Vec3 &origin) const
{
    // The eye relative to origin in double precision first, then the rotation.
    const Vec3 eye = m_eye - origin;
    // The third row is the reversed forward: a point 10 in front has z 10 in ToView but -10 here.
    const Vec3 back = -m_forward;
    return QMatrix4x4(float(m_right.x), float(m_right.y), float(m_right.z),
                      float(-Dot(m_right, eye)), float(m_up.x), float(m_up.y), float(m_up.z),
                      float(-Dot(m_up, eye)), float(back.x), float(back.y), float(back.z),
                      float(-Dot(back, eye)), 0.0f, 0.0f, 0.0f, 1.0f);
}

QMatrix4x4 Projection::ProjectionMatrix(double farPlane) const
{
    QMatrix4x4 matrix;
    const double aspect = m_size.height() > 0 ? m_size.width() / m_size.height() : 1.0;
    matrix.perspective(float(m_fieldOfView), float(aspect), float(m_near), float(farPlane));
    return matrix;
}

bool Projection::ClipToNearPlane(Vec3 &from, Vec3 &to) const
{
    const bool fromIn = from.z >= m_near;
    const bool toIn = to.z >= m_near;
    if (!fromIn && !toIn)
        return false;
    // Just one end is behind the plane from here on; it moves onto the plane and the other stays.
    if (!fromIn)
        from = Lerp(from, to, (m_near - from.z) / (to.z - from.z));
    else if (!toIn)
        to = Lerp(to, from, (m_near - to.z) / (from.z - to.z));
    return true;
}

} // namespace roamhost
