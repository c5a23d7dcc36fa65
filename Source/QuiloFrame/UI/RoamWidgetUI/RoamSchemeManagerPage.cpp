// SPDX-License-Identifier: BSD-3-Clause
#include "RoamSchemeManagerPage.h"

#include "Navigation/SchemeTreeView.h"
#include "RoamSchemeToolsWidget.h"

#include <pelta/ChildCreation.h>
#include <pelta/DebugMessageMgr.h>

#include <QSizePolicy>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace quilo {

namespace {
// Builds the page that shows the roam schemes as a tree with a tools widget below it, and reports
// clicks on the tree as row numbers. Initialize creates the view, the tools and the layout, then
// has InitTreeModel attach an empty one-column model. Other code reaches the view and model
// through the getters, so Initialize must have succeeded before they are used.
constexpr char kObjectName[] = "RoamSchemeManagerPage";
constexpr char kTreeViewName[] = "RoamSchemeManagerPageTreeView";
constexpr char kTreeViewStyleSheet[] = "QTreeView::item::selected{background-color:#5291DD;}";
constexpr int kMinimumWidth = 240;
constexpr int kGapAboveList = 50;
constexpr QSize kSizeHint(40, 0);
} // namespace

CRoamSchemeManagerPage::CRoamSchemeManagerPage(QWidget *parent, pelta::IUiDocument *pUIDoc)
    : QFrame(parent), m_pUIDoc(pUIDoc)
{
    setObjectName(QLatin1String(kObjectName));
    // Ignored makes the layout disregard the hinted height, so the 0 in kSizeHint does not flatten
    // the page.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
}

CRoamSchemeManagerPage::~CRoamSchemeManagerPage() = default;

bool CRoamSchemeManagerPage::Initialize()
{
    // Overrides the smaller hinted width of 40, so a layout keeps the page at least 240 wide.
    setMinimumWidth(kMinimumWidth);

    // Its rows keep the Gantt row pitch.
    m_pTreeView = PELTA_NEW_CHILD(CSchemeTreeView, this);
    if (!m_pTreeView) {
        PELTA_DEBUG_WARN(L"m_pTreeView为空");
        return false;
    }
    m_pTreeView->setObjectName(QLatin1String(kTreeViewName));
    m_pTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTreeView->setStyleSheet(QLatin1String(kTreeViewStyleSheet));
    m_pTreeView->setHeaderHidden(true);
    // Lets the list stop partway through a row instead of jumping by whole rows.
    m_pTreeView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pTreeView->setRootIsDecorated(false);
    m_pTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    // A bar that is always present keeps the viewport height the same whether or not the names fit
    // the width.
    m_pTreeView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pTreeView->setAccessibleName(tr("漫游方案"));
    // The returned connection converts to false when connecting fails, and the page then reports
    // failure, since clicks would go unnoticed.
    if (!connect(m_pTreeView, &QAbstractItemView::clicked, this,
                 &CRoamSchemeManagerPage::TreeViewClicked)) {
        PELTA_DEBUG_WARN(L"信号连接失败");
        return false;
    }

    m_pToolsWidget = PELTA_NEW_CHILD(CRoamSchemeToolsWidget, this);
    if (!m_pToolsWidget) {
        PELTA_DEBUG_WARN(L"m_pToolsWidget为空");
        return false;
    }
    m_pToolsWidget->Initialize();

    auto *pVLayout = PELTA_NEW_CHILD(QVBoxLayout, this);
    if (!pVLayout) {
        PELTA_DEBUG_WARN(L"pVLayout为空");
        return false;
    }
    pVLayout->setContentsMargins(0, kGapAboveList, 0, 0);
    pVLayout->setSpacing(0);
    pVLayout->addWidget(m_pTreeView, 0);
    pVLayout->addWidget(m_pToolsWidget, 0);
    setLayout(pVLayout);

    // Comes after the view is created, because InitTreeModel attaches the model only to an
    // existing view.
    if (!InitTreeModel()) {
        PELTA_DEBUG_WARN(L"BuildTreeModel失败");
        return false;
    }
    return true;
}

bool CRoamSchemeManagerPage::InitTreeModel()
{
    m_pTreeModel = PELTA_NEW_CHILD(QStandardItemModel, this);
    if (!m_pTreeModel) {
        PELTA_DEBUG_WARN(L"m_pTreeModel为空");
        return false;
    }
    // clear() also drops columns and header labels, so it has to precede the two calls that set
    // them.
    m_pTreeModel->clear();
    m_pTreeModel->setColumnCount(1);
    // The header is hidden, but assistive tools still read its one label.
    m_pTreeModel->setHorizontalHeaderLabels({tr("漫游方案")});
    if (m_pTreeView)
        m_pTreeView->setModel(m_pTreeModel);
    return true;
}

QTreeView *CRoamSchemeManagerPage::GetTreeView() const
{
    return m_pTreeView;
}

QStandardItemModel *CRoamSchemeManagerPage::GetTreeModel() const
{
    return m_pTreeModel;
}

QSize CRoamSchemeManagerPage::sizeHint() const
{
    return kSizeHint;
}

void CRoamSchemeManagerPage::TreeViewClicked(const QModelIndex &index)
{
    // The row is counted within the item's parent, so a first child gives 0 just as the first
    // top-level item does.
    Q_EMIT OnClickTreeItem(index.row());
}

} // namespace quilo
