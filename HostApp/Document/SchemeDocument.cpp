// SPDX-License-Identifier: BSD-3-Clause
#include "SchemeDocument.h"

#include "StoreChanges.h"

#include <QuiloRoam/RoamSchemeManager.h>
#include <pelta/DebugMessageMgr.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace roamhost {

namespace {

// SHA-256 of the file's bytes; empty when it cannot be read.
QByteArray ContentHash(const QString &path)
{
    // A failed open or a read that breaks off gives an empty result, which cannot equal a real
    // 32-byte digest.
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result();
}

constexpr char kUntitled[] = QT_TRANSLATE_NOOP("roamhost::SchemeDocument", "Untitled");
constexpr char kNoStore[] =
    QT_TRANSLATE_NOOP("roamhost::SchemeDocument", "No scheme store is installed");

// The warnings posted while it lives, joined: the store's reasons for a refusal.
class WarningCollector
{
public:
    // The listener captures this, so the destructor must remove it before m_texts goes. Each
    // instance gathers only what is posted within its scope, which is why it is created ahead of
    // the store call it reports on.
    WarningCollector()
    {
        m_id = pelta::DebugMessageMgr::GetDebugMessageMgr()->AddListener(
            [this](const pelta::DebugWarning &warning) { m_texts << warning.message; });
    }
    ~WarningCollector() { pelta::DebugMessageMgr::GetDebugMessageMgr()->RemoveListener(m_id); }
    // A copy would hold the same id and remove the listener a second time, while the callback
    // still pointed at the first object.
    WarningCollector(const WarningCollector &) = delete;
    WarningCollector &operator=(const WarningCollector &) = delete;

    QString Text() const { return m_texts.join(QLatin1Char('\n')); }

private:
    QStringList m_texts;
    int m_id = 0;
};

} // namespace

// Nothing is marked clean yet: until MarkClean first runs, through Adopt for instance, an
// installed store counts as modified.
SchemeDocument::SchemeDocument(QObject *parent)
    : QObject(parent), m_pChanges(std::make_unique<StoreChanges>())
{
    connect(m_pChanges.get(), &StoreChanges::Changed, this, &SchemeDocument::Refresh);
}

// Defined here, where StoreChanges is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
SchemeDocument::~SchemeDocument() = default;

// The store is neither loaded nor compared with the file. The path is kept as given, and Replaced
// is not emitted, since the content stays the same.
void SchemeDocument::Adopt(const QString &path)
{
    MarkClean(path);
}

quilo::CRoamSchemeManager *SchemeDocument::Store()
{
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    if (!pStore)
        m_lastError = m_lastFailureReason = tr(kNoStore);
    return pStore;
}

bool SchemeDocument::Open(const QString &path)
{
    quilo::CRoamSchemeManager *pStore = Store();
    if (!pStore)
        return false;
    // Made absolute once, so a later change of the working directory cannot point the document at
    // another file.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The store reads a missing file as no schemes: opened, it would look like an emptied file.
    if (!QFileInfo::exists(absolute) && !QFileInfo(absolute).isSymLink()) {
        m_lastFailureReason = tr("the file is missing");
        m_lastError = tr("Cannot load roam schemes from \"%1\": %2")
                          .arg(QDir::toNativeSeparators(absolute), m_lastFailureReason);
        return false;
    }
    {
        // A trial read first: the store empties itself when a read fails.
        WarningCollector warnings;
        // The probe is a separate manager, so a file that does not load leaves the installed store
        // and its path untouched.
        quilo::CRoamSchemeManager probe;
        probe.SetFilePath(absolute);
        if (!probe.Load()) {
            m_lastError = warnings.Text();
            m_lastFailureReason = probe.GetLastFailureReason();
            return false;
        }
    }
    WarningCollector warnings;
    pStore->SetFilePath(absolute);
    if (!pStore->Load()) {
        m_lastError = warnings.Text();
        m_lastFailureReason = pStore->GetLastFailureReason();
        // Changed between the two reads: the store is empty now, the document says so.
        MarkClean(QString());
        return false;
    }
    m_lastError.clear();
    m_lastFailureReason.clear();
    // Marked clean before Replaced goes out, so its slots already see the new path and an
    // unmodified document.
    MarkClean(absolute);
    emit Replaced();
    return true;
}

void SchemeDocument::New()
{
    // Without an installed store the document still loses its path and announces the replacement;
    // only the clearing is skipped.
    if (quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance()) {
        pStore->Clear();
        pStore->SetFilePath(QString());
        emit SchemesCleared();
    }
    // Comes after the clearing and the SchemesCleared slots, so that the revision they leave
    // behind is the clean one. A Changed signal still queued from them then finds nothing
    // modified, and Refresh stays silent.
    MarkClean(QString());
    emit Replaced();
}

SchemeDocument::SaveResult SchemeDocument::Save(bool overwrite)
{
    if (!HasFile()) {
        m_lastError = m_lastFailureReason = tr("The schemes have no file yet");
        return SaveResult::Failed;
    }
    // Asked before anything is written. The caller can confirm with the user and call again with
    // overwrite set, which skips this test.
    if (!overwrite && IsChangedOnDisk())
        return SaveResult::ChangedOnDisk;
    return SaveAs(m_filePath) ? SaveResult::Saved : SaveResult::Failed;
}

bool SchemeDocument::SaveAs(const QString &path)
{
    quilo::CRoamSchemeManager *pStore = Store();
    if (!pStore)
        return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    WarningCollector warnings;
    // The store saves to its own path, so it is switched first and put back on failure; the store
    // and the document then still name the same file.
    const QString previousPath = pStore->GetFilePath();
    pStore->SetFilePath(absolute);
    if (!pStore->Save()) {
        pStore->SetFilePath(previousPath);
        m_lastError = warnings.Text();
        m_lastFailureReason = pStore->GetLastFailureReason();
        return false;
    }
    m_lastError.clear();
    m_lastFailureReason.clear();
    // Takes the hash of the file just written, so the document's own save is not taken for someone
    // else's change.
    MarkClean(absolute);
    emit Saved(absolute);
    return true;
}

QString SchemeDocument::DisplayName() const
{
    return HasFile() ? QFileInfo(m_filePath).fileName() : tr(kUntitled);
}

bool SchemeDocument::IsModified() const
{
    // The held flag covers changes the store's revision cannot show, such as recovered ones that
    // were in the store when it was marked clean.
    return m_heldModified || m_pChanges->IsModified();
}

void SchemeDocument::MarkModified()
{
    m_heldModified = true;
    Refresh();
}

bool SchemeDocument::IsChangedOnDisk() const
{
    if (!HasFile())
        return false;
    const QFileInfo info(m_filePath);
    if (!info.exists())
        return false; // nothing there to overwrite
    // A file that has appeared since the last look counts as changed. The size is compared first
    // because it is cheap; the whole file is read only when the sizes match.
    if (!m_diskExists || info.size() != m_diskSize)
        return true;
    // By content: another program may keep the size and set the old modification time back.
    return ContentHash(m_filePath) != m_diskHash;
}

void SchemeDocument::Refresh()
{
    // m_modified is the state last announced, so the signal marks a flip, not an edit: three edits
    // after a save emit ModifiedChanged(true) once.
    const bool modified = IsModified();
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit ModifiedChanged(modified);
}

void SchemeDocument::MarkClean(const QString &path)
{
    // Compared before m_filePath is overwritten. Path, revision and disk state are all renewed
    // before the first signal, so a slot of FilePathChanged that asks IsModified() gets the new
    // answer although ModifiedChanged(false) follows later.
    const bool pathChanged = path != m_filePath;
    m_filePath = path;
    m_pChanges->MarkClean();
    m_heldModified = false;
    RememberDiskState();
    if (pathChanged)
        emit FilePathChanged(path);
    if (m_modified) {
        m_modified = false;
        emit ModifiedChanged(false);
    }
}

void SchemeDocument::RememberDiskState()
{
    const QFileInfo info(m_filePath);
    m_diskExists = HasFile() && info.exists();
    // No real file has size -1, so it stands for no file on disk.
    m_diskSize = m_diskExists ? info.size() : -1;
    m_diskHash = m_diskExists ? ContentHash(m_filePath) : QByteArray();
}

} // namespace roamhost
