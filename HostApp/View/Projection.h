// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Vec3.h"

#include <QMatrix4x4>
#include <QPointF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace quilo {
struct CameraPositionParam;
}

namespace roamhost {

// A perspective camera looking from eye towards target, projecting onto an image of a given
// size. View coordinates: x to the right, y up, depth along the line of sight.
class Projection
{
public:
    static constexpr double kDefaultFieldOfView = 50.0; // vertical, degrees
    static constexpr double kDefaultNearPlane = 0.5;    // metres

    Projection(const quilo::CameraPositionParam &camera, const QSizeF &imageSize,
               double verticalFieldOfViewDegrees = kDefaultFieldOfView,
               double nearPlane = kDefaultNearPlane);

    // World point into view coordinates.
    Vec3 ToView(const Vec3 &world) const;
    // View point (in front of the near plane) onto the image, in pixels, y down.
    QPointF ToImage(const Vec3 &view) const;
    // World point onto the image; nothing when it lies behind the near plane.
    std::optional<QPointF> Project(const Vec3 &world) const;

    // The part of a view-space polygon in front of the near plane (Sutherland-Hodgman).
    std::vector<Vec3> ClipToNearPlane(const std::vector<Vec3> &viewPolygon) const;
    // The part of a view-space segment in front of the near plane; false when none is.
    bool ClipToNearPlane(Vec3 &from, Vec3 &to) const;

    // The same camera as matrices for a renderer that draws with them (OpenGL conventions:
    // the camera looks down -z, clip depth -1..1 from the near plane to farPlane). Both are
    // relative to origin, which the renderer subtracts from its vertices: single precision
    // holds centimetres only near it.
    QMatrix4x4 ViewMatrix(const Vec3 &origin = Vec3()) const;
    QMatrix4x4 ProjectionMatrix(double farPlane) const;

    const Vec3 &Eye() const { return m_eye; }
    const Vec3 &Forward() const { return m_forward; }
    const Vec3 &Right() const { return m_right; }
    const Vec3 &Up() const { return m_up; }
    double FocalLength() const { return m_focal; }       // pixels
    double FieldOfView() const { return m_fieldOfView; } // vertical, degrees
    double NearPlane() const { return m_near; }
    QSizeF ImageSize() const { return m_size; }

private:
    Vec3 m_eye;
    Vec3 m_forward;
    Vec3 m_right;
    Vec3 m_up;
    QSizeF m_size;
    double m_focal = 1.0;
    double m_fieldOfView = kDefaultFieldOfView;
    double m_near = kDefaultNearPlane;
};

} // namespace roamhost
