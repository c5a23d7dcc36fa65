// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QUndoCommand>

#include <functional>

namespace quilo {

// One step on the roam panel's undo stack: the edit and its reverse as two
// actions. An edit the panel has already carried out when it records the step
// (a capture the host wrote, a rename typed in place) skips the first redo that
// QUndoStack::push makes.
class CRoamEditCommand : public QUndoCommand
{
public:
    CRoamEditCommand(const QString &text, std::function<void()> redo, std::function<void()> undo,
                     bool alreadyDone);
    ~CRoamEditCommand() override;

    void redo() override;
    void undo() override;

    // True while a step is being undone or redone.
    static bool IsRunning();

private:
    std::function<void()> m_redo;
    std::function<void()> m_undo;
    bool m_skipRedo = false;
};

} // namespace quilo
