// SPDX-License-Identifier: BSD-3-Clause
#include "TestSupport.h"

#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "RoamPanel.h"
#include "RoamSchemeManagerPage.h"
#include "RoamTreeItem.h"
#include "RoamWidgetUtils.h"
#include "TimeIndicatorWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

namespace testsupport {

// Builds shown panels and pages for tests, finds their parts and checks that what they display
// agrees with the scheme store. The free functions return widgets or plain values, with
// PanelDisagreement tying store, tree and Gantt rows together. MessageBoxDriver records and
// answers modal boxes, while FakeDockManager counts dock calls and keeps the docks given to it.
// The Scoped types replace a process-wide instance and put the previous one back on destruction,
// so nested ones must be destroyed in reverse order of creation.
std::unique_ptr<quilo::CRoamPanel> MakeShownPanel(pelta::IUiDocument *pUIDoc, bool load)
{
    auto pPanel = std::make_unique<quilo::CRoamPanel>(pUIDoc, nullptr);
    pPanel->Initialize();
    if (load)
        pPanel->LoadData();
    pPanel->resize(900, 300);
    pPanel->show();
    return pPanel;
}

// Searches the whole widget tree below the panel; the result still belongs to that tree, and is
// null when there is no such page.
quilo::CRoamSchemeManagerPage *SchemePage(quilo::CRoamPanel &panel)
{
    return panel.findChild<quilo::CRoamSchemeManagerPage *>();
}

quilo::CKeyframeManagerPage *KeyframePage(quilo::CRoamPanel &panel)
{
    return panel.findChild<quilo::CKeyframeManagerPage *>();
}

// Lists the rows in layout order. The panel must have a keyframe page with a chart, since both are
// dereferenced unchecked.
QList<quilo::CGanttChartRowWidget *> GanttRows(quilo::CRoamPanel &panel)
{
    QList<quilo::CGanttChartRowWidget *> rows;
    QLayout *pLayout = KeyframePage(panel)->GetGanttChartWidget()->layout();
    for (int i = 0; pLayout && i < pLayout->count(); ++i) {
        // Layout items that hold no widget, such as spacers, give a null pointer here, which the
        // cast passes on, so they are skipped.
        if (auto *pRow = qobject_cast<quilo::CGanttChartRowWidget *>(pLayout->itemAt(i)->widget()))
            rows.append(pRow);
    }
    return rows;
}

quilo::CTimeIndicatorWidget *Indicator(const quilo::CKeyframeManagerPage &page)
{
    return page.findChild<quilo::CTimeIndicatorWidget *>();
}

int IndicatorContentPosition(const quilo::CKeyframeManagerPage &page)
{
    const quilo::CTimeIndicatorWidget *pIndicator = Indicator(page);
    // Converts the indicator's centre, not its left edge; with x = 40 and width 19 the point
    // mapped is 40 + 9 = 49.
    return page.MapToTimeline(QPoint(pIndicator->x() + pIndicator->width() / 2, 0)).x();
}

QPushButton *Button(QWidget *parent, const char *name)
{
    return parent->findChild<QPushButton *>(QLatin1String(name));
}

std::unique_ptr<quilo::CKeyframeManagerPage> ShownKeyframeManagerPage(int width, int height)
{
    auto page = std::make_unique<quilo::CKeyframeManagerPage>(nullptr);
    page->Initialize();
    page->resize(width, height);
    page->show();
    // When the window is not exposed before the wait times out, the page is destroyed and the
    // caller gets null, so the result has to be checked.
    if (!QTest::qWaitForWindowExposed(page.get()))
        return nullptr;
    return page;
}

// Hosts the page inside the hooks widget that is also its constructor argument. Unlike
// ShownKeyframeManagerPage, it does not wait for the window to be exposed.
HookedPage HookedKeyframeManagerPage(int width, int height)
{
    HookedPage hooked;
    hooked.hooks = std::make_unique<PanelHooks>();
    hooked.page = new quilo::CKeyframeManagerPage(hooked.hooks.get());
    hooked.page->Initialize();
    auto *pLayout = new QVBoxLayout(hooked.hooks.get());
    // Without margins the page fills the full width and height asked for, instead of losing the
    // style's default border.
    pLayout->setContentsMargins(0, 0, 0, 0);
    // Adding the page to the layout makes it a child of the hooks widget, which then deletes it;
    // callers must not.
    pLayout->addWidget(hooked.page);
    hooked.hooks->resize(width, height);
    hooked.hooks->show();
    return hooked;
}

// Returns a description of the first mismatch found, or an empty string when everything agrees.
QString PanelDisagreement(quilo::CRoamPanel &panel)
{
    using namespace quilo;
    // Qt::UserRole is 256, so this is the role 257 named in the message below.
    constexpr int kSchemeNameRole = Qt::UserRole + 1;
    CRoamSchemeManager *pStore = CRoamSchemeManager::GetInstance();
    auto *pSchemePage = panel.findChild<CRoamSchemeManagerPage *>();
    auto *pKeyframePage = panel.findChild<CKeyframeManagerPage *>();
    if (!pStore || !pSchemePage || !pKeyframePage)
        return QStringLiteral("the panel has no store or no pages");
    std::vector<std::shared_ptr<CRoamScheme>> schemes;
    pStore->Items(schemes);
    QStandardItemModel *pModel = pSchemePage->GetTreeModel();
    CGanttChartWidget *pChart = pKeyframePage->GetGanttChartWidget();
    QLayout *pLayout = pChart->layout();
    // Applies any pending layout now, so the y positions read further down are current.
    pLayout->activate();
    const QList<CGanttChartRowWidget *> created = pChart->findChildren<CGanttChartRowWidget *>();
    const int count = int(schemes.size());
    // The counts are compared first because the loop uses one index for schemes, tree rows, layout
    // items and created rows alike.
    if (pModel->rowCount() != count || pLayout->count() != count || created.size() != count)
        return QStringLiteral("%1 schemes, %2 tree rows, %3 layout items, %4 Gantt rows")
            .arg(count)
            .arg(pModel->rowCount())
            .arg(pLayout->count())
            .arg(created.size());
    const float zoom = pKeyframePage->GetZoomLevel();
    for (int i = 0; i < count; ++i) {
        const QString name = schemes[size_t(i)]->GetName();
        auto *pItem = dynamic_cast<CRoamTreeItem *>(pModel->item(i));
        if (!pItem)
            return QStringLiteral("tree row %1 is no scheme row").arg(i);
        if (pItem->text() != name || pItem->data(kSchemeNameRole).toString() != name)
            return QStringLiteral("tree row %1 shows '%2' (role 257 '%3'), the store '%4'")
                .arg(i)
                .arg(pItem->text(), pItem->data(kSchemeNameRole).toString(), name);
        CGanttChartRowWidget *pRow = pItem->GetGanttChartRowWidget();
        if (!pRow || pRow->GetRoamTreeItem() != pItem)
            return QStringLiteral("tree row %1 and its Gantt row are not linked both ways").arg(i);
        // findChildren lists direct children in the order they were added, so created[i] checks
        // the creation order separately from the layout order.
        if (pLayout->itemAt(i)->widget() != pRow || created[i] != pRow)
            return QStringLiteral(
                       "the Gantt row of '%1' is not row %2 in layout and creation order")
                .arg(name)
                .arg(i);
        // Row 0 is expected at y = 1 and row 3 at 1 + 57 = 58. Rows that are not visible,
        // including those under a hidden ancestor, are not checked for position.
        if (pRow->isVisible() && pRow->y() != 1 + 19 * i)
            return QStringLiteral("Gantt row %1 stands at y = %2").arg(i).arg(pRow->y());
        QList<CKeyframeWidget *> markers;
        pRow->GetKeyframeWidgets(markers);
        const std::map<double, CameraPositionParam> &keyframes =
            schemes[size_t(i)]->GetSchemeData();
        if (markers.size() != int(keyframes.size()))
            return QStringLiteral("'%1' has %2 keyframes and %3 markers")
                .arg(name)
                .arg(keyframes.size())
                .arg(markers.size());
        int n = 0;
        // The map iterates by ascending time, so the markers must come back in that same order.
        for (const auto &keyframe : keyframes) {
            const CKeyframeWidget *pMarker = markers[n++];
            // The marker's left edge is expected 9 pixels before its time position: a position of
            // 100 requires x = 91.
            const int left = RoamWidgetUtils::GetTimeLocalPosition(keyframe.first, zoom) - 9;
            // Times must match exactly, so the message prints 17 significant digits, enough to
            // tell any two different doubles apart.
            if (pMarker->GetTime() != keyframe.first || pMarker->x() != left || pMarker->y() != 0
                || pMarker->isHidden())
                return QStringLiteral(
                           "marker %1 of '%2' shows %3 s at x = %4, expected %5 s at x = %6")
                    .arg(n - 1)
                    .arg(name)
                    .arg(pMarker->GetTime(), 0, 'g', 17)
                    .arg(pMarker->x())
                    .arg(keyframe.first, 0, 'g', 17)
                    .arg(left);
        }
    }
    return QString();
}

// Handles at most one box per call, and does nothing unless the active modal widget is a visible
// message box.
void MessageBoxDriver::Poll()
{
    auto *pBox = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!pBox || !pBox->isVisible())
        return;
    // Everything is copied before a button is clicked, because the click closes the box and may
    // lead to its destruction.
    ShownBox shown;
    shown.title = pBox->windowTitle();
    shown.text = pBox->text();
    shown.icon = pBox->icon();
    shown.buttons = pBox->standardButtons();
    for (QAbstractButton *pBoxButton : pBox->buttons())
        shown.buttonTexts.append(pBoxButton->text());
    shown.textFormat = pBox->textFormat();
    // This is the object name Qt gives the label showing the text; its format is recorded
    // separately from the one set on the box.
    if (auto *pLabel = pBox->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        shown.labelFormat = pLabel->textFormat();
    shown.parent = pBox->parentWidget();
    boxes.append(shown);

    // Queued answers are used up in order, one per box; once the queue is empty the answer is No.
    QMessageBox::StandardButton answer = QMessageBox::No;
    if (!m_answers.isEmpty())
        answer = m_answers.takeFirst();
    // A box without the chosen button gets its first button clicked instead: with only Ok present
    // and No as the answer, Ok is clicked. Without any button the box is rejected, so it still
    // closes.
    QAbstractButton *pButton = pBox->button(answer);
    if (!pButton && !pBox->buttons().isEmpty())
        pButton = pBox->buttons().first();
    if (pButton)
        pButton->click();
    else
        pBox->reject();
}

// The tolerance is inclusive and applies to each channel separately, alpha too: with 2, 100
// matches 102 but not 103.
bool SameColour(const QColor &actual, const QColor &expected, int tolerance)
{
    return qAbs(actual.red() - expected.red()) <= tolerance
           && qAbs(actual.green() - expected.green()) <= tolerance
           && qAbs(actual.blue() - expected.blue()) <= tolerance
           && qAbs(actual.alpha() - expected.alpha()) <= tolerance;
}

// Blends colour onto base as if base were opaque; the alpha of base is ignored and the result is
// opaque. With alpha 51 (0.2), 200 over 100 gives 40 + 80 = 120.
QColor Over(const QColor &colour, const QColor &base)
{
    const double a = colour.alphaF();
    const auto blend = [a](int top, int bottom) { return qRound(top * a + bottom * (1.0 - a)); };
    return QColor(blend(colour.red(), base.red()), blend(colour.green(), base.green()),
                  blend(colour.blue(), base.blue()));
}

// Alpha is written as an integer from 0 to 255, the same scale SameColour compares.
QString DescribeColour(const QColor &colour)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

ScopedHostWindow::ScopedHostWindow()
    : m_previous(pelta::IUiManager::Get()),
      m_uiManager(std::make_unique<pelta::MainWindowUiManager>(&m_window))
{
    m_window.resize(1000, 600);
}

ScopedHostWindow::~ScopedHostWindow()
{
    // The manager goes first, while the window it was given still exists. Setting the previous one
    // afterwards overrides whatever its destructor leaves registered.
    m_uiManager.reset();
    pelta::IUiManager::Set(m_previous);
}

ScopedUiManager::ScopedUiManager(pelta::IUiManager *pUiManager)
    : m_previous(pelta::IUiManager::Get())
{
    pelta::IUiManager::Set(pUiManager);
}

ScopedUiManager::~ScopedUiManager()
{
    pelta::IUiManager::Set(m_previous);
}

// Reports the deletion through the flag, if one was given; the flag must outlive the widget.
PlainWidget::~PlainWidget()
{
    if (m_pDeleted)
        *m_pDeleted = true;
}

// Returns a pointer the manager still owns, or null. If an id was registered twice, the earlier
// dock is found, as Register appends without checking for duplicates.
pelta::IDock *FakeDockManager::FindDock(const std::wstring &id) const
{
    for (const auto &entry : m_docks) {
        if (entry.first == id)
            return entry.second.get();
    }
    return nullptr;
}

pelta::OwnerPtr<pelta::IDock> FakeDockManager::CreateDock(const std::wstring &id,
                                                          const std::wstring &title)
{
    // Counted before the failure switch, so refused attempts are included.
    ++createCount;
    if (createFails)
        return {};
    return pelta::OwnerPtr<pelta::IDock>(new pelta::DockWidget(id, title));
}

void FakeDockManager::AddDock(pelta::OwnerPtr<pelta::IDock> dock, int area, int options)
{
    ++addCount;
    lastArea = area;
    lastOptions = options;
    if (addDestroysDock)
        return; // the owner pointer deletes the dock here
    // The raw pointer is taken before the move because argument evaluation order is unspecified:
    // dock may already be empty when GetId runs, but the object itself is still alive. A dock of
    // another type is registered under an empty id.
    auto *pDockWidget = dynamic_cast<pelta::DockWidget *>(dock.get());
    Register(pDockWidget ? pDockWidget->GetId() : std::wstring(), std::move(dock));
}

void FakeDockManager::Register(const std::wstring &id, pelta::OwnerPtr<pelta::IDock> dock)
{
    m_docks.emplace_back(id, std::move(dock));
}

ScopedStore::ScopedStore() : m_previous(quilo::CRoamSchemeManager::GetInstance())
{
    quilo::CRoamSchemeManager::SetInstance(this);
}

ScopedStore::~ScopedStore()
{
    // Runs before the base class part is torn down, so the registered instance is not left
    // pointing at a dying store.
    quilo::CRoamSchemeManager::SetInstance(m_previous);
}

// Gives each time a default camera position. Returns null, with no keyframes set, when Create
// yields no scheme.
std::shared_ptr<quilo::CRoamScheme> ScopedStore::AddScheme(const QString &name,
                                                           std::initializer_list<double> times)
{
    auto scheme = Create(name);
    if (scheme) {
        for (double time : times)
            scheme->SetKeyframe(time, quilo::CameraPositionParam());
    }
    return scheme;
}

bool ScopedStore::Load()
{
    ++loadCount;
    // Tests whether a result was set, not its value, so a forced false also returns here without
    // reaching the file.
    if (loadResult)
        return *loadResult;
    // The schemes a test added stand for the file's content.
    return GetFilePath().isEmpty() ? true : quilo::CRoamSchemeManager::Load();
}

// Unlike Load, this has no shortcut for an empty file path; without a forced result the base class
// always decides.
bool ScopedStore::Save() const
{
    ++saveCount;
    return saveResult ? *saveResult : quilo::CRoamSchemeManager::Save();
}

int ScopedStore::Items(std::vector<std::shared_ptr<quilo::CRoamScheme>> &schemes) const
{
    ++itemsCount;
    // A negative emptyItems selects the real list. Otherwise the caller's vector is replaced by
    // that many null pointers: 2 gives two nulls and returns 2, while 0 gives an empty vector.
    if (emptyItems < 0)
        return quilo::CRoamSchemeManager::Items(schemes);
    schemes.assign(static_cast<size_t>(emptyItems), nullptr);
    return emptyItems;
}

// Leaves no store registered during its lifetime, so code under test can be run without one.
ScopedNoStore::ScopedNoStore() : m_previous(quilo::CRoamSchemeManager::GetInstance())
{
    quilo::CRoamSchemeManager::SetInstance(nullptr);
}

ScopedNoStore::~ScopedNoStore()
{
    quilo::CRoamSchemeManager::SetInstance(m_previous);
}

} // namespace testsupport
