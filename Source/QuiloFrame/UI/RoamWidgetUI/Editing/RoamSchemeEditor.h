// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QuiloRoam/CameraPositionParam.h>
#include <QuiloRoam/KeyframeRecord.h>

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QUndoStack;

namespace quilo {

class CRoamScheme;

// Keyframes by scheme name, times ascending.
using KeyframeTimes = std::map<QString, std::vector<double>>;
// Keyframe moves by scheme name: (from, to) pairs.
using KeyframeMoves = std::map<QString, std::vector<std::pair<double, double>>>;
// What one edit moved or removed, as a signal carries it: wrapped, so that Qt's meta-types make
// no container conversions of it that the library would export.
struct MovedKeyframes
{
    KeyframeMoves moves;
};
struct RemovedKeyframes
{
    KeyframeTimes keyframes;
};

// The roam panel's editing of the scheme store, and the store's one writer in the
// module: the keyframe editing switch, the rule of when an edit may happen, and the
// undo stack whose steps the edits below record. It knows no widget: each change is
// told by a signal once the store holds it, and the panel's rows follow.
class RoamSchemeEditor : public QObject
{
    Q_OBJECT

public:
    // The undo stack becomes a child of parent too.
    explicit RoamSchemeEditor(QObject *parent);
    ~RoamSchemeEditor() override;

    QUndoStack *GetUndoStack() const;
    // Off until a host turns it on; turned off, nothing is left to undo.
    void SetEditingEnabled(bool enabled);
    bool IsEditingEnabled() const;
    // Editing on, no animation playing, and a store to edit.
    bool CanEdit() const;
    // Undoes or redoes one step when an edit may happen.
    void Undo();
    void Redo();

    // The scheme stored under name; null for an empty name or without a store.
    std::shared_ptr<CRoamScheme> FindScheme(const QString &name) const;

    // The store as a whole. A load drops the steps recorded against the schemes before.
    bool Load();
    bool Save() const;

    // A new scheme under a name of the store's choosing, appended; records no step.
    std::shared_ptr<CRoamScheme> CreateScheme();
    // Removes a scheme now, recording no step.
    void RemoveSchemeNow(const QString &name);

    // Calls writeCamera, which writes the keyframe at time (the host's camera), and
    // records the capture, or the replacement of the keyframe held there, as a step.
    // False when nothing was written at time.
    bool CaptureKeyframe(const std::shared_ptr<CRoamScheme> &pRoamScheme, double time,
                         const std::function<void(CRoamScheme *)> &writeCamera);
    // False when the scheme holds no keyframe at fromTime, or one at toTime already.
    bool MoveKeyframe(const QString &name, double fromTime, double toTime);
    bool DeleteKeyframe(const QString &name, double time);
    // Keyframes of several schemes moved or deleted together, as one step (a single one as
    // MoveKeyframe or DeleteKeyframe records it). A move is refused as a whole, with a warning,
    // when a keyframe is missing or a new time lies outside the timeline or within 0.01 s of a
    // keyframe that stays.
    bool MoveKeyframes(const KeyframeMoves &moves);
    bool DeleteKeyframes(const KeyframeTimes &keyframes);
    // Moves every keyframe after the first so that the eye travels at metresPerSecond.
    bool RetimeScheme(const QString &name, double metresPerSecond);
    // A whole new scheme, shown at row nRow, as one step.
    bool AddSchemeWithKeyframes(const QString &name,
                                const std::map<double, CameraPositionParam> &keyframes, int nRow);
    // Records the adding of a scheme the store already holds (shown at row nRow) as a
    // step, while editing is on.
    bool InsertScheme(const std::shared_ptr<CRoamScheme> &pRoamScheme, int nRow);
    // Removes a scheme as a step; undone, it comes back at its place in the store and at
    // row nRow.
    bool RemoveScheme(const QString &name, int nRow);
    enum class RenameResult { Renamed, NameRefused, NoScheme };
    // Renames a scheme, recorded as a step while editing is on.
    RenameResult RenameScheme(const QString &fromName, const QString &toName);
    // Gives each scheme named in records exactly those keyframes, whole, as one step called
    // text (nothing is recorded when no scheme changes). False, with nothing changed, when an
    // edit may not happen, a scheme is missing or the store refuses the records.
    bool ReplaceKeyframes(const std::map<QString, std::map<double, KeyframeRecord>> &records,
                          const QString &text);

Q_SIGNALS:
    // The keyframe at time was written.
    void KeyframeSet(const QString &scheme, double time);
    void KeyframeRemoved(const QString &scheme, double time);
    void KeyframeMoved(const QString &scheme, double fromTime, double toTime);
    // Several keyframes, moved or removed in one edit.
    void KeyframesMoved(const MovedKeyframes &moved);
    void KeyframesRemoved(const RemovedKeyframes &removed);
    // Every keyframe of the scheme may have changed.
    void KeyframesReplaced(const QString &scheme);
    // The store took the scheme in; it belongs at row nRow.
    void SchemeInserted(const QString &scheme, int nRow);
    // The store let the scheme go; pRoamScheme lives while the signal is delivered.
    void SchemeRemoved(const QString &scheme, CRoamScheme *pRoamScheme);
    void SchemeRenamed(const QString &fromName, const QString &toName);

private:
    // Where a scheme stands, to come back to: its index in the store and its row,
    // which the rows keep in the store's order but which come from different owners.
    struct SchemePlace
    {
        int storeIndex = 0;
        int row = 0;
    };

    // The edits the steps are made of. Each changes the store and then tells what
    // changed; a store refusal changes nothing.
    bool ApplySetKeyframeRecord(const QString &name, double time, const KeyframeRecord &record);
    bool ApplyKeyframeRecords(const QString &name, const std::map<double, KeyframeRecord> &records);
    bool ApplyRemoveKeyframe(const QString &name, double time);
    bool ApplyMoveKeyframe(const QString &name, double fromTime, double toTime);
    void ApplyMoveKeyframes(const KeyframeMoves &moves);
    void ApplyRemoveKeyframes(const KeyframeTimes &keyframes);
    bool ApplyInsertScheme(SchemePlace place, const std::shared_ptr<CRoamScheme> &pRoamScheme);
    bool ApplyRemoveScheme(const QString &name);
    bool ApplyRenameScheme(const QString &fromName, const QString &toName);
    void PushInsertScheme(const std::shared_ptr<CRoamScheme> &pRoamScheme, SchemePlace place,
                          const QString &text);

    QUndoStack *m_pUndoStack = nullptr;
    bool m_editingEnabled = false;
};

} // namespace quilo
