// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QCommandLineOption>
#include <QList>

class QCommandLineParser;

namespace drive {

class DriveThroughActions;

// RoamHost's headless drive-through: --generate-drive ROAD with --reverse,
// --from/--to (chainages, "K1+234.5" or metres), --eye-height, --offset,
// --target-distance, --target-height, --speed (km/h) and --tolerance (m).
class DriveCommandLine
{
public:
    DriveCommandLine();

    void AddOptions(QCommandLineParser &parser) const;
    bool IsSet(const QCommandLineParser &parser) const;
    // Adds the drive through the panel, as the menu command does, and saves the
    // schemes to schemeFile: 0, "added …" on stdout; else 1, nothing saved, the reason on
    // stderr. A scheme file that is there but does not load is refused with the store's
    // reason: saving would replace it with the drive alone.
    int Run(const QCommandLineParser &parser, DriveThroughActions &actions,
            const QString &schemeFile) const;

private:
    QCommandLineOption m_road;
    QCommandLineOption m_reverse;
    QCommandLineOption m_from;
    QCommandLineOption m_to;
    QCommandLineOption m_eyeHeight;
    QCommandLineOption m_offset;
    QCommandLineOption m_targetDistance;
    QCommandLineOption m_targetHeight;
    QCommandLineOption m_speed;
    QCommandLineOption m_tolerance;
};

} // namespace drive
