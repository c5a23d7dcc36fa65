// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Sight/SightProfile.h"

#include <QCommandLineOption>

class QCommandLineParser;

namespace scene {
struct RoadProject;
}

namespace sight {

// The report as CSV: a header line, then a row per sample in time order: chainage (m), time
// (s), available and required distance (m), what blocks the line ("surface", "terrain",
// "structure", "none") and the class ("enough", "marginal", "short").
QByteArray SightReportCsv(const SightProfile &profile);
// Writes the report through a temporary file renamed into place, so that a failed write
// leaves what was there; false with the reason.
bool WriteSightReport(const QString &file, const SightProfile &profile, QString *pProblem);

// RoamHost's --sight-report FILE with --standard JTG|AASHTO (default: the settings').
class SightCommandLine
{
public:
    SightCommandLine();

    void AddOptions(QCommandLineParser &parser) const;
    bool IsSet(const QCommandLineParser &parser) const;
    // Reports on the scheme (empty: the store's first) over the road project: 0 and a line on
    // stdout; else the reason on stderr and 1 (2 for an unknown standard). roadProblem is why
    // the road project did not load, if it did not.
    int Run(const QCommandLineParser &parser, const scene::RoadProject &project,
            const QString &scheme, const QString &roadProblem) const;

private:
    QCommandLineOption m_report;
    QCommandLineOption m_standard;
};

} // namespace sight
