// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "RoamScheme.h"
#include <QuiloRoam/quiloroam_export.h>

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace quilo {

// The process-wide store of roam schemes, persisted as one JSON document.
// Every operation is virtual so that tests can install a store of their own.
//
// Keyframe times are seconds, finite and not negative. Camera coordinates are metres in the
// road model's frame, x and y in plan, z up.
//
// Refused operations post a debug warning that names the operation and the reason, return
// false and change nothing.
//
// A host on a POSIX system should ignore SIGXFSZ (signal(SIGXFSZ, SIG_IGN)) before the
// first Save: under a file size limit (ulimit -f) the write that crosses it otherwise kills
// the process, while with the signal ignored Save returns false, warns "File too large" and
// leaves the previous file as it was.
class QUILOROAM_EXPORT CRoamSchemeManager
{
public:
    CRoamSchemeManager();
    virtual ~CRoamSchemeManager();
    CRoamSchemeManager(const CRoamSchemeManager &) = delete;
    CRoamSchemeManager &operator=(const CRoamSchemeManager &) = delete;

    // The installed store, or null when the host installed none.
    static CRoamSchemeManager *GetInstance();
    // Installs the process-wide store (null uninstalls); not owned.
    static void SetInstance(CRoamSchemeManager *pManager);

    // Where Load and Save read and write.
    void SetFilePath(const QString &path);
    QString GetFilePath() const;

    // Replaces the schemes with those of the file. A missing file is an empty
    // store; a file that cannot be read as a whole leaves the store empty, posts
    // a warning and returns false. Without a file path the store is in memory
    // only and Load keeps what it holds.
    // Refused up front: anything but a regular file (a named pipe, a device, a socket, a
    // directory, also behind a symbolic link), a loop of links, and a file larger than
    // 256 MiB. Refused after parsing: a key that occurs twice in one object. Members this
    // program does not read, at any level, are kept and written back by Save.
    virtual bool Load();
    // Writes every scheme atomically; the previous file stays intact on error.
    // A file that failed to load is first copied to a backup name. A symbolic link at
    // the path stays one: Save writes its target, also one that does not exist yet.
    // Refuses what Load would refuse, so that a saved file always loads again.
    virtual bool Save() const;
    // Why the last Load or Save failed, as its warning gives it after the file name
    // ("File too large", "schemes[0].name is empty"); empty when the last of them succeeded.
    QString GetLastFailureReason() const;

    // Appends every scheme, in display order; returns how many it appended.
    virtual int Items(std::vector<std::shared_ptr<CRoamScheme>> &schemes) const;
    // A new scheme at the end. An empty name gets the first free default name;
    // a name already taken gives null.
    virtual std::shared_ptr<CRoamScheme> Create(const QString &name);
    // True when no scheme bears name.
    virtual bool CheckName(const QString &name) const;
    virtual std::shared_ptr<CRoamScheme> Item(const QString &name);
    virtual void Remove(const QString &name);

    // Adds or replaces the keyframe at time in the scheme held under schemeName.
    // Refuses: no such scheme; time not finite or negative.
    virtual bool SetKeyframe(const QString &schemeName, double time,
                             const CameraPositionParam &camera);
    // Removes the keyframe stored exactly at time, with its attributes. Refuses: no such
    // scheme; no keyframe at time.
    virtual bool RemoveKeyframe(const QString &schemeName, double time);
    // Moves the keyframe at fromTime to toTime, with its camera, attributes and foreign
    // members. Refuses: no such scheme; no keyframe at fromTime; toTime not finite or
    // negative; toTime already holds a keyframe of that scheme. toTime == fromTime is a
    // successful no-op.
    virtual bool MoveKeyframe(const QString &schemeName, double fromTime, double toTime);
    // Moves several keyframes of the scheme at once, each as MoveKeyframe does, all leaving
    // before any arrives (one may take the time another leaves); one change for them all.
    // Refuses as a whole: no such scheme; a fromTime without a keyframe, or given twice; a
    // toTime not finite or negative, held by a keyframe that stays, or given twice. Moves onto
    // their own time, and no moves at all, are successful no-ops.
    virtual bool MoveKeyframes(const QString &schemeName,
                               const std::vector<std::pair<double, double>> &moves);
    // Replaces all keyframes of the scheme at once; a time that holds a keyframe before and
    // after keeps its attributes and foreign members. Refuses: no such scheme; any time not
    // finite or negative.
    virtual bool SetKeyframes(const QString &schemeName,
                              const std::map<double, CameraPositionParam> &keyframes);

    // Sets the attributes of the keyframe at time (the defaults clear them). Refuses: no such
    // scheme; no keyframe at time; a field of view not between 0 and 180 degrees, an ease not
    // between 0 and 1, an interpolation that is not one of the three.
    virtual bool SetKeyframeAttributes(const QString &schemeName, double time,
                                       const KeyframeAttributes &attributes);
    // Adds or replaces the keyframe at time whole, as CRoamScheme::GetKeyframeRecord gave it
    // (an undo puts back what an edit took out). Refuses what SetKeyframe and
    // SetKeyframeAttributes refuse.
    virtual bool SetKeyframeRecord(const QString &schemeName, double time,
                                   const KeyframeRecord &record);
    // Replaces all keyframes of the scheme whole at once (a retime gives each record its new
    // time). Refuses what SetKeyframes and SetKeyframeAttributes refuse.
    virtual bool SetKeyframeRecords(const QString &schemeName,
                                    const std::map<double, KeyframeRecord> &records);
    // Puts a scheme in at display position index. Refuses: null scheme; a name that is empty
    // or already taken; index outside [0, count]; a scheme another store holds.
    virtual bool Insert(int index, const std::shared_ptr<CRoamScheme> &scheme);
    // Display position of the scheme held under name, or -1.
    virtual int IndexOf(const QString &name) const;

    // A member of the document beside "format", "version" and "schemes", one a host keeps in
    // the file (its captions, say); undefined when the document has none of that key.
    QJsonValue GetDocumentMember(const QString &key) const;
    // Sets that member, or removes it when value is undefined; the document's other members stay
    // as they were, byte for byte. Refuses: an empty key; "format", "version" or "schemes".
    bool SetDocumentMember(const QString &key, const QJsonValue &value);

    // Drops every scheme (in memory only).
    void Clear();

    // Advances with every change of the schemes or their keyframes: Create, Remove, Insert,
    // Clear, Load, SetDocumentMember, the keyframe writes above, and any write of a held scheme's
    // name or keyframes through CRoamScheme. Never goes back.
    quint64 GetRevision() const;
    // True after any change since the last successful Save or Load.
    bool IsModified() const;

    // Called once after each change that advances the revision, when the store is consistent
    // again (a Load calls it once it holds the file's schemes and counts as unmodified).
    using ChangeListener = std::function<void()>;
    // Calls listener after every change for as long as both the store and the returned handle
    // live; dropping the handle, also from inside the call, ends it. Either may go first.
    std::shared_ptr<ChangeListener> AddChangeListener(ChangeListener listener);

private:
    friend class CRoamScheme;
    void NoteChange();
    void NotifyListeners();
    // Holds the listeners back until it goes, then tells them of what changed meanwhile.
    class DeferredNotification;
    // The held scheme named name, or null.
    CRoamScheme *Find(const QString &name) const;
    // Makes schemes the held ones; the previous ones belong to no store any more.
    void Replace(std::vector<std::shared_ptr<CRoamScheme>> schemes);

    QString m_filePath;
    std::vector<std::shared_ptr<CRoamScheme>> m_schemes;
    // The file that last failed to load, if any: Save keeps a copy of it
    // before writing over it. Cleared by Save once the copy exists.
    mutable QString m_unreadableFilePath;
    // Members of the document this program does not read, as JSON text, kept for Save.
    QByteArray m_foreignMembers;
    quint64 m_revision = 0;
    mutable quint64 m_savedRevision = 0; // the revision the file holds
    mutable QString m_lastFailureReason;
    std::vector<std::weak_ptr<ChangeListener>> m_listeners;
    int m_notificationsHeld = 0;
    bool m_changedWhileHeld = false;
};

} // namespace quilo
