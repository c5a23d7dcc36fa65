/*
 * Runs one callable for redo and another for undo as a single step.
 */
#include "RoamEditCommand.h"

#include <utility>

namespace quilo {

CRoamEditCommand::CRoamEditCommand(const QString &text, std::function<void()> redo,
                                   std::function<void()> undo, bool alreadyDone)
    : QUndoCommand(text), m_redo(std::move(redo)), m_undo(std::move(undo)), m_skipRedo(alreadyDone)
{}

CRoamEditCommand::~CRoamEditCommand() = default;

void CRoamEditCommand::redo()
{
    // QUndoStack::push calls redo at once, so a step already done skips that first call only.
    if (m_skipRedo) {
        m_skipRedo = false;
        return;
    }
    m_redo();
}

void CRoamEditCommand::undo()
{
    m_undo();
}

} // namespace quilo
