// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Path/CameraPath.h"
#include "Sight/SightStandard.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QVector3D>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace scene {
struct RoadProject;
}

// Stopping sight distance along a fly-through that drives a road: how far ahead the driver
// sees the lane, against how far the design speed asks for.
namespace sight {

// What hides the object first: the road's own surface (a crest), the ground (terrain, level
// ground, cut and fill slopes), or a structure (tunnel walls and portals, bridge parapets).
enum class Blocker { None, Surface, Terrain, Structure };
// green: available >= required; amber: within 10 % below; red: further below.
enum class SightClass { Enough, Marginal, Short };

struct SightSample
{
    double chainage = 0;  // m, along the road, where the eye is
    double time = 0;      // s, the scheme's time at that eye position
    double available = 0; // m, capped at 2x required
    double required = 0;  // m
    Blocker blocker = Blocker::None;
    // World, relative to the road model's local origin as the view uses it: the sight line
    // to draw, from the eye to the farthest object point seen.
    QVector3D eye, object;
    SightClass Class() const;
};

struct SightProfile
{
    QString scheme;
    QString road;
    std::vector<SightSample> samples; // ascending time, 1 m of chainage apart
    // The nearest sample, null when empty.
    const SightSample *At(double time) const;
    // The red stretches as [startTime, endTime], ascending: for Next/Previous Sight Deficiency.
    std::vector<std::pair<double, double>> ShortStretches() const;
};

// "surface", "terrain", "structure", "none" and "enough", "marginal", "short": the words of
// the report.
QString BlockerName(Blocker blocker);
QString ClassName(SightClass sightClass);

struct SightCache;
struct SightJob;

// The profiles of the schemes, owned by the host window: computed in the background over
// chainage ranges, cancellable, and cached per scheme and road revision; what depends only on
// the road (the distances at each chainage of a lane) is kept across edits of a scheme's times.
class SightProfiles : public QObject
{
    Q_OBJECT

public:
    explicit SightProfiles(QObject *parent = nullptr);
    ~SightProfiles() override;

    // The road project to drive; a copy is kept, so the caller may change its own at once.
    // Every call is a new road revision: cached profiles are dropped.
    void SetRoadProject(const scene::RoadProject &project);
    // The heights and distances to check against; a change drops the cached profiles.
    void SetStandard(const SightStandard &standard);
    const SightStandard &Standard() const { return m_standard; }
    // How the view flies smooth segments, so that a sample's time is when the view's eye is
    // there; a change times the profiles again (the distances stay).
    void SetInterpolation(roamhost::CameraInterpolation interpolation);

    // Null until computed (and after the scheme, the road or the standard changed).
    const SightProfile *Profile(const QString &scheme) const;
    // Why the last request for scheme made no profile ("… does not follow a road"), else empty.
    QString Problem(const QString &scheme) const;
    // Computes the scheme's profile from the store's keyframes, in the background; Ready
    // follows (at once when the cache holds it). A request for another scheme queues behind.
    void Request(const QString &scheme);
    // Stops what is being computed and forgets the queue.
    void Cancel();
    bool IsBusy() const;
    // Waits for the running and queued requests (for the command line and tests).
    void WaitForFinished();

Q_SIGNALS:
    void Progress(const QString &scheme, int percent);
    void Ready(const QString &scheme);
    // The scheme cannot have a profile: problem says why.
    void Failed(const QString &scheme, const QString &problem);

private:
    void StartNext();
    void OnFinished();

    struct Entry
    {
        std::uint64_t key = 0; // of the keyframes; entries go with the road or the standard
        bool ok = false;
        SightProfile profile;
        QString problem;
    };
    // Drops the profiles and computes again those asked for; freshCache: the distances too.
    void Restart(bool freshCache = true);
    std::shared_ptr<const scene::RoadProject> m_pProject;
    std::uint64_t m_revision = 0;
    SightStandard m_standard;
    roamhost::CameraInterpolation m_interpolation = roamhost::CameraInterpolation::Smooth;
    std::map<QString, Entry> m_profiles;
    std::vector<QString> m_queue;
    std::shared_ptr<SightJob> m_pJob;
    std::shared_ptr<SightCache> m_pCache; // the road's obstacles and each lane's distances
    QFutureWatcher<void> m_watcher;
};

} // namespace sight
