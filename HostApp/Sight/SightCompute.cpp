// SPDX-License-Identifier: BSD-3-Clause
#include "SightCompute.h"

#include "Drive/DriveTimeline.h"
#include "Scene/RoadModel.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace sight {

namespace {

// Works out how far a driver sees along a road at each whole metre of a camera flight.
// PlanSightDrive first checks that the flight follows a road, then reduces it to a lane, a
// direction and the time of each chainage. LaneDistance converts between chainage and distance
// along that lane. SightAt uses it to move an object ahead of the eye until the scene hides it,
// and ComputeSamples runs this over the drive in parallel. ComputeProfile joins the steps for a
// caller that wants the finished profile at once.
class SightText
{
    Q_DECLARE_TR_FUNCTIONS(SightProfile)
};

// The eye's path is looked at every so many metres between keyframes.
constexpr double kPathStep = 0.5;
// An eye this far outside the paved width still counts as on the road.
constexpr double kWidthTolerance = 0.05;
// Between keyframes the eye's path may cut a bend or swing wide of it: up to the paved width
// again beside the road.
constexpr double kChordReach = 2.0;         // paved half-widths from the centreline
constexpr double kSampleSpacing = 1.0;      // metres of chainage between samples
constexpr int kMaxSamples = 1000000;        // a thousand kilometres
constexpr double kSearchStep = 4.0;         // the object steps ahead by this much
constexpr double kPrecision = 0.01;         // and the last step is bisected to this
constexpr int kSamplesPerRange = 100;       // a chainage range of the background work
constexpr double kSmallestLaneScale = 0.01; // of a lane past its curve's centre

// The point on the drive's lane at chainage, on the surface; beyond the road's ends, straight
// on along its last direction and grade. Relative to the origin.
Vec3 LanePoint(const scene::Road &road, double lane, double chainage, const Vec3 &origin)
{
    // On a 500 m road chainage 520 takes the point at 500 and goes 20 m on along the tangent and
    // grade there; -10 takes the point at 0 and goes 10 m back.
    const double length = scene::Length(road);
    const double end = std::clamp(chainage, 0.0, length);
    QPointF plan = scene::OffsetPointAt(road, end, lane);
    double z = scene::ElevationAt(road, end);
    if (chainage != end) {
        plan += (chainage - end) * scene::TangentAt(road, end);
        z += (chainage - end) * scene::GradeAt(road, end);
    }
    return Vec3(plan.x(), plan.y(), z) - origin;
}

} // namespace

// Refuses at the first rule the flight breaks, with the reason in *pProblem. *pDrive is written
// only on success.
bool PlanSightDrive(const scene::RoadProject &project, const QString &scheme,
                    const Keyframes &keyframes, SightDrive *pDrive, QString *pProblem,
                    const roamhost::KeyframeAttributeMap &attributes,
                    roamhost::CameraInterpolation smoothAs)
{
    const auto refuse = [&](const QString &why) {
        if (pProblem)
            *pProblem =
                SightText::tr("The scheme \"%1\" does not follow a road: %2").arg(scheme, why);
        return false;
    };
    if (project.roads.empty())
        return refuse(SightText::tr("there is no road project."));
    if (keyframes.size() < 2)
        return refuse(SightText::tr("it has fewer than two keyframes."));
    const int roadIndex = drive::RoadOfScheme(project, keyframes);
    if (roadIndex < 0)
        return refuse(SightText::tr("there is no road project."));
    const scene::Road &road = project.roads[size_t(roadIndex)];
    // The negated comparison refuses a NaN length as well as zero.
    if (!(scene::Length(road) > 0.0))
        return refuse(SightText::tr("the road \"%1\" has no length.").arg(road.name));
    const double half = road.width / 2;

    // The eye's path as the view flies it, and where each point of it is on the road.
    std::vector<double> times;
    // times, chainages and offsets run in parallel: entry i of each describes the same point of
    // the path.
    std::vector<double> chainages;
    std::vector<double> offsets;
    for (auto it = keyframes.begin(); it != keyframes.end(); ++it) {
        const auto next = std::next(it);
        const QPointF from(it->second.eye.x, it->second.eye.y);
        const QPointF to =
            next == keyframes.end() ? from : QPointF(next->second.eye.x, next->second.eye.y);
        const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
        // A gap of 3.2 m is cut into ceil(6.4) = 7 steps; keyframes at the same place still get
        // one. The limit of 1e7 m keeps the count within an int.
        const int steps = next == keyframes.end()
                              ? 1
                              : std::max(1, int(std::ceil(std::min(length, 1e7) / kPathStep)));
        // Each gap gives its starting keyframe and the points before the next one, so no keyframe
        // is entered twice. The last keyframe gives only itself.
        const int last = next == keyframes.end() ? 1 : steps;
        for (int i = 0; i < last; ++i) {
            const double u = double(i) / steps;
            const double time =
                next == keyframes.end() ? it->first : it->first + u * (next->first - it->first);
            QPointF p = from;
            // At a keyframe the eye is taken as stored; only points between keyframes are asked of
            // the camera interpolation.
            if (i > 0) {
                const auto camera = roamhost::CameraAt(keyframes, attributes, time, smoothAs);
                p = QPointF(camera->camera.eye.x, camera->camera.eye.y);
            }
            const scene::RoadProjection at = scene::Project(road, p);
            const bool keyframe = i == 0;
            // On a road 8 m wide a keyframe may lie up to 4.05 m from the centreline, a point
            // between keyframes up to 8 m. A NaN distance fails the comparison and is refused.
            if (!(at.distance <= (keyframe ? half + kWidthTolerance : kChordReach * half)))
                return refuse(SightText::tr("at %1 s its eye is %2 m from the road \"%3\", "
                                            "outside its width of %4 m.")
                                  .arg(time, 0, 'f', 2)
                                  .arg(at.distance, 0, 'f', 2)
                                  .arg(road.name)
                                  .arg(road.width));
            times.push_back(time);
            chainages.push_back(at.chainage);
            offsets.push_back(at.offset);
        }
    }
    // Net travel from first to last point; its sign sets the direction, even if the eye backs up
    // on the way.
    const double travel = chainages.back() - chainages.front();
    if (!(std::fabs(travel) >= kSampleSpacing))
        return refuse(SightText::tr("it does not move along the road \"%1\".").arg(road.name));

    SightDrive result;
    result.road = roadIndex;
    result.direction = travel > 0 ? 1 : -1;
    // The lane that holds the eye most of the way.
    std::vector<double> sorted = offsets;
    // The median, not the mean, so that a short swing into another lane does not shift the result.
    // nth_element places just this one value, without a full sort.
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double typical = sorted[sorted.size() / 2];
    const double laneWidth = scene::LaneWidth(road);
    const int lanes = std::max(1, road.lanes);
    // Lanes count from the side of positive offsets. With half = 4, two lanes of 4 m and a typical
    // offset of -1.8 this is floor(5.8 / 4) = 1, whose centre is 4 - 1.5 * 4 = -2. The clamp
    // catches an eye slightly past the paved edge.
    const int laneIndex = std::clamp(int(std::floor((half - typical) / laneWidth)), 0, lanes - 1);
    result.lane = half - (laneIndex + 0.5) * laneWidth;

    // When the eye first reaches each whole metre of chainage in its direction of travel.
    const int dir = result.direction;
    // From chainage 12.3 the first target is 13 going up and 12 going down, so samples stand on
    // whole metres whatever the start.
    double target = dir > 0 ? std::ceil(chainages.front()) : std::floor(chainages.front());
    for (size_t i = 1; i < chainages.size(); ++i) {
        // Multiplied by the direction, chainage grows along the drive both ways, and one
        // comparison serves both. Stretches where the eye stands or backs up are skipped; since
        // target only moves on, each metre is recorded once, at its first passing.
        const double a = dir * chainages[i - 1];
        const double b = dir * chainages[i];
        if (!(b > a))
            continue;
        while (dir * target <= b) {
            if (dir * target >= a) {
                // From 12.8 to 14.2 the targets 13 and 14 fall at u = 0.14 and 0.86 of the step,
                // and their times are interpolated likewise.
                const double u = (dir * target - a) / (b - a);
                result.chainages.push_back(target);
                result.times.push_back(times[i - 1] + u * (times[i] - times[i - 1]));
                if (int(result.chainages.size()) > kMaxSamples)
                    return refuse(
                        SightText::tr("it drives more than %1 km.").arg(kMaxSamples / 1000));
            }
            target += dir * kSampleSpacing;
        }
    }
    if (result.chainages.empty())
        return refuse(SightText::tr("it does not move along the road \"%1\".").arg(road.name));
    *pDrive = std::move(result);
    return true;
}

// Tabulates the distance along the lane at evenly spaced chainages. m_step comes in as the wanted
// spacing and is then shortened so that a whole number of steps ends exactly at the road's end.
LaneDistance::LaneDistance(const scene::Road &road, double lane) : m_length(scene::Length(road))
{
    // Metres of lane per metre of chainage: a curvature of 0.01 makes it 0.98 for a lane at 2 and
    // 1.02 for one at -2. The lower limit keeps it positive, so the table always rises and
    // ChainageAt can invert it.
    const auto scale = [&](double s) {
        return std::max(kSmallestLaneScale, 1.0 - scene::CurvatureAt(road, s) * lane);
    };
    const int steps = std::max(1, int(std::ceil(m_length / m_step)));
    m_step = m_length / steps;
    m_distance.resize(size_t(steps) + 1, 0.0);
    for (int i = 0; i < steps; ++i) {
        const double s = i * m_step;
        // Simpson's rule: exact for the linear curvature of a clothoid.
        m_distance[size_t(i) + 1] =
            m_distance[size_t(i)]
            + m_step / 6.0 * (scale(s) + 4.0 * scale(s + m_step / 2) + scale(s + m_step));
    }
}

// Off the road's ends the lane runs on straight, so distance and chainage grow alike there; before
// the start both are negative.
double LaneDistance::At(double chainage) const
{
    if (chainage <= 0.0)
        return chainage;
    if (chainage >= m_length)
        return m_distance.back() + chainage - m_length;
    const double position = chainage / m_step;
    // Rounding just short of the end could give the last entry, which has no successor to
    // interpolate to.
    const size_t i = std::min(size_t(position), m_distance.size() - 2);
    const double u = position - double(i);
    return m_distance[i] + u * (m_distance[i + 1] - m_distance[i]);
}

// The inverse of At, with the same straight continuation past both ends.
double LaneDistance::ChainageAt(double distance) const
{
    if (distance <= 0.0)
        return distance;
    if (distance >= m_distance.back())
        return m_length + distance - m_distance.back();
    // Finds the first entry beyond distance and interpolates back from it. With 1 m steps and a
    // table of 0, 0.98, 1.96 a distance of 1.47 lies between entries 1 and 2 at u = 0.5, so the
    // chainage is 1.5.
    const auto after = std::upper_bound(m_distance.begin(), m_distance.end(), distance);
    const size_t b =
        std::clamp(size_t(after - m_distance.begin()), size_t(1), m_distance.size() - 1);
    const size_t a = b - 1;
    const double span = m_distance[b] - m_distance[a];
    const double u = span > 0.0 ? (distance - m_distance[a]) / span : 0.0;
    return (double(a) + u) * m_step;
}

// Moves the object ahead in coarse steps until it is hidden, then narrows the last step by
// bisection. The lane and the drive must belong to the same road of the scene.
SightPoint SightAt(const SightScene &scene, const SightDrive &drive, const LaneDistance &lane,
                   const SightStandard &standard, double chainage, std::uint64_t *pTests)
{
    const scene::Road &road = scene.Project().roads[size_t(drive.road)];
    SightPoint point;
    const double design = scene::DesignSpeedAt(road, chainage);
    // A road without a design speed here is judged at kSpeedWithoutDesign.
    point.required = standard.RequiredDistance(design > 0.0 ? design : kSpeedWithoutDesign);
    const Vec3 up(0.0, 0.0, 1.0);
    point.eye = LanePoint(road, drive.lane, chainage, scene.Origin()) + up * standard.eyeHeight;
    point.object =
        LanePoint(road, drive.lane, chainage, scene.Origin()) + up * standard.objectHeight;
    // The search ends at twice the required distance, so an available distance equal to this means
    // at least that much.
    const double cap = 2.0 * point.required;
    // With nothing required there is nothing to search: the object stays at the eye's own
    // chainage, as set above.
    if (!(cap > 0.0))
        return point;
    // Distances are measured along the lane, not the centreline, so in a bend the object's
    // chainage must be found through the table.
    const double start = lane.At(chainage);
    const auto objectAt = [&](double distance, double *pChainage) {
        *pChainage = lane.ChainageAt(start + drive.direction * distance);
        return LanePoint(road, drive.lane, *pChainage, scene.Origin()) + up * standard.objectHeight;
    };
    const auto hidden = [&](double distance) {
        double objectChainage = 0.0;
        const Vec3 object = objectAt(distance, &objectChainage);
        return scene.Hidden(drive.road, point.eye, object, chainage, objectChainage, pTests);
    };
    double seen = 0.0;
    double hiddenFrom = -1.0;
    // Goes outward from the eye instead of bisecting the whole reach, because an object can vanish
    // behind a crest and show again further on; the first loss of sight is what counts.
    while (seen < cap) {
        const double next = std::min(cap, seen + kSearchStep);
        if (hidden(next)) {
            hiddenFrom = next;
            break;
        }
        seen = next;
    }
    if (hiddenFrom > 0.0) {
        // seen stays visible and hiddenFrom stays hidden throughout. A full 4 m step takes nine
        // halvings to get below 0.01 m.
        while (hiddenFrom - seen > kPrecision) {
            const double middle = 0.5 * (seen + hiddenFrom);
            (hidden(middle) ? hiddenFrom : seen) = middle;
        }
        double objectChainage = 0.0;
        const Vec3 object = objectAt(hiddenFrom, &objectChainage);
        // Asked at the hidden end, as at seen nothing is in the way.
        point.blocker = scene.FirstBlocker(drive.road, point.eye, object, chainage, objectChainage);
        // Hidden by the ray test, yet nothing nearest: a hit at the very end; call it the road.
        if (point.blocker == Blocker::None)
            point.blocker = Blocker::Surface;
    }
    // Takes the visible end of the last interval, so the result is not rounded up past what was
    // seen.
    point.available = seen;
    double objectChainage = 0.0;
    point.object = objectAt(seen, &objectChainage);
    return point;
}

// Returns one sample per chainage of the drive, in its order, or an empty list when there is
// nothing to do or progress asked to stop.
std::vector<SightSample> ComputeSamples(const SightScene &scene, const SightDrive &drive,
                                        const SightStandard &standard,
                                        const std::function<bool(int, int)> &progress,
                                        std::uint64_t *pTests)
{
    const int total = int(drive.chainages.size());
    std::vector<SightSample> samples(static_cast<size_t>(total));
    if (total == 0 || drive.road < 0)
        return {};
    const LaneDistance lane(scene.Project().roads[size_t(drive.road)], drive.lane);
    // 250 samples become the ranges 0 to 100, 100 to 200 and 200 to 250, each end excluded.
    std::vector<std::pair<int, int>> ranges;
    for (int begin = 0; begin < total; begin += kSamplesPerRange)
        ranges.emplace_back(begin, std::min(total, begin + kSamplesPerRange));
    std::atomic<int> done{0};
    std::atomic<bool> cancelled{false};
    std::atomic<std::uint64_t> tests{0};
    // Blocks until the ranges are done. Each one writes only its own places in samples, which is
    // sized beforehand, so no lock is needed. progress is called from the worker threads, perhaps
    // several at once, and must allow for that.
    QtConcurrent::blockingMap(ranges, [&](const std::pair<int, int> &range) {
        std::uint64_t rangeTests = 0;
        // The flag is looked at before each sample, so a cancel takes effect within a range and
        // not just between ranges.
        for (int i = range.first; i < range.second && !cancelled.load(); ++i) {
            const SightPoint point =
                SightAt(scene, drive, lane, standard, drive.chainages[size_t(i)], &rangeTests);
            SightSample &sample = samples[size_t(i)];
            sample.chainage = drive.chainages[size_t(i)];
            sample.time = drive.times[size_t(i)];
            sample.available = point.available;
            sample.required = point.required;
            sample.blocker = point.blocker;
            sample.eye = QVector3D(float(point.eye.x), float(point.eye.y), float(point.eye.z));
            sample.object =
                QVector3D(float(point.object.x), float(point.object.y), float(point.object.z));
        }
        // Counted locally and added once per range, so the threads do not contend for the counter
        // at each sample.
        tests += rangeTests;
        // The compound assignment gives this thread the new total in one atomic step. Totals may
        // still reach progress out of order.
        const int now = done += range.second - range.first;
        if (progress && !progress(now, total))
            cancelled = true;
    });
    // Added to the caller's count, not stored over it, and also after a cancel.
    if (pTests)
        *pTests += tests.load();
    // Some places may be unfilled after a cancel, so the whole list is dropped.
    if (cancelled.load())
        return {};
    return samples;
}

// Runs in the caller's thread until the profile is complete; pProject must not be null. *pProfile
// is left untouched when the plan is refused.
bool ComputeProfile(const std::shared_ptr<const scene::RoadProject> &pProject,
                    const QString &scheme, const Keyframes &keyframes,
                    const SightStandard &standard, SightProfile *pProfile, QString *pProblem,
                    const roamhost::KeyframeAttributeMap &attributes,
                    roamhost::CameraInterpolation smoothAs)
{
    SightDrive drive;
    if (!PlanSightDrive(*pProject, scheme, keyframes, &drive, pProblem, attributes, smoothAs))
        return false;
    const SightScene scene(pProject);
    pProfile->scheme = scheme;
    pProfile->road = pProject->roads[size_t(drive.road)].name;
    // Without a progress function nothing can cancel this, so the list comes back complete.
    pProfile->samples = ComputeSamples(scene, drive, standard);
    return true;
}

} // namespace sight
