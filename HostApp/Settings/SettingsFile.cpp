// SPDX-License-Identifier: BSD-3-Clause
#include "SettingsFile.h"

#include "Document/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QStandardPaths>

namespace roamhost {

namespace {

constexpr char kWorkFileName[] = "settings.conf";

// Qt reads "@Variant(…)" values through QDataStream into any type it knows, sizes and counts as
// the file says; no setting of ours is written that way.
QByteArray WithoutVariants(const QByteArray &bytes)
{
    if (!bytes.contains("@Variant("))
        return bytes;
    QByteArray kept;
    kept.reserve(bytes.size());
    for (const QByteArray &line : bytes.split('\n')) {
        if (!line.contains("@Variant("))
            kept += line + '\n';
    }
    return kept;
}

} // namespace

QString SettingsFile::DefaultPath()
{
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!organisation.isEmpty())
        path += QLatin1Char('/') + organisation;
    return path + QLatin1Char('/') + (application.isEmpty() ? organisation : application)
           + QStringLiteral(".conf");
}

// Lets QSettings write the user's file only while that is a regular file (or none yet).
class SettingsFile::WriteGuard : public QObject
{
public:
    explicit WriteGuard(const QString &path) : m_path(path) {}

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::UpdateRequest && !NonRegularKind(m_path).isEmpty())
            return true;
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    QString m_path;
};

SettingsFile::SettingsFile(const QString &path)
    : m_path(path), m_workDir(QDir::temp().filePath(QStringLiteral("roamhost-settings-XXXXXX")))
{
    QByteArray bytes;
    QString problem;
    if (!ReadRegularFile(m_path, kMaxSize, bytes, &problem)) {
        m_problem = QCoreApplication::translate(
                        "roamhost::SettingsFile",
                        "The settings file %1 was not read (%2): the defaults are used, and it "
                        "is left as it is.")
                        .arg(QDir::toNativeSeparators(m_path), problem);
        m_readProblem = problem;
        bytes.clear();
    } else if (!bytes.contains("@Variant(")) {
        // In the same process every QSettings on this file shares what the others set.
        m_direct = true;
        m_pSettings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
        m_pGuard = std::make_unique<WriteGuard>(m_path);
        m_pSettings->installEventFilter(m_pGuard.get());
        return;
    }
    // Without a working folder the settings live in memory only: QSettings keeps what it cannot
    // write.
    const QString work = m_workDir.isValid() ? m_workDir.filePath(QLatin1String(kWorkFileName))
                                             : QStringLiteral("/nonexistent/roamhost.conf");
    if (m_workDir.isValid()) {
        QFile file(work);
        if (file.open(QIODevice::WriteOnly))
            file.write(WithoutVariants(bytes));
    }
    m_pSettings = std::make_unique<QSettings>(work, QSettings::IniFormat);
}

SettingsFile::~SettingsFile()
{
    // QSettings writes what it holds as it goes: where the file has become something else since
    // the start, it is not let go near it.
    if (m_direct && !NonRegularKind(m_path).isEmpty())
        (void)m_pSettings.release();
}

bool SettingsFile::Save(QString *pProblem)
{
    if (m_direct) {
        const QString kind = NonRegularKind(m_path);
        if (kind.isEmpty())
            m_pSettings->sync();
        if (pProblem)
            *pProblem = kind;
        return kind.isEmpty() && m_pSettings->status() == QSettings::NoError;
    }
    m_pSettings->sync();
    QByteArray bytes;
    QString problem = m_readProblem;
    // What could not be read is not ours to write over.
    if (!problem.isEmpty()) {
        if (pProblem)
            *pProblem = problem;
        return false;
    }
    if (m_pSettings->status() != QSettings::NoError
        || !ReadRegularFile(m_pSettings->fileName(), kMaxSize, bytes, &problem)
        || !WriteRegularFile(m_path, bytes, &problem)) {
        if (pProblem)
            *pProblem = problem;
        return false;
    }
    return true;
}

} // namespace roamhost
