// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Path/CameraPath.h"
#include "Sight/SightProfile.h"
#include "Sight/SightScene.h"

#include <QuiloRoam/CameraPositionParam.h>

#include <functional>
#include <map>

// The sight distance maths: which road and lane a scheme drives, and how far the driver sees
// from each metre of it. Pure functions on the road model and a scheme's keyframes.
namespace sight {

using Keyframes = std::map<double, quilo::CameraPositionParam>;

// The lane a scheme drives and when its eye passes each metre of chainage.
struct SightDrive
{
    int road = -1;
    double lane = 0.0;             // the lane centre's offset, left of the chainage direction
    int direction = 1;             // +1: up the chainage; -1: down
    std::vector<double> chainages; // 1 m apart, in the order driven
    std::vector<double> times;     // when the eye is there
};

// The drive of a scheme whose keyframe eyes stay within a road's paved width; false with the
// reason ("… does not follow a road …") otherwise. The eye moves as the view moves it: along
// the camera path with the keyframes' attributes, smooth segments as smoothAs asks.
bool PlanSightDrive(const scene::RoadProject &project, const QString &scheme,
                    const Keyframes &keyframes, SightDrive *pDrive, QString *pProblem,
                    const roamhost::KeyframeAttributeMap &attributes = {},
                    roamhost::CameraInterpolation smoothAs = roamhost::CameraInterpolation::Smooth);

// Distance along a lane of a road (offset left of its centreline): the centreline's chainage
// scaled by the curvature, tabulated, with straight extensions beyond the road's ends.
class LaneDistance
{
public:
    LaneDistance(const scene::Road &road, double lane);
    double At(double chainage) const;
    double ChainageAt(double distance) const;

private:
    double m_step = 0.5;
    double m_length = 0.0;
    std::vector<double> m_distance;
};

// What is seen from one eye position, without its time.
struct SightPoint
{
    double available = 0.0;
    double required = 0.0;
    Blocker blocker = Blocker::None;
    Vec3 eye;
    Vec3 object;
};

// The design speed the standard is read at where the road gives none.
constexpr double kSpeedWithoutDesign = 60.0; // km/h

// From the eye at chainage on the drive's lane: the object stepped ahead along the lane until
// something hides it, the last step bisected to a centimetre, the whole capped at twice the
// required distance. *pTests counts ray-triangle tests.
SightPoint SightAt(const SightScene &scene, const SightDrive &drive, const LaneDistance &lane,
                   const SightStandard &standard, double chainage, std::uint64_t *pTests = nullptr);

// Every sample of the drive, computed over chainage ranges on the global thread pool. progress
// is called from the worker threads with the samples done; false from it cancels (the
// result's samples are then empty). The road name and the scheme are the caller's to fill.
std::vector<SightSample> ComputeSamples(
    const SightScene &scene, const SightDrive &drive, const SightStandard &standard,
    const std::function<bool(int done, int total)> &progress = std::function<bool(int, int)>(),
    std::uint64_t *pTests = nullptr);

// The whole profile of a scheme, at once (the command line's report); false with the reason.
bool ComputeProfile(const std::shared_ptr<const scene::RoadProject> &pProject,
                    const QString &scheme, const Keyframes &keyframes,
                    const SightStandard &standard, SightProfile *pProfile, QString *pProblem,
                    const roamhost::KeyframeAttributeMap &attributes = {},
                    roamhost::CameraInterpolation smoothAs = roamhost::CameraInterpolation::Smooth);

} // namespace sight
