// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QStringList>

class QSettings;

namespace roamhost {

// The most recently opened or saved scheme files, newest first, kept in the settings.
class RecentFiles
{
public:
    static constexpr int kMaxCount = 8;

    explicit RecentFiles(QSettings &settings);

    QStringList List() const;
    // Puts path first (absolute, once), dropping the oldest beyond kMaxCount.
    void Add(const QString &path);
    void Remove(const QString &path);

private:
    void Write(const QStringList &files);

    QSettings &m_settings;
};

} // namespace roamhost
