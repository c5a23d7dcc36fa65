#include "RoamPanel.h"

#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeToolsWidget.h"
#include "RoamSchemeManagerPage.h"
#include "RoamTreeItem.h"
#include "SchemeRowAligner.h"
#include "SchemeTreeView.h"
#include "TimelineNavigator.h"

#include <QuiloRoam/RoamSchemeManager.h>
#include <pelta/ChildCreation.h>
#include <pelta/DebugMessageMgr.h>
#include <pelta/IUiDocument.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QUuid>
#include <QWheelEvent>

#include <new>

namespace quilo {

namespace {
constexpr int kMinimumHeight = 170;
constexpr char kSplitterStyleSheet[] = "QSplitter::handle { background-color: rgb(230, 230, 230) }";
constexpr int kSchemeNameRole = Qt::UserRole + 1;
constexpr char kMessageTitle[] = "提示";
constexpr char kNoSchemeForKeyframeText[] = "关键帧创建失败，请选择动画重新创建。";
// What the panel passes for every marker it builds from the store.
constexpr quint32 kKeyframeKind = 1;
constexpr bool kKeyframeTimeChangedFlag = false;

// Highlight modes of ChangeGantRowWidgetDraw.
constexpr int kHighlightRow = 0;
constexpr int kClearRowHighlight = 1;

constexpr char kDeleteQuestionText[] = "是否删除";
constexpr char kEmptyNameText[] = "方案名不能为空!";
constexpr char kNameTakenText[] = "和已有的方案名字重复";

// Shows a modal box parented to the panel. Scheme names come from users and
// files, so the text is always plain: a name like "<b>x</b>" reads as typed.
QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon,
                                           const QString &text,
                                           QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, QString::fromUtf8(kMessageTitle), text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A fresh random (version 4) id for a marker. QUuid::createUuid asks the system
// generator, which takes microseconds an id where the CPU's random instruction is
// slow: a fifth of filling 10,000 markers. The securely seeded global generator
// gives ids as unique, and nothing looks a marker up by its id.
QUuid NewKeyframeId()
{
    quint64 words[2];
    QRandomGenerator::global()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char *>(words), int(sizeof words));
    bytes[6] = char((bytes[6] & 0x0F) | 0x40); // version 4: random
    bytes[8] = char((bytes[8] & 0x3F) | 0x80); // the RFC 4122 variant
    return QUuid::fromRfc4122(bytes);
}

// Sets (mode 0) or clears (mode 1) the highlight of the item's Gantt row and
// repaints the row whatever the mode.
void ChangeGantRowWidgetDraw(CRoamTreeItem *pTreeItem, int mode)
{
    if (!pTreeItem) {
        PELTA_DEBUG_WARN(L"pTreeItem为空。");
        return;
    }
    CGanttChartRowWidget *pGanttChartRowWidget = pTreeItem->GetGanttChartRowWidget();
    if (!pGanttChartRowWidget) {
        PELTA_DEBUG_WARN(L"pGanttChartRowWidget为空。");
        return;
    }
    if (mode == kHighlightRow)
        pGanttChartRowWidget->AddFlags(GanttRowFlag::Highlighted);
    else if (mode == kClearRowHighlight)
        pGanttChartRowWidget->RemoveFlags(GanttRowFlag::Highlighted);
    pGanttChartRowWidget->repaint();
}

// Keeps each scheme's name beside its Gantt row, and lets the user move about
// the timeline by wheel and keyboard.
void AddNavigation(CRoamSchemeManagerPage *pSchemePage, CKeyframeManagerPage *pKeyframePage,
                   CRoamPanel *pPanel)
{
    if (auto *pTreeView = dynamic_cast<CSchemeTreeView *>(pSchemePage->GetTreeView()))
        new CSchemeRowAligner(pTreeView, pKeyframePage, pPanel);
    new CTimelineNavigator(pSchemePage, pKeyframePage, pPanel);
}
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
    pSplitter->setStyleSheet(QLatin1String(kSplitterStyleSheet));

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
    AddNavigation(m_pRoamSchemeManagerPage, m_pKeyframeManagerPage, this);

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
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!pRoamSchemeManager)
        return false;
    if (!m_pRoamSchemeManagerPage || !m_pKeyframeManagerPage)
        return false;
    if (!pRoamSchemeManager->Load())
        return false;
    std::vector<std::shared_ptr<CRoamScheme>> schemes;
    const int count = pRoamSchemeManager->Items(schemes);
    if (count < 1)
        return false;
    QStandardItemModel *pStandardItemModel = m_pRoamSchemeManagerPage->GetTreeModel();
    if (!pStandardItemModel)
        return false;

    // The store may report more entries than it handed over.
    const int nSchemes = qMin(count, static_cast<int>(schemes.size()));
    QModelIndex last;
    for (int i = 0; i < nSchemes; ++i) {
        CRoamScheme *pRoamScheme = schemes[i].get();
        if (!pRoamScheme)
            continue;
        const QString name = pRoamScheme->GetName();
        auto *pRoamTreeItem = new (std::nothrow) CRoamTreeItem(name, nullptr);
        if (!pRoamTreeItem) {
            PELTA_DEBUG_WARN(L"pRoamTreeItem为空");
            continue;
        }
        pRoamTreeItem->setData(name, kSchemeNameRole);
        pStandardItemModel->appendRow(pRoamTreeItem);
        last = pRoamTreeItem->index();
        AddGanttChartRow(pRoamTreeItem, pRoamScheme);
    }

    const QModelIndex first = last.sibling(0, 0);
    if (!first.isValid())
        return true;
    QTreeView *pTreeView = m_pRoamSchemeManagerPage->GetTreeView();
    if (!pTreeView)
        return false;
    pTreeView->setCurrentIndex(first);
    if (auto *pFirstItem = dynamic_cast<CRoamTreeItem *>(pStandardItemModel->itemFromIndex(first)))
        ChangeGantRowWidgetDraw(pFirstItem, kHighlightRow);
    return true;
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

double CRoamPanel::GetTickCount() const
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
    // Adding a keyframe needs a camera record, which nothing here supplies:
    // the command only checks that a scheme is current.
    Q_UNUSED(time)
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!pRoamSchemeManager) {
        PELTA_DEBUG_WARN(L"pRoamSchemeManager为空");
        return false;
    }
    if (!m_pRoamSchemeManagerPage) {
        PELTA_DEBUG_WARN(L"m_pRoamSchemeManagerPage为空");
        return false;
    }
    QTreeView *pTreeView = m_pRoamSchemeManagerPage->GetTreeView();
    if (!pTreeView) {
        PELTA_DEBUG_WARN(L"pTreeView为空");
        return false;
    }
    const QModelIndex index = pTreeView->currentIndex();
    if (!index.isValid()) {
        QMessageBox::information(this, QString::fromUtf8(kMessageTitle),
                                 QString::fromUtf8(kNoSchemeForKeyframeText), QMessageBox::Ok,
                                 QMessageBox::NoButton);
        return false;
    }
    QStandardItemModel *pStandardItemModel = m_pRoamSchemeManagerPage->GetTreeModel();
    if (!pStandardItemModel) {
        PELTA_DEBUG_WARN(L"pStandardItemModel为空");
        return false;
    }
    QStandardItem *pStandardItem = pStandardItemModel->itemFromIndex(index);
    if (!pStandardItem) {
        PELTA_DEBUG_WARN(L"pStandardItem为空");
        return false;
    }
    const QString schemeName = pStandardItem->data(kSchemeNameRole).toString();
    Q_UNUSED(schemeName)
    return false;
}

void CRoamPanel::AddGanttChartRow(CRoamTreeItem *pSchemeItem, CRoamScheme *pRoamScheme)
{
    if (!pSchemeItem) {
        PELTA_DEBUG_WARN(L"pSchemeItem为空。");
        return;
    }
    if (!pRoamScheme) {
        PELTA_DEBUG_WARN(L"pRoamScheme为空。");
        return;
    }
    if (!m_pKeyframeManagerPage) {
        PELTA_DEBUG_WARN(L"m_pKeyframeManagerPage为空。");
        return;
    }
    CGanttChartWidget *pGanttChartWidget = m_pKeyframeManagerPage->GetGanttChartWidget();
    if (!pGanttChartWidget) {
        PELTA_DEBUG_WARN(L"pGanttChartWidget为空。");
        return;
    }
    CGanttChartRowWidget *pGanttChartRowWidget = pGanttChartWidget->AddRowWidget();
    if (!pGanttChartRowWidget) {
        PELTA_DEBUG_WARN(L"pGanttChartRowWidget为空。");
        return;
    }
    pGanttChartRowWidget->SetRoamTreeItem(pSchemeItem);
    pSchemeItem->SetGanttChartRowWidget(pGanttChartRowWidget);

    // Only the times are shown; the camera records stay in the store.
    const std::map<double, CameraPositionParam> keyframes = pRoamScheme->GetSchemeData();
    for (const auto &keyframe : keyframes) {
        pGanttChartRowWidget->AddKeyframeWidget(keyframe.first, NewKeyframeId(), kKeyframeKind,
                                                kKeyframeTimeChangedFlag);
    }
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

void CRoamPanel::OnAddScheme()
{
    // A panel built without a UI document has no document to add to either.
    if (!m_pUIDoc) {
        PELTA_DEBUG_WARN(L"m_pUIDoc为空");
        return;
    }
    if (!m_pUIDoc->GetDocument()) {
        PELTA_DEBUG_WARN(L"pDoc为空");
        return;
    }
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!pRoamSchemeManager) {
        PELTA_DEBUG_WARN(L"pRoamSchemeManager为空");
        return;
    }
    const std::shared_ptr<CRoamScheme> pRoamScheme = pRoamSchemeManager->Create(QString());
    if (!pRoamScheme) {
        PELTA_DEBUG_WARN(L"pRoamScheme为空");
        return;
    }
    if (!m_pRoamSchemeManagerPage) {
        PELTA_DEBUG_WARN(L"m_pRoamSchemeManagerPage为空");
        return;
    }
    QTreeView *pTreeView = m_pRoamSchemeManagerPage->GetTreeView();
    if (!pTreeView) {
        PELTA_DEBUG_WARN(L"pTreeView为空");
        return;
    }
    QStandardItemModel *pStandardItemModel = m_pRoamSchemeManagerPage->GetTreeModel();
    if (!pStandardItemModel) {
        PELTA_DEBUG_WARN(L"pStandardItemModel为空");
        return;
    }

    const QString name = pRoamScheme->GetName();
    auto *pRoamTreeItem = new (std::nothrow) CRoamTreeItem(name, nullptr);
    if (!pRoamTreeItem) {
        PELTA_DEBUG_WARN(L"pRoamTreeItem为空");
        return;
    }
    pRoamTreeItem->setData(name, kSchemeNameRole);
    AddGanttChartRow(pRoamTreeItem, pRoamScheme.get());
    pStandardItemModel->appendRow(pRoamTreeItem);
    pTreeView->setCurrentIndex(pRoamTreeItem->index());
    ClickTreeItem(pRoamTreeItem->row());
}

void CRoamPanel::OnDeleteScheme()
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!pRoamSchemeManager) {
        PELTA_DEBUG_WARN(L"pRoamSchemeManager为空");
        return;
    }
    if (!m_pRoamSchemeManagerPage) {
        PELTA_DEBUG_WARN(L"m_pRoamSchemeManagerPage为空");
        return;
    }
    if (!m_pKeyframeManagerPage) {
        PELTA_DEBUG_WARN(L"m_pKeyframeManagerPage为空");
        return;
    }
    QTreeView *pTreeView = m_pRoamSchemeManagerPage->GetTreeView();
    if (!pTreeView) {
        PELTA_DEBUG_WARN(L"pTreeView为空");
        return;
    }
    QStandardItemModel *pTreeModel = m_pRoamSchemeManagerPage->GetTreeModel();
    if (!pTreeModel) {
        PELTA_DEBUG_WARN(L"pTreeModel为空");
        return;
    }

    const QModelIndex current = pTreeView->currentIndex();
    const bool hasCurrent = current.isValid();
    const int nRow = current.row();
    const QModelIndex parent = current.parent();
    const bool hasRowAbove = hasCurrent && nRow > 0;
    if (hasCurrent) {
        pTreeView->setAutoFillBackground(true);
        const QString name = current.data(Qt::DisplayRole).toString();
        if (name.isEmpty())
            return;
        const QString question = QString::fromUtf8(kDeleteQuestionText) + Quoted(name);
        const QMessageBox::StandardButton answer = ShowMessageBox(
            this, QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::No)
            return;
        auto *pCurRoamTreeItem = dynamic_cast<CRoamTreeItem *>(pTreeModel->itemFromIndex(current));
        if (!pCurRoamTreeItem) {
            PELTA_DEBUG_WARN(L"pCurRoamTreeItem为空。");
            return;
        }
        CGanttChartRowWidget *pCurGanttRowWidget = pCurRoamTreeItem->GetGanttChartRowWidget();
        if (!pCurGanttRowWidget) {
            PELTA_DEBUG_WARN(L"pCurGanttRowWidget为空。");
            return;
        }
        CGanttChartWidget *pGantChartWidget = m_pKeyframeManagerPage->GetGanttChartWidget();
        if (!pGantChartWidget) {
            PELTA_DEBUG_WARN(L"pGantChartWidget为空。");
            return;
        }
        pGantChartWidget->Clear(pCurGanttRowWidget);
        pRoamSchemeManager->Remove(name);
        pTreeModel->removeRow(nRow, parent);
    }

    // The neighbour is looked up after the removal: the row above, else the
    // row that moved up into the deleted one's place.
    QModelIndex chosen;
    if (hasRowAbove)
        chosen = pTreeModel->index(nRow - 1, 0, parent);
    else if (hasCurrent)
        chosen = pTreeModel->index(nRow, 0, parent);
    CRoamTreeItem *pRoamTreeItem = nullptr;
    if (chosen.isValid()) {
        pTreeView->setCurrentIndex(chosen);
        pRoamTreeItem = dynamic_cast<CRoamTreeItem *>(pTreeModel->itemFromIndex(chosen));
    }
    if (!pRoamTreeItem) {
        PELTA_DEBUG_WARN(L"pRoamTreeItem为空。");
        return;
    }
    ChangeGantRowWidgetDraw(pRoamTreeItem, kHighlightRow);
}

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
    if (!item)
        return;
    const QString oldName = item->data(kSchemeNameRole).toString();
    const QString newName = item->text();
    if (newName.trimmed().isEmpty()) {
        ShowMessageBox(this, QMessageBox::Information, QString::fromUtf8(kEmptyNameText),
                       QMessageBox::Ok);
        item->setText(oldName);
        return;
    }
    // Also the path of the change signals that the panel's own writes cause.
    if (newName == oldName)
        return;
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!pRoamSchemeManager)
        return;
    if (pRoamSchemeManager->CheckName(newName)) {
        const std::shared_ptr<CRoamScheme> pRoamScheme = pRoamSchemeManager->Item(oldName);
        if (!pRoamScheme)
            return;
        pRoamScheme->SetName(newName);
        item->setData(newName, kSchemeNameRole);
        return;
    }
    const QString taken = Quoted(newName) + QString::fromUtf8(kNameTakenText);
    if (ShowMessageBox(this, QMessageBox::Information, taken, QMessageBox::Yes) == QMessageBox::Yes)
        item->setText(oldName);
}

void CRoamPanel::ClickTreeItem(int nRow)
{
    if (!m_pRoamSchemeManagerPage) {
        PELTA_DEBUG_WARN(L"m_pRoamSchemeManagerPage为空。");
        return;
    }
    QStandardItemModel *pTreeModel = m_pRoamSchemeManagerPage->GetTreeModel();
    if (!pTreeModel) {
        PELTA_DEBUG_WARN(L"pTreeModel为空。");
        return;
    }
    for (int i = 0; i < pTreeModel->rowCount(); ++i) {
        auto *pCurTreeItem = dynamic_cast<CRoamTreeItem *>(pTreeModel->item(i, 0));
        if (!pCurTreeItem) {
            PELTA_DEBUG_WARN(L"pCurTreeItem为空。");
            continue;
        }
        ChangeGantRowWidgetDraw(pCurTreeItem, i == nRow ? kHighlightRow : kClearRowHighlight);
    }
}

void CRoamPanel::OnCreateKeyFrameClicked()
{
    CreateKeyFrame(GetTickCount());
}

void CRoamPanel::OnDeleteKeyFrameClicked()
{
    // The store offers no way to delete a keyframe; the button has no effect yet.
}

} // namespace quilo
