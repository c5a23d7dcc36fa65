// SPDX-License-Identifier: BSD-3-Clause
#include "KeyframeEdits.h"

#include <QuiloRoam/RoamSchemeManager.h>
#include <RoamWidgetUtils.h>

#include <QPointer>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>

namespace roamhost {

// A step of the host's on the panel's stack. The writes of a drag are done when the step is
// recorded, so its first redo is skipped.
class KeyframeEdits::Command : public QUndoCommand
{
public:
    Command(KeyframeEdits *pEdits, const QString &text, std::vector<KeyframeChange> changes,
            bool alreadyDone)
        : QUndoCommand(text),
          m_pEdits(pEdits),
          m_changes(std::move(changes)),
          m_skipRedo(alreadyDone)
    {}

    void redo() override
    {
        // QUndoStack::push calls redo() at once, which would repeat writes already in the store.
        // The flag is cleared here, so a redo after an undo does write.
        if (m_skipRedo) {
            m_skipRedo = false;
            return;
        }
        Write(m_changes, true);
        Notify();
    }
    void undo() override
    {
        Write(m_changes, false);
        Notify();
    }

private:
    void Notify()
    {
        if (m_pEdits)
            emit m_pEdits->Changed();
    }

    // The panel's stack owns the command and may keep it after the KeyframeEdits is gone. The
    // guarded pointer then reads null and Notify() does nothing, while undo and redo still work
    // because Write() needs no instance.
    QPointer<KeyframeEdits> m_pEdits;
    std::vector<KeyframeChange> m_changes;
    bool m_skipRedo = false;
};

KeyframeEdits::KeyframeEdits(QObject *parent)
    : QObject(parent), m_stackSource([] { return quilo::RoamWidgetUtils::GetUndoStack(); })
{}

KeyframeEdits::~KeyframeEdits() = default;

// Asked anew on each call rather than stored, so a stack that the module replaces or has not yet
// made is handled. Null when there is no source or no stack.
QUndoStack *KeyframeEdits::Stack() const
{
    return m_stackSource ? m_stackSource() : nullptr;
}

bool KeyframeEdits::CanEdit() const
{
    return Stack() && quilo::CRoamSchemeManager::GetInstance()
           && !quilo::RoamWidgetUtils::IsPlaying();
}

// The time must be the keyframe's exact key. Empty when the store, the scheme or the keyframe is
// missing.
std::optional<KeyframeState> KeyframeEdits::StateOf(const QString &scheme, double time)
{
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    const std::shared_ptr<quilo::CRoamScheme> pScheme = pStore ? pStore->Item(scheme) : nullptr;
    if (!pScheme)
        return std::nullopt;
    const auto keyframe = pScheme->GetSchemeData().find(time);
    if (keyframe == pScheme->GetSchemeData().end())
        return std::nullopt;
    return KeyframeState{keyframe->second, pScheme->GetKeyframeAttributes(time)};
}

// Writes in order and stops at the first missing keyframe or refusal. What was written before that
// stays written, so a caller that needs all or nothing must put it back, as Apply() does.
bool KeyframeEdits::Write(const std::vector<KeyframeChange> &changes, bool after)
{
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    if (!pStore)
        return false;
    for (const KeyframeChange &change : changes) {
        const KeyframeState &state = after ? change.after : change.before;
        const std::optional<KeyframeState> now = StateOf(change.scheme, change.time);
        if (!now)
            return false;
        // Only what differs, so that an unchanged keyframe does not count as an edit.
        if (now->camera != state.camera
            && !pStore->SetKeyframe(change.scheme, change.time, state.camera))
            return false;
        if (now->attributes != state.attributes
            && !pStore->SetKeyframeAttributes(change.scheme, change.time, state.attributes))
            return false;
    }
    return true;
}

bool KeyframeEdits::Apply(const QString &text, const std::vector<KeyframeChange> &changes)
{
    if (!CanEdit())
        return false;
    // The befores come from the store and not from the caller, so an undo restores what was really
    // there. Changes that alter nothing are dropped; if none is left, Apply() succeeds without an
    // undo step.
    std::vector<KeyframeChange> effective;
    for (const KeyframeChange &change : changes) {
        const std::optional<KeyframeState> now = StateOf(change.scheme, change.time);
        // A missing keyframe refuses the whole request while nothing has been written yet.
        if (!now)
            return false;
        if (change.after != *now)
            effective.push_back({change.scheme, change.time, *now, change.after});
    }
    if (effective.empty())
        return true;
    if (!Write(effective, true)) {
        // A refusal part way: what was written goes back.
        Write(effective, false);
        emit Changed();
        return false;
    }
    // Marked as already done, since Write() has just applied it; the stack takes ownership.
    Stack()->push(new Command(this, text, std::move(effective), true));
    emit Changed();
    return true;
}

// Called repeatedly during a drag: each call writes straight to the store without an undo step,
// and m_preview remembers how to get back. Commit() or Cancel() ends the drag.
bool KeyframeEdits::Preview(const std::vector<KeyframeChange> &changes)
{
    if (!CanEdit())
        return false;
    std::vector<KeyframeChange> preview;
    for (const KeyframeChange &change : changes) {
        KeyframeChange kept = change;
        // The befores are what the store held when the drag began.
        auto earlier = std::find_if(m_preview.begin(), m_preview.end(), [&](const auto &c) {
            return c.scheme == change.scheme && c.time == change.time;
        });
        if (earlier != m_preview.end()) {
            // The store already holds the last preview, so its value would be the wrong before. A
            // keyframe dragged from 10 to 12 and then to 15 keeps 10, and Commit() records a
            // single step from 10 to 15.
            kept.before = earlier->before;
        } else {
            const std::optional<KeyframeState> now = StateOf(change.scheme, change.time);
            // Leaving here changes neither the store nor m_preview, so the earlier preview can
            // still be committed or cancelled.
            if (!now)
                return false;
            kept.before = *now;
        }
        preview.push_back(std::move(kept));
    }
    // A keyframe the drag no longer moves goes back to where it was.
    for (const KeyframeChange &earlier : m_preview) {
        const bool still = std::any_of(preview.begin(), preview.end(), [&](const auto &c) {
            return c.scheme == earlier.scheme && c.time == earlier.time;
        });
        if (!still)
            Write({earlier}, false);
    }
    // Stored before writing, so that Cancel() can restore the befores even when the write stops
    // part way.
    m_preview = std::move(preview);
    const bool written = Write(m_preview, true);
    emit Changed();
    return written;
}

// Writes nothing, as the last preview is already in the store; it turns the drag into one undo
// step. A drag that ends where it began records no step and returns false.
bool KeyframeEdits::Commit(const QString &text)
{
    std::vector<KeyframeChange> changes;
    for (const KeyframeChange &change : m_preview) {
        if (change.after != change.before)
            changes.push_back(change);
    }
    // The next drag must start with an empty list, or it would inherit this one's befores.
    m_preview.clear();
    QUndoStack *pStack = Stack();
    if (changes.empty() || !pStack)
        return false;
    pStack->push(new Command(this, text, std::move(changes), true));
    return true;
}

// Puts back the befores of the running drag; without one it returns early and Changed is not
// emitted.
void KeyframeEdits::Cancel()
{
    if (m_preview.empty())
        return;
    Write(m_preview, false);
    m_preview.clear();
    emit Changed();
}

} // namespace roamhost
