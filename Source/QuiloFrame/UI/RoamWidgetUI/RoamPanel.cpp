#include "RoamPanel.h"

#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeTiming.h"
#include "KeyframeToolsWidget.h"
#include "KeyframeWidget.h"
#include "PlayStatusManager.h"
#include "PlayerWidget.h"
#include "RoamEditCommand.h"
#include "RoamSchemeManagerPage.h"
#include "RoamTreeItem.h"
#include "RoamWidgetUtils.h"
#include "SchemeRowAligner.h"
#include "SchemeTreeView.h"
#include "TimelineNavigator.h"

#include <QuiloRoam/RoamSchemeManager.h>
#include <pelta/ChildCreation.h>
#include <pelta/DebugMessageMgr.h>
#include <pelta/IUiDocument.h>
#include <pelta/MathUtils.h>

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopedValueRollback>
#include <QKeyEvent>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QUndoStack>
#include <QUuid>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <optional>
#include <utility>

namespace quilo {

namespace {
constexpr int kMinimumHeight = 170;
constexpr char kSplitterStyleSheet[] = "QSplitter::handle { background-color: rgb(230, 230, 230) }";
constexpr int kSchemeNameRole = Qt::UserRole + 1;
// The panel's user texts, translated in the panel's context.
constexpr char kTextContext[] = "quilo::CRoamPanel";
constexpr char kMessageTitle[] = QT_TRANSLATE_NOOP("quilo::CRoamPanel", "提示");
constexpr char kNoSchemeForKeyframeText[] =
    QT_TRANSLATE_NOOP("quilo::CRoamPanel", "关键帧创建失败，请选择动画重新创建。");
// What the panel passes for every marker it builds from the store.
constexpr quint32 kKeyframeKind = 1;
constexpr bool kKeyframeTimeChangedFlag = false;

// Highlight modes of ChangeGantRowWidgetDraw.
constexpr int kHighlightRow = 0;
constexpr int kClearRowHighlight = 1;

// %1: the scheme name in quotes.
constexpr char kDeleteQuestionText[] = QT_TRANSLATE_NOOP("quilo::CRoamPanel", "是否删除%1");
constexpr char kEmptyNameText[] = QT_TRANSLATE_NOOP("quilo::CRoamPanel", "方案名不能为空!");
constexpr char kNameTakenText[] = QT_TRANSLATE_NOOP("quilo::CRoamPanel", "%1和已有的方案名字重复");

// Keyframe editing.
constexpr char kNoSchemeForDeleteText[] =
    QT_TRANSLATE_NOOP("quilo::CRoamPanel", "关键帧删除失败，请选择动画。");
constexpr char kNothingDeletedText[] =
    QT_TRANSLATE_NOOP("quilo::CRoamPanel", "当前时间没有关键帧，未删除任何关键帧。");
// The marker's drop tolerance: a keyframe this close to the current time is the one
// the delete button deletes.
constexpr double kDeleteTolerance = 0.01;
// The speed strip's jump mark reaches this many pixels either side of its keyframe,
// past the marker's own 9, so that it shows beside the diamond.
constexpr int kJumpMarkHalfWidth = 12;
constexpr double kDefaultDrivingSpeed = 60.0; // km/h
constexpr double kKilometresPerHourPerMetrePerSecond = 3.6;
constexpr double kMaximumDrivingSpeed = 1000.0; // km/h, the dialog's upper end

// "2.4", "3.0", "12.55": a time as an undo text shows it.
QString TimeText(double time)
{
    QString text = QString::number(time, 'f', 2);
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo while the focus is in the panel.
// Taken when Qt asks whether a key is a shortcut, so that they win over shortcuts
// of the same keys elsewhere in the window (the host's Edit menu, on the same stack)
// instead of clashing with them; an editor inside the panel (a row being renamed)
// claims them for itself first.
class CUndoKeys : public QObject
{
public:
    CUndoKeys(QWidget *pPanel, std::function<void()> undo, std::function<void()> redo)
        : QObject(pPanel), m_undo(std::move(undo)), m_redo(std::move(redo))
    {
        pPanel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        auto *pKeyEvent = static_cast<QKeyEvent *>(event);
        const int key = pKeyEvent->key();
        const Qt::KeyboardModifiers modifiers = pKeyEvent->modifiers() & ~Qt::KeypadModifier;
        const bool undo = key == Qt::Key_Z && modifiers == Qt::ControlModifier;
        const bool redo = (key == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
                          || (key == Qt::Key_Y && modifiers == Qt::ControlModifier);
        if (!undo && !redo)
            return QObject::eventFilter(watched, event);
        pKeyEvent->accept();
        (undo ? m_undo : m_redo)();
        return true;
    }

private:
    std::function<void()> m_undo;
    std::function<void()> m_redo;
};

// The part of a widget that the scroll area around it shows, in the widget's
// coordinates; empty when it is not shown or lies in no scroll area.
QRect ShownPart(const QWidget *pWidget)
{
    if (!pWidget->isVisible())
        return QRect();
    for (const QWidget *pParent = pWidget->parentWidget(); pParent;
         pParent = pParent->parentWidget()) {
        if (auto *pArea = qobject_cast<const QAbstractScrollArea *>(pParent)) {
            const QWidget *pViewport = pArea->viewport();
            return QRect(pWidget->mapFrom(pViewport, QPoint(0, 0)), pViewport->size())
                   & pWidget->rect();
        }
    }
    return QRect();
}

// The spans that reach into the times from .. to, in their order: speed spans,
// the first speedCount, one after the other, then the jump marks.
TimeSpans SpansBetween(const TimeSpans &spans, size_t speedCount, double from, double to)
{
    TimeSpans between;
    const auto speedEnd = spans.begin() + std::ptrdiff_t(speedCount);
    auto span = std::lower_bound(spans.begin(), speedEnd, from,
                                 [](const auto &s, double time) { return std::get<1>(s) < time; });
    for (; span != speedEnd && std::get<0>(*span) <= to; ++span)
        between.push_back(*span);
    for (span = speedEnd; span != spans.end(); ++span) {
        if (std::get<1>(*span) >= from && std::get<0>(*span) <= to)
            between.push_back(*span);
    }
    return between;
}

// A missing status object counts as stopped.
bool IsPlaying()
{
    const CPlayStatusManager *pStatusMgr = CPlayStatusManager::GetInstance();
    return pStatusMgr && pStatusMgr->IsPlaying();
}

bool AreValidTimes(const std::map<double, CameraPositionParam> &keyframes)
{
    for (const auto &keyframe : keyframes) {
        if (!std::isfinite(keyframe.first) || keyframe.first < 0.0)
            return false;
    }
    return true;
}

// Shows a modal box parented to the panel. Scheme names come from users and
// files, so the text is always plain: a name like "<b>x</b>" reads as typed.
QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon,
                                           const QString &text,
                                           QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, QCoreApplication::translate(kTextContext, kMessageTitle), text, buttons,
                    parent);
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
    m_pUndoStack = new QUndoStack(this);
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
    // Steps recorded against the schemes held before make no sense after a load.
    m_pUndoStack->clear();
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
    NotifyCurrentSchemeChanged();
    return true;
}

bool CRoamPanel::SaveData()
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    return pRoamSchemeManager && pRoamSchemeManager->Save();
}

bool CRoamPanel::SetTimeAndUpdate(double currentTime, bool isUpdateImmediately)
{
    // The page keeps its time then; the host learns that this one was refused.
    if (!std::isfinite(currentTime))
        return false;
    if (m_pKeyframeManagerPage) {
        // Reported once below, with the caller's flag.
        const QScopedValueRollback<bool> settingTime(m_settingTime, true);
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
    if (!index.isValid()) {
        QMessageBox::information(this, tr(kMessageTitle), tr(kNoSchemeForKeyframeText),
                                 QMessageBox::Ok,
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
    if (!m_keyframeEditingEnabled || IsPlaying())
        return false;
    const std::shared_ptr<CRoamScheme> pRoamScheme = pRoamSchemeManager->Item(schemeName);
    if (!pRoamScheme) {
        PELTA_DEBUG_WARN(L"pRoamScheme为空");
        return false;
    }
    std::optional<CameraPositionParam> before;
    const auto found = pRoamScheme->GetSchemeData().find(time);
    if (found != pRoamScheme->GetSchemeData().end())
        before = found->second;

    // The host's handler writes the keyframe with its viewport's camera.
    m_roamPanelEvent.CreateKeyFrame(pRoamScheme.get(), time);

    const auto written = pRoamScheme->GetSchemeData().find(time);
    if (written == pRoamScheme->GetSchemeData().end())
        return false;
    const CameraPositionParam after = written->second;
    ShowKeyframeWidget(schemeName, time);
    if (before && *before == after)
        return true;
    const QString text = before ? tr("Replace keyframe at %1 s").arg(TimeText(time))
                                : tr("Capture keyframe at %1 s").arg(TimeText(time));
    m_pUndoStack->push(new CRoamEditCommand(
        text, [this, schemeName, time, after] { ApplySetKeyframe(schemeName, time, after); },
        [this, schemeName, time, before] {
            if (before)
                ApplySetKeyframe(schemeName, time, *before);
            else
                ApplyRemoveKeyframe(schemeName, time);
        },
        true));
    return true;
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
    if (m_keyframeEditingEnabled) {
        m_roamPanelEvent.CreateRoamScheme(pRoamScheme.get());
        PushInsertScheme(pRoamScheme, pRoamSchemeManager->IndexOf(name), pRoamTreeItem->row(), true,
                         tr("Add scheme \"%1\"").arg(name));
    }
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
        const QString question = tr(kDeleteQuestionText).arg(Quoted(name));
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
        if (m_keyframeEditingEnabled) {
            // The undo step removes the scheme and picks the neighbour itself.
            PushRemoveScheme(pCurRoamTreeItem->data(kSchemeNameRole).toString());
            return;
        }
        pGantChartWidget->Clear(pCurGanttRowWidget);
        pRoamSchemeManager->Remove(name);
        pTreeModel->removeRow(nRow, parent);
    }
    SelectAfterRemoval(hasCurrent ? nRow : -1, hasRowAbove);
}

void CRoamPanel::SelectAfterRemoval(int nRow, bool hadRowAbove)
{
    QTreeView *pTreeView = m_pRoamSchemeManagerPage->GetTreeView();
    QStandardItemModel *pTreeModel = m_pRoamSchemeManagerPage->GetTreeModel();
    if (!pTreeView || !pTreeModel)
        return;
    // The neighbour is looked up after the removal: the row above, else the
    // row that moved up into the deleted one's place.
    QModelIndex chosen;
    if (hadRowAbove)
        chosen = pTreeModel->index(nRow - 1, 0);
    else if (nRow >= 0)
        chosen = pTreeModel->index(nRow, 0);
    CRoamTreeItem *pRoamTreeItem = nullptr;
    if (chosen.isValid()) {
        pTreeView->setCurrentIndex(chosen);
        pRoamTreeItem = dynamic_cast<CRoamTreeItem *>(pTreeModel->itemFromIndex(chosen));
    }
    NotifyCurrentSchemeChanged();
    if (!pRoamTreeItem) {
        PELTA_DEBUG_WARN(L"pRoamTreeItem为空。");
        return;
    }
    ChangeGantRowWidgetDraw(pRoamTreeItem, kHighlightRow);
}

bool CRoamPanel::SendTimeChangedEvent(double currentTime, bool isUpdateImmediately)
{
    // The result tells whether every handler took the time.
    if (!m_keyframeEditingEnabled)
        return true;
    return m_roamPanelEvent.OnCurrentTimeChanged(currentTime, isUpdateImmediately);
}

bool CRoamPanel::SendTimeChangedEvent(double currentTime)
{
    return SendTimeChangedEvent(currentTime, false);
}

void CRoamPanel::TreeViewItemChanged(QStandardItem *item)
{
    if (!item || m_applyingEdit)
        return;
    const QString oldName = item->data(kSchemeNameRole).toString();
    // A step being undone or redone moves the current row, and the tree commits an
    // editor left open then: recording that rename as a step would delete the one
    // running. The typed name is dropped, as when the editor is closed with Escape.
    if (CRoamEditCommand::IsRunning()) {
        const QScopedValueRollback<bool> applying(m_applyingEdit, true);
        item->setText(oldName);
        return;
    }
    const QString newName = item->text();
    if (newName.trimmed().isEmpty()) {
        ShowMessageBox(this, QMessageBox::Information, tr(kEmptyNameText), QMessageBox::Ok);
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
        if (m_keyframeEditingEnabled) {
            m_roamPanelEvent.RenameRoamScheme(pRoamScheme.get(), oldName);
            m_pUndoStack->push(new CRoamEditCommand(
                tr("Rename scheme \"%1\" to \"%2\"").arg(oldName, newName),
                [this, oldName, newName] { ApplyRenameScheme(oldName, newName); },
                [this, oldName, newName] { ApplyRenameScheme(newName, oldName); }, true));
        }
        return;
    }
    const QString taken = tr(kNameTakenText).arg(Quoted(newName));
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
    NotifyCurrentSchemeChanged();
}

void CRoamPanel::OnCreateKeyFrameClicked()
{
    CreateKeyFrame(GetTickCount());
}

void CRoamPanel::OnDeleteKeyFrameClicked()
{
    if (!CanEdit())
        return;
    const std::shared_ptr<CRoamScheme> pRoamScheme = CurrentScheme();
    if (!pRoamScheme) {
        ShowMessageBox(this, QMessageBox::Information, tr(kNoSchemeForDeleteText), QMessageBox::Ok);
        return;
    }
    // The keyframe nearest the current time within the tolerance.
    const double now = GetTickCount();
    const std::map<double, CameraPositionParam> &keyframes = pRoamScheme->GetSchemeData();
    auto nearest = keyframes.end();
    for (auto it = keyframes.lower_bound(now - kDeleteTolerance);
         it != keyframes.end() && pelta::MathUtils::IsEqual(it->first, now, kDeleteTolerance);
         ++it) {
        if (nearest == keyframes.end()
            || std::fabs(it->first - now) < std::fabs(nearest->first - now))
            nearest = it;
    }
    if (nearest == keyframes.end()) {
        ShowMessageBox(this, QMessageBox::Information, tr(kNothingDeletedText), QMessageBox::Ok);
        return;
    }
    PushDeleteKeyframe(pRoamScheme->GetName(), nearest->first, nearest->second);
}

bool CRoamPanel::SetKeyframeEditingEnabled(bool enabled)
{
    if (enabled == m_keyframeEditingEnabled)
        return true;
    m_keyframeEditingEnabled = enabled;
    if (enabled) {
        ConnectEditing();
        m_pLastCurrentScheme = CurrentScheme();
    } else {
        DisconnectEditing();
        // Nothing may be undone while the Parts' behaviour holds.
        m_pUndoStack->clear();
    }
    return true;
}

bool CRoamPanel::IsKeyframeEditingEnabled() const
{
    return m_keyframeEditingEnabled;
}

bool CRoamPanel::SetSpeedStripShown(bool shown)
{
    if (shown != m_speedStripShown) {
        m_speedStripShown = shown;
        RepaintRows();
    }
    return true;
}

bool CRoamPanel::IsSpeedStripShown() const
{
    return m_speedStripShown;
}

RoamPanelEvent *CRoamPanel::GetRoamPanelEvent()
{
    return &m_roamPanelEvent;
}

QUndoStack *CRoamPanel::GetUndoStack() const
{
    return m_pUndoStack;
}

QString CRoamPanel::GetCurrentSchemeName() const
{
    if (!m_pRoamSchemeManagerPage || !m_pRoamSchemeManagerPage->GetTreeView())
        return QString();
    const QModelIndex current = m_pRoamSchemeManagerPage->GetTreeView()->currentIndex();
    return current.isValid() ? current.data(kSchemeNameRole).toString() : QString();
}

bool CRoamPanel::SetCurrentSchemeName(const QString &name)
{
    QStandardItemModel *pTreeModel =
        m_pRoamSchemeManagerPage ? m_pRoamSchemeManagerPage->GetTreeModel() : nullptr;
    if (!pTreeModel || name.isEmpty())
        return false;
    for (int nRow = 0; nRow < pTreeModel->rowCount(); ++nRow) {
        const QStandardItem *pItem = pTreeModel->item(nRow, 0);
        if (pItem && pItem->data(kSchemeNameRole).toString() == name) {
            // As a click on the row does: current, and the only highlighted one.
            SelectTreeRow(nRow);
            return true;
        }
    }
    return false;
}

bool CRoamPanel::RetimeScheme(const QString &schemeName, double metresPerSecond)
{
    if (!CanEdit() || !std::isfinite(metresPerSecond) || metresPerSecond <= 0.0)
        return false;
    const std::shared_ptr<CRoamScheme> pRoamScheme = FindScheme(schemeName);
    if (!pRoamScheme || pRoamScheme->GetSchemeData().size() < 2)
        return false;
    const std::map<double, CameraPositionParam> before = pRoamScheme->GetSchemeData();
    const std::map<double, CameraPositionParam> after = RetimedKeyframes(before, metresPerSecond);
    if (!AreValidTimes(after))
        return false;
    if (after == before)
        return true;
    const QString text = tr("Retime \"%1\" to %2 km/h")
                             .arg(schemeName)
                             .arg(metresPerSecond * kKilometresPerHourPerMetrePerSecond, 0, 'f', 1);
    m_pUndoStack->push(new CRoamEditCommand(
        text, [this, schemeName, after] { ApplyKeyframes(schemeName, after); },
        [this, schemeName, before] { ApplyKeyframes(schemeName, before); }, false));
    return FindScheme(schemeName) && FindScheme(schemeName)->GetSchemeData() == after;
}

bool CRoamPanel::MoveKeyframe(const QString &schemeName, double fromTime, double toTime)
{
    if (!CanEdit() || !std::isfinite(toTime) || toTime < 0.0)
        return false;
    const std::shared_ptr<CRoamScheme> pRoamScheme = FindScheme(schemeName);
    if (!pRoamScheme)
        return false;
    const std::map<double, CameraPositionParam> &keyframes = pRoamScheme->GetSchemeData();
    if (!keyframes.count(fromTime) || (toTime != fromTime && keyframes.count(toTime)))
        return false;
    if (toTime == fromTime)
        return true;
    m_pUndoStack->push(new CRoamEditCommand(
        tr("Move keyframe %1 s \u2192 %2 s").arg(TimeText(fromTime), TimeText(toTime)),
        [this, schemeName, fromTime, toTime] { ApplyMoveKeyframe(schemeName, fromTime, toTime); },
        [this, schemeName, fromTime, toTime] { ApplyMoveKeyframe(schemeName, toTime, fromTime); },
        false));
    return FindScheme(schemeName) && FindScheme(schemeName)->GetSchemeData().count(toTime) == 1;
}

bool CRoamPanel::AddSchemeWithKeyframes(const QString &name,
                                        const std::map<double, CameraPositionParam> &keyframes)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!CanEdit() || !m_pRoamSchemeManagerPage || !m_pRoamSchemeManagerPage->GetTreeModel()
        || !m_pKeyframeManagerPage || !m_pKeyframeManagerPage->GetGanttChartWidget())
        return false;
    if (name.isEmpty() || !pRoamSchemeManager->CheckName(name) || !AreValidTimes(keyframes))
        return false;
    const std::shared_ptr<CRoamScheme> pRoamScheme = pRoamSchemeManager->Create(name);
    if (!pRoamScheme)
        return false;
    if (!pRoamSchemeManager->SetKeyframes(name, keyframes)) {
        pRoamSchemeManager->Remove(name);
        return false;
    }
    const int nTreeRow = m_pRoamSchemeManagerPage->GetTreeModel()->rowCount();
    ShowInsertedScheme(nTreeRow, pRoamScheme);
    PushInsertScheme(
        pRoamScheme, pRoamSchemeManager->IndexOf(name), nTreeRow, true,
        tr("Add scheme \"%1\" with %n keyframe(s)", nullptr, int(keyframes.size())).arg(name));
    return true;
}

void CRoamPanel::OnKeyframeTimeChanged(CKeyframeWidget *pKeyframe, double time, bool flag)
{
    Q_UNUSED(flag)
    if (!pKeyframe || !CanEdit())
        return;
    const QString name = SchemeNameOf(pKeyframe);
    const std::shared_ptr<CRoamScheme> pRoamScheme = FindScheme(name);
    const double fromTime = pKeyframe->GetTime();
    if (!pRoamScheme || fromTime == time)
        return;
    // A press and release that did not move the marker is a click, not a move.
    float zoom = 1.0f;
    if (RoamWidgetUtils::GetZoomLevel(pKeyframe, zoom)
        && pKeyframe->x()
               == RoamWidgetUtils::GetTimeLocalPosition(fromTime, zoom) - pKeyframe->width() / 2)
        return;
    const std::map<double, CameraPositionParam> &keyframes = pRoamScheme->GetSchemeData();
    if (!keyframes.count(fromTime) || keyframes.count(time)) {
        // Refused (the tick holds a keyframe already): back to the stored time.
        pKeyframe->UpdatePosition();
        return;
    }
    m_pUndoStack->push(new CRoamEditCommand(
        tr("Move keyframe %1 s \u2192 %2 s").arg(TimeText(fromTime), TimeText(time)),
        [this, name, fromTime, time] { ApplyMoveKeyframe(name, fromTime, time); },
        [this, name, fromTime, time] { ApplyMoveKeyframe(name, time, fromTime); }, false));
}

void CRoamPanel::OnKeyframeDeletePressed(CKeyframeWidget *pKeyframe)
{
    if (!pKeyframe || !CanEdit())
        return;
    // Run once the marker's key event is done: deleting the marker inside it would
    // pull it from under the event's delivery.
    const QPointer<CKeyframeWidget> pMarker = pKeyframe;
    QMetaObject::invokeMethod(
        this, [this, pMarker] { DeleteKeyframeOf(pMarker); }, Qt::QueuedConnection);
}

void CRoamPanel::DeleteKeyframeOf(CKeyframeWidget *pKeyframe)
{
    if (!pKeyframe || !CanEdit())
        return;
    const std::shared_ptr<CRoamScheme> pRoamScheme = FindScheme(SchemeNameOf(pKeyframe));
    if (!pRoamScheme)
        return;
    const auto found = pRoamScheme->GetSchemeData().find(pKeyframe->GetTime());
    if (found != pRoamScheme->GetSchemeData().end())
        PushDeleteKeyframe(pRoamScheme->GetName(), found->first, found->second);
}

void CRoamPanel::PushDeleteKeyframe(const QString &name, double time,
                                    const CameraPositionParam &camera)
{
    m_pUndoStack->push(new CRoamEditCommand(
        tr("Delete keyframe at %1 s").arg(TimeText(time)),
        [this, name, time] { ApplyRemoveKeyframe(name, time); },
        [this, name, time, camera] { ApplySetKeyframe(name, time, camera); }, false));
}

bool CRoamPanel::GetKeyFrameTransactionTimeSpans(
    CGanttChartRowWidget *pRow, std::vector<std::tuple<double, double, QColor>> &spans)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!m_speedStripShown || !pRow || !pRoamSchemeManager)
        return false;
    const std::shared_ptr<CRoamScheme> pRoamScheme = FindScheme(SchemeNameOf(pRow));
    float zoom = 1.0f;
    if (!pRoamScheme || !RoamWidgetUtils::GetZoomLevel(pRow, zoom))
        return false;
    // Every change of the store advances its revision: the spans of the rows stay
    // valid until then, at the zoom level they were made for.
    if (m_spanCacheStore != pRoamSchemeManager
        || m_spanCacheRevision != pRoamSchemeManager->GetRevision()) {
        m_spanCache.clear();
        m_spanCacheStore = pRoamSchemeManager;
        m_spanCacheRevision = pRoamSchemeManager->GetRevision();
    }
    TimeRulerConfiguration config;
    RoamWidgetUtils::GetTimeRulerConfiguration(zoom, config);
    const double secondsPerPixel = double(config.tickDuration) / config.tickSpacing;
    RowSpans &cached = m_spanCache[pRow];
    if (cached.zoom != zoom || cached.scheme != pRoamScheme.get()) {
        cached.zoom = zoom;
        cached.scheme = pRoamScheme.get();
        cached.spans =
            SpeedStripSpans(pRoamScheme->GetSchemeData(), kJumpMarkHalfWidth * secondsPerPixel);
        cached.speedCount = std::max<size_t>(pRoamScheme->GetSchemeData().size(), 1) - 1;
    }
    // A row a thousand keyframes long shows a few of them: only the spans on screen
    // are worth painting. A row off screen (rendered into an image) gets them all.
    const QRect visible = ShownPart(pRow);
    if (visible.isEmpty())
        spans = cached.spans;
    else
        spans = SpansBetween(cached.spans, cached.speedCount, visible.left() * secondsPerPixel,
                             (visible.right() + 1) * secondsPerPixel);
    return true;
}

void CRoamPanel::OnCurrentTimeChanged(double time)
{
    if (m_keyframeEditingEnabled && !m_settingTime)
        SendTimeChangedEvent(time, false);
}

bool CRoamPanel::CanEdit() const
{
    return m_keyframeEditingEnabled && !IsPlaying() && CRoamSchemeManager::GetInstance();
}

void CRoamPanel::ConnectEditing()
{
    if (m_pKeyframeManagerPage) {
        if (auto *pPlayerWidget = m_pKeyframeManagerPage->findChild<CPlayerWidget *>()) {
            m_editingConnections << connect(
                pPlayerWidget, &CPlayerWidget::PlayClicked, this, [this] {
                    const std::shared_ptr<CRoamScheme> pRoamScheme = CurrentScheme();
                    m_roamPanelEvent.PlayRoam(false, pRoamScheme.get(), this);
                });
            m_editingConnections << connect(pPlayerWidget, &CPlayerWidget::PauseClicked, this,
                                            [this] { m_roamPanelEvent.PauseRoam(); });
            m_editingConnections << connect(pPlayerWidget, &CPlayerWidget::StopClicked, this,
                                            [this] { m_roamPanelEvent.StopRoam(); });
        }
    }
    if (m_pRoamSchemeManagerPage) {
        if (QTreeView *pTreeView = m_pRoamSchemeManagerPage->GetTreeView()) {
            pTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
            m_editingConnections << connect(pTreeView, &QWidget::customContextMenuRequested, this,
                                            &CRoamPanel::ShowSchemeContextMenu);
        }
    }
    m_pUndoKeys = new CUndoKeys(this, [this] { Undo(); }, [this] { Redo(); });
}

void CRoamPanel::DisconnectEditing()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_editingConnections))
        disconnect(connection);
    m_editingConnections.clear();
    delete m_pUndoKeys;
    m_pUndoKeys = nullptr;
    if (m_pRoamSchemeManagerPage && m_pRoamSchemeManagerPage->GetTreeView())
        m_pRoamSchemeManagerPage->GetTreeView()->setContextMenuPolicy(Qt::DefaultContextMenu);
}

void CRoamPanel::Undo()
{
    if (CanEdit())
        m_pUndoStack->undo();
}

void CRoamPanel::Redo()
{
    if (CanEdit())
        m_pUndoStack->redo();
}

void CRoamPanel::ShowSchemeContextMenu(const QPoint &pos)
{
    QTreeView *pTreeView = m_pRoamSchemeManagerPage->GetTreeView();
    if (!pTreeView)
        return;
    const QModelIndex index = pTreeView->indexAt(pos);
    if (!index.isValid() || !CanEdit())
        return;
    const QString name = index.data(kSchemeNameRole).toString();
    QMenu menu(this);
    QAction *pRetime = menu.addAction(tr("Retime to a Driving Speed..."));
    pRetime->setEnabled(FindScheme(name) && FindScheme(name)->GetSchemeData().size() >= 2);
    if (menu.exec(pTreeView->viewport()->mapToGlobal(pos)) != pRetime)
        return;
    bool accepted = false;
    const double kilometresPerHour =
        QInputDialog::getDouble(this, tr("Retime \"%1\"").arg(name), tr("Driving speed (km/h):"),
                                kDefaultDrivingSpeed, 0.1, kMaximumDrivingSpeed, 1, &accepted);
    if (accepted)
        RetimeScheme(name, kilometresPerHour / kKilometresPerHourPerMetrePerSecond);
}

void CRoamPanel::NotifyCurrentSchemeChanged()
{
    if (!m_keyframeEditingEnabled)
        return;
    const std::shared_ptr<CRoamScheme> pRoamScheme = CurrentScheme();
    // Compared by owner: a scheme that died since was current all the same.
    const std::weak_ptr<CRoamScheme> none;
    const bool wasNone =
        !m_pLastCurrentScheme.owner_before(none) && !none.owner_before(m_pLastCurrentScheme);
    if (pRoamScheme ? pRoamScheme == m_pLastCurrentScheme.lock() : wasNone)
        return;
    m_pLastCurrentScheme = pRoamScheme;
    m_roamPanelEvent.OnCurrentSchemeChanged(pRoamScheme.get());
}

void CRoamPanel::SelectTreeRow(int nRow)
{
    QTreeView *pTreeView = m_pRoamSchemeManagerPage->GetTreeView();
    QStandardItemModel *pTreeModel = m_pRoamSchemeManagerPage->GetTreeModel();
    if (!pTreeView || !pTreeModel)
        return;
    pTreeView->setCurrentIndex(pTreeModel->index(nRow, 0));
    ClickTreeItem(nRow);
}

void CRoamPanel::RepaintSpans(CGanttChartRowWidget *pRow)
{
    // Markers repaint where they come, go and move; only the strip spans the row.
    if (m_speedStripShown)
        pRow->update();
}

void CRoamPanel::RepaintRows()
{
    CGanttChartWidget *pChart =
        m_pKeyframeManagerPage ? m_pKeyframeManagerPage->GetGanttChartWidget() : nullptr;
    if (!pChart)
        return;
    const QList<CGanttChartRowWidget *> rows = pChart->findChildren<CGanttChartRowWidget *>();
    for (CGanttChartRowWidget *pRow : rows)
        pRow->update();
}

CRoamTreeItem *CRoamPanel::FindTreeItem(const QString &name) const
{
    QStandardItemModel *pTreeModel =
        m_pRoamSchemeManagerPage ? m_pRoamSchemeManagerPage->GetTreeModel() : nullptr;
    if (!pTreeModel || name.isEmpty())
        return nullptr;
    for (int i = 0; i < pTreeModel->rowCount(); ++i) {
        QStandardItem *pItem = pTreeModel->item(i, 0);
        if (pItem && pItem->data(kSchemeNameRole).toString() == name)
            return dynamic_cast<CRoamTreeItem *>(pItem);
    }
    return nullptr;
}

CGanttChartRowWidget *CRoamPanel::FindGanttRow(const QString &name) const
{
    const CRoamTreeItem *pItem = FindTreeItem(name);
    return pItem ? pItem->GetGanttChartRowWidget() : nullptr;
}

std::shared_ptr<CRoamScheme> CRoamPanel::FindScheme(const QString &name) const
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!pRoamSchemeManager || name.isEmpty())
        return nullptr;
    return pRoamSchemeManager->Item(name);
}

std::shared_ptr<CRoamScheme> CRoamPanel::CurrentScheme() const
{
    return FindScheme(GetCurrentSchemeName());
}

QString CRoamPanel::SchemeNameOf(const CKeyframeWidget *pKeyframe) const
{
    return SchemeNameOf(qobject_cast<const CGanttChartRowWidget *>(pKeyframe->parentWidget()));
}

QString CRoamPanel::SchemeNameOf(const CGanttChartRowWidget *pRow) const
{
    const CRoamTreeItem *pItem = pRow ? pRow->GetRoamTreeItem() : nullptr;
    return pItem ? pItem->data(kSchemeNameRole).toString() : QString();
}

void CRoamPanel::RebuildKeyframeWidgets(CGanttChartRowWidget *pRow,
                                        const std::map<double, CameraPositionParam> &keyframes)
{
    QList<CKeyframeWidget *> markers;
    pRow->GetKeyframeWidgets(markers);
    qDeleteAll(markers);
    for (const auto &keyframe : keyframes) {
        pRow->AddKeyframeWidget(keyframe.first, NewKeyframeId(), kKeyframeKind,
                                kKeyframeTimeChangedFlag);
    }
    RepaintSpans(pRow);
}

void CRoamPanel::PushRemoveScheme(const QString &name)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    const std::shared_ptr<CRoamScheme> pRoamScheme = FindScheme(name);
    const CRoamTreeItem *pItem = FindTreeItem(name);
    if (!pRoamSchemeManager || !pRoamScheme || !pItem)
        return;
    const int nStoreIndex = pRoamSchemeManager->IndexOf(name);
    const int nTreeRow = pItem->row();
    m_pUndoStack->push(new CRoamEditCommand(
        tr("Delete scheme \"%1\"").arg(name), [this, name] { ApplyRemoveScheme(name); },
        [this, nStoreIndex, nTreeRow, pRoamScheme] {
            ApplyInsertScheme(nStoreIndex, nTreeRow, pRoamScheme);
        },
        false));
}

void CRoamPanel::PushInsertScheme(const std::shared_ptr<CRoamScheme> &pRoamScheme, int nStoreIndex,
                                  int nTreeRow, bool alreadyDone, const QString &text)
{
    const QString name = pRoamScheme->GetName();
    m_pUndoStack->push(new CRoamEditCommand(
        text,
        [this, nStoreIndex, nTreeRow, pRoamScheme] {
            ApplyInsertScheme(nStoreIndex, nTreeRow, pRoamScheme);
        },
        [this, name] { ApplyRemoveScheme(name); }, alreadyDone));
}

bool CRoamPanel::ApplySetKeyframe(const QString &name, double time,
                                  const CameraPositionParam &camera)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!pRoamSchemeManager || !pRoamSchemeManager->SetKeyframe(name, time, camera))
        return false;
    ShowKeyframeWidget(name, time);
    return true;
}

void CRoamPanel::ShowKeyframeWidget(const QString &name, double time)
{
    CGanttChartRowWidget *pRow = FindGanttRow(name);
    if (!pRow)
        return;
    if (!pRow->FindKeyframeWidget(time)) {
        pRow->KeepInTimeOrder(pRow->AddKeyframeWidget(time, NewKeyframeId(), kKeyframeKind,
                                                      kKeyframeTimeChangedFlag));
    }
    RepaintSpans(pRow);
}

bool CRoamPanel::ApplyRemoveKeyframe(const QString &name, double time)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!pRoamSchemeManager || !pRoamSchemeManager->RemoveKeyframe(name, time))
        return false;
    if (CGanttChartRowWidget *pRow = FindGanttRow(name)) {
        delete pRow->FindKeyframeWidget(time);
        RepaintSpans(pRow);
    }
    return true;
}

bool CRoamPanel::ApplyMoveKeyframe(const QString &name, double fromTime, double toTime)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!pRoamSchemeManager || !pRoamSchemeManager->MoveKeyframe(name, fromTime, toTime))
        return false;
    if (CGanttChartRowWidget *pRow = FindGanttRow(name)) {
        if (CKeyframeWidget *pKeyframe = pRow->FindKeyframeWidget(fromTime)) {
            pKeyframe->SetTime(toTime);
            pKeyframe->UpdatePosition();
            pRow->KeepInTimeOrder(pKeyframe);
        }
        RepaintSpans(pRow);
    }
    return true;
}

bool CRoamPanel::ApplyKeyframes(const QString &name,
                                const std::map<double, CameraPositionParam> &keyframes)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!pRoamSchemeManager || !pRoamSchemeManager->SetKeyframes(name, keyframes))
        return false;
    if (CGanttChartRowWidget *pRow = FindGanttRow(name))
        RebuildKeyframeWidgets(pRow, keyframes);
    return true;
}

bool CRoamPanel::ApplyInsertScheme(int nStoreIndex, int nTreeRow,
                                   const std::shared_ptr<CRoamScheme> &pRoamScheme)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    QStandardItemModel *pTreeModel =
        m_pRoamSchemeManagerPage ? m_pRoamSchemeManagerPage->GetTreeModel() : nullptr;
    CGanttChartWidget *pChart =
        m_pKeyframeManagerPage ? m_pKeyframeManagerPage->GetGanttChartWidget() : nullptr;
    if (!pRoamSchemeManager || !pTreeModel || !pChart)
        return false;
    if (!pRoamSchemeManager->Insert(nStoreIndex, pRoamScheme))
        return false;
    ShowInsertedScheme(nTreeRow, pRoamScheme);
    return true;
}

void CRoamPanel::ShowInsertedScheme(int nTreeRow, const std::shared_ptr<CRoamScheme> &pRoamScheme)
{
    QStandardItemModel *pTreeModel = m_pRoamSchemeManagerPage->GetTreeModel();
    CGanttChartWidget *pChart = m_pKeyframeManagerPage->GetGanttChartWidget();
    const QString name = pRoamScheme->GetName();
    nTreeRow = qBound(0, nTreeRow, pTreeModel->rowCount());
    CGanttChartRowWidget *pRow = pChart->InsertRowWidget(nTreeRow);
    auto *pRoamTreeItem = new CRoamTreeItem(name, pRow);
    pRoamTreeItem->setData(name, kSchemeNameRole);
    {
        const QScopedValueRollback<bool> applying(m_applyingEdit, true);
        pTreeModel->insertRow(nTreeRow, pRoamTreeItem);
    }
    if (pRow) {
        pRow->SetRoamTreeItem(pRoamTreeItem);
        RebuildKeyframeWidgets(pRow, pRoamScheme->GetSchemeData());
    }
    m_roamPanelEvent.CreateRoamScheme(pRoamScheme.get());
    SelectTreeRow(nTreeRow);
}

bool CRoamPanel::ApplyRemoveScheme(const QString &name)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    CRoamTreeItem *pItem = FindTreeItem(name);
    const std::shared_ptr<CRoamScheme> pRoamScheme = FindScheme(name);
    QStandardItemModel *pTreeModel = pItem ? pItem->model() : nullptr;
    CGanttChartWidget *pChart =
        m_pKeyframeManagerPage ? m_pKeyframeManagerPage->GetGanttChartWidget() : nullptr;
    if (!pRoamSchemeManager || !pTreeModel || !pRoamScheme || !pChart)
        return false;
    const int nRow = pItem->row();
    const bool wasCurrent = GetCurrentSchemeName() == name;
    pChart->Clear(pItem->GetGanttChartRowWidget());
    pRoamSchemeManager->Remove(name);
    pTreeModel->removeRow(nRow);
    m_roamPanelEvent.DeleteRoamScheme(pRoamScheme.get());
    if (wasCurrent)
        SelectAfterRemoval(nRow, nRow > 0);
    else
        NotifyCurrentSchemeChanged();
    return true;
}

bool CRoamPanel::ApplyRenameScheme(const QString &fromName, const QString &toName)
{
    CRoamTreeItem *pItem = FindTreeItem(fromName);
    const std::shared_ptr<CRoamScheme> pRoamScheme = FindScheme(fromName);
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!pItem || !pRoamScheme || !pRoamSchemeManager->CheckName(toName))
        return false;
    pRoamScheme->SetName(toName);
    {
        const QScopedValueRollback<bool> applying(m_applyingEdit, true);
        pItem->setData(toName, kSchemeNameRole);
        pItem->setText(toName);
    }
    m_roamPanelEvent.RenameRoamScheme(pRoamScheme.get(), fromName);
    return true;
}

} // namespace quilo
