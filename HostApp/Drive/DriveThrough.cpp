// SPDX-License-Identifier: BSD-3-Clause
#include "DriveThrough.h"

#include "Limits.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace drive {

namespace {

// The target keeps at least this far ahead of the eye at the road's end, so
// that the camera never looks at its own position.
constexpr double kMinimumLookAhead = 1.0;
// The eye's path is checked against each chord at points this far apart at
// most; closer on tight curves, so that the check misses little between them.
constexpr double kLargestSampleStep = 0.25;
constexpr double kSmallestSampleStep = 1e-3;
// A window of the eye's path ahead holds at most this many samples, so that each keyframe
// costs the same bounded work however tight the road bends.
constexpr double kMaxWindowSamples = 4096;
// A window reaches at most this many times the keyframe spacing along the road: beyond the
// stretch its sample step was chosen for, the step might miss a bend.
constexpr double kWindowReach = 2.0;
constexpr int kBisections = 24; // a sample step to 15 nm
constexpr double kKilometresPerHourInMetresPerSecond = 1.0 / 3.6;

class DriveText
{
    Q_DECLARE_TR_FUNCTIONS(DriveThrough)
};

struct Vec
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

Vec operator-(const Vec &a, const Vec &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec operator+(const Vec &a, const Vec &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vec operator*(double f, const Vec &a)
{
    return {f * a.x, f * a.y, f * a.z};
}

double Dot(const Vec &a, const Vec &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double Norm(const Vec &a)
{
    return std::sqrt(Dot(a, a));
}

double DistanceToSegment(const Vec &point, const Vec &from, const Vec &to)
{
    const Vec along = to - from;
    const double lengthSquared = Dot(along, along);
    double t = lengthSquared > 0.0 ? Dot(point - from, along) / lengthSquared : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return Norm(point - (from + t * along));
}

pelta::Vector3d ToVector(const Vec &v)
{
    return pelta::Vector3d(v.x, v.y, v.z);
}

// The eye and target as functions of the distance travelled along the road.
class DrivePath
{
public:
    DrivePath(const scene::Road &road, double start, double end, bool reverse, double offset,
              double eyeHeight, double targetDistance, double targetHeight)
        : m_road(road),
          m_start(start),
          m_end(end),
          m_reverse(reverse),
          m_offset(reverse ? -offset : offset),
          m_eyeHeight(eyeHeight),
          m_targetDistance(targetDistance),
          m_targetHeight(targetHeight),
          m_roadLength(scene::Length(road))
    {}

    double Chainage(double travelled) const
    {
        return m_reverse ? m_end - travelled : m_start + travelled;
    }

    Vec Eye(double travelled) const
    {
        const double chainage = Chainage(travelled);
        const QPointF plan = scene::OffsetPointAt(m_road, chainage, m_offset);
        return {plan.x(), plan.y(), scene::ElevationAt(m_road, chainage) + m_eyeHeight};
    }

    Vec Target(double travelled) const
    {
        const double chainage = Chainage(travelled);
        const double toRoadEnd = m_reverse ? chainage : m_roadLength - chainage;
        const double ahead = std::min(m_targetDistance, std::max(0.0, toRoadEnd));
        const double targetChainage = m_reverse ? chainage - ahead : chainage + ahead;
        QPointF plan = scene::OffsetPointAt(m_road, targetChainage, m_offset);
        const double beyond = std::min(m_targetDistance, kMinimumLookAhead) - ahead;
        if (beyond > 0.0) {
            const QPointF tangent = scene::TangentAt(m_road, targetChainage);
            plan += (m_reverse ? -beyond : beyond) * tangent;
        }
        return {plan.x(), plan.y(), scene::ElevationAt(m_road, targetChainage) + m_targetHeight};
    }

    quilo::CameraPositionParam Camera(double travelled) const
    {
        quilo::CameraPositionParam camera;
        camera.eye = ToVector(Eye(travelled));
        camera.target = ToVector(Target(travelled));
        camera.up = pelta::Vector3d(0.0, 0.0, 1.0);
        return camera;
    }

private:
    const scene::Road &m_road;
    double m_start;
    double m_end;
    bool m_reverse;
    double m_offset; // left of the chainage direction
    double m_eyeHeight;
    double m_targetDistance;
    double m_targetHeight;
    double m_roadLength;
};

struct Sample
{
    double travelled = 0.0;
    Vec eye;
    double pathLength = 0.0; // of the eye from the drive's start
};

// True when every sample strictly between first and last stays within
// tolerance of the chord from first's eye to end.
bool ChordFits(const std::vector<Sample> &samples, size_t first, size_t last, const Vec &end,
               double tolerance)
{
    for (size_t i = first + 1; i < last; ++i) {
        if (DistanceToSegment(samples[i].eye, samples[first].eye, end) > tolerance)
            return false;
    }
    return true;
}

// The tightest radius of the eye's path between two chainages: of the plan's arcs at the eye's
// offset (left of the chainage direction), and of the vertical curves. Infinite on straights.
double TightestRadius(const scene::Road &road, double from, double to, double chainageOffset)
{
    double tightest = std::numeric_limits<double>::infinity();
    auto element =
        std::upper_bound(road.plan.begin(), road.plan.end(), from,
                         [](double s, const scene::PlanElement &e) { return s < e.startChainage; });
    if (element != road.plan.begin())
        --element;
    for (; element != road.plan.end() && element->startChainage < to; ++element) {
        // A clothoid is as tight as its sharper end.
        const double curvature = std::abs(element->endCurvature) > std::abs(element->curvature)
                                     ? element->endCurvature
                                     : element->curvature;
        if (curvature == 0.0 || element->startChainage + element->length <= from)
            continue;
        const double radius = 1.0 / std::abs(curvature);
        tightest = std::min(tightest, radius - std::copysign(chainageOffset, curvature));
    }
    // Symmetric, unsymmetrical and circular vertical curves alike.
    tightest = std::min(tightest, scene::TightestVerticalRadius(road, from, to));
    return tightest;
}

QString ChainageText(double chainage)
{
    return scene::FormatChainage(chainage, 1);
}

} // namespace

double ChordSpacing(double radius, double tolerance)
{
    if (!(radius > 0.0) || !(tolerance > 0.0))
        return 0.0;
    if (tolerance >= radius)
        return 2.0 * radius;
    return 2.0 * std::sqrt(2.0 * radius * tolerance - tolerance * tolerance);
}

double DefaultSpeed(const scene::Road &road)
{
    return road.designSpeed > 0.0 ? road.designSpeed : kDefaultSpeed;
}

DriveResult GenerateDrive(const scene::Road &road, const DriveSettings &settings)
{
    DriveResult result;
    const auto refuse = [&result](const QString &problem) {
        result.keyframes.clear();
        result.problem = problem;
        return result;
    };
    const auto finite = [](double value) { return std::isfinite(value); };

    if (road.plan.empty())
        return refuse(
            DriveText::tr("The road \"%1\" has fewer than two centreline points.").arg(road.name));
    const auto outside = [](const limits::Range &range, double value) {
        return !range.Contains(value);
    };
    const auto low = [](const limits::Range &range) { return limits::Number(range.low); };
    const auto high = [](const limits::Range &range) { return limits::Number(range.high); };
    const double speed = settings.speed.value_or(DefaultSpeed(road));
    if (outside(limits::kSpeed, speed))
        return refuse(DriveText::tr("The speed must be from %1 to %2 km/h.")
                          .arg(low(limits::kSpeed), high(limits::kSpeed)));
    if (outside(limits::kEyeHeight, settings.eyeHeight))
        return refuse(DriveText::tr("The eye height must be from %1 to %2 m above the road.")
                          .arg(low(limits::kEyeHeight), high(limits::kEyeHeight)));
    if (outside(limits::kChordTolerance, settings.chordTolerance))
        return refuse(DriveText::tr("The chord tolerance must be from %1 to %2 m.")
                          .arg(low(limits::kChordTolerance), high(limits::kChordTolerance)));
    if (!(settings.maxSpacing > 0.0) || !finite(settings.maxSpacing))
        return refuse(DriveText::tr("The keyframe spacing must be more than 0 m."));
    if (outside(limits::kTargetDistance, settings.targetDistance))
        return refuse(DriveText::tr("The target distance must be from %1 to %2 m.")
                          .arg(low(limits::kTargetDistance), high(limits::kTargetDistance)));
    const double targetHeight = settings.targetHeight.value_or(settings.eyeHeight);
    if (outside(limits::kTargetHeight, targetHeight))
        return refuse(DriveText::tr("The target height must be from %1 to %2 m above the road.")
                          .arg(low(limits::kTargetHeight), high(limits::kTargetHeight)));
    const double offset =
        settings.lateralOffset.value_or(settings.reverse ? -scene::FirstLaneOffset(road, true)
                                                         : scene::FirstLaneOffset(road, false));
    const limits::Range offsets = limits::OffsetRange(road.width);
    if (outside(offsets, offset))
        return refuse(DriveText::tr("The lateral offset must be from %1 to %2 m: within the "
                                    "road \"%3\" and %4 m beside it.")
                          .arg(low(offsets), high(offsets), road.name,
                               limits::Number(limits::kOffsetBeyondRoad)));

    const double length = scene::Length(road);
    const double start = settings.startChainage.value_or(0.0);
    const double end = settings.endChainage.value_or(length);
    if (!finite(start) || !finite(end))
        return refuse(DriveText::tr("The start and end chainages must be numbers."));
    if (!(start < end))
        return refuse(DriveText::tr("The start chainage %1 is not before the end chainage %2.")
                          .arg(ChainageText(start), ChainageText(end)));
    if (start < 0.0 || end > length)
        return refuse(DriveText::tr("The range %1 to %2 lies off the road \"%3\", which runs "
                                    "from %4 to %5.")
                          .arg(ChainageText(start), ChainageText(end), road.name, ChainageText(0.0),
                               ChainageText(length)));

    // Each curve in the range: the eye's radius there, and a lower bound on the
    // keyframes it takes, so that an impossible drive is refused before it is made.
    const double chainageOffset = settings.reverse ? -offset : offset;
    double keyframeEstimate = 1.0;
    double planLength = 0.0; // at least, of the eye's path in plan
    for (const scene::PlanElement &element : road.plan) {
        const double overlap = std::min(end, element.startChainage + element.length)
                               - std::max(start, element.startChainage);
        if (overlap <= 0.0)
            continue;
        // A clothoid counts with its sharper end.
        const double curvature = std::abs(element.endCurvature) > std::abs(element.curvature)
                                     ? element.endCurvature
                                     : element.curvature;
        if (curvature == 0.0) {
            keyframeEstimate += overlap / settings.maxSpacing;
            planLength += overlap;
            continue;
        }
        const double radius = 1.0 / std::abs(curvature);
        const double eyeRadius = radius - std::copysign(chainageOffset, curvature);
        if (!(eyeRadius > 0.0))
            return refuse(DriveText::tr("The lateral offset of %1 m reaches past the centre of "
                                        "the curve of radius %2 m at %3.")
                              .arg(offset)
                              .arg(radius)
                              .arg(ChainageText(std::max(start, element.startChainage))));
        const double spacing =
            std::min(settings.maxSpacing, ChordSpacing(eyeRadius, settings.chordTolerance));
        keyframeEstimate += overlap * eyeRadius / radius / spacing;
        planLength += overlap * std::min(1.0, eyeRadius / radius);
    }
    // A road steeper than any road is no road to drive (its profile may come from a terrain).
    for (size_t i = 1; i < road.profile.size(); ++i) {
        const scene::ProfilePoint &from = road.profile[i - 1];
        const scene::ProfilePoint &to = road.profile[i];
        if (to.chainage <= start || from.chainage >= end)
            continue;
        const double grade = (to.elevation - from.elevation) / (to.chainage - from.chainage);
        if (!(std::abs(grade) <= limits::kSteepestGrade))
            return refuse(DriveText::tr("The road \"%1\" is steeper than %2 % between %3 and "
                                        "%4.")
                              .arg(road.name, limits::Number(100.0 * limits::kSteepestGrade),
                                   ChainageText(from.chainage), ChainageText(to.chainage)));
    }
    // The rise and fall of the road between its profile points in the range: with the plan
    // length, a lower bound on the eye's path (a road that climbs without end has one).
    double previousChainage = start;
    double climb = 0.0;
    for (const scene::ProfilePoint &point : road.profile) {
        if (point.chainage <= start)
            continue;
        const double chainage = std::min(point.chainage, end);
        climb += std::abs(scene::ElevationAt(road, chainage)
                          - scene::ElevationAt(road, previousChainage));
        previousChainage = chainage;
        if (chainage >= end)
            break;
    }
    climb += std::abs(scene::ElevationAt(road, end) - scene::ElevationAt(road, previousChainage));
    const double shortestPath = std::hypot(planLength, climb);
    keyframeEstimate = std::max(keyframeEstimate, shortestPath / settings.maxSpacing);
    const QString tooMany =
        DriveText::tr("The drive would need more than %1 keyframes; choose a shorter range or a "
                      "larger chord tolerance.")
            .arg(kMaxKeyframes);
    if (keyframeEstimate > kMaxKeyframes)
        return refuse(tooMany);

    const double metresPerSecond = speed * kKilometresPerHourInMetresPerSecond;
    const QString beyondReach =
        DriveText::tr("The drive would last longer than the %1 s the roam panel reaches; choose "
                      "a higher speed or a shorter range.")
            .arg(limits::Number(limits::kLatestKeyframeTime));
    // Refused before it is made when even the shortest path takes too long; the chords
    // between keyframes cut the path's bends a little, hence the margin.
    if (0.9 * shortestPath / metresPerSecond > limits::kLatestKeyframeTime)
        return refuse(beyondReach);
    const double distance = end - start;
    const DrivePath path(road, start, end, settings.reverse, offset, settings.eyeHeight,
                         settings.targetDistance, targetHeight);

    Sample current{0.0, path.Eye(0.0), 0.0};
    result.keyframes.emplace(0.0, path.Camera(0.0));
    std::vector<Sample> window;
    // Times follow the straight lines between keyframe eyes: the camera's own
    // path, and what the panel's speed strip and retime measure.
    double keyframePathLength = 0.0;
    const double reach = kWindowReach * settings.maxSpacing;
    while (current.travelled < distance) {
        // The sample step for the stretch ahead, from the tightest bend on it.
        const double stretchEnd = std::min(distance, current.travelled + reach);
        const double from = path.Chainage(settings.reverse ? stretchEnd : current.travelled);
        const double to = path.Chainage(settings.reverse ? current.travelled : stretchEnd);
        const double radius = TightestRadius(road, from, to, chainageOffset);
        const double step = std::clamp(
            std::min(std::sqrt(0.8 * settings.chordTolerance * radius), settings.maxSpacing / 4),
            std::max(kSmallestSampleStep, reach / kMaxWindowSamples), kLargestSampleStep);
        // The path is checked at samples only: between two of them it may bulge out
        // by up to step^2 / (8 r) more, so the check keeps that much in hand.
        const double tolerance =
            std::isfinite(radius) ? std::max(0.5 * settings.chordTolerance,
                                             settings.chordTolerance - step * step / (8.0 * radius))
                                  : settings.chordTolerance;

        // The eye's path ahead, up to maxSpacing of it, the stretch or the end of the range.
        window.clear();
        window.push_back(current);
        const double capLength = current.pathLength + settings.maxSpacing;
        for (int n = 1;; ++n) {
            const Sample &previous = window.back();
            Sample sample;
            sample.travelled = std::min(current.travelled + n * step, stretchEnd);
            sample.eye = path.Eye(sample.travelled);
            sample.pathLength = previous.pathLength + Norm(sample.eye - previous.eye);
            if (sample.pathLength > capLength) {
                const double fraction =
                    (capLength - previous.pathLength) / (sample.pathLength - previous.pathLength);
                sample.travelled =
                    previous.travelled + fraction * (sample.travelled - previous.travelled);
                sample.eye = path.Eye(sample.travelled);
                sample.pathLength = previous.pathLength + Norm(sample.eye - previous.eye);
                // At the cap, whatever the rounding made of its path length: the window ends
                // here (a sample a hair short of the cap once ran this loop without end).
                if (sample.travelled > previous.travelled)
                    window.push_back(sample);
                break;
            }
            window.push_back(sample);
            if (sample.pathLength >= capLength || sample.travelled >= stretchEnd)
                break;
        }
        // Bounded coordinates always make headway; should rounding ever stall, stop.
        if (window.size() < 2)
            return refuse(tooMany);

        size_t fitting = window.size() - 1;
        if (!ChordFits(window, 0, fitting, window[fitting].eye, tolerance)) {
            // The chord to sample 1 always fits; find where fitting stops.
            size_t low = 1;
            size_t high = fitting;
            while (high - low > 1) {
                const size_t middle = (low + high) / 2;
                if (ChordFits(window, 0, middle, window[middle].eye, tolerance))
                    low = middle;
                else
                    high = middle;
            }
            // Then the farthest point between those two samples.
            double lowTravelled = window[low].travelled;
            double highTravelled = window[high].travelled;
            for (int i = 0; i < kBisections; ++i) {
                const double middle = 0.5 * (lowTravelled + highTravelled);
                if (ChordFits(window, 0, high, path.Eye(middle), tolerance))
                    lowTravelled = middle;
                else
                    highTravelled = middle;
            }
            Sample end{lowTravelled, path.Eye(lowTravelled), 0.0};
            end.pathLength = window[low].pathLength + Norm(end.eye - window[low].eye);
            window[low] = end;
            fitting = low;
        }
        const Vec previousEye = current.eye;
        current = window[fitting];
        if (static_cast<int>(result.keyframes.size()) >= kMaxKeyframes)
            return refuse(tooMany);
        keyframePathLength += Norm(current.eye - previousEye);
        const double time = keyframePathLength / metresPerSecond;
        if (time > limits::kLatestKeyframeTime)
            return refuse(beyondReach);
        result.keyframes.emplace(time, path.Camera(current.travelled));
    }
    result.ok = true;
    result.pathLength = keyframePathLength;
    result.speed = speed;
    return result;
}

} // namespace drive
