// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

namespace roamhost {

class SchemeDocument;
class StoreChanges;

// A recovery copy found on disk: the store's document as it was when it was written, with the
// file it belongs to and when it was written.
struct Recovery
{
    QString path;     // the recovery copy
    QString userFile; // the document's file; empty for an untitled document
    QDateTime written;
    QDateTime fileSaved; // the user's file's last change; invalid when it is not there
};

// Writes the unsaved changes of the scheme document to a recovery copy, so that a crash costs at
// most a minute of work: once the changes are Interval() old, and at once when ChangeThreshold()
// store changes have come in since the last copy. The copy goes beside the document's file as
// "<file>.recovery" (in the application's data folder as "untitled.recovery" for an untitled
// document), written atomically and never over the user's file. It goes once the changes are
// saved, discarded or replaced. Off until an interval is set.
class Autosave : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultInterval = 60 * 1000; // ms
    static constexpr int kChangeThreshold = 50;
    static constexpr char kSuffix[] = ".recovery";
    // The members a recovery copy carries beside the store's.
    static constexpr char kRecoveryOfMember[] = "recoveryOf";
    static constexpr char kWrittenMember[] = "recoveryWritten";

    explicit Autosave(SchemeDocument &document, QObject *parent = nullptr);
    ~Autosave() override;

    // 0 switches autosaving off.
    void SetInterval(int milliseconds);
    int Interval() const { return m_interval; }

    // Where a recovery of the document's file goes ("" for an untitled document).
    static QString RecoveryPathFor(const QString &userFile);
    // The recoveries of userFile (or of untitled documents) on disk, newest first, each newer
    // than the user's file.
    static std::vector<Recovery> FindRecoveries(const QString &userFile);
    // Reads a recovery's members; false when path holds none.
    static bool ReadRecovery(const QString &path, Recovery &recovery);

    // Writes the recovery copy now; false with the reason.
    bool WriteNow(QString *pProblem = nullptr);
    // Where this session writes the copy of the current document.
    QString RecoveryPath() const;
    // Takes over a recovery copy: its content is the document's now (recovered), so the next
    // copy replaces it and a save removes it.
    void Adopt(const QString &recoveryPath);
    // A recovery the user left for later: this session writes its copies beside it instead.
    void Keep(const QString &recoveryPath);
    // Removes the copy this session wrote or adopted (the changes were saved or discarded).
    void RemoveCopy();

signals:
    void Written(const QString &path);
    void Failed(const QString &problem);

private:
    void OnStoreChanged();
    void OnTimeout();

    SchemeDocument &m_document;
    std::unique_ptr<StoreChanges> m_pChanges;
    QTimer m_timer;
    int m_interval = 0;
    quint64 m_countFrom = 0; // the store's revision last written, or last clean
    QString m_copy;          // the copy written or adopted, to remove with the changes
    QStringList m_kept;      // recoveries left for later: never written over
};

} // namespace roamhost
