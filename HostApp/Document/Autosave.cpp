// SPDX-License-Identifier: BSD-3-Clause
#include "Autosave.h"

#include "Document/RegularFile.h"
#include "Document/SchemeDocument.h"
#include "Document/StoreChanges.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>

namespace roamhost {

namespace {

// Writes unsaved scheme changes to a recovery copy and finds such copies again. Store changes
// arrive in OnStoreChanged, which either calls WriteNow at once or starts the single-shot timer
// that ends in OnTimeout. The distance between the store's revision and m_countFrom tells how much
// is unwritten, so writing, adopting or removing a copy moves m_countFrom along. m_copy names the
// copy this session answers for, m_kept the ones it must leave alone. ReadRecovery and
// FindRecoveries are static and use none of that state.
constexpr char kUntitledName[] = "untitled";
constexpr qint64 kMaxRecoverySize = 256 * 1024 * 1024; // the store's own limit

QString UntitledFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// Without a store the revision counts as 0, so the callers need no check of their own.
quint64 Revision()
{
    const quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    return pStore ? pStore->GetRevision() : 0;
}

QString Tr(const char *text)
{
    return QCoreApplication::translate("roamhost::Autosave", text);
}

} // namespace

Autosave::Autosave(SchemeDocument &document, QObject *parent)
    : QObject(parent), m_document(document), m_pChanges(std::make_unique<StoreChanges>())
{
    setObjectName(QStringLiteral("autosave"));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Autosave::OnTimeout);
    connect(m_pChanges.get(), &StoreChanges::Changed, this, &Autosave::OnStoreChanged);
    // Saved, or given up for another document: the copy has nothing left to recover.
    connect(&m_document, &SchemeDocument::Saved, this, &Autosave::RemoveCopy);
    connect(&m_document, &SchemeDocument::Replaced, this, &Autosave::RemoveCopy);
    m_pChanges->MarkClean();
    m_countFrom = Revision();
}

Autosave::~Autosave() = default;

void Autosave::SetInterval(int milliseconds)
{
    // A negative interval becomes 0, which leaves the timer stopped and makes OnStoreChanged
    // return at once.
    m_interval = std::max(0, milliseconds);
    m_timer.stop();
    m_pChanges->MarkClean(); // listens to the store installed now
    m_countFrom = Revision();
    if (m_interval > 0 && m_document.IsModified())
        m_timer.start(m_interval);
}

QString Autosave::RecoveryPathFor(const QString &userFile)
{
    if (userFile.isEmpty())
        return QDir(UntitledFolder())
            .filePath(QLatin1String(kUntitledName) + QLatin1String(kSuffix));
    // Absolute, so that it compares equal with the paths in m_kept, which Keep makes absolute too.
    return QFileInfo(userFile).absoluteFilePath() + QLatin1String(kSuffix);
}

QString Autosave::RecoveryPath() const
{
    // The copy in use stays in use while it lies in the folder of the standard path and its name
    // begins with the standard name. An adopted "a.json.recovery-812" is thus written over again
    // instead of being joined by a second copy.
    const QString standard = RecoveryPathFor(m_document.FilePath());
    if (!m_copy.isEmpty() && QFileInfo(m_copy).path() == QFileInfo(standard).path()
        && QFileInfo(m_copy).fileName().startsWith(QFileInfo(standard).fileName()))
        return m_copy;
    if (!m_kept.contains(standard))
        return standard;
    // Beside the one left for later, by this process's number.
    return standard + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid());
}

bool Autosave::ReadRecovery(const QString &path, Recovery &recovery)
{
    QByteArray bytes;
    if (!ReadRegularFile(path, kMaxRecoverySize, bytes) || bytes.isEmpty())
        return false;
    // Bytes that are no JSON object give an empty object, which fails the tests below.
    const QJsonObject document = QJsonDocument::fromJson(bytes).object();
    const QJsonValue of = document.value(QLatin1String(kRecoveryOfMember));
    QDateTime written = QDateTime::fromString(
        document.value(QLatin1String(kWrittenMember)).toString(), Qt::ISODateWithMs);
    const QFileInfo info(path);
    QString userFile = of.toString();
    // An untitled document's member is an empty string, which is still a string and does not lead
    // here. A missing member or an unreadable time does.
    if (!of.isString() || !written.isValid()) {
        // Written by the store, its members not added yet (a crash between the two writes):
        // its name and time tell the same.
        if (!document.contains(QStringLiteral("schemes")))
            return false;
        const QString name = info.fileName();
        // The last occurrence counts: "a.json.recovery-812" gives "a.json". A result of -1 (no
        // suffix) or 0 (nothing before it) names no file.
        const int suffix = name.lastIndexOf(QLatin1String(kSuffix));
        if (suffix <= 0)
            return false;
        userFile = info.absoluteDir().absoluteFilePath(name.left(suffix));
        // An untitled copy's name yields "untitled" in the data folder, which is no user file, so
        // it is turned back into the empty name.
        if (userFile == RecoveryPathFor(QString()).chopped(int(qstrlen(kSuffix))))
            userFile.clear();
        written = info.lastModified();
    }
    recovery.path = info.absoluteFilePath();
    recovery.userFile = userFile;
    recovery.written = written;
    // The time stays invalid for an untitled document or a file that is gone; FindRecoveries then
    // keeps the copy.
    const QFileInfo user(recovery.userFile);
    recovery.fileSaved =
        !recovery.userFile.isEmpty() && user.exists() ? user.lastModified() : QDateTime();
    return true;
}

std::vector<Recovery> Autosave::FindRecoveries(const QString &userFile)
{
    const QString standard = RecoveryPathFor(userFile);
    const QFileInfo standardInfo(standard);
    // Absolute like the path WriteNow stores, as the two are compared as strings below. For an
    // untitled document both are empty.
    const QString absoluteUser =
        userFile.isEmpty() ? QString() : QFileInfo(userFile).absoluteFilePath();
    std::vector<Recovery> found;
    const QStringList names =
        QDir(standardInfo.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        // "<file>.recovery" and the copies written beside one left for later.
        if (name != standardInfo.fileName()
            && !name.startsWith(standardInfo.fileName() + QLatin1Char('-')))
            continue;
        Recovery recovery;
        // A fitting name is not enough: a copy that names another file, for instance because its
        // folder was moved, is passed over.
        if (!ReadRecovery(standardInfo.dir().filePath(name), recovery)
            || recovery.userFile != absoluteUser)
            continue;
        // An equal time counts as saved. A copy written at 10:00:00 is dropped when the file was
        // saved at 10:00:05.
        if (recovery.fileSaved.isValid() && recovery.fileSaved >= recovery.written)
            continue; // saved since, by this program or another
        found.push_back(recovery);
    }
    std::sort(found.begin(), found.end(),
              [](const Recovery &a, const Recovery &b) { return a.written > b.written; });
    return found;
}

bool Autosave::WriteNow(QString *pProblem)
{
    // Reports a failure both ways, through pProblem and Failed. Returning through it leaves m_copy
    // and m_countFrom as they were, so the changes still count as unwritten.
    const auto fail = [this, pProblem](const QString &problem) {
        if (pProblem)
            *pProblem = problem;
        emit Failed(problem);
        return false;
    };
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    if (!pStore)
        return fail(Tr(QT_TRANSLATE_NOOP("roamhost::Autosave", "No scheme store is installed")));
    const QString path = RecoveryPath();
    const QString userFile =
        m_document.HasFile() ? QFileInfo(m_document.FilePath()).absoluteFilePath() : QString();
    // Never the user's file, whatever the names.
    if (path == userFile)
        return fail(
            Tr(QT_TRANSLATE_NOOP("roamhost::Autosave", "the recovery would be the file itself")));
    // A text that is not empty serves as the reason and stops the write before the store touches
    // the path.
    const QString kind = NonRegularKind(path);
    if (!kind.isEmpty())
        return fail(kind);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return fail(Tr(QT_TRANSLATE_NOOP("roamhost::Autosave", "its folder cannot be made")));
    // Taken before the save, so that a change arriving during the write counts toward the next
    // copy.
    const quint64 revision = pStore->GetRevision();
    // The store writes its document as it saves it, then the copy gets its own members.
    const QString storePath = pStore->GetFilePath();
    // The store is lent the recovery path for this one Save. Its own path goes back before the
    // result is looked at, so that a failure leaves it pointing where it did.
    pStore->SetFilePath(path);
    const bool saved = pStore->Save();
    pStore->SetFilePath(storePath);
    if (!saved)
        return fail(pStore->GetLastFailureReason());
    QByteArray bytes;
    QString problem;
    if (!ReadRegularFile(path, kMaxRecoverySize, bytes, &problem))
        return fail(problem);
    // The members are spliced in as text behind the first brace, which leaves the rest of the
    // store's bytes as it wrote them.
    const int brace = bytes.indexOf('{');
    if (brace < 0)
        return fail(Tr(QT_TRANSLATE_NOOP("roamhost::Autosave", "the store wrote no document")));
    // Wrapping the path in an object makes QJsonDocument do the escaping. Of {"v":"/a/b.json"} the
    // first 5 characters and the closing brace are cut, which leaves "/a/b.json" with its quotes.
    // The last comma joins the new members to the store's first one.
    const QByteArray members =
        "\n    \"" + QByteArray(kRecoveryOfMember) + "\": "
        + QJsonDocument(QJsonObject{{QStringLiteral("v"), userFile}})
              .toJson(QJsonDocument::Compact)
              .mid(5)
              .chopped(1)
        + ",\n    \"" + QByteArray(kWrittenMember) + "\": \""
        + QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1() + "\",";
    bytes.insert(brace + 1, members);
    if (!WriteRegularFile(path, bytes, &problem))
        return fail(problem);
    // From here on RemoveCopy deletes this file.
    m_copy = path;
    m_countFrom = revision;
    emit Written(path);
    return true;
}

// The copy leaves m_kept, as it is now this session's to write over and remove. Counting starts
// afresh because the copy already holds this content.
void Autosave::Adopt(const QString &recoveryPath)
{
    m_copy = QFileInfo(recoveryPath).absoluteFilePath();
    m_kept.removeAll(m_copy);
    m_countFrom = Revision();
}

void Autosave::Keep(const QString &recoveryPath)
{
    const QString path = QFileInfo(recoveryPath).absoluteFilePath();
    if (!m_kept.contains(path))
        m_kept << path;
}

// Stops the timer first, so that a pending write does not bring the copy back. Recoveries in
// m_kept are not touched.
void Autosave::RemoveCopy()
{
    m_timer.stop();
    m_countFrom = Revision();
    if (m_copy.isEmpty())
        return;
    QFile::remove(m_copy);
    m_copy.clear();
}

void Autosave::OnStoreChanged()
{
    if (m_interval <= 0)
        return;
    if (!m_document.IsModified()) {
        // Changes that leave the document unmodified move the starting point, so they do not count
        // toward the next burst.
        m_countFrom = Revision();
        return;
    }
    // A burst of edits is written at once; otherwise a while after the first unsaved one.
    if (Revision() - m_countFrom >= quint64(kChangeThreshold)) {
        // With m_countFrom at 120, revision 169 (49 on) waits for the timer and 170 (50 on) gets
        // here. A failed write leaves m_countFrom in place, so the next change tries again.
        WriteNow();
        return;
    }
    // A running timer is not restarted, so steady editing cannot put the copy off.
    if (!m_timer.isActive())
        m_timer.start(m_interval);
}

void Autosave::OnTimeout()
{
    // Checked again, since the changes may have been undone, or written as a burst, while the
    // timer ran.
    if (m_interval > 0 && m_document.IsModified() && Revision() != m_countFrom)
        WriteNow();
}

} // namespace roamhost
