// SPDX-License-Identifier: BSD-3-Clause
#include "RoamPanel.h"
#include "RoamSchemeManagerPage.h"
#include "RoamSchemeToolsWidget.h"
#include "RoamTreeItem.h"
#include "TestSupport.h"

#include <pelta/DebugMessageMgr.h>

#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

#include <memory>

using namespace quilo;
using testsupport::DescribeColour;

namespace {

using testsupport::Button;

// These are the channels of #5291DD, the colour in the style sheet that
// viewIsConfiguredForOneSchemePerRow expects. The two values have to change together, or the
// painted-pixel test compares against a colour the view no longer uses.
const QColor kSelectionColour(0x52, 0x91, 0xDD);

// A roam panel holding only a scheme tree page, initialised while the page is
// the panel's direct child, as the panel itself does it.
struct Fixture
{
    // Owns the whole widget tree. The page is a child of this panel, so it is deleted along with
    // it.
    std::unique_ptr<CRoamPanel> panel;
    // Borrowed pointer, valid only while the panel lives; it must not be deleted separately.
    CRoamSchemeManagerPage *page = nullptr;
};

// Builds a shown panel whose tree has one top-level row per name, in the given order, so {"P",
// "Q", "R"} puts "R" at row 2. Without names the model stays empty.
std::unique_ptr<Fixture> MakeFixture(const QStringList &names = {})
{
    auto fixture = std::make_unique<Fixture>();
    fixture->panel = std::make_unique<CRoamPanel>(nullptr, nullptr);
    fixture->page = new CRoamSchemeManagerPage(fixture->panel.get(), nullptr);
    // Has to come before the rows are added, because the page has no tree model until Initialize
    // has built one.
    fixture->page->Initialize();
    for (const QString &name : names)
        fixture->page->GetTreeModel()->appendRow(new CRoamTreeItem(name, nullptr));
    // 300 lies above the page's minimum width of 240, so the requested width is not clamped and
    // the geometry tests work with a known size of 300 by 400.
    fixture->page->resize(300, 400);
    fixture->panel->resize(300, 400);
    fixture->panel->show();
    return fixture;
}

// The style shades the selection a little (a light gradient over the colour).
bool NearSelectionColour(const QColor &colour)
{
    // Largest difference allowed in each channel. Red 0x52 is 82, so 66 to 98 passes; green passes
    // from 129 to 161 and blue from 205 to 237. White fails at once, its red being 173 away.
    constexpr int kShading = 16;
    return qAbs(colour.red() - kSelectionColour.red()) <= kShading
           && qAbs(colour.green() - kSelectionColour.green()) <= kShading
           && qAbs(colour.blue() - kSelectionColour.blue()) <= kShading;
}

} // namespace

// The tests fall into two groups. The first checks the page itself: its model, view settings,
// geometry, clicks and the order in which Initialize creates its children. The second checks the
// tool bar below the list, mainly that its buttons reach the panel. That link depends on the
// parent chain from bar to page to panel, so several tests build the chain by hand to vary it.
class TestRoamSchemeManagerPage : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void initialisedPageHasAnEmptyOneColumnModelAndNoHeader();
    void viewIsConfiguredForOneSchemePerRow();
    void listStartsFiftyPixelsDownWithTheToolBarRightUnderIt();
    void pageHintsFortyByZeroButStaysAtLeast240Wide();
    void clickingARowEmitsItsRow();
    void clickingBelowTheLastRowEmitsNothing();
    void selectedRowIsPaintedInTheSelectionBlue();
    void clickingAnotherRowLeavesOnlyThatOneSelected();
    void newTreeItemHasNoGanttRowAndTheStandardType();
    void initializeStopsAtTheFirstChildThatCannotBeCreated_data();
    void initializeStopsAtTheFirstChildThatCannotBeCreated();

    void toolBarButtonsSitTogetherAtTheLeft();
    void toolBarButtonsLeadToThePanelsSchemeSlots();
    void toolBarIconsAreDrawnAtBothScales();
    void toolBarStopsAtTheFirstChildThatCannotBeCreated_data();
    void toolBarStopsAtTheFirstChildThatCannotBeCreated();
    void toolBarDirectlyUnderThePanelFindsNoPanel();
    void pageInitialisedInsideTheSplitterGivesItsBarNoPanel();
};

void TestRoamSchemeManagerPage::cleanup()
{
    // Qt Test calls cleanup after each test function and after each data row. The test's local
    // fixture or panel is already destroyed by then, so a window found here has outlived its test.
    VERIFY_NO_WINDOW_LEFT();
}

void TestRoamSchemeManagerPage::initialisedPageHasAnEmptyOneColumnModelAndNoHeader()
{
    auto fixture = MakeFixture();
    QStandardItemModel *model = fixture->page->GetTreeModel();
    QTreeView *view = fixture->page->GetTreeView();

    QVERIFY(model);
    QVERIFY(view);
    // The page as parent ties the model's lifetime to it; the view only refers to the model and
    // does not own it.
    QCOMPARE(model->parent(), fixture->page);
    QCOMPARE(view->model(), model);
    // A default QStandardItemModel has no columns, so a count of 1 with no rows shows that the
    // column was set up explicitly rather than by adding an item.
    QCOMPARE(model->columnCount(), 1);
    QCOMPARE(model->rowCount(), 0);
    QVERIFY(view->isHeaderHidden());
}

void TestRoamSchemeManagerPage::viewIsConfiguredForOneSchemePerRow()
{
    auto fixture = MakeFixture();
    QTreeView *view = fixture->page->GetTreeView();

    QCOMPARE(fixture->page->objectName(), QStringLiteral("RoamSchemeManagerPage"));
    QCOMPARE(view->objectName(), QStringLiteral("RoamSchemeManagerPageTreeView"));
    QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(view->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!view->rootIsDecorated());
    // Compared as an exact string, so even a change of spacing in the style sheet fails here.
    QCOMPARE(view->styleSheet(),
             QStringLiteral("QTreeView::item::selected{background-color:#5291DD;}"));
    QCOMPARE(fixture->page->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    // With an Ignored policy a layout disregards the height hint and gives the page whatever
    // height is available, which is why a hinted height of 0 does not collapse it.
    QCOMPARE(fixture->page->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);
}

void TestRoamSchemeManagerPage::listStartsFiftyPixelsDownWithTheToolBarRightUnderIt()
{
    auto fixture = MakeFixture();
    QTreeView *view = fixture->page->GetTreeView();
    auto *toolBar = fixture->page->findChild<CRoamSchemeToolsWidget *>();
    QVERIFY(toolBar);

    // The layout may be applied only when events are processed, so the position is polled. Once it
    // holds, the remaining geometry can be compared directly.
    QTRY_COMPARE(view->geometry().top(), 50);
    QCOMPARE(view->x(), 0);
    QCOMPARE(view->width(), fixture->page->width());
    // QRect::bottom() is the last row of pixels inside the rectangle, hence the + 1. A view at top
    // 50 and 300 high ends at 349, and the bar must start at 350 with no gap.
    QCOMPARE(toolBar->geometry().top(), view->geometry().bottom() + 1);
    // Together with the check above, this shows that list and bar fill everything below the first
    // 50 pixels; in a page 400 high the bar ends at 399.
    QCOMPARE(toolBar->geometry().bottom(), fixture->page->rect().bottom());
}

void TestRoamSchemeManagerPage::pageHintsFortyByZeroButStaysAtLeast240Wide()
{
    auto fixture = MakeFixture();

    QCOMPARE(fixture->page->sizeHint(), QSize(40, 0));
    QCOMPARE(fixture->page->minimumWidth(), 240);
    // QWidget::resize keeps to the minimum size, so asking for 100 yields 240. The hint of 40 is
    // likewise overruled by the minimum.
    fixture->page->resize(100, 300);
    QCOMPARE(fixture->page->width(), 240);
}

void TestRoamSchemeManagerPage::clickingARowEmitsItsRow()
{
    auto fixture = MakeFixture({"P", "Q", "R"});
    QTreeView *view = fixture->page->GetTreeView();
    QSignalSpy clicks(fixture->page, &CRoamSchemeManagerPage::OnClickTreeItem);
    // Row rectangles and mouse events are dependable only once the window is exposed, so the click
    // tests wait for this before asking for positions.
    QVERIFY(QTest::qWaitForWindowExposed(fixture->panel.get()));

    // visualRect answers in viewport coordinates. The click is therefore sent to the viewport and
    // not to the view, whose origin can differ.
    const QRect third = view->visualRect(fixture->page->GetTreeModel()->index(2, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, third.center());

    QCOMPARE(clicks.count(), 1);
    // First argument of the first emission: the zero-based row, so the third item reports 2.
    QCOMPARE(clicks.at(0).at(0).toInt(), 2);
}

void TestRoamSchemeManagerPage::clickingBelowTheLastRowEmitsNothing()
{
    auto fixture = MakeFixture({"P", "Q", "R"});
    QTreeView *view = fixture->page->GetTreeView();
    QSignalSpy clicks(fixture->page, &CRoamSchemeManagerPage::OnClickTreeItem);
    QVERIFY(QTest::qWaitForWindowExposed(fixture->panel.get()));

    const QRect last = view->visualRect(fixture->page->GetTreeModel()->index(2, 0));
    // Lands where a fourth row would end. If the last row covers y 40 to 59, its height is 20 and
    // the click goes to y 79.
    const QPoint below(last.center().x(), last.bottom() + last.height());
    // Keeps the test meaningful: a click outside the viewport would also emit nothing, and the
    // count of 0 would then prove nothing about empty space.
    QVERIFY(view->viewport()->rect().contains(below));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, below);

    QCOMPARE(clicks.count(), 0);
}

void TestRoamSchemeManagerPage::selectedRowIsPaintedInTheSelectionBlue()
{
    auto fixture = MakeFixture({"P", "Q"});
    QTreeView *view = fixture->page->GetTreeView();
    QVERIFY(QTest::qWaitForWindowExposed(fixture->panel.get()));
    const QRect second = view->visualRect(fixture->page->GetTreeModel()->index(1, 0));

    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    // Renders the viewport into an image after the click, so the colour is read from what the
    // style sheet really paints and not from a palette value.
    const QImage image = view->viewport()->grab().toImage();

    // Right of the text, where only the item's background is painted.
    const QPoint selected(second.right() - 4, second.center().y());
    // Same x as the selected sample but in row 0, so the two pixels differ only in the row they
    // belong to.
    const QPoint unselected(
        selected.x(), view->visualRect(fixture->page->GetTreeModel()->index(0, 0)).center().y());
    QVERIFY2(NearSelectionColour(image.pixelColor(selected)),
             qPrintable(QStringLiteral("selected row pixel (%1, %2) is %3")
                            .arg(selected.x())
                            .arg(selected.y())
                            .arg(DescribeColour(image.pixelColor(selected)))));
    // The counterpart check: without it, a view painted blue all over would pass.
    QVERIFY2(!NearSelectionColour(image.pixelColor(unselected)),
             qPrintable(QStringLiteral("unselected row pixel (%1, %2) is the selection blue")
                            .arg(unselected.x())
                            .arg(unselected.y())));
}

void TestRoamSchemeManagerPage::clickingAnotherRowLeavesOnlyThatOneSelected()
{
    auto fixture = MakeFixture({"P", "Q", "R"});
    QTreeView *view = fixture->page->GetTreeView();
    QStandardItemModel *model = fixture->page->GetTreeModel();
    QVERIFY(QTest::qWaitForWindowExposed(fixture->panel.get()));

    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(model->index(0, 0)).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(model->index(2, 0)).center());

    // The whole list is compared, so the test fails both when row 0 stays selected and when row 2
    // was not picked up.
    QCOMPARE(view->selectionModel()->selectedRows(), QModelIndexList{model->index(2, 0)});
}

void TestRoamSchemeManagerPage::newTreeItemHasNoGanttRowAndTheStandardType()
{
    // The item belongs to no model, so everything checked below comes from its constructor and the
    // QStandardItem defaults.
    CRoamTreeItem item(QStringLiteral("P"), nullptr);

    QCOMPARE(item.text(), QStringLiteral("P"));
    QCOMPARE(item.GetGanttChartRowWidget(), nullptr);
    // The item keeps the base class's type value, so type() cannot tell it apart from a plain
    // QStandardItem; code that needs the difference has to cast.
    QCOMPARE(item.type(), int(QStandardItem::Type));
    QVERIFY(item.isEditable());
    QVERIFY(item.isSelectable());
}

void TestRoamSchemeManagerPage::initializeStopsAtTheFirstChildThatCannotBeCreated_data()
{
    QTest::addColumn<QByteArray>("className"); // of the creation that fails
    QTest::addColumn<QStringList>("warnings"); // posted after "parent cannot be null"
    QTest::addColumn<bool>("viewBuilt");
    QTest::addColumn<bool>("toolBarBuilt");
    QTest::addColumn<bool>("layoutBuilt");

    // The rows follow the creation order: view, tool bar, layout, model. Each failure leaves the
    // earlier children in place and the later ones missing, so the true values grow from left to
    // right by one per row.
    QTest::newRow("tree view") << QByteArray("QTreeView") << QStringList{"m_pTreeView为空"} << false
                               << false << false;
    QTest::newRow("tool bar") << QByteArray("quilo::CRoamSchemeToolsWidget")
                              << QStringList{"m_pToolsWidget为空"} << true << false << false;
    QTest::newRow("layout") << QByteArray("QVBoxLayout") << QStringList{"pVLayout为空"} << true
                            << true << false;
    // The only row with two warnings: the model is built in a step of its own, which reports the
    // failed creation before Initialize reports the failed step.
    QTest::newRow("tree model") << QByteArray("QStandardItemModel")
                                << QStringList{"m_pTreeModel为空", "BuildTreeModel失败"} << true
                                << true << true;
}

void TestRoamSchemeManagerPage::initializeStopsAtTheFirstChildThatCannotBeCreated()
{
    QFETCH(QByteArray, className);
    QFETCH(QStringList, warnings);
    QFETCH(bool, viewBuilt);
    QFETCH(bool, toolBarBuilt);
    QFETCH(bool, layoutBuilt);
    CRoamPanel panel(nullptr, nullptr);
    auto *page = new CRoamSchemeManagerPage(&panel, nullptr);
    // Capture and failure are set up after the page is constructed, so they affect only
    // Initialize. Both are scoped and end before the panel is destroyed.
    pelta::DebugWarningCapture capture;
    testsupport::ScopedCreationFailure failure(className);

    QVERIFY(!page->Initialize());

    QCOMPARE(capture.Texts(), QStringList{"parent cannot be null"} + warnings);
    QCOMPARE(page->GetTreeView() != nullptr, viewBuilt);
    QCOMPARE(page->findChild<CRoamSchemeToolsWidget *>() != nullptr, toolBarBuilt);
    QCOMPARE(page->layout() != nullptr, layoutBuilt);
    // Holds in each row because the model is created last, so no earlier failure can leave one
    // behind.
    QVERIFY(!page->GetTreeModel());
    // The minimum width does not depend on Initialize succeeding; it is there even when the very
    // first child fails.
    QCOMPARE(page->minimumWidth(), 240);
}

void TestRoamSchemeManagerPage::toolBarButtonsSitTogetherAtTheLeft()
{
    auto fixture = MakeFixture();
    auto *toolBar = fixture->page->findChild<CRoamSchemeToolsWidget *>();
    QPushButton *add = Button(toolBar, "AddAnimationBtn");
    QPushButton *remove = Button(toolBar, "RemoveAnimationBtn");
    QVERIFY(add);
    QVERIFY(remove);
    QTRY_VERIFY(toolBar->isVisible());

    QCOMPARE(toolBar->objectName(), QStringLiteral("AnimationToolsWidget"));
    QCOMPARE(add->x(), 0);
    // right() is the last pixel inside the button, so + 1 means the buttons touch. With the add
    // button at x 0 and 24 wide, the remove button starts at 24.
    QCOMPARE(remove->x(), add->geometry().right() + 1);
    QCOMPARE(add->geometry().center().y(), toolBar->rect().center().y());
    QCOMPARE(remove->geometry().center().y(), toolBar->rect().center().y());
    for (QPushButton *button : {add, remove}) {
        QVERIFY(button->isFlat());
        QVERIFY(button->text().isEmpty());
        QVERIFY(button->toolTip().isEmpty());
        QCOMPARE(button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(button->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        // With neither text nor tool tip, the icon is all that identifies a button, so a missing
        // one would leave it blank.
        QVERIFY(!button->icon().isNull());
    }
}

void TestRoamSchemeManagerPage::toolBarButtonsLeadToThePanelsSchemeSlots()
{
    auto fixture = MakeFixture();
    CRoamPanel *panel = fixture->panel.get();
    auto *toolBar = fixture->page->findChild<CRoamSchemeToolsWidget *>();
    QPushButton *add = Button(toolBar, "AddAnimationBtn");
    QPushButton *remove = Button(toolBar, "RemoveAnimationBtn");

    // Each disconnect succeeds only for a connection that was there.
    QVERIFY(QObject::disconnect(add, &QAbstractButton::clicked, panel, &CRoamPanel::OnAddScheme));
    // The null slot matches any slot of the panel. Since the expected connection was just removed,
    // success here would mean that a click also reached some other panel slot. The order of the
    // two calls matters.
    QVERIFY(!QObject::disconnect(add, &QAbstractButton::clicked, panel, nullptr));
    QVERIFY(
        QObject::disconnect(remove, &QAbstractButton::clicked, panel, &CRoamPanel::OnDeleteScheme));
    QVERIFY(!QObject::disconnect(remove, &QAbstractButton::clicked, panel, nullptr));
}

void TestRoamSchemeManagerPage::toolBarIconsAreDrawnAtBothScales()
{
    QCOMPARE(QImage(":/Resource/task/add.png").size(), QSize(16, 16));
    QCOMPARE(QImage(":/Resource/task/add@2x.png").size(), QSize(32, 32));
    // One pixel taller than wide, and the double-scale image keeps that ratio: 16 by 17 becomes 32
    // by 34. An image missing from the resources would load as null and fail with an empty size.
    QCOMPARE(QImage(":/Resource/task/remove.png").size(), QSize(16, 17));
    QCOMPARE(QImage(":/Resource/task/remove@2x.png").size(), QSize(32, 34));
}

void TestRoamSchemeManagerPage::toolBarStopsAtTheFirstChildThatCannotBeCreated_data()
{
    QTest::addColumn<QByteArray>("className"); // of the creation that fails
    QTest::addColumn<int>("nth");              // which creation of that class fails
    QTest::addColumn<QString>("warning");      // posted after "parent cannot be null"
    QTest::addColumn<bool>("addConnected");    // the add button exists and leads to the panel
    QTest::addColumn<bool>("removeConnected"); // the same for the remove button

    // The bar creates and connects the add button, then the remove button, then the layout. Both
    // buttons share a class, so nth tells them apart: 1 stops before either exists, 2 leaves the
    // add button working.
    QTest::newRow("add button") << QByteArray("QPushButton") << 1 << "pAddBtn为空" << false
                                << false;
    QTest::newRow("remove button")
        << QByteArray("QPushButton") << 2 << "pRemoveBtn为空" << true << false;
    QTest::newRow("layout") << QByteArray("QHBoxLayout") << 1 << "pHBoxLayout为空" << true << true;
}

void TestRoamSchemeManagerPage::toolBarStopsAtTheFirstChildThatCannotBeCreated()
{
    QFETCH(QByteArray, className);
    QFETCH(int, nth);
    QFETCH(QString, warning);
    QFETCH(bool, addConnected);
    QFETCH(bool, removeConnected);
    CRoamPanel panel(nullptr, nullptr);
    auto *page = new CRoamSchemeManagerPage(&panel, nullptr);
    // Made by hand under an uninitialised page. This gives the bar the parent chain it needs while
    // keeping the page's own creations out of the failure count.
    auto *toolBar = new CRoamSchemeToolsWidget(page);
    pelta::DebugWarningCapture capture;
    testsupport::ScopedCreationFailure failure(className, nth);

    QVERIFY(!toolBar->Initialize());

    QCOMPARE(capture.Texts(), (QStringList{"parent cannot be null", warning}));
    // The layout is created last, so no row ends with one, although the buttons may already be
    // connected.
    QVERIFY(!toolBar->layout());
    QPushButton *add = Button(toolBar, "AddAnimationBtn");
    QPushButton *remove = Button(toolBar, "RemoveAnimationBtn");
    QCOMPARE(add != nullptr, addConnected);
    QCOMPARE(remove != nullptr, removeConnected);
    // Each disconnect succeeds only for a connection that was there.
    if (add)
        QVERIFY(
            QObject::disconnect(add, &QAbstractButton::clicked, &panel, &CRoamPanel::OnAddScheme));
    if (remove)
        QVERIFY(QObject::disconnect(remove, &QAbstractButton::clicked, &panel,
                                    &CRoamPanel::OnDeleteScheme));
}

void TestRoamSchemeManagerPage::toolBarDirectlyUnderThePanelFindsNoPanel()
{
    CRoamPanel panel(nullptr, nullptr);
    auto *toolBar = new CRoamSchemeToolsWidget(&panel);
    pelta::DebugWarningCapture warnings;

    QVERIFY(!toolBar->Initialize());

    // No creation fails here, so "parent cannot be null" is absent. The bar looks for the panel in
    // its parent's parent, and a bar placed directly in the panel has something else there.
    QCOMPARE(warnings.Texts(), QStringList{"pRoamPanel为空"});
    QPushButton *add = Button(toolBar, "AddAnimationBtn");
    QVERIFY(add);
    // The lookup comes between the two buttons: the add button already exists when it fails, and
    // the remove button is never reached.
    QVERIFY(!Button(toolBar, "RemoveAnimationBtn"));
    QVERIFY(!toolBar->layout());
    // A null receiver and null slot match any connection of the signal, so a false result means
    // clicking the button leads nowhere.
    QVERIFY(!QObject::disconnect(add, &QAbstractButton::clicked, nullptr, nullptr));
}

void TestRoamSchemeManagerPage::pageInitialisedInsideTheSplitterGivesItsBarNoPanel()
{
    CRoamPanel panel(nullptr, nullptr);
    auto *splitter = new QSplitter(&panel);
    auto *page = new CRoamSchemeManagerPage(&panel, nullptr);
    // addWidget reparents the page to the splitter. The bar's parent's parent is then the splitter
    // and no longer the panel, which is why the page has to be initialised before it is moved.
    splitter->addWidget(page);
    pelta::DebugWarningCapture warnings;

    // The bar's failure leaves the page's own result alone.
    QVERIFY(page->Initialize());

    // Unlike a bar that cannot be created, which makes Initialize fail, a bar that exists but
    // finds no panel costs just this warning, and the page goes on to build its layout and model.
    QCOMPARE(warnings.Texts(), QStringList{"pRoamPanel为空"});
    auto *toolBar = page->findChild<CRoamSchemeToolsWidget *>();
    QPushButton *add = Button(toolBar, "AddAnimationBtn");
    QVERIFY(add);
    QVERIFY(!QObject::disconnect(add, &QAbstractButton::clicked, nullptr, nullptr));
    // The page itself is complete.
    QVERIFY(page->GetTreeModel());
}

// Supplies main with an application object and runs the private slots. The moc output is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestRoamSchemeManagerPage)
#include "tst_roamschememanagerpage.moc"
