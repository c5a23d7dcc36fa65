// SPDX-License-Identifier: BSD-3-Clause
#include "RecentFiles.h"

#include "HostSettings.h"

#include <QFileInfo>
#include <QSettings>

namespace roamhost {

// Keeps no copy of the list: Add and Remove read it from the settings, edit it and write it back
// whole through Write.
RecentFiles::RecentFiles(QSettings &settings) : m_settings(settings) {}

QStringList RecentFiles::List() const
{
    QStringList files = m_settings.value(QLatin1String(settings::kRecentFiles)).toStringList();
    // A blank settings value can come back as a list with one empty string.
    files.removeAll(QString());
    return files.mid(0, kMaxCount);
}

void RecentFiles::Add(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = List();
    // Removed before it is prepended, so adding /b to [/a, /b] gives [/b, /a].
    files.removeAll(absolute);
    files.prepend(absolute);
    Write(files.mid(0, kMaxCount));
}

void RecentFiles::Remove(const QString &path)
{
    QStringList files = List();
    files.removeAll(QFileInfo(path).absoluteFilePath());
    Write(files);
}

void RecentFiles::Write(const QStringList &files)
{
    m_settings.setValue(QLatin1String(settings::kRecentFiles), files);
}

} // namespace roamhost
