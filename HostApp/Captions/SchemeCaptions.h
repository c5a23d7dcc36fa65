// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Caption.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QUndoStack;

namespace quilo {
class CRoamScheme;
class CRoamSchemeManager;
} // namespace quilo

namespace roamhost {

// The caption tracks of the schemes in the installed store, kept in the scheme file as the
// document member "captions" beside the schemes. They follow their scheme through a rename,
// leave the file with it when it is deleted and come back with it when the delete is undone.
// Edits are steps on the undo stack the host gives (the panel's), or direct without one.
// A file without captions is never written to by reading or renaming: it stays byte for byte.
class SchemeCaptions : public QObject
{
    Q_OBJECT

public:
    static constexpr char kMember[] = "captions";
    using StackSource = std::function<QUndoStack *()>;

    explicit SchemeCaptions(QObject *parent = nullptr);
    ~SchemeCaptions() override;

    void SetStackSource(StackSource source) { m_stackSource = std::move(source); }

    // Catches up with the store: a new store or a new document member is read again, renamed
    // and deleted schemes are followed. Runs by itself after the store changes (queued).
    void Sync();

    const CaptionTracks &Tracks() const { return m_tracks; }
    CaptionTrack Track(const QString &scheme) const;
    // The captions of scheme visible at time, with their alpha.
    std::vector<ShownCaption> ShownAt(const QString &scheme, double time) const;
    // What the last read of the member skipped, one line each.
    QStringList LastReadProblems() const { return m_problems; }

    // Edits of one scheme's track, each one undo step; false when the store holds no such
    // scheme, the index is out of range or the caption's times are not start < end within
    // the timeline.
    // Add returns the caption's index in the sorted track, or -1.
    int Add(const QString &scheme, const Caption &caption);
    bool Remove(const QString &scheme, int index);
    // The caption at index becomes caption; *pIndex is where it is after sorting.
    bool Replace(const QString &scheme, int index, const Caption &caption, int *pIndex = nullptr);
    // A caption the editor may store: text any, 0 <= start < end within the timeline, fade >= 0.
    static bool IsValid(const Caption &caption);

signals:
    // The tracks changed: an edit, its undo or redo, a rename, a delete, a new document.
    void Changed();
    // A read of the member skipped something; problems say what, one line each.
    void ReadProblems(const QStringList &problems);

private:
    class Command;
    using SchemeRef = std::weak_ptr<quilo::CRoamScheme>;

    // Replaces the track of scheme as one step named text.
    bool Edit(const QString &scheme, CaptionTrack track, const QString &text);
    // Writes the track of the scheme held under name (the step's redo or undo).
    void WriteTrack(const QString &scheme, const CaptionTrack &track);
    void WriteMember();
    void QueueSync();

    StackSource m_stackSource;
    quilo::CRoamSchemeManager *m_pStore = nullptr;
    std::shared_ptr<std::function<void()>> m_pListener;
    bool m_read = false;
    bool m_syncQueued = false;
    QJsonValue m_member = QJsonValue(QJsonValue::Undefined); // as last read or written
    CaptionTracks m_tracks;
    QStringList m_problems;
    // The schemes at the last sync and their names then: a rename keeps the object.
    std::vector<std::pair<SchemeRef, QString>> m_known;
    // Tracks of deleted schemes, while an undo may bring the scheme back.
    std::vector<std::pair<SchemeRef, CaptionTrack>> m_detached;
};

} // namespace roamhost
