// SPDX-License-Identifier: BSD-3-Clause
#include "CameraPath.h"

#include "View/Vec3.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace roamhost {

namespace {

// Below this the distance between two control points counts as none.
constexpr double kCoincident = 1e-9;
constexpr int kMaxSamplesPerSpan = 12;
// Of a segment, for the difference that gives the speed; small against any curve, large
// against rounding at map coordinates hundreds of kilometres out.
constexpr double kSpeedStep = 1e-5;

// Centripetal parameterisation: knot spacing grows with the square root of the chord.
double KnotStep(const Vec3 &a, const Vec3 &b)
{
    return std::sqrt(Distance(a, b));
}

// A point of the centripetal Catmull-Rom span from p1 to p2 at u in [0, 1]
// (Barry and Goldman's pyramid). Coincident neighbours are replaced by reflections,
// so that no knot interval is empty.
Vec3 CatmullRom(Vec3 p0, const Vec3 &p1, const Vec3 &p2, Vec3 p3, double u)
{
    const double d12 = KnotStep(p1, p2);
    if (d12 * d12 < kCoincident)
        return p1;
    if (Distance(p0, p1) < kCoincident)
        p0 = p1 - (p2 - p1);
    if (Distance(p2, p3) < kCoincident)
        p3 = p2 + (p2 - p1);
    const double t0 = 0.0;
    const double t1 = t0 + KnotStep(p0, p1);
    const double t2 = t1 + d12;
    const double t3 = t2 + KnotStep(p2, p3);
    const double t = t1 + (t2 - t1) * u;

    const Vec3 a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
    const Vec3 a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
    const Vec3 a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
    const Vec3 b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
    const Vec3 b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
    return b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1));
}

// Up blended along the span; when the blend passes through zero (opposite ups), the nearer end.
Vec3 BlendUp(const Vec3 &from, const Vec3 &to, double u)
{
    const Vec3 blended = Normalized(Lerp(Normalized(from), Normalized(to), u));
    if (Length(blended) > 0.0)
        return blended;
    return u < 0.5 ? from : to;
}

// The stretch between two neighbouring keyframes.
struct Segment
{
    Keyframes::const_iterator current; // where it starts
    Keyframes::const_iterator next;    // where it ends
};

quilo::KeyframeInterpolation Shape(const quilo::KeyframeAttributes &attributes,
                                   CameraInterpolation smoothAs)
{
    if (attributes.interpolation == quilo::KeyframeInterpolation::Smooth
        && smoothAs == CameraInterpolation::Linear)
        return quilo::KeyframeInterpolation::Linear;
    return attributes.interpolation;
}

// Eye and target of a segment at s (0..1, already eased), the field of view blended along.
PathCamera SegmentCameraAt(const Keyframes &keyframes, const KeyframeAttributeMap &attributes,
                           const Segment &segment, quilo::KeyframeInterpolation shape, double s)
{
    const quilo::CameraPositionParam &c1 = segment.current->second;
    const quilo::CameraPositionParam &c2 = segment.next->second;
    const double fov1 = AttributesAt(attributes, segment.current->first).fieldOfView;
    const double fov2 = AttributesAt(attributes, segment.next->first).fieldOfView;
    PathCamera result;
    quilo::CameraPositionParam &camera = result.camera;
    result.fieldOfView = fov1 + (fov2 - fov1) * s;
    camera.up = BlendUp(Vec3(c1.up), Vec3(c2.up), s).ToVector3d();
    if (shape == quilo::KeyframeInterpolation::Linear) {
        camera.eye = Lerp(Vec3(c1.eye), Vec3(c2.eye), s).ToVector3d();
        camera.target = Lerp(Vec3(c1.target), Vec3(c2.target), s).ToVector3d();
        return result;
    }
    // The ends of the path have no outer neighbour: reflect the inner one.
    const quilo::CameraPositionParam &c0 =
        segment.current == keyframes.begin() ? c1 : std::prev(segment.current)->second;
    const quilo::CameraPositionParam &c3 =
        std::next(segment.next) == keyframes.end() ? c2 : std::next(segment.next)->second;
    camera.eye = CatmullRom(Vec3(c0.eye), Vec3(c1.eye), Vec3(c2.eye), Vec3(c3.eye), s).ToVector3d();
    camera.target =
        CatmullRom(Vec3(c0.target), Vec3(c1.target), Vec3(c2.target), Vec3(c3.target), s)
            .ToVector3d();
    return result;
}

PathCamera KeyframeCamera(const KeyframeAttributeMap &attributes, Keyframes::const_iterator key)
{
    return {key->second, AttributesAt(attributes, key->first).fieldOfView};
}

} // namespace

const quilo::KeyframeAttributes &AttributesAt(const KeyframeAttributeMap &attributes, double time)
{
    static const quilo::KeyframeAttributes kDefaults;
    const auto it = attributes.find(time);
    return it == attributes.end() ? kDefaults : it->second;
}

double EasedParameter(double u, double easeIn, double easeOut)
{
    if (!(u > 0.0)) // also NaN
        return 0.0;
    if (u >= 1.0)
        return 1.0;
    // Cubic Hermite from 0 to 1 with end slopes m0 and m1; with both in [0, 1] it never
    // turns back, so the camera never flies backwards.
    const double m0 = 1.0 - std::clamp(easeIn, 0.0, 1.0);
    const double m1 = 1.0 - std::clamp(easeOut, 0.0, 1.0);
    const double u2 = u * u;
    const double u3 = u2 * u;
    return (-2.0 * u3 + 3.0 * u2) + (u3 - 2.0 * u2 + u) * m0 + (u3 - u2) * m1;
}

std::optional<PathCamera> CameraAt(const Keyframes &keyframes,
                                   const KeyframeAttributeMap &attributes, double t,
                                   CameraInterpolation smoothAs)
{
    if (keyframes.empty())
        return std::nullopt;
    if (!(t > keyframes.begin()->first)) // also NaN
        return KeyframeCamera(attributes, keyframes.begin());
    if (t >= keyframes.rbegin()->first)
        return KeyframeCamera(attributes, std::prev(keyframes.end()));

    const auto next = keyframes.upper_bound(t);
    const auto current = std::prev(next);
    if (current->first == t)
        return KeyframeCamera(attributes, current);
    const quilo::KeyframeAttributes &shape = AttributesAt(attributes, current->first);
    const quilo::KeyframeInterpolation interpolation = Shape(shape, smoothAs);
    if (interpolation == quilo::KeyframeInterpolation::Hold)
        return KeyframeCamera(attributes, current);
    const double u = (t - current->first) / (next->first - current->first);
    return SegmentCameraAt(keyframes, attributes, {current, next}, interpolation,
                           EasedParameter(u, shape.easeIn, shape.easeOut));
}

std::optional<quilo::CameraPositionParam> CameraAt(const Keyframes &keyframes, double t,
                                                   CameraInterpolation interpolation)
{
    const std::optional<PathCamera> camera = CameraAt(keyframes, {}, t, interpolation);
    if (!camera)
        return std::nullopt;
    return camera->camera;
}

double EyeSpeedAt(const Keyframes &keyframes, const KeyframeAttributeMap &attributes, double t,
                  CameraInterpolation smoothAs)
{
    if (keyframes.size() < 2 || !(t >= keyframes.begin()->first) || t >= keyframes.rbegin()->first)
        return 0.0;
    const auto next = keyframes.upper_bound(t);
    const auto current = std::prev(next);
    const quilo::KeyframeAttributes &shape = AttributesAt(attributes, current->first);
    const quilo::KeyframeInterpolation interpolation = Shape(shape, smoothAs);
    const double duration = next->first - current->first;
    if (interpolation == quilo::KeyframeInterpolation::Hold || !(duration > 0.0))
        return 0.0;
    // A central difference in the segment's own parameter, one-sided at its ends.
    const double u = (t - current->first) / duration;
    const double u0 = std::max(0.0, u - kSpeedStep);
    const double u1 = std::min(1.0, u + kSpeedStep);
    const Segment segment{current, next};
    auto eye = [&](double at) {
        return Vec3(SegmentCameraAt(keyframes, attributes, segment, interpolation,
                                    EasedParameter(at, shape.easeIn, shape.easeOut))
                        .camera.eye);
    };
    return Distance(eye(u1), eye(u0)) / ((u1 - u0) * duration);
}

std::vector<Vec3> SampleEyePath(const Keyframes &keyframes, const KeyframeAttributeMap &attributes,
                                CameraInterpolation smoothAs, int maxPoints)
{
    std::vector<Vec3> points;
    if (keyframes.empty())
        return points;
    const int spans = int(keyframes.size()) - 1;
    const int perSpan = spans > 0 ? std::clamp(maxPoints / spans, 1, kMaxSamplesPerSpan) : 1;
    points.reserve(size_t(spans) * perSpan + 1);
    for (auto it = keyframes.begin(); it != keyframes.end(); ++it) {
        points.emplace_back(it->second.eye);
        const auto next = std::next(it);
        if (next == keyframes.end())
            break;
        const quilo::KeyframeInterpolation shape =
            Shape(AttributesAt(attributes, it->first), smoothAs);
        // Easing changes when the eye passes a point, not where: the path is sampled uneased.
        if (shape == quilo::KeyframeInterpolation::Hold)
            continue;
        for (int i = 1; i < perSpan; ++i) {
            points.emplace_back(
                SegmentCameraAt(keyframes, attributes, {it, next}, shape, double(i) / perSpan)
                    .camera.eye);
        }
    }
    return points;
}

std::vector<Vec3> SampleEyePath(const Keyframes &keyframes, CameraInterpolation interpolation,
                                int maxPoints)
{
    return SampleEyePath(keyframes, {}, interpolation, maxPoints);
}

double LastKeyframeTime(const Keyframes &keyframes)
{
    return keyframes.empty() ? 0.0 : keyframes.rbegin()->first;
}

} // namespace roamhost
