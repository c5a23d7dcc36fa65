// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

namespace quilo {
class CRoamSchemeManager;
}

namespace roamhost {

class StoreChanges;

// The scheme file the host edits: which file, whether the store differs from it, whether the
// file changed on disk since it was read; open, new and save through the installed store.
class SchemeDocument : public QObject
{
    Q_OBJECT

public:
    enum class SaveResult { Saved, Failed, ChangedOnDisk };

    explicit SchemeDocument(QObject *parent = nullptr);
    ~SchemeDocument() override;

    // Takes the store as it stands as the content of path (the file the host started with).
    void Adopt(const QString &path);
    // Reads path into the store. A file that cannot be read leaves store and document as they
    // were; LastError() then holds the store's reason.
    bool Open(const QString &path);
    // An empty store with no file yet.
    void New();
    // Writes the store to the document's file. Refuses with ChangedOnDisk when the file was
    // changed by someone else since it was read or written here, unless overwrite is set.
    SaveResult Save(bool overwrite = false);
    // Writes the store to path, which becomes the document's file.
    bool SaveAs(const QString &path);

    QString FilePath() const { return m_filePath; }
    bool HasFile() const { return !m_filePath.isEmpty(); }
    // The file name for the title, or "Untitled".
    QString DisplayName() const;
    QString LastError() const { return m_lastError; }
    // The reason alone, without the sentence around it ("File too large").
    QString LastFailureReason() const { return m_lastFailureReason; }
    bool IsModified() const;
    // Holds the document modified until its next save, open or new (recovered changes, say,
    // that the file does not hold yet).
    void MarkModified();
    bool IsChangedOnDisk() const;

    // Looks whether the modified state changed and says so; called after every change of the
    // store it listens to, once the change is done.
    void Refresh();

signals:
    void ModifiedChanged(bool modified);
    void FilePathChanged(const QString &path);
    // After the store was written to path as the document's file.
    void Saved(const QString &path);
    // After another file was opened or a new document begun.
    void Replaced();
    // New has just emptied the store: what the host keeps about the old schemes in the
    // document (their captions) goes now, before the new document counts as unmodified.
    void SchemesCleared();

private:
    // The installed store; null with LastError() saying so.
    quilo::CRoamSchemeManager *Store();
    void MarkClean(const QString &path);
    void RememberDiskState();

    QString m_filePath;
    QString m_lastError;
    QString m_lastFailureReason;
    qint64 m_diskSize = -1;
    QByteArray m_diskHash; // of the content last read or written here
    bool m_diskExists = false;
    bool m_modified = false;
    bool m_heldModified = false;
    std::unique_ptr<StoreChanges> m_pChanges;
};

} // namespace roamhost
