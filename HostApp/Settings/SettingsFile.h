// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace roamhost {

// The host's settings, read as outside input. The file is looked at before anything opens it:
// a regular file of sane size (or none yet, or a link to one) is QSettings' own, as usual, but
// Qt writes it only while it still is one; anything else there (a pipe that would block the
// start, a device a save would rename a file over, a folder) is never opened, the defaults are
// used from a private working copy and nothing is written there. A file QSettings should not
// parse whole (values as "@Variant(…)") is read from a working copy without them and written
// back so.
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
    class WriteGuard;

    QString m_path;
    QString m_problem;
    QString m_readProblem;
    bool m_direct = false; // QSettings works on the user's file itself
    QTemporaryDir m_workDir;
    std::unique_ptr<QSettings> m_pSettings;
    std::unique_ptr<WriteGuard> m_pGuard;
};

} // namespace roamhost
