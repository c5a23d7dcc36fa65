#include "RoamPanel.h"

#include "KeyframeManagerPage.h"
#include "KeyframeToolsWidget.h"
#include "RoamSchemeManagerPage.h"

#include <QuiloRoam/RoamSchemeManager.h>
#include <pelta/ChildCreation.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWheelEvent>

namespace quilo {

namespace {
constexpr int kMinimumHeight = 170;
constexpr char kSplitterStyleSheet[] = "QSplitter::handle { background-color: rgb(230, 230, 230) }";
} // namespace

CRoamPanel::CRoamPanel(pelta::IUiDocument *pUIDoc, QWidget *parent)
    : QFrame(parent), m_pUIDoc(pUIDoc)
{
    setObjectName(QString::fromStdWString(kRoamPanelDockId));
    setFrameStyle(QFrame::Panel);
}

CRoamPanel::~CRoamPanel() = default;

bool CRoamPanel::Initialize()
{
    setMinimumHeight(kMinimumHeight);

    auto *pSplitter = PELTA_NEW_CHILD(QSplitter, Qt::Horizontal, this);
    if (!pSplitter) {
        PELTA_DEBUG_WARN(L"pSplitter为空");
        return false;
    }
    pSplitter->setStyleSheet(kSplitterStyleSheet);

    m_pRoamSchemeManagerPage = PELTA_NEW_CHILD(CRoamSchemeManagerPage, this, m_pUIDoc);
    if (!m_pRoamSchemeManagerPage) {
        PELTA_DEBUG_WARN(L"m_pRoamSchemeManagerPage为空");
        return false;
    }
    // Still a direct child of the panel here: the scheme tool bar finds the
    // panel as its grandparent while it initialises.
    m_pRoamSchemeManagerPage->Initialize();
    connect(m_pRoamSchemeManagerPage, SIGNAL(OnClickTreeItem(int)), this, SLOT(ClickTreeItem(int)));

    m_pKeyframeManagerPage = PELTA_NEW_CHILD(CKeyframeManagerPage, this);
    if (!m_pKeyframeManagerPage) {
        PELTA_DEBUG_WARN(L"m_pKeyframeManagerPage为空");
        return false;
    }
    m_pKeyframeManagerPage->Initialize();

    pSplitter->addWidget(m_pRoamSchemeManagerPage);
    pSplitter->addWidget(m_pKeyframeManagerPage);

    auto *pHBoxLayout = PELTA_NEW_CHILD(QHBoxLayout, this);
    if (!pHBoxLayout) {
        PELTA_DEBUG_WARN(L"pHBoxLayout为空");
        return false;
    }
    pHBoxLayout->setContentsMargins(0, 0, 0, 0);
    pHBoxLayout->addWidget(pSplitter, 0);
    setLayout(pHBoxLayout);

    QStandardItemModel *pStandardItemModel = m_pRoamSchemeManagerPage->GetTreeModel();
    if (!pStandardItemModel) {
        PELTA_DEBUG_WARN(L"pStandardItemModel为空");
        return false;
    }
    if (!connect(pStandardItemModel, &QStandardItemModel::itemChanged, this,
                 &CRoamPanel::TreeViewItemChanged)) {
        PELTA_DEBUG_WARN(L"信号连接失败");
        return false;
    }

    CKeyframeToolsWidget *pKeyframeTool = m_pKeyframeManagerPage->GetKeyframeToolsWidget();
    if (!pKeyframeTool) {
        PELTA_DEBUG_WARN(L"pKeyframeTool为空");
        return false;
    }
    if (!connect(pKeyframeTool, &CKeyframeToolsWidget::KeyframeClick, this,
                 &CRoamPanel::OnCreateKeyFrameClicked)) {
        PELTA_DEBUG_WARN(L"信号连接失败");
        return false;
    }
    if (!connect(pKeyframeTool, &CKeyframeToolsWidget::KeyframeDeleteClick, this,
                 &CRoamPanel::OnDeleteKeyFrameClicked)) {
        PELTA_DEBUG_WARN(L"信号连接失败");
        return false;
    }
    return true;
}

bool CRoamPanel::LoadData()
{
    return false;
}

bool CRoamPanel::SaveData()
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    return pRoamSchemeManager && pRoamSchemeManager->Save();
}

bool CRoamPanel::SetTimeAndUpdate(double currentTime, bool isUpdateImmediately)
{
    if (m_pKeyframeManagerPage) {
        m_pKeyframeManagerPage->SetCurrentTime(currentTime);
        m_pKeyframeManagerPage->UpdateTimeIndicatorHeight();
    }
    return SendTimeChangedEvent(currentTime, isUpdateImmediately);
}

double CRoamPanel::GetTickCount()
{
    if (!m_pKeyframeManagerPage) {
        PELTA_DEBUG_WARN(L"m_pKeyframeManagerPage为空");
        return 0.0;
    }
    return m_pKeyframeManagerPage->GetCurrentTime();
}

void CRoamPanel::SendWheelEvent(QWheelEvent *event)
{
    if (!event) {
        PELTA_DEBUG_WARN(L"event为空");
        return;
    }
    if (!m_pRoamSchemeManagerPage) {
        PELTA_DEBUG_WARN(L"m_pRoamSchemeManagerPage为空");
        return;
    }
    if (QTreeView *pTreeView = m_pRoamSchemeManagerPage->GetTreeView())
        QCoreApplication::sendEvent(pTreeView, event);
}

void CRoamPanel::SetUIDocument(pelta::IUiDocument *pUIDoc)
{
    m_pUIDoc = pUIDoc;
}

pelta::IUiDocument *CRoamPanel::GetUIDocument() const
{
    return m_pUIDoc;
}

bool CRoamPanel::CreateKeyFrame(const double &time)
{
    Q_UNUSED(time)
    return false;
}

void CRoamPanel::AddGanttChartRow(CRoamTreeItem *pSchemeItem, CRoamScheme *pRoamScheme)
{
    Q_UNUSED(pSchemeItem)
    Q_UNUSED(pRoamScheme)
}

void CRoamPanel::SetEnabled(bool enabled)
{
    setEnabled(enabled);
    if (m_pRoamSchemeManagerPage)
        m_pRoamSchemeManagerPage->setEnabled(enabled);
    if (m_pKeyframeManagerPage)
        m_pKeyframeManagerPage->setEnabled(enabled);
}

void CRoamPanel::Refresh() {}

void CRoamPanel::OnAddScheme() {}

void CRoamPanel::OnDeleteScheme() {}

bool CRoamPanel::SendTimeChangedEvent(double currentTime, bool isUpdateImmediately)
{
    // The host is not told of time changes yet; nothing in the module listens.
    Q_UNUSED(currentTime)
    Q_UNUSED(isUpdateImmediately)
    return true;
}

bool CRoamPanel::SendTimeChangedEvent(double currentTime)
{
    return SendTimeChangedEvent(currentTime, false);
}

void CRoamPanel::TreeViewItemChanged(QStandardItem *item)
{
    Q_UNUSED(item)
}

void CRoamPanel::ClickTreeItem(int nRow)
{
    Q_UNUSED(nRow)
}

void CRoamPanel::OnCreateKeyFrameClicked()
{
    CreateKeyFrame(GetTickCount());
}

void CRoamPanel::OnDeleteKeyFrameClicked() {}

} // namespace quilo
