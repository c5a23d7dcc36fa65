// SPDX-License-Identifier: BSD-3-Clause
#include "SightReport.h"

#include "HostSettings.h"
#include "Scene/RoadModel.h"
#include "Settings/SettingsFile.h"
#include "Sight/SightCompute.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#include <cstdio>

namespace sight {

namespace {

// Turns a sight profile into CSV and writes it to a file, for a report asked for on the command
// line. SightCommandLine::Run settles the standard, the interpolation and the scheme, calls
// ComputeProfile directly instead of going through SightProfiles, and passes the samples to
// WriteSightReport, which formats them with SightReportCsv. A failure at one of these steps ends
// Run with a line on stderr and a nonzero code. The columns named here must keep the order in
// which SightReportCsv fills its rows.
constexpr char kHeader[] = "chainage,time,available,required,blocker,class\n";

// Fixed notation with a dot whatever the locale, so a decimal comma cannot be taken for a column
// separator.
QString Number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

QByteArray SightReportCsv(const SightProfile &profile)
{
    QByteArray csv(kHeader);
    // Allows about 48 bytes a row to save reallocations: 1000 samples reserve 48047 bytes with the
    // header. Longer rows still fit, as the array grows.
    csv.reserve(int(profile.samples.size()) * 48 + csv.size());
    for (const SightSample &sample : profile.samples) {
        // A sample at 12 m and 3.4567 s with 95 m of 110 m required, hidden by the surface, gives
        // 12.00,3.457,95.00,110.00,surface,short.
        const QString row = QStringLiteral("%1,%2,%3,%4,%5,%6\n")
                                .arg(Number(sample.chainage, 2), Number(sample.time, 3),
                                     Number(sample.available, 2), Number(sample.required, 2),
                                     BlockerName(sample.blocker), ClassName(sample.Class()));
        csv += row.toUtf8();
    }
    return csv;
}

bool WriteSightReport(const QString &file, const SightProfile &profile, QString *pProblem)
{
    const auto fail = [&](const QString &why) {
        if (pProblem)
            *pProblem = QCoreApplication::translate("SightProfile", "Cannot write %1: %2")
                            .arg(QDir::toNativeSeparators(file), why);
        return false;
    };
    const QFileInfo info(file);
    // Only a regular file is replaced: a device or a pipe is nothing a report goes to.
    if (info.exists() && !info.isFile())
        return fail(QCoreApplication::translate("SightProfile", "it is not a regular file"));
    // The returns before commit leave the target untouched, because the temporary file is
    // discarded when out is destroyed.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    const QByteArray csv = SightReportCsv(profile);
    // write gives the number of bytes taken or -1, so this comparison catches a short write as
    // well as an error.
    if (out.write(csv) != csv.size())
        return fail(out.errorString());
    // The target is replaced only here, and errors that show up late, when data is flushed or the
    // file renamed, are reported here too.
    if (!out.commit())
        return fail(out.errorString());
    return true;
}

SightCommandLine::SightCommandLine()
    : m_report(QStringLiteral("sight-report"),
               QCoreApplication::translate(
                   "main", "Write the scheme's sight distance at every metre as CSV, then exit."),
               QStringLiteral("file")),
      m_standard(QStringLiteral("standard"),
                 QCoreApplication::translate(
                     "main", "The sight distance standard of a report (default: the settings')."),
                 QStringLiteral("JTG|AASHTO"))
{}

void SightCommandLine::AddOptions(QCommandLineParser &parser) const
{
    parser.addOptions({m_report, m_standard});
}

bool SightCommandLine::IsSet(const QCommandLineParser &parser) const
{
    return parser.isSet(m_report);
}

int SightCommandLine::Run(const QCommandLineParser &parser, const scene::RoadProject &project,
                          const QString &scheme, const QString &roadProblem) const
{
    const auto fail = [](const QString &problem, int code) {
        std::fprintf(stderr, "RoamHost: %s\n", qPrintable(problem));
        return code;
    };
    // Read as the window reads them: a pipe at the settings path must not block the report.
    roamhost::SettingsFile settingsFile;
    const QSettings &settings = settingsFile.Settings();
    SightStandard standard;
    if (parser.isSet(m_standard)) {
        if (!PresetStandard(parser.value(m_standard), &standard))
            return fail(QStringLiteral("--standard needs JTG or AASHTO"), 2);
    } else {
        standard = ReadStandard(settings);
    }
    // The eye moves as the window flies it.
    const roamhost::CameraInterpolation smoothAs =
        settings.value(QLatin1String(roamhost::settings::kLinearInterpolation), false).toBool()
            ? roamhost::CameraInterpolation::Linear
            : roamhost::CameraInterpolation::Smooth;
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    std::shared_ptr<quilo::CRoamScheme> pScheme;
    if (pStore && !scheme.isEmpty())
        pScheme = pStore->Item(scheme);
    if (!pScheme) {
        const QString reason = pStore ? pStore->GetLastFailureReason() : QString();
        return fail(reason.isEmpty()
                        ? QStringLiteral("there is no scheme to report on")
                        : QStringLiteral("there is no scheme to report on: %1").arg(reason),
                    1);
    }
    // With no roads, the reason the project did not load says more than the planning error that
    // would follow. When no reason was given, ComputeProfile is left to explain.
    if (project.roads.empty() && !roadProblem.isEmpty())
        return fail(roadProblem, 1);
    SightProfile profile;
    QString problem;
    if (!ComputeProfile(std::make_shared<const scene::RoadProject>(project), scheme,
                        pScheme->GetSchemeData(), standard, &profile, &problem,
                        pScheme->GetKeyframeAttributeMap(), smoothAs))
        return fail(problem, 1);
    // A relative path is resolved against the current directory, and the closing line then prints
    // the full path.
    const QString file = QFileInfo(parser.value(m_report)).absoluteFilePath();
    if (!WriteSightReport(file, profile, &problem))
        return fail(problem, 1);
    std::printf("RoamHost: sight distance of \"%s\" on \"%s\" (%s): %d rows, %d short stretches "
                "in %s\n",
                qPrintable(scheme), qPrintable(profile.road), qPrintable(standard.name),
                int(profile.samples.size()), int(profile.ShortStretches().size()),
                qPrintable(QDir::toNativeSeparators(file)));
    return 0;
}

} // namespace sight
