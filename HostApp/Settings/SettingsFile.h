// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace roamhost {

// The host's settings, read as outside input. The file is read only when it is a regular file
// of sane size (a pipe there would block the start, a device act on being opened), and copied
// into a private working file that QSettings reads and writes as it likes; Save writes that back
// to the user's file, only ever to a regular file (a link only to one), never over a device.
class SettingsFile
{
public:
    // Where QSettings keeps the application's user settings: <config>/<organisation>/<app>.conf.
    static QString DefaultPath();
    static constexpr qint64 kMaxSize = 1024 * 1024;

    explicit SettingsFile(const QString &path = DefaultPath());
    ~SettingsFile();
    SettingsFile(const SettingsFile &) = delete;
    SettingsFile &operator=(const SettingsFile &) = delete;

    QSettings &Settings() { return *m_pSettings; }
    QString Path() const { return m_path; }
    // Why the file was not read, for one status line; empty when it was read or is not there.
    QString Problem() const { return m_problem; }

    // Writes the settings to the file; false with the reason when the path holds no regular
    // file or the file was not read at the start (it then stays as it is on disk).
    bool Save(QString *pProblem = nullptr);

private:
    QString m_path;
    QString m_problem;
    QString m_readProblem;
    QTemporaryDir m_workDir;
    std::unique_ptr<QSettings> m_pSettings;
};

} // namespace roamhost
