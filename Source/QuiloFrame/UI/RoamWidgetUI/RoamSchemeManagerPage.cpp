#include "RoamSchemeManagerPage.h"

#include <QSizePolicy>

namespace quilo {

namespace {
constexpr char kObjectName[] = "RoamSchemeManagerPage";
}

CRoamSchemeManagerPage::CRoamSchemeManagerPage(QWidget *parent, pelta::IUiDocument *pUIDoc)
    : QFrame(parent), m_pUIDoc(pUIDoc)
{
    setObjectName(kObjectName);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
}

CRoamSchemeManagerPage::~CRoamSchemeManagerPage() = default;

bool CRoamSchemeManagerPage::Initialize()
{
    return true;
}

bool CRoamSchemeManagerPage::InitTreeModel()
{
    return false;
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
    return QSize(40, 0);
}

void CRoamSchemeManagerPage::TreeViewClicked(const QModelIndex &index)
{
    Q_UNUSED(index)
}

} // namespace quilo
