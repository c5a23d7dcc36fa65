// SPDX-License-Identifier: BSD-3-Clause
#include "SightProfile.h"

#include "Scene/RoadModel.h"
#include "Sight/SightCompute.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <tuple>

namespace sight {

namespace {

// Computes sight distance profiles in the background, one scheme at a time, and hands them out by
// scheme name. Request answers from the stored entry while the keyframe hash still matches;
// otherwise the scheme is queued, and StartNext copies its inputs into a SightJob. Run works on
// that job and on the SightCache, and OnFinished stores the result, signals it and starts the next
// scheme. A change of road, standard or interpolation goes through Restart, which cancels the
// running job and queues the known schemes again.
class SightText
{
    Q_DECLARE_TR_FUNCTIONS(SightProfile)
};

constexpr double kMarginalShare = 0.9; // within 10 % below the required distance

// FNV-1a over what a profile's times depend on: the keyframes' times and eyes, how the eye
// moves between them.
std::uint64_t KeyOf(const Keyframes &keyframes, const roamhost::KeyframeAttributeMap &attributes)
{
    std::uint64_t hash = 1469598103934665603ull;
    const auto add = [&](double value) {
        unsigned char bytes[sizeof(double)];
        // The key covers the bits of each double, so 0.0 and -0.0 hash differently, which costs no
        // more than a new computation.
        std::memcpy(bytes, &value, sizeof(double));
        for (unsigned char byte : bytes) {
            hash ^= byte;
            hash *= 1099511628211ull;
        }
    };
    for (const auto &[time, camera] : keyframes) {
        add(time);
        add(camera.eye.x);
        add(camera.eye.y);
        add(camera.eye.z);
    }
    for (const auto &[time, attribute] : attributes) {
        add(time);
        add(double(attribute.interpolation));
        add(attribute.easeIn);
        add(attribute.easeOut);
    }
    return hash;
}

} // namespace

// With 100 m required, 95 m is Marginal and 85 m is Short. The order matters, since distances that
// are Enough also pass the second test.
SightClass SightSample::Class() const
{
    if (available >= required)
        return SightClass::Enough;
    if (available >= kMarginalShare * required)
        return SightClass::Marginal;
    return SightClass::Short;
}

// Needs samples in ascending time for the binary search. Times outside the range give the first or
// last sample. The pointer leads into samples and is lost when the vector changes.
const SightSample *SightProfile::At(double time) const
{
    if (samples.empty())
        return nullptr;
    const auto after =
        std::lower_bound(samples.begin(), samples.end(), time,
                         [](const SightSample &sample, double t) { return sample.time < t; });
    if (after == samples.begin())
        return &*after;
    if (after == samples.end())
        return &samples.back();
    // after is the first sample at or past time and not the front one, so another lies before it.
    // A tie goes to the earlier: with samples at 1 s and 2 s, 1.5 s gives the one at 1 s.
    const auto before = std::prev(after);
    return time - before->time <= after->time - time ? &*before : &*after;
}

// Joins neighbouring Short samples into one pair. Short at 1 s and 2 s, Marginal at 3 s and Short
// at 4 s give [1, 2] and [4, 4], so a lone sample makes a stretch of no length.
std::vector<std::pair<double, double>> SightProfile::ShortStretches() const
{
    std::vector<std::pair<double, double>> stretches;
    bool open = false;
    for (const SightSample &sample : samples) {
        const bool red = sample.Class() == SightClass::Short;
        if (red && !open)
            stretches.emplace_back(sample.time, sample.time);
        if (red)
            stretches.back().second = sample.time;
        open = red;
    }
    return stretches;
}

QString BlockerName(Blocker blocker)
{
    switch (blocker) {
    case Blocker::Surface:
        return QStringLiteral("surface");
    case Blocker::Terrain:
        return QStringLiteral("terrain");
    case Blocker::Structure:
        return QStringLiteral("structure");
    case Blocker::None:
        break;
    }
    return QStringLiteral("none");
}

QString ClassName(SightClass sightClass)
{
    switch (sightClass) {
    case SightClass::Enough:
        return QStringLiteral("enough");
    case SightClass::Marginal:
        return QStringLiteral("marginal");
    case SightClass::Short:
        break;
    }
    return QStringLiteral("short");
}

// What the background work shares between requests on one road revision and standard: the
// obstacles, and the points already computed on each lane driven.
struct SightCache
{
    // The lane is compared in whole millimetres, so that rounding noise in a double does not split
    // one lane into two entries. The standard is not in the key because SetStandard replaces the
    // cache.
    struct LaneKey
    {
        int road = 0;
        long long lane = 0; // millimetres
        int direction = 1;
        bool operator<(const LaneKey &o) const
        {
            return std::tie(road, lane, direction) < std::tie(o.road, o.lane, o.direction);
        }
    };
    std::mutex mutex;
    std::shared_ptr<const SightScene> pScene;
    std::map<LaneKey, std::map<long long, SightPoint>> points; // by chainage in millimetres
};

// One request's inputs, copied when it starts, and its results. Run fills ok, profile and problem
// on the worker thread, and OnFinished reads them once the future has finished. cancelled is
// atomic because the owner sets it while the worker reads it.
struct SightJob
{
    QString scheme;
    std::uint64_t key = 0;
    std::uint64_t revision = 0;
    Keyframes keyframes;
    roamhost::KeyframeAttributeMap attributes;
    roamhost::CameraInterpolation interpolation = roamhost::CameraInterpolation::Smooth;
    std::shared_ptr<const scene::RoadProject> pProject;
    // The cache the job started with. After Restart swaps in a fresh one, a job still winding down
    // writes to the old cache, so outdated distances do not reach the new one.
    std::shared_ptr<SightCache> pCache;
    SightStandard standard;
    std::atomic<bool> cancelled{false};
    std::atomic<int> percent{-1};
    bool ok = false;
    SightProfile profile;
    QString problem;
};

namespace {

long long Millimetres(double metres)
{
    return std::llround(metres * 1000.0);
}

// Plans the drive, computes the distances the cache lacks, then joins the cached distances with
// this drive's own times. A return before the last line leaves ok false, and a run that stops
// because it was cancelled sets no problem text.
void Run(SightJob &job, const std::function<void(int)> &progress)
{
    SightDrive drive;
    if (!PlanSightDrive(*job.pProject, job.scheme, job.keyframes, &drive, &job.problem,
                        job.attributes, job.interpolation))
        return;
    std::shared_ptr<const SightScene> pScene;
    {
        std::lock_guard<std::mutex> lock(job.pCache->mutex);
        pScene = job.pCache->pScene;
    }
    // The scene is built without the lock, so that SetStandard, which takes the mutex on the
    // owner's thread, need not wait for it.
    if (!pScene) {
        pScene = std::make_shared<const SightScene>(job.pProject);
        std::lock_guard<std::mutex> lock(job.pCache->mutex);
        if (!job.pCache->pScene)
            job.pCache->pScene = pScene;
    }
    if (job.cancelled)
        return;
    const SightCache::LaneKey laneKey{drive.road, Millimetres(drive.lane), drive.direction};
    // Only the chainages no earlier request computed.
    SightDrive missing = drive;
    missing.chainages.clear();
    missing.times.clear();
    {
        std::lock_guard<std::mutex> lock(job.pCache->mutex);
        const auto &known = job.pCache->points[laneKey];
        for (double chainage : drive.chainages) {
            if (known.find(Millimetres(chainage)) == known.end()) {
                missing.chainages.push_back(chainage);
                missing.times.push_back(0.0);
            }
        }
    }
    const std::vector<SightSample> computed =
        ComputeSamples(*pScene, missing, job.standard, [&](int done, int total) {
            progress(total > 0 ? int(100LL * done / total) : 100);
            return !job.cancelled.load();
        });
    if (job.cancelled || computed.size() != missing.chainages.size())
        return;
    std::lock_guard<std::mutex> lock(job.pCache->mutex);
    auto &known = job.pCache->points[laneKey];
    for (const SightSample &sample : computed) {
        SightPoint point;
        point.available = sample.available;
        point.required = sample.required;
        point.blocker = sample.blocker;
        point.eye = Vec3(sample.eye.x(), sample.eye.y(), sample.eye.z());
        point.object = Vec3(sample.object.x(), sample.object.y(), sample.object.z());
        known[Millimetres(sample.chainage)] = point;
    }
    job.profile.scheme = job.scheme;
    job.profile.road = job.pProject->roads[size_t(drive.road)].name;
    job.profile.samples.reserve(drive.chainages.size());
    for (size_t i = 0; i < drive.chainages.size(); ++i) {
        // Found in the cache earlier or stored just above. This relies on ComputeSamples giving
        // back the chainages it was asked for, as operator[] would insert a default point for an
        // unknown one.
        const SightPoint &point = known[Millimetres(drive.chainages[i])];
        SightSample sample;
        sample.chainage = drive.chainages[i];
        sample.time = drive.times[i];
        sample.available = point.available;
        sample.required = point.required;
        sample.blocker = point.blocker;
        sample.eye = QVector3D(float(point.eye.x), float(point.eye.y), float(point.eye.z));
        sample.object =
            QVector3D(float(point.object.x), float(point.object.y), float(point.object.z));
        job.profile.samples.push_back(sample);
    }
    job.ok = true;
}

} // namespace

SightProfiles::SightProfiles(QObject *parent)
    : QObject(parent), m_pCache(std::make_shared<SightCache>())
{
    connect(&m_watcher, &QFutureWatcher<void>::finished, this, &SightProfiles::OnFinished);
}

SightProfiles::~SightProfiles()
{
    // Cancel only raises a flag. The wait is needed because the worker's progress callback still
    // uses this object.
    Cancel();
    m_watcher.waitForFinished();
}

void SightProfiles::SetRoadProject(const scene::RoadProject &project)
{
    m_pProject = std::make_shared<const scene::RoadProject>(project);
    ++m_revision;
    Restart();
}

void SightProfiles::SetStandard(const SightStandard &standard)
{
    if (standard == m_standard)
        return;
    m_standard = standard;
    // The obstacles stay; the distances go.
    std::shared_ptr<const SightScene> pScene;
    {
        std::lock_guard<std::mutex> lock(m_pCache->mutex);
        pScene = m_pCache->pScene;
    }
    Restart();
    m_pCache->pScene = pScene;
}

void SightProfiles::SetInterpolation(roamhost::CameraInterpolation interpolation)
{
    if (interpolation == m_interpolation)
        return;
    m_interpolation = interpolation;
    Restart(false);
}

// Gathers the schemes with an entry, then the running one, then the queued ones, and queues each
// once: entries A and B, running C and queued A give A, B, C. It does not wait: a cancelled job
// keeps m_pJob occupied, and OnFinished starts the queue afterwards.
void SightProfiles::Restart(bool freshCache)
{
    std::vector<QString> again;
    for (const auto &entry : m_profiles)
        again.push_back(entry.first);
    if (m_pJob) {
        m_pJob->cancelled = true;
        again.push_back(m_pJob->scheme);
    }
    for (const QString &scheme : m_queue)
        again.push_back(scheme);
    m_profiles.clear();
    m_queue.clear();
    if (freshCache)
        m_pCache = std::make_shared<SightCache>();
    for (const QString &scheme : again) {
        if (std::find(m_queue.begin(), m_queue.end(), scheme) == m_queue.end())
            m_queue.push_back(scheme);
    }
    if (!m_pJob)
        StartNext();
}

// The pointer leads into m_profiles, so it must not be kept across Restart or a new result for the
// scheme. Failed entries and unknown schemes both give null.
const SightProfile *SightProfiles::Profile(const QString &scheme) const
{
    const auto it = m_profiles.find(scheme);
    return it != m_profiles.end() && it->second.ok ? &it->second.profile : nullptr;
}

QString SightProfiles::Problem(const QString &scheme) const
{
    const auto it = m_profiles.find(scheme);
    return it != m_profiles.end() ? it->second.problem : QString();
}

void SightProfiles::Request(const QString &scheme)
{
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    const std::shared_ptr<quilo::CRoamScheme> pScheme = pStore ? pStore->Item(scheme) : nullptr;
    const std::uint64_t key =
        pScheme ? KeyOf(pScheme->GetSchemeData(), pScheme->GetKeyframeAttributeMap()) : 0;
    const auto it = m_profiles.find(scheme);
    // Failures are answered from the entry too, as long as the keyframes are unchanged. A scheme
    // gone from the store falls through, so that StartNext reports it.
    if (it != m_profiles.end() && it->second.key == key && pScheme) {
        if (it->second.ok)
            Q_EMIT Ready(scheme);
        else
            Q_EMIT Failed(scheme, it->second.problem);
        return;
    }
    if (m_pJob && m_pJob->scheme == scheme) {
        if (m_pJob->key == key && !m_pJob->cancelled)
            return;
        m_pJob->cancelled = true; // edited since: this one starts again when that one stops
    }
    if (std::find(m_queue.begin(), m_queue.end(), scheme) == m_queue.end())
        m_queue.push_back(scheme);
    if (!m_pJob)
        StartNext();
}

// The running job stays in m_pJob until OnFinished, so IsBusy can remain true for a while. No
// Ready or Failed follows for that job.
void SightProfiles::Cancel()
{
    m_queue.clear();
    if (m_pJob)
        m_pJob->cancelled = true;
}

bool SightProfiles::IsBusy() const
{
    return m_pJob != nullptr || !m_queue.empty();
}

void SightProfiles::WaitForFinished()
{
    // Waiting on the future is not enough: OnFinished clears m_pJob and is called from the event
    // loop, so without processing events this loop would not end. Handlers of other events may run
    // here too.
    while (IsBusy()) {
        m_watcher.waitForFinished();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

void SightProfiles::StartNext()
{
    // Passes over schemes that fail at once and stops when a job has started. The conditions are
    // tested afresh each round because a slot on Failed may call Request.
    while (!m_pJob && !m_queue.empty()) {
        const QString scheme = m_queue.front();
        m_queue.erase(m_queue.begin());
        quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
        const std::shared_ptr<quilo::CRoamScheme> pScheme = pStore ? pStore->Item(scheme) : nullptr;
        if (!pScheme) {
            m_profiles.erase(scheme);
            Q_EMIT Failed(scheme, SightText::tr("There is no scheme named \"%1\".").arg(scheme));
            continue;
        }
        if (!m_pProject) {
            Entry &entry = m_profiles[scheme];
            entry = Entry();
            entry.key = KeyOf(pScheme->GetSchemeData(), pScheme->GetKeyframeAttributeMap());
            entry.problem = SightText::tr("The scheme \"%1\" does not follow a road: %2")
                                .arg(scheme, SightText::tr("there is no road project."));
            Q_EMIT Failed(scheme, entry.problem);
            continue;
        }
        auto pJob = std::make_shared<SightJob>();
        pJob->scheme = scheme;
        pJob->keyframes = pScheme->GetSchemeData();
        pJob->attributes = pScheme->GetKeyframeAttributeMap();
        pJob->interpolation = m_interpolation;
        pJob->key = KeyOf(pJob->keyframes, pJob->attributes);
        pJob->revision = m_revision;
        pJob->pProject = m_pProject;
        pJob->pCache = m_pCache;
        pJob->standard = m_standard;
        m_pJob = pJob;
        SightJob *pRaw = pJob.get();
        const auto progress = [this, pRaw](int percent) {
            if (pRaw->percent.exchange(percent) == percent)
                return;
            QMetaObject::invokeMethod(
                this,
                [this, pRaw, percent] {
                    // The job may be gone when this queued call runs, so its address is compared
                    // before it is dereferenced.
                    if (m_pJob.get() == pRaw && !pRaw->cancelled)
                        Q_EMIT Progress(pRaw->scheme, percent);
                },
                Qt::QueuedConnection);
        };
        m_watcher.setFuture(QtConcurrent::run([pJob, progress] { Run(*pJob, progress); }));
    }
}

void SightProfiles::OnFinished()
{
    const std::shared_ptr<SightJob> pJob = m_pJob;
    if (!pJob || !m_watcher.isFinished())
        return;
    // Cleared before the signals, so that a slot calling Request can start a job itself; StartNext
    // below then finds it and does nothing.
    m_pJob.reset();
    // A result for inputs that have changed since is dropped without a signal; Restart has already
    // queued the scheme again.
    const bool current = pJob->revision == m_revision && pJob->standard == m_standard
                         && pJob->interpolation == m_interpolation;
    if (!pJob->cancelled && current) {
        Entry &entry = m_profiles[pJob->scheme];
        entry.key = pJob->key;
        entry.ok = pJob->ok;
        entry.profile = std::move(pJob->profile);
        entry.problem = pJob->problem;
        if (entry.ok) {
            Q_EMIT Progress(pJob->scheme, 100);
            Q_EMIT Ready(pJob->scheme);
        } else
            Q_EMIT Failed(pJob->scheme, entry.problem);
    }
    // Also reached after a cancelled job, which is how schemes queued in the meantime get started.
    StartNext();
}

} // namespace sight
