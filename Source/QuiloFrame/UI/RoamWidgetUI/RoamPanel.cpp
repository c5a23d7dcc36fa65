// SPDX-License-Identifier: BSD-3-Clause
#include "RoamPanel.h"

#include "Editing/EditingControls.h"
#include "Editing/KeyframeSelection.h"
#include "Editing/RoamEditCommand.h"
#include "Editing/RoamSchemeEditor.h"
#include "Editing/SchemeRows.h"
#include "Editing/SelectionControls.h"
#include "Editing/SelectionEdits.h"
#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeToolsWidget.h"
#include "KeyframeWidget.h"
#include "Navigation/SchemeRowAligner.h"
#include "Navigation/SchemeTreeView.h"
#include "Navigation/TimeScale.h"
#include "Navigation/TimelineNavigator.h"
#include "PanelMessageBox.h"
#include "PlayerWidget.h"
#include "RoamSchemeManagerPage.h"
#include "RoamTreeItem.h"
#include "RoamWidgetUtils.h"

#include <QuiloRoam/RoamSchemeManager.h>
#include <pelta/ChildCreation.h>
#include <pelta/DebugMessageMgr.h>
#include <pelta/IUiDocument.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QUndoStack>
#include <QWheelEvent>

#include <cmath>

namespace quilo {

namespace {
constexpr int kMinimumHeight = 170;
constexpr char kSplitterStyleSheet[] = "QSplitter::handle { background-color: rgb(230, 230, 230) }";
// The scheme's name as last confirmed. An edit in the tree changes the display text first, so
// lookups and the old name of a rename are read from this role.
constexpr int kSchemeNameRole = Qt::UserRole + 1;
// The panel's user texts, translated in the panel's context.
constexpr char kMessageTitle[] = QT_TRANSLATE_NOOP("quilo::CRoamPanel", "提示");
constexpr char kNoSchemeForKeyframeText[] =
    QT_TRANSLATE_NOOP("quilo::CRoamPanel", "关键帧创建失败，请选择动画重新创建。");

// %1: the scheme name in quotes.
constexpr char kDeleteQuestionText[] = QT_TRANSLATE_NOOP("quilo::CRoamPanel", "是否删除%1");
constexpr char kEmptyNameText[] = QT_TRANSLATE_NOOP("quilo::CRoamPanel", "方案名不能为空!");
constexpr char kNameTakenText[] = QT_TRANSLATE_NOOP("quilo::CRoamPanel", "%1和已有的方案名字重复");

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Keeps each scheme's name beside its Gantt row, and lets the user move about
// the timeline by wheel and keyboard.
void AddNavigation(CRoamSchemeManagerPage *pSchemePage, CKeyframeManagerPage *pKeyframePage,
                   CRoamPanel *pPanel)
{
    // Aligning needs the concrete tree class. If the page's tree is of another type, or null, the
    // cast gives null and only the aligner is left out; the navigator is created either way.
    if (auto *pTreeView = dynamic_cast<CSchemeTreeView *>(pSchemePage->GetTreeView()))
        new CSchemeRowAligner(pTreeView, pKeyframePage, pPanel);
    new CTimelineNavigator(pSchemePage, pKeyframePage, pPanel);
}
} // namespace

// The editor, rows and selection are made here and not in Initialize, because many methods use
// them without a null check, even while the two pages do not exist yet. The pages are the pointers
// that have to be tested.
CRoamPanel::CRoamPanel(pelta::IUiDocument *pUIDoc, QWidget *parent)
    : QFrame(parent), m_pUIDoc(pUIDoc)
{
    setObjectName(QString::fromStdWString(kRoamPanelDockId));
    setFrameStyle(QFrame::Panel);
    m_pEditor = new RoamSchemeEditor(this);
    m_pRows = new SchemeRows(m_pEditor, &m_speedStrip, this);
    m_pSelection = new KeyframeSelection(m_pEditor, this);
    connect(m_pSelection, &KeyframeSelection::Changed, this,
            &CRoamPanel::OnKeyframeSelectionChanged);
    connect(m_pRows, &SchemeRows::SchemeRowInserted, this, &CRoamPanel::OnSchemeRowInserted);
    connect(m_pRows, &SchemeRows::SchemeRowRemoved, this, &CRoamPanel::OnSchemeRowRemoved);
    // After the rows: the host hears of a rename once the tree shows it.
    connect(m_pEditor, &RoamSchemeEditor::SchemeRenamed, this, &CRoamPanel::OnSchemeRenamed);
}

CRoamPanel::~CRoamPanel() = default;

// Builds the two pages, hands each to m_pRows as soon as it is initialised, and then connects the
// signals. The first failure ends it with false and leaves in place what was built until then, so
// a page pointer can be set although Initialize failed.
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
    m_pRows->SetSchemePage(m_pRoamSchemeManagerPage);
    // Connected by signature text: renaming either side or changing its parameter still compiles,
    // and the connection then fails only at run time.
    connect(m_pRoamSchemeManagerPage, SIGNAL(OnClickTreeItem(int)), this, SLOT(ClickTreeItem(int)));

    m_pKeyframeManagerPage = PELTA_NEW_CHILD(CKeyframeManagerPage, this);
    if (!m_pKeyframeManagerPage) {
        PELTA_DEBUG_WARN(L"m_pKeyframeManagerPage为空");
        return false;
    }
    m_pKeyframeManagerPage->Initialize();

    m_pRows->SetKeyframePage(m_pKeyframeManagerPage);

    // addWidget gives the page the splitter as its parent, so this has to come after the page's
    // Initialize. The order of the two calls puts the schemes on the left and the keyframes on the
    // right.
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
    // itemChanged is emitted for changes made by code as well as for the user's edits, and for
    // other roles than the text. TreeViewItemChanged sorts these out.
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

// Fills both pages from the scheme store and makes the first row current. An empty store gives
// false, as does a missing page or a failed load. Null entries are passed over, and a list of
// nothing but null entries still gives true.
bool CRoamPanel::LoadData()
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!pRoamSchemeManager)
        return false;
    if (!m_pRoamSchemeManagerPage || !m_pKeyframeManagerPage)
        return false;
    if (!m_pEditor->Load())
        return false;
    // The selection is kept by scheme name and time, so an old one could match keyframes of the
    // newly loaded data.
    m_pSelection->Clear();
    std::vector<std::shared_ptr<CRoamScheme>> schemes;
    const int count = pRoamSchemeManager->Items(schemes);
    if (count < 1)
        return false;
    QStandardItemModel *pStandardItemModel = m_pRoamSchemeManagerPage->GetTreeModel();
    if (!pStandardItemModel)
        return false;

    // The store may report more entries than it handed over.
    const int nSchemes = qMin(count, static_cast<int>(schemes.size()));
    // Index of the row appended last; stays invalid when no row was added.
    QModelIndex last;
    for (int i = 0; i < nSchemes; ++i) {
        CRoamScheme *pRoamScheme = schemes[i].get();
        if (!pRoamScheme)
            continue;
        CRoamTreeItem *pRoamTreeItem = SchemeRows::NewTreeItem(pRoamScheme->GetName());
        if (!pRoamTreeItem) {
            PELTA_DEBUG_WARN(L"pRoamTreeItem为空");
            continue;
        }
        // Append before asking for the index: an item outside a model has no valid one.
        m_pRows->AppendTreeItem(pRoamTreeItem);
        last = pRoamTreeItem->index();
        AddGanttChartRow(pRoamTreeItem, pRoamScheme);
    }

    // With rows 0 to 2 added, last is row 2 and its sibling at (0, 0) is the top row. Without a
    // row the sibling of an invalid index is invalid too, and loading ends with nothing selected.
    const QModelIndex first = last.sibling(0, 0);
    if (!first.isValid())
        return true;
    if (!m_pRoamSchemeManagerPage->GetTreeView())
        return false;
    m_pRows->SetCurrentRow(first.row());
    if (auto *pFirstItem = dynamic_cast<CRoamTreeItem *>(pStandardItemModel->itemFromIndex(first)))
        m_pRows->SetHighlighted(pFirstItem, true);
    // Comes after SetCurrentRow, because the current scheme is worked out from the tree's current
    // row.
    NotifyCurrentSchemeChanged();
    return true;
}

bool CRoamPanel::SaveData()
{
    return m_pEditor->Save();
}

bool CRoamPanel::SetTimeAndUpdate(double currentTime, bool isUpdateImmediately)
{
    // The page keeps its time then; the host learns that this one was refused.
    if (!std::isfinite(currentTime))
        return false;
    if (m_pKeyframeManagerPage) {
        // Reported once below, with the caller's flag.
        const QScopedValueRollback<bool> settingTime(m_settingTime, true);
        // A time set on the page can come back through OnCurrentTimeChanged. While m_settingTime
        // is true that method stays silent; otherwise the host would hear of the same time twice,
        // the first time without the caller's flag. The rollback restores the old value at the end
        // of this block.
        m_pKeyframeManagerPage->SetCurrentTime(currentTime);
        m_pKeyframeManagerPage->UpdateTimeIndicatorHeight();
    }
    // Outside the block above, so the time is reported even when there is no keyframe page. The
    // page has already moved by now and is not set back if a handler refuses the time.
    return SendTimeChangedEvent(currentTime, isUpdateImmediately);
}

// 0.0 means either the start of the timeline or that there is no keyframe page; the caller cannot
// tell the two apart.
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
    // sendEvent delivers at once and does not take ownership, so the event still belongs to the
    // caller.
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

// Adds a keyframe to the scheme of the tree's current row. The row's name leads to the scheme in
// the store, the editor runs the capture, and the host fills in the camera through the callback at
// the end.
bool CRoamPanel::CreateKeyFrame(const double &time)
{
    // With editing off the command only checks that a scheme is current: the
    // camera record of a new keyframe comes from the host, which is asked only
    // while editing is on.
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
    // The one refusal this method explains to the user in a message box. Its other checks write to
    // the debug log or just return false.
    if (!index.isValid()) {
        QMessageBox::information(this, tr(kMessageTitle), tr(kNoSchemeForKeyframeText),
                                 QMessageBox::Ok, QMessageBox::NoButton);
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
    // Playback blocks a new keyframe just as disabled editing does. This stands after the check
    // for a current row, so the message about a missing scheme appears in both of those states
    // too.
    if (!m_pEditor->IsEditingEnabled() || RoamWidgetUtils::IsPlaying())
        return false;
    const std::shared_ptr<CRoamScheme> pRoamScheme = pRoamSchemeManager->Item(schemeName);
    if (!pRoamScheme) {
        PELTA_DEBUG_WARN(L"pRoamScheme为空");
        return false;
    }
    // The host's handler writes the keyframe with its viewport's camera.
    return m_pEditor->CaptureKeyframe(pRoamScheme, time, [this, time](CRoamScheme *pScheme) {
        // The host writes to the scheme the editor passes in, not to the pRoamScheme looked up
        // above. The time parameter is a reference, but the capture copies its value, so the
        // callback does not depend on the caller's variable.
        m_roamPanelEvent.CreateKeyFrame(pScheme, time);
    });
}

// Gives a tree row its counterpart in the Gantt chart. It returns nothing: a failure is logged,
// and the caller goes on with a tree row that got no Gantt row here.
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
    if (!m_pKeyframeManagerPage->GetGanttChartWidget()) {
        PELTA_DEBUG_WARN(L"pGanttChartWidget为空。");
        return;
    }
    if (!m_pRows->AddGanttRow(pSchemeItem, *pRoamScheme))
        PELTA_DEBUG_WARN(L"pGanttChartRowWidget为空。");
}

// Differs from QWidget::setEnabled only in its first letter. It also sets the pages explicitly,
// and Qt keeps an explicitly disabled child disabled when its parent is enabled again. After
// SetEnabled(false), a plain setEnabled(true) on the panel would therefore leave both pages
// disabled.
void CRoamPanel::SetEnabled(bool enabled)
{
    setEnabled(enabled);
    if (m_pRoamSchemeManagerPage)
        m_pRoamSchemeManagerPage->setEnabled(enabled);
    if (m_pKeyframeManagerPage)
        m_pKeyframeManagerPage->setEnabled(enabled);
}

void CRoamPanel::Refresh() {}

// Creates a scheme and shows it as the last, current and highlighted row. With editing off it ends
// there; with editing on the host is also told and the editor is given the scheme to insert.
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
    if (!CRoamSchemeManager::GetInstance()) {
        PELTA_DEBUG_WARN(L"pRoamSchemeManager为空");
        return;
    }
    const std::shared_ptr<CRoamScheme> pRoamScheme = m_pEditor->CreateScheme();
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
    if (!m_pRoamSchemeManagerPage->GetTreeModel()) {
        PELTA_DEBUG_WARN(L"pStandardItemModel为空");
        return;
    }

    CRoamTreeItem *pRoamTreeItem = SchemeRows::NewTreeItem(pRoamScheme->GetName());
    if (!pRoamTreeItem) {
        PELTA_DEBUG_WARN(L"pRoamTreeItem为空");
        return;
    }
    AddGanttChartRow(pRoamTreeItem, pRoamScheme.get());
    m_pRows->AppendTreeItem(pRoamTreeItem);
    // row() is -1 for an item that is not in the model, so both calls need the append above. The
    // first call makes the row current, the second highlights it and reports the change.
    m_pRows->SetCurrentRow(pRoamTreeItem->row());
    ClickTreeItem(pRoamTreeItem->row());
    if (m_pEditor->IsEditingEnabled()) {
        m_roamPanelEvent.CreateRoamScheme(pRoamScheme.get());
        // Follows the host's handler, so that whatever the handler writes into the scheme is there
        // when the editor gets it.
        m_pEditor->InsertScheme(pRoamScheme, pRoamTreeItem->row());
    }
}

// Deletes the current scheme after asking the user. With editing on, the work is left to the
// editor's undo step, and the panel does its share in OnSchemeRowRemoved. With editing off, the
// Gantt row, the scheme and the tree row are removed directly here.
void CRoamPanel::OnDeleteScheme()
{
    if (!CRoamSchemeManager::GetInstance()) {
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

    // Row and position are noted before anything is removed, because the tree's current index
    // moves once the row is gone. Row 2 has a row above it, row 0 has none.
    const QModelIndex current = pTreeView->currentIndex();
    const bool hasCurrent = current.isValid();
    const int nRow = current.row();
    const bool hasRowAbove = hasCurrent && nRow > 0;
    if (hasCurrent) {
        pTreeView->setAutoFillBackground(true);
        // A row without a displayed name is not deleted, and no question is asked.
        const QString name = current.data(Qt::DisplayRole).toString();
        if (name.isEmpty())
            return;
        const QString question = tr(kDeleteQuestionText).arg(Quoted(name));
        const QMessageBox::StandardButton answer = ShowPanelMessageBox(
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
        if (!m_pKeyframeManagerPage->GetGanttChartWidget()) {
            PELTA_DEBUG_WARN(L"pGantChartWidget为空。");
            return;
        }
        if (m_pEditor->IsEditingEnabled()) {
            // The undo step removes the scheme and picks the neighbour itself.
            m_pEditor->RemoveScheme(pCurRoamTreeItem->data(kSchemeNameRole).toString(),
                                    pCurRoamTreeItem->row());
            return;
        }
        // The Gantt row goes first, while the tree item that leads to it still exists. The tree
        // row goes last, once the scheme is out of the store.
        m_pRows->ClearGanttRow(pCurGanttRowWidget);
        m_pEditor->RemoveSchemeNow(name);
        m_pRows->RemoveTreeRow(nRow);
    }
    // Deleting row 2 passes 2 and true, deleting row 0 passes 0 and false. Without a current row
    // nothing was removed, and -1 and false are passed.
    SelectAfterRemoval(hasCurrent ? nRow : -1, hasRowAbove);
}

void CRoamPanel::SelectAfterRemoval(int nRow, bool hadRowAbove)
{
    CRoamTreeItem *pRoamTreeItem = m_pRows->SelectAfterRemoval(nRow, hadRowAbove);
    // Stands before the null check, so the host also hears when no row is left to select; it then
    // gets a null scheme.
    NotifyCurrentSchemeChanged();
    if (!pRoamTreeItem) {
        PELTA_DEBUG_WARN(L"pRoamTreeItem为空。");
        return;
    }
    m_pRows->SetHighlighted(pRoamTreeItem, true);
}

// With editing off no handler is asked and the time counts as accepted, so SetTimeAndUpdate then
// returns true for any finite time.
bool CRoamPanel::SendTimeChangedEvent(double currentTime, bool isUpdateImmediately)
{
    // The result tells whether every handler took the time.
    if (!m_pEditor->IsEditingEnabled())
        return true;
    return m_roamPanelEvent.OnCurrentTimeChanged(currentTime, isUpdateImmediately);
}

bool CRoamPanel::SendTimeChangedEvent(double currentTime)
{
    return SendTimeChangedEvent(currentTime, false);
}

// Turns an edit of a row's text into a rename. The display text holds the new name and
// kSchemeNameRole still holds the old one. A name that cannot be used is answered with a message,
// and the old text is put back.
void CRoamPanel::TreeViewItemChanged(QStandardItem *item)
{
    // Changes that m_pRows is making itself are not renames by the user.
    if (!item || m_pRows->IsWriting())
        return;
    const QString oldName = item->data(kSchemeNameRole).toString();
    // A step being undone or redone moves the current row, and the tree commits an
    // editor left open then: recording that rename as a step would delete the one
    // running. The typed name is dropped, as when the editor is closed with Escape.
    if (CRoamEditCommand::IsRunning()) {
        m_pRows->SetRowText(item, oldName);
        return;
    }
    const QString newName = item->text();
    // A name of nothing but spaces counts as empty. Trimming serves this test only: a name typed
    // with a space on either side goes on to RenameScheme with those spaces.
    if (newName.trimmed().isEmpty()) {
        ShowPanelMessageBox(this, QMessageBox::Information, tr(kEmptyNameText), QMessageBox::Ok);
        m_pRows->SetRowText(item, oldName);
        return;
    }
    // An edit that kept the name, or a change of another of the row's roles.
    if (newName == oldName)
        return;
    if (!CRoamSchemeManager::GetInstance())
        return;
    // Only a refused name leads to the message below. Any other result ends here and leaves the
    // row's text to the editor and the rows.
    if (m_pEditor->RenameScheme(oldName, newName) != RoamSchemeEditor::RenameResult::NameRefused)
        return;
    const QString taken = tr(kNameTakenText).arg(Quoted(newName));
    if (ShowPanelMessageBox(this, QMessageBox::Information, taken, QMessageBox::Yes)
        == QMessageBox::Yes)
        m_pRows->SetRowText(item, oldName);
}

// Highlights one row and clears all others: with three rows and nRow 1, only the middle one stays
// lit. A number outside the tree clears every row. The current row is not changed here, so code
// calling this sets it first.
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
        m_pRows->SetHighlighted(pCurTreeItem, i == nRow);
    }
    NotifyCurrentSchemeChanged();
}

void CRoamPanel::OnCreateKeyFrameClicked()
{
    CreateKeyFrame(GetTickCount());
}

// The editing controls exist only while keyframe editing is on, so with editing off the button
// does nothing.
void CRoamPanel::OnDeleteKeyFrameClicked()
{
    if (m_pEditingControls)
        m_pEditingControls->DeleteKeyframeAt(GetTickCount());
}

// Switches editing and everything that depends on it. Asking for the state already in force
// changes nothing, so the controls are never built twice. The result is true in every case.
bool CRoamPanel::SetKeyframeEditingEnabled(bool enabled)
{
    if (enabled == m_pEditor->IsEditingEnabled())
        return true;
    if (enabled) {
        m_pEditor->SetEditingEnabled(true);
        m_pEditingControls = new EditingControls(
            this, m_pKeyframeManagerPage,
            m_pRoamSchemeManagerPage ? m_pRoamSchemeManagerPage->GetTreeView() : nullptr, m_pEditor,
            m_pSelection, &m_roamPanelEvent);
        // Noted without telling the host. While editing is off NotifyCurrentSchemeChanged leaves
        // this pointer alone, so without this line the next call could report a scheme that has
        // been current all along.
        m_pLastCurrentScheme = CurrentScheme();
    } else {
        // The host hears that nothing is selected any more.
        m_pSelection->Clear();
        // The selection is cleared before editing goes off, because OnKeyframeSelectionChanged
        // informs the host only while it is on. The pointer is set to null afterwards since the
        // keyframe handlers test it to see whether there is anything to do.
        delete m_pEditingControls;
        m_pEditingControls = nullptr;
        // With editing off there is nothing to undo.
        m_pEditor->SetEditingEnabled(false);
    }
    return true;
}

bool CRoamPanel::IsKeyframeEditingEnabled() const
{
    return m_pEditor->IsEditingEnabled();
}

// The chart and the tools widget are looked up on each call and passed as null while there is no
// keyframe page. The result is true in either case.
bool CRoamPanel::SetSpeedStripShown(bool shown)
{
    m_speedStrip.SetShown(
        shown, m_pKeyframeManagerPage ? m_pKeyframeManagerPage->GetGanttChartWidget() : nullptr,
        m_pKeyframeManagerPage ? m_pKeyframeManagerPage->GetKeyframeToolsWidget() : nullptr);
    return true;
}

bool CRoamPanel::IsSpeedStripShown() const
{
    return m_speedStrip.IsShown();
}

bool CRoamPanel::SetSightStripShown(bool shown)
{
    m_sightStrip.SetShown(
        shown, m_pKeyframeManagerPage ? m_pKeyframeManagerPage->GetGanttChartWidget() : nullptr);
    return true;
}

bool CRoamPanel::IsSightStripShown() const
{
    return m_sightStrip.IsShown();
}

bool CRoamPanel::SetSightStripSpans(const QString &schemeName,
                                    const std::vector<std::tuple<double, double, QColor>> &spans)
{
    // FindGanttRow can give null for a name without a row. The spans are handed over all the same,
    // and the call returns true.
    m_sightStrip.SetSpans(schemeName, spans, m_pRows->FindGanttRow(schemeName));
    return true;
}

RoamPanelEvent *CRoamPanel::GetRoamPanelEvent()
{
    return &m_roamPanelEvent;
}

QUndoStack *CRoamPanel::GetUndoStack() const
{
    return m_pEditor->GetUndoStack();
}

QString CRoamPanel::GetCurrentSchemeName() const
{
    return m_pRows->CurrentName();
}

bool CRoamPanel::SetCurrentSchemeName(const QString &name)
{
    // An unknown name gives a negative row; the current row and the highlight then stay as they
    // are.
    const int nRow = m_pRows->FindRow(name);
    if (nRow < 0)
        return false;
    // As a click on the row does: current, and the only highlighted one.
    SelectTreeRow(nRow);
    return true;
}

bool CRoamPanel::RetimeScheme(const QString &schemeName, double metresPerSecond)
{
    return m_pEditor->RetimeScheme(schemeName, metresPerSecond);
}

// Moves one keyframe and returns true only if it can be found at the new time afterwards. Both
// times are compared exactly, as keys of the scheme's data.
bool CRoamPanel::MoveKeyframe(const QString &schemeName, double fromTime, double toTime)
{
    // Zero is the earliest time allowed. Negative, infinite and NaN targets are refused before the
    // scheme is looked up.
    if (!m_pEditor->CanEdit() || !std::isfinite(toTime) || toTime < 0.0)
        return false;
    const std::shared_ptr<CRoamScheme> pRoamScheme = m_pEditor->FindScheme(schemeName);
    if (!pRoamScheme)
        return false;
    // Onto its own time: nothing to move, nothing to record.
    if (toTime == fromTime)
        return pRoamScheme->GetSchemeData().count(fromTime) == 1;
    if (!m_pEditor->MoveKeyframe(schemeName, fromTime, toTime))
        return false;
    // The scheme is fetched again so that the check reads it as it stands after the edit. If a
    // keyframe meant for 2.5 ended up at 2.4, the result would be false.
    const std::shared_ptr<CRoamScheme> pMoved = m_pEditor->FindScheme(schemeName);
    return pMoved && pMoved->GetSchemeData().count(toTime) == 1;
}

bool CRoamPanel::AddSchemeWithKeyframes(const QString &name,
                                        const std::map<double, CameraPositionParam> &keyframes)
{
    if (!m_pRoamSchemeManagerPage || !m_pKeyframeManagerPage)
        return false;
    // The new scheme goes to the end: with rows 0 to 2 in the tree, RowCount is 3, the first free
    // position.
    return m_pEditor->AddSchemeWithKeyframes(name, keyframes, m_pRows->RowCount());
}

// With editing off the result is an empty map, and SetSelectedKeyframes refuses to change
// anything, so no selection exists for the host in that state.
std::map<QString, std::vector<double>> CRoamPanel::GetSelectedKeyframes() const
{
    return m_pEditor->IsEditingEnabled() ? m_pSelection->Get() : KeyframeTimes();
}

bool CRoamPanel::SetSelectedKeyframes(const std::map<QString, std::vector<double>> &selection)
{
    if (!m_pEditor->IsEditingEnabled())
        return false;
    m_pSelection->Set(selection);
    return true;
}

KeyframeSelection *CRoamPanel::GetKeyframeSelection() const
{
    return m_pSelection;
}

// Returns false with editing off, since there are no controls then and the second half is not
// evaluated.
bool CRoamPanel::RetimeSelectedKeyframes(double metresPerSecond)
{
    return m_pEditingControls
           && m_pEditingControls->GetSelectionEdits()->SetConstantSpeed(metresPerSecond);
}

void CRoamPanel::OnKeyframeTimeChanged(CKeyframeWidget *pKeyframe, double time, bool flag)
{
    Q_UNUSED(flag)
    if (m_pEditingControls)
        m_pEditingControls->OnKeyframeDropped(pKeyframe, time);
}

// True tells the caller that the key was used, false that it was not. Ctrl+A selects the keyframes
// of the current scheme, Enter jumps to the keyframe, and Alt with Left or Right moves it.
bool CRoamPanel::OnKeyframeKeyPressed(CKeyframeWidget *pKeyframe, const QKeyEvent *event)
{
    if (!pKeyframe || !event || !m_pEditor->CanEdit())
        return false;
    // Qt sets KeypadModifier for keys of the number pad. Without masking it out, Enter on the
    // number pad would fail the test for no modifiers.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_A:
        // The modifiers have to be exactly Ctrl, so Ctrl+Shift+A is not taken.
        if (modifiers != Qt::ControlModifier || !m_pEditingControls)
            return false;
        m_pEditingControls->GetSelectionControls()->SelectCurrentScheme();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return modifiers == Qt::NoModifier && OnKeyframeActivated(pKeyframe);
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Plain arrows are not taken here. Right asks for a tick in direction 1 and Left in
        // direction -1, with Shift passed on as a separate argument.
        if (modifiers != Qt::AltModifier && modifiers != (Qt::AltModifier | Qt::ShiftModifier))
            return false;
        float zoom = 1.0f;
        double toTime = 0.0;
        const double fromTime = pKeyframe->GetTime();
        if (RoamWidgetUtils::GetZoomLevel(pKeyframe, zoom)
            && CTimelineNavigator::TickTimeFrom(fromTime, event->key() == Qt::Key_Right ? 1 : -1,
                                                modifiers & Qt::ShiftModifier, zoom, toTime)) {
            // Refused onto a keyframe's time: the marker stays where it is.
            m_pEditor->MoveKeyframe(SchemeRows::NameOf(pKeyframe), fromTime, toTime);
        }
        // The key counts as used even if there was no tick to go to or the move was refused, so
        // that Alt with an arrow does not trigger something else.
        return true;
    }
    default:
        return false;
    }
}

void CRoamPanel::OnKeyframePressed(CKeyframeWidget *pKeyframe, const QMouseEvent *event)
{
    if (m_pEditingControls && pKeyframe && event)
        m_pEditingControls->GetSelectionControls()->OnKeyframePressed(pKeyframe, event);
}

void CRoamPanel::OnKeyframeDragged(CKeyframeWidget *pKeyframe)
{
    if (m_pEditingControls && pKeyframe)
        m_pEditingControls->GetSelectionControls()->OnKeyframeDragged(pKeyframe);
}

bool CRoamPanel::OnKeyframeReleased(CKeyframeWidget *pKeyframe, double tickTime)
{
    // Presses and drags are passed on without asking CanEdit, but the release asks it. A drag that
    // ends while the editor takes no edits therefore does not reach the controls.
    if (!m_pEditingControls || !pKeyframe || !m_pEditor->CanEdit())
        return false;
    return m_pEditingControls->GetSelectionControls()->OnKeyframeReleased(pKeyframe, tickTime);
}

// Sets the panel's time to that of the keyframe. This is refused during playback; otherwise the
// result is that of SetTimeAndUpdate, so it is false when a handler refuses the time.
bool CRoamPanel::OnKeyframeActivated(CKeyframeWidget *pKeyframe)
{
    if (!pKeyframe || RoamWidgetUtils::IsPlaying())
        return false;
    return SetTimeAndUpdate(pKeyframe->GetTime(), false);
}

void CRoamPanel::OnKeyframeDeletePressed(CKeyframeWidget *pKeyframe)
{
    if (m_pEditingControls)
        m_pEditingControls->OnKeyframeDeletePressed(pKeyframe);
}

// The scheme is looked up by the row's name on each call. If the strip is hidden or the scheme
// cannot be found, the result is false and spans is left as the caller passed it.
bool CRoamPanel::GetKeyFrameTransactionTimeSpans(
    CGanttChartRowWidget *pRow, std::vector<std::tuple<double, double, QColor>> &spans)
{
    const CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!m_speedStrip.IsShown() || !pRow || !pRoamSchemeManager)
        return false;
    const std::shared_ptr<CRoamScheme> pRoamScheme =
        m_pEditor->FindScheme(SchemeRows::NameOf(pRow));
    return pRoamScheme && m_speedStrip.GetSpans(pRow, *pRoamScheme, *pRoamSchemeManager, spans);
}

// Passes on time changes that start in the page, without asking for an immediate update.
// SetTimeAndUpdate reports its own.
void CRoamPanel::OnCurrentTimeChanged(double time)
{
    if (m_pEditor->IsEditingEnabled() && !m_settingTime)
        SendTimeChangedEvent(time, false);
}

// With editing off the selection has no influence and the keyframe keeps its own look. With
// editing on, name and time together decide between selected and normal.
IRoamPanelHooks::KeyframeLook CRoamPanel::GetKeyframeLook(const CKeyframeWidget *pKeyframe) const
{
    if (!pKeyframe || !m_pEditor->IsEditingEnabled())
        return KeyframeLook::Own;
    return m_pSelection->Contains(SchemeRows::NameOf(pKeyframe), pKeyframe->GetTime())
               ? KeyframeLook::Selected
               : KeyframeLook::Normal;
}

// Repaints the rows of the schemes named, whether editing is on or not; a name may have no row any
// more, hence the null test. update only schedules the repaint, so repeated changes are drawn
// together.
void CRoamPanel::OnKeyframeSelectionChanged(const QStringList &schemes)
{
    for (const QString &name : schemes) {
        if (CGanttChartRowWidget *pRow = m_pRows->FindGanttRow(name))
            pRow->update();
    }
    if (m_pEditor->IsEditingEnabled())
        m_roamPanelEvent.OnKeyframeSelectionChanged();
}

bool CRoamPanel::GetSightStripSpans(const CGanttChartRowWidget *pRow, int from, int to, float zoom,
                                    std::vector<std::tuple<double, double, QColor>> &spans)
{
    return m_sightStrip.IsShown() && pRow
           && m_sightStrip.GetSpans(SchemeRows::NameOf(pRow), from, to, zoom, spans);
}

// Tells the host about the current scheme only when it differs from the one reported or noted
// last. Callers can therefore call this after any step that might have changed it.
void CRoamPanel::NotifyCurrentSchemeChanged()
{
    if (!m_pEditor->IsEditingEnabled())
        return;
    const std::shared_ptr<CRoamScheme> pRoamScheme = CurrentScheme();
    // Compared by owner: a scheme that died since was current all the same.
    const std::weak_ptr<CRoamScheme> none;
    // True only if the pointer never had an owner or was reset. Say scheme A was current, has been
    // destroyed, and now no scheme is current: lock() gives null and so does CurrentScheme, which
    // would look like no change. The expired pointer still differs from an empty one by owner, so
    // wasNone is false and the host is told.
    const bool wasNone =
        !m_pLastCurrentScheme.owner_before(none) && !none.owner_before(m_pLastCurrentScheme);
    if (pRoamScheme ? pRoamScheme == m_pLastCurrentScheme.lock() : wasNone)
        return;
    // Stored before the event, so that a handler which leads back here compares with the new
    // scheme and does not report it a second time.
    m_pLastCurrentScheme = pRoamScheme;
    m_roamPanelEvent.OnCurrentSchemeChanged(pRoamScheme.get());
}

void CRoamPanel::SelectTreeRow(int nRow)
{
    // The current row is set first, because ClickTreeItem reports the scheme of whichever row is
    // current at that moment.
    m_pRows->SetCurrentRow(nRow);
    ClickTreeItem(nRow);
}

void CRoamPanel::OnSchemeRowInserted(const QString &name, int nRow)
{
    // The host is told of the scheme before the row is selected, so it knows the scheme by the
    // time it hears that it is current.
    m_roamPanelEvent.CreateRoamScheme(m_pEditor->FindScheme(name).get());
    SelectTreeRow(nRow);
}

// If the removed row was current, a neighbour is selected: removing row 2 passes true for a row
// above, removing row 0 passes false. Otherwise the selection stays, and the notification has an
// effect only if the current scheme did change.
void CRoamPanel::OnSchemeRowRemoved(CRoamScheme *pRoamScheme, int nRow, bool wasCurrent)
{
    m_roamPanelEvent.DeleteRoamScheme(pRoamScheme);
    if (wasCurrent)
        SelectAfterRemoval(nRow, nRow > 0);
    else
        NotifyCurrentSchemeChanged();
}

void CRoamPanel::OnSchemeRenamed(const QString &fromName, const QString &toName)
{
    // The rename is complete by now, so the scheme is found under its new name and the old one is
    // passed along for the host to match.
    if (m_pEditor->IsEditingEnabled())
        m_roamPanelEvent.RenameRoamScheme(m_pEditor->FindScheme(toName).get(), fromName);
}

// Worked out anew from the tree's current row on each call. The panel itself keeps only a weak
// pointer to the scheme last noted, so it does not keep a removed scheme alive.
std::shared_ptr<CRoamScheme> CRoamPanel::CurrentScheme() const
{
    return m_pEditor->FindScheme(GetCurrentSchemeName());
}

} // namespace quilo
