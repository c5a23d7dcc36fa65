// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QuiloRoam/CameraPositionParam.h>
#include <QuiloRoam/KeyframeAttributes.h>

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QUndoStack;

namespace roamhost {

// What an edit sets of one keyframe besides its time.
struct KeyframeState
{
    quilo::CameraPositionParam camera;
    quilo::KeyframeAttributes attributes;

    bool operator==(const KeyframeState &other) const
    {
        return camera == other.camera && attributes == other.attributes;
    }
    bool operator!=(const KeyframeState &other) const { return !(*this == other); }
};

// One keyframe of a scheme, from before to after.
struct KeyframeChange
{
    QString scheme;
    double time = 0.0;
    KeyframeState before;
    KeyframeState after;
};

// The host's edits of keyframe cameras and attributes: written to the store, each one step on
// the roam panel's undo stack. A drag writes its moves as they come (Preview) and becomes one
// step when it ends (Commit), or puts everything back (Cancel).
class KeyframeEdits : public QObject
{
    Q_OBJECT

public:
    using StackSource = std::function<QUndoStack *()>;

    explicit KeyframeEdits(QObject *parent = nullptr);
    ~KeyframeEdits() override;

    // Where the steps go: the panel's stack unless a test gives one of its own.
    void SetStackSource(StackSource source) { m_stackSource = std::move(source); }
    // True while edits can be made: a stack to record them and no playback.
    bool CanEdit() const;

    // The camera and attributes the store holds for the keyframe at time.
    static std::optional<KeyframeState> StateOf(const QString &scheme, double time);

    // One step. False, changing nothing, when editing is not possible or the store refuses
    // any change; true without a step when nothing would change.
    bool Apply(const QString &text, const std::vector<KeyframeChange> &changes);

    // Writes the changes without a step; the befores of the first preview of a drag stay the
    // befores of its step.
    bool Preview(const std::vector<KeyframeChange> &changes);
    bool IsPreviewing() const { return !m_preview.empty(); }
    // The previewed changes as one step; false when there were none.
    bool Commit(const QString &text);
    void Cancel();

signals:
    // The store's keyframes changed through an edit, its undo or its redo.
    void Changed();

private:
    class Command;

    QUndoStack *Stack() const;
    // Writes each keyframe's after (or before) state; false at the first refusal.
    static bool Write(const std::vector<KeyframeChange> &changes, bool after);

    StackSource m_stackSource;
    std::vector<KeyframeChange> m_preview;
};

} // namespace roamhost
