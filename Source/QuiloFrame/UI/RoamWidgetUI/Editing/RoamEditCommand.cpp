// SPDX-License-Identifier: BSD-3-Clause
#include "RoamEditCommand.h"

#include <QScopedValueRollback>

#include <utility>

namespace quilo {

namespace {
// Runs an edit or its reverse as a stored callback and counts the running ones, so code called
// from within can ask IsRunning. The rollback restores the count even when a callback throws.
int g_running = 0; // steps being undone or redone, nested
} // namespace

CRoamEditCommand::CRoamEditCommand(const QString &text, std::function<void()> redo,
                                   std::function<void()> undo, bool alreadyDone)
    : QUndoCommand(text), m_redo(std::move(redo)), m_undo(std::move(undo)), m_skipRedo(alreadyDone)
{}

CRoamEditCommand::~CRoamEditCommand() = default;

void CRoamEditCommand::redo()
{
    if (m_skipRedo) {
        // Only the first redo is skipped; a redo after an undo runs the edit.
        m_skipRedo = false;
        return;
    }
    const QScopedValueRollback<int> running(g_running, g_running + 1);
    m_redo();
}

void CRoamEditCommand::undo()
{
    const QScopedValueRollback<int> running(g_running, g_running + 1);
    m_undo();
}

bool CRoamEditCommand::IsRunning()
{
    return g_running > 0;
}

} // namespace quilo
