// SPDX-License-Identifier: BSD-3-Clause
// Reads arbitrary bytes as a road project (as LandXML when built with ROAM_FUZZ_LANDXML)
// and drives each road it takes, forward and in reverse, with the default settings. Nothing may
// crash, leak or run away; a refusal must say why. The drive covers the first kilometres of a road
// only: a long road's drive costs in proportion to its length by design, and that is measured
// elsewhere.
#include "Drive/DriveThrough.h"
#include "Scene/LandXmlReader.h"
#include "Scene/RoadProjectReader.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kDrivenLength = 1000.0; // m of each road
constexpr size_t kDrivenRoads = 2;

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "road fuzzer: %s %s\n", what, qPrintable(detail));
    std::abort();
}

// ROAM_FUZZ_SLOW_MS makes an input slower than that a finding.
qint64 SlowLimit()
{
    static const qint64 limit = qEnvironmentVariableIntValue("ROAM_FUZZ_SLOW_MS");
    return limit;
}

} // namespace

// Qt keeps a little on the first translation it is asked for; that once is not a leak.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    drive::GenerateDrive(scene::Road());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QElapsedTimer clock;
    clock.start();
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    scene::RoadProject project;
    QString problem;
#ifdef ROAM_FUZZ_LANDXML
    const bool read = scene::ReadLandXml(bytes, project, &problem);
#else
    const bool read = scene::ReadRoadProject(bytes, project, &problem);
#endif
    if (!read) {
        if (problem.isEmpty())
            Fail("a refusal without a reason");
        if (!project.roads.empty())
            Fail("a refused document left roads behind");
        return 0;
    }
    for (size_t n = 0; n < std::min(project.roads.size(), kDrivenRoads); ++n) {
        const scene::Road &road = project.roads[n];
        if (road.plan.empty())
            Fail("a road was taken without a plan:", road.name);
        for (const bool reverse : {false, true}) {
            drive::DriveSettings settings;
            settings.reverse = reverse;
            settings.endChainage = std::min(scene::Length(road), kDrivenLength);
            const drive::DriveResult result = drive::GenerateDrive(road, settings);
            if (qEnvironmentVariableIsSet("ROAM_FUZZ_VERBOSE"))
                std::fprintf(stderr, "road %zu %s: %zu keyframes, %s\n", n,
                             reverse ? "reverse" : "forward", result.keyframes.size(),
                             qPrintable(result.problem));
            if (result.ok != result.problem.isEmpty())
                Fail("a drive's outcome and its reason disagree:", result.problem);
            if (result.ok
                && (result.keyframes.size() < 2
                    || result.keyframes.size() > size_t(drive::kMaxKeyframes)))
                Fail("a drive with a wrong number of keyframes:", road.name);
        }
    }
    if (SlowLimit() > 0 && clock.elapsed() > SlowLimit())
        Fail("slow input:", QString::number(clock.elapsed()) + QStringLiteral(" ms"));
    return 0;
}
