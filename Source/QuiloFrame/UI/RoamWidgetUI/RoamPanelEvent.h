// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "roamwidgetui_export.h"

#include <QList>

#include <vector>

class QStandardItem;
class QString;

namespace quilo {

class CRoamPanel;
class CRoamScheme;

// Listener for roam panel events. Each operation returns true to let the
// event go on to the next handler and false to stop it there.
class ROAMWIDGETUI_EXPORT IRoamPanelEventHandler
{
public:
    // Reserved: no broadcast calls it.
    virtual bool OnRoamPanelCreated(CRoamPanel *pRoamPanel) = 0;
    virtual bool CreateRoamScheme(CRoamScheme *pRoamScheme) = 0;
    virtual bool CreateRoamAction(QStandardItem *pActionItem) = 0;
    virtual bool CreateKeyFrame(CRoamScheme *pRoamScheme, double time) = 0;
    virtual bool DumpRoamObject(QStandardItem *pItem) = 0;
    virtual bool OnCurrentTimeChanged(double currentTime, bool isUpdateImmediately) = 0;
    // The scheme now current in the panel (null when none is); broadcast by the
    // panel only while keyframe editing is on.
    virtual bool OnCurrentSchemeChanged(CRoamScheme *pRoamScheme) = 0;
    virtual bool SelectedTreeItemsChanged(const QList<QStandardItem *> &items) = 0;
    // The rename operations receive the object already renamed and its former name.
    virtual bool RenameRoamSubAction(QStandardItem *pSubActionItem, const QString &oldName) = 0;
    virtual bool RenameRoamAction(QStandardItem *pActionItem, const QString &oldName) = 0;
    virtual bool RenameRoamScheme(CRoamScheme *pRoamScheme, const QString &oldName) = 0;
    virtual bool DeleteRoamScheme(CRoamScheme *pRoamScheme) = 0;
    virtual bool DeleteRoamAction(QStandardItem *pActionItem) = 0;
    virtual bool DeleteRoamSubAction(QStandardItem *pSubActionItem) = 0;
    virtual bool PlayRoam(bool isLoop, CRoamScheme *pRoamScheme, CRoamPanel *pRoamPanel) = 0;
    virtual bool PauseRoam() = 0;
    virtual bool StopRoam() = 0;
    // The keyframes selected in the panel changed (RoamWidgetUtils::GetSelectedKeyframes gives
    // them); broadcast only while keyframe editing is on. Lets the event go on unless overridden.
    virtual bool OnKeyframeSelectionChanged();

protected:
    // Handlers are never deleted through this interface.
    ~IRoamPanelEventHandler() = default;
};

// A handler that lets every event go on (each operation returns true), so that a
// host overrides only the operations it needs.
class ROAMWIDGETUI_EXPORT RoamPanelEventHandlerBase : public IRoamPanelEventHandler
{
public:
    virtual ~RoamPanelEventHandlerBase();

    bool OnRoamPanelCreated(CRoamPanel *pRoamPanel) override;
    bool CreateRoamScheme(CRoamScheme *pRoamScheme) override;
    bool CreateRoamAction(QStandardItem *pActionItem) override;
    bool CreateKeyFrame(CRoamScheme *pRoamScheme, double time) override;
    bool DumpRoamObject(QStandardItem *pItem) override;
    bool OnCurrentTimeChanged(double currentTime, bool isUpdateImmediately) override;
    bool OnCurrentSchemeChanged(CRoamScheme *pRoamScheme) override;
    bool SelectedTreeItemsChanged(const QList<QStandardItem *> &items) override;
    bool RenameRoamSubAction(QStandardItem *pSubActionItem, const QString &oldName) override;
    bool RenameRoamAction(QStandardItem *pActionItem, const QString &oldName) override;
    bool RenameRoamScheme(CRoamScheme *pRoamScheme, const QString &oldName) override;
    bool DeleteRoamScheme(CRoamScheme *pRoamScheme) override;
    bool DeleteRoamAction(QStandardItem *pActionItem) override;
    bool DeleteRoamSubAction(QStandardItem *pSubActionItem) override;
    bool PlayRoam(bool isLoop, CRoamScheme *pRoamScheme, CRoamPanel *pRoamPanel) override;
    bool PauseRoam() override;
    bool StopRoam() override;
    bool OnKeyframeSelectionChanged() override;
};

// Passes roam panel events on to the registered handlers in registration
// order, stopping at the first handler that refuses. Owns no handler.
class ROAMWIDGETUI_EXPORT RoamPanelEvent
{
public:
    // No check for null or for duplicates: a pointer added twice is called twice.
    void AddHandler(IRoamPanelEventHandler *pHandler);
    // Removes every occurrence of pHandler.
    void RemoveHandler(IRoamPanelEventHandler *pHandler);

    bool CreateRoamScheme(CRoamScheme *pRoamScheme);
    bool DeleteRoamScheme(CRoamScheme *pRoamScheme);
    bool CreateRoamAction(QStandardItem *pActionItem);
    bool DeleteRoamAction(QStandardItem *pActionItem);
    bool DeleteRoamSubAction(QStandardItem *pSubActionItem);
    bool CreateKeyFrame(CRoamScheme *pRoamScheme, double time);
    bool DumpRoamObject(QStandardItem *pItem);
    bool OnCurrentTimeChanged(double currentTime, bool isUpdateImmediately);
    bool OnCurrentSchemeChanged(CRoamScheme *pRoamScheme);
    bool SelectedTreeItemsChanged(const QList<QStandardItem *> &items);
    bool RenameRoamSubAction(QStandardItem *pSubActionItem, const QString &oldName);
    bool RenameRoamAction(QStandardItem *pActionItem, const QString &oldName);
    bool RenameRoamScheme(CRoamScheme *pRoamScheme, const QString &oldName);
    bool PlayRoam(bool isLoop, CRoamScheme *pRoamScheme, CRoamPanel *pRoamPanel);
    bool PauseRoam();
    bool StopRoam();
    bool OnKeyframeSelectionChanged();

private:
    std::vector<IRoamPanelEventHandler *> m_handlers;
};

} // namespace quilo
