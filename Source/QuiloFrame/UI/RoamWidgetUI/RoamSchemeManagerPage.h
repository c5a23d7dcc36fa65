// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "roamwidgetui_export.h"

#include <QFrame>

// A frame that pairs a tree view with its item model and a tool bar, and lets a click leave the
// page as a plain row number in a signal, so a listener needs neither the model nor a QModelIndex.
class QModelIndex;
class QStandardItemModel;
class QTreeView;

namespace pelta {
class IUiDocument;
}

namespace quilo {

class CRoamSchemeToolsWidget;

// Left page of the roam panel: the one-column scheme list with its tool bar.
class ROAMWIDGETUI_EXPORT CRoamSchemeManagerPage : public QFrame
{
    Q_OBJECT

public:
    CRoamSchemeManagerPage(QWidget *parent, pelta::IUiDocument *pUIDoc);
    ~CRoamSchemeManagerPage() override;

    bool Initialize();
    bool InitTreeModel();
    QTreeView *GetTreeView() const;
    QStandardItemModel *GetTreeModel() const;
    QSize sizeHint() const override;

    void TreeViewClicked(const QModelIndex &index);

Q_SIGNALS:
    void OnClickTreeItem(int nRow);

private:
    // Null by default, as are the three pointers below, so code here must expect null until each
    // is set.
    QTreeView *m_pTreeView = nullptr;
    QStandardItemModel *m_pTreeModel = nullptr;
    CRoamSchemeToolsWidget *m_pToolsWidget = nullptr;
    pelta::IUiDocument *m_pUIDoc = nullptr;
};

} // namespace quilo
