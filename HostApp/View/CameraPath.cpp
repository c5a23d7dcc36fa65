#include "CameraPath.h"

#include "Vec3.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace roamhost {

namespace {

// Below this the distance between two control points counts as none.
constexpr double kCoincident = 1e-9;
constexpr int kMaxSamplesPerSpan = 12;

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

} // namespace

std::optional<quilo::CameraPositionParam> CameraAt(const Keyframes &keyframes, double t,
                                                   CameraInterpolation interpolation)
{
    if (keyframes.empty())
        return std::nullopt;
    if (!(t > keyframes.begin()->first)) // also NaN
        return keyframes.begin()->second;
    if (t >= keyframes.rbegin()->first)
        return keyframes.rbegin()->second;

    const auto next = keyframes.upper_bound(t);
    const auto current = std::prev(next);
    if (current->first == t)
        return current->second;
    const double u = (t - current->first) / (next->first - current->first);
    const quilo::CameraPositionParam &c1 = current->second;
    const quilo::CameraPositionParam &c2 = next->second;

    quilo::CameraPositionParam camera;
    camera.up = BlendUp(Vec3(c1.up), Vec3(c2.up), u).ToVector3d();
    if (interpolation == CameraInterpolation::Linear) {
        camera.eye = Lerp(Vec3(c1.eye), Vec3(c2.eye), u).ToVector3d();
        camera.target = Lerp(Vec3(c1.target), Vec3(c2.target), u).ToVector3d();
        return camera;
    }
    // The ends of the path have no outer neighbour: reflect the inner one.
    const quilo::CameraPositionParam &c0 =
        current == keyframes.begin() ? c1 : std::prev(current)->second;
    const quilo::CameraPositionParam &c3 =
        std::next(next) == keyframes.end() ? c2 : std::next(next)->second;
    camera.eye = CatmullRom(Vec3(c0.eye), Vec3(c1.eye), Vec3(c2.eye), Vec3(c3.eye), u).ToVector3d();
    camera.target =
        CatmullRom(Vec3(c0.target), Vec3(c1.target), Vec3(c2.target), Vec3(c3.target), u)
            .ToVector3d();
    return camera;
}

std::vector<Vec3> SampleEyePath(const Keyframes &keyframes, CameraInterpolation interpolation,
                                int maxPoints)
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
        for (int i = 1; i < perSpan; ++i) {
            const double t = it->first + (next->first - it->first) * i / perSpan;
            points.emplace_back(CameraAt(keyframes, t, interpolation)->eye);
        }
    }
    return points;
}

double LastKeyframeTime(const Keyframes &keyframes)
{
    return keyframes.empty() ? 0.0 : keyframes.rbegin()->first;
}

} // namespace roamhost
