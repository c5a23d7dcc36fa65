// SPDX-License-Identifier: BSD-3-Clause
#include "RoamPanelEvent.h"

#include <pelta/DebugMessageMgr.h>

#include <algorithm>

namespace quilo {

namespace {
// Carries each roam panel event from the code that raises it to the registered handlers. A
// RoamPanelEvent method passes its arguments and a pointer to the interface operation to
// Broadcast, which walks the handler list in registration order and stops at the first false. The
// result tells the caller whether the event got past every handler. RoamPanelEventHandlerBase
// answers true everywhere, so a host's override decides only for its own operations. The list
// holds plain pointers, so a handler must be removed before it is destroyed.
constexpr wchar_t kNullHandlerWarning[] = L"pHandler为空。";

using Handlers = std::vector<IRoamPanelEventHandler *>;

// Calls operation on every handler in order; the warning names the broadcast
// (function) that met the null entry. The arguments are passed as lvalues so
// that every handler sees them unchanged.
template <typename... Params, typename... Args>
bool Broadcast(const char *function, const Handlers &handlers,
               bool (IRoamPanelEventHandler::*operation)(Params...), const Args &...args)
{
    // Params come from the operation's signature and Args from the caller's values, deduced apart
    // because they may differ: an operation taking const QString & gets Args = QString, which a
    // single pack would reject. The loop runs over the live list, so a handler must not add or
    // remove handlers on the same RoamPanelEvent while it is being called.
    for (IRoamPanelEventHandler *pHandler : handlers) {
        if (!pHandler) {
            // __FILE__ and __LINE__ point into this helper whichever event is sent, so only
            // function identifies the broadcast.
            pelta::DebugMessageMgr::GetDebugMessageMgr()->ShowDebugWarn(
                __FILE__, __LINE__, function, kNullHandlerWarning);
            // A null entry counts as neither consent nor refusal. With handlers A, null, B, where
            // A returns true and B false, A runs, the warning is shown, B runs and the result is
            // false.
            continue;
        }
        // The call through the member pointer is virtual, so the override in the host's class
        // runs. Handlers called before a refusal have already acted, and nothing is rolled back.
        if (!(pHandler->*operation)(args...))
            return false;
    }
    // Also reached with an empty list, so an event without listeners counts as accepted.
    return true;
}
} // namespace

// Has a body, unlike the interface's other operations, so a class that implements the interface
// directly compiles without it.
bool IRoamPanelEventHandler::OnKeyframeSelectionChanged()
{
    return true;
}

// Public and virtual here, so a host's handler can be deleted through a RoamPanelEventHandlerBase
// pointer, which the interface's protected destructor forbids.
RoamPanelEventHandlerBase::~RoamPanelEventHandlerBase() = default;

bool RoamPanelEventHandlerBase::OnKeyframeSelectionChanged()
{
    return true;
}

bool RoamPanelEventHandlerBase::OnRoamPanelCreated(CRoamPanel *)
{
    return true;
}

bool RoamPanelEventHandlerBase::CreateRoamScheme(CRoamScheme *)
{
    return true;
}

bool RoamPanelEventHandlerBase::CreateRoamAction(QStandardItem *)
{
    return true;
}

bool RoamPanelEventHandlerBase::CreateKeyFrame(CRoamScheme *, double)
{
    return true;
}

bool RoamPanelEventHandlerBase::DumpRoamObject(QStandardItem *)
{
    return true;
}

bool RoamPanelEventHandlerBase::OnCurrentTimeChanged(double, bool)
{
    return true;
}

bool RoamPanelEventHandlerBase::OnCurrentSchemeChanged(CRoamScheme *)
{
    return true;
}

bool RoamPanelEventHandlerBase::SelectedTreeItemsChanged(const QList<QStandardItem *> &)
{
    return true;
}

bool RoamPanelEventHandlerBase::RenameRoamSubAction(QStandardItem *, const QString &)
{
    return true;
}

bool RoamPanelEventHandlerBase::RenameRoamAction(QStandardItem *, const QString &)
{
    return true;
}

bool RoamPanelEventHandlerBase::RenameRoamScheme(CRoamScheme *, const QString &)
{
    return true;
}

bool RoamPanelEventHandlerBase::DeleteRoamScheme(CRoamScheme *)
{
    return true;
}

bool RoamPanelEventHandlerBase::DeleteRoamAction(QStandardItem *)
{
    return true;
}

bool RoamPanelEventHandlerBase::DeleteRoamSubAction(QStandardItem *)
{
    return true;
}

bool RoamPanelEventHandlerBase::PlayRoam(bool, CRoamScheme *, CRoamPanel *)
{
    return true;
}

bool RoamPanelEventHandlerBase::PauseRoam()
{
    return true;
}

bool RoamPanelEventHandlerBase::StopRoam()
{
    return true;
}

void RoamPanelEvent::AddHandler(IRoamPanelEventHandler *pHandler)
{
    // Appending sets the calling order: a handler added later sees an event only if the earlier
    // ones let it go on.
    m_handlers.push_back(pHandler);
}

void RoamPanelEvent::RemoveHandler(IRoamPanelEventHandler *pHandler)
{
    // std::remove shifts the kept pointers forward in their order and erase cuts off the tail:
    // removing A from A, B, A leaves B. An unknown pointer changes nothing, and passing null
    // clears the null entries.
    m_handlers.erase(std::remove(m_handlers.begin(), m_handlers.end(), pHandler), m_handlers.end());
}

bool RoamPanelEvent::CreateRoamScheme(CRoamScheme *pRoamScheme)
{
    // Q_FUNC_INFO has to be expanded here, not inside Broadcast, for the warning to name this
    // method.
    return Broadcast(Q_FUNC_INFO, m_handlers, &IRoamPanelEventHandler::CreateRoamScheme,
                     pRoamScheme);
}

bool RoamPanelEvent::DeleteRoamScheme(CRoamScheme *pRoamScheme)
{
    // The same pointer goes to each handler in turn, so the scheme must stay alive until the
    // broadcast returns.
    return Broadcast(Q_FUNC_INFO, m_handlers, &IRoamPanelEventHandler::DeleteRoamScheme,
                     pRoamScheme);
}

bool RoamPanelEvent::CreateRoamAction(QStandardItem *pActionItem)
{
    return Broadcast(Q_FUNC_INFO, m_handlers, &IRoamPanelEventHandler::CreateRoamAction,
                     pActionItem);
}

bool RoamPanelEvent::DeleteRoamAction(QStandardItem *pActionItem)
{
    return Broadcast(Q_FUNC_INFO, m_handlers, &IRoamPanelEventHandler::DeleteRoamAction,
                     pActionItem);
}

bool RoamPanelEvent::DeleteRoamSubAction(QStandardItem *pSubActionItem)
{
    return Broadcast(Q_FUNC_INFO, m_handlers, &IRoamPanelEventHandler::DeleteRoamSubAction,
                     pSubActionItem);
}

bool RoamPanelEvent::CreateKeyFrame(CRoamScheme *pRoamScheme, double time)
{
    return Broadcast(Q_FUNC_INFO, m_handlers, &IRoamPanelEventHandler::CreateKeyFrame, pRoamScheme,
                     time);
}

bool RoamPanelEvent::DumpRoamObject(QStandardItem *pItem)
{
    return Broadcast(Q_FUNC_INFO, m_handlers, &IRoamPanelEventHandler::DumpRoamObject, pItem);
}

bool RoamPanelEvent::OnCurrentTimeChanged(double currentTime, bool isUpdateImmediately)
{
    return Broadcast(Q_FUNC_INFO, m_handlers, &IRoamPanelEventHandler::OnCurrentTimeChanged,
                     currentTime, isUpdateImmediately);
}

bool RoamPanelEvent::OnCurrentSchemeChanged(CRoamScheme *pRoamScheme)
{
    return Broadcast(Q_FUNC_INFO, m_handlers, &IRoamPanelEventHandler::OnCurrentSchemeChanged,
                     pRoamScheme);
}

bool RoamPanelEvent::SelectedTreeItemsChanged(const QList<QStandardItem *> &items)
{
    // The list is handed on by reference, so handlers share the caller's list without a copy and
    // can't change it.
    return Broadcast(Q_FUNC_INFO, m_handlers, &IRoamPanelEventHandler::SelectedTreeItemsChanged,
                     items);
}

bool RoamPanelEvent::RenameRoamSubAction(QStandardItem *pSubActionItem, const QString &oldName)
{
    return Broadcast(Q_FUNC_INFO, m_handlers, &IRoamPanelEventHandler::RenameRoamSubAction,
                     pSubActionItem, oldName);
}

bool RoamPanelEvent::RenameRoamAction(QStandardItem *pActionItem, const QString &oldName)
{
    return Broadcast(Q_FUNC_INFO, m_handlers, &IRoamPanelEventHandler::RenameRoamAction,
                     pActionItem, oldName);
}

bool RoamPanelEvent::RenameRoamScheme(CRoamScheme *pRoamScheme, const QString &oldName)
{
    return Broadcast(Q_FUNC_INFO, m_handlers, &IRoamPanelEventHandler::RenameRoamScheme,
                     pRoamScheme, oldName);
}

bool RoamPanelEvent::PlayRoam(bool isLoop, CRoamScheme *pRoamScheme, CRoamPanel *pRoamPanel)
{
    return Broadcast(Q_FUNC_INFO, m_handlers, &IRoamPanelEventHandler::PlayRoam, isLoop,
                     pRoamScheme, pRoamPanel);
}

bool RoamPanelEvent::PauseRoam()
{
    // With no event arguments both packs are empty, and the operation is called with none.
    return Broadcast(Q_FUNC_INFO, m_handlers, &IRoamPanelEventHandler::PauseRoam);
}

bool RoamPanelEvent::StopRoam()
{
    return Broadcast(Q_FUNC_INFO, m_handlers, &IRoamPanelEventHandler::StopRoam);
}

bool RoamPanelEvent::OnKeyframeSelectionChanged()
{
    return Broadcast(Q_FUNC_INFO, m_handlers, &IRoamPanelEventHandler::OnKeyframeSelectionChanged);
}

} // namespace quilo
