// SPDX-License-Identifier: BSD-3-Clause
#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "RoamPanel.h"
#include "RoamSchemeManagerPage.h"
#include "RoamTreeItem.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"
#include "TimeIndicatorWidget.h"

#include <pelta/DebugMessageMgr.h>

#include <QLayout>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

#include <limits>
#include <memory>
#include <set>

using namespace quilo;

namespace {

// Fills a test store with schemes, lets a CRoamPanel load them and checks the result in three
// places: the scheme tree, the Gantt rows and the keyframe markers. Initialize() has to come
// before LoadData(), which otherwise returns false without touching the store. Small helpers go
// through the panel's pages to reach rows, items and markers. Further tests call AddGanttChartRow
// directly with something missing, and place keyframes so late that their pixel position no longer
// fits a widget coordinate.
constexpr int kSchemeNameRole = Qt::UserRole + 1;

// The constructor alone leaves the panel without its pages; Initialize() adds them. The caller
// owns the panel, which therefore goes away before cleanup() looks for leftover windows.
std::unique_ptr<CRoamPanel> MakeInitializedPanel()
{
    auto panel = std::make_unique<CRoamPanel>(nullptr, nullptr);
    panel->Initialize();
    return panel;
}

// Searches the chart widget's children recursively. The tests use the index in this list as the
// row number in the tree. It needs a panel with pages.
QList<CGanttChartRowWidget *> GanttRows(CRoamPanel *panel)
{
    return testsupport::KeyframePage(*panel)
        ->GetGanttChartWidget()
        ->findChildren<CGanttChartRowWidget *>();
}

// Gives null both when the row does not exist and when the item there is of another type, so
// callers check before using it.
CRoamTreeItem *TreeItem(CRoamPanel *panel, int row)
{
    return dynamic_cast<CRoamTreeItem *>(
        testsupport::SchemePage(*panel)->GetTreeModel()->item(row));
}

// Wraps the out-parameter call so that the markers can be used in an expression; the row keeps the
// widgets.
QList<CKeyframeWidget *> Markers(CGanttChartRowWidget *row)
{
    QList<CKeyframeWidget *> markers;
    row->GetKeyframeWidgets(markers);
    return markers;
}

} // namespace

class TestRoamPanelLoad : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and each data row, when the test's local panel has already been
    // destroyed.
    void cleanup();
    void threeSchemesAppearInTheStoresOrderWithTheFirstCurrent();
    void everySchemeRowIsLinkedBothWaysToItsGanttRow();
    void keyframesBecomeMarkersInAscendingTime();
    void schemeWithoutKeyframesGetsAnEmptyLinkedRow();
    void emptyStoreLoadsNothing();
    void failedLoadReadsNoItems();
    void storeOfEmptyEntriesGivesAnEmptyTree();
    void noStoreLoadsNothing();
    void panelWithoutPagesLoadsNothing();

    void addGanttChartRowRefusesMissingArguments_data();
    void addGanttChartRowRefusesMissingArguments();
    void aRowThatCannotBeCreatedLeavesTheItemUnlinked();

    void keyframesPastTheEditorsReachStayOutOfSightAtEveryZoom_data();
    void keyframesPastTheEditorsReachStayOutOfSightAtEveryZoom();
};

void TestRoamPanelLoad::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestRoamPanelLoad::threeSchemesAppearInTheStoresOrderWithTheFirstCurrent()
{
    // Declared before the panel, so it is destroyed after it and remains in place for as long as
    // the panel lives.
    testsupport::ScopedStore store;
    store.AddScheme("P", {1.0});
    store.AddScheme("Q", {0.5, 2.0});
    store.AddScheme("R");
    auto panel = MakeInitializedPanel();

    QVERIFY(panel->LoadData());

    QStandardItemModel *model = testsupport::SchemePage(*panel)->GetTreeModel();
    QCOMPARE(model->rowCount(), 3);
    const QStringList names{"P", "Q", "R"};
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(model->item(row)->text(), names[row]);
        // The name is stored twice, as the shown text and under this role; both must be filled by
        // the load.
        QCOMPARE(model->item(row)->data(kSchemeNameRole).toString(), names[row]);
    }
    QCOMPARE(testsupport::SchemePage(*panel)->GetTreeView()->currentIndex(), model->index(0, 0));
    const QList<CGanttChartRowWidget *> rows = GanttRows(panel.get());
    QCOMPARE(rows.size(), 3);
    // Highlighting goes with the current scheme, so after loading it is on the first row and on no
    // other.
    QVERIFY(rows[0]->HasFlags(GanttRowFlag::Highlighted));
    QVERIFY(!rows[1]->HasFlags(GanttRowFlag::Highlighted));
    QVERIFY(!rows[2]->HasFlags(GanttRowFlag::Highlighted));
    // One load in total: Initialize() must not read the store, and LoadData() must not read it
    // twice.
    QCOMPARE(store.loadCount, 1);
}

void TestRoamPanelLoad::everySchemeRowIsLinkedBothWaysToItsGanttRow()
{
    testsupport::ScopedStore store;
    store.AddScheme("P", {1.0});
    store.AddScheme("Q", {0.5, 2.0});
    store.AddScheme("R", {3.0});
    auto panel = MakeInitializedPanel();

    panel->LoadData();

    const QList<CGanttChartRowWidget *> rows = GanttRows(panel.get());
    QCOMPARE(rows.size(), 3);
    // Matches the number of keyframes given to P, Q and R above, so a row filled from the wrong
    // scheme is noticed.
    const int markerCounts[] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) {
        CRoamTreeItem *item = TreeItem(panel.get(), i);
        // Stops the test here if the cast failed, before the pointer is used.
        QVERIFY(item);
        QCOMPARE(item->GetGanttChartRowWidget(), rows[i]);
        QCOMPARE(rows[i]->GetRoamTreeItem(), item);
        QCOMPARE(Markers(rows[i]).size(), markerCounts[i]);
    }
    // Gantt rows stand in the order of the tree, top to bottom.
    testsupport::KeyframePage(*panel)->GetGanttChartWidget()->layout()->activate();
    // The panel is not shown in this test, so the rows have useful positions only because the
    // layout was activated by hand just before.
    QVERIFY(rows[0]->y() < rows[1]->y());
    QVERIFY(rows[1]->y() < rows[2]->y());
}

void TestRoamPanelLoad::keyframesBecomeMarkersInAscendingTime()
{
    testsupport::ScopedStore store;
    // Deliberately out of order; the markers are expected sorted as 0, 1 and 2.5 seconds.
    store.AddScheme("P", {2.5, 0.0, 1.0});
    auto panel = MakeInitializedPanel();

    panel->LoadData();

    const QList<CKeyframeWidget *> markers = Markers(GanttRows(panel.get()).at(0));
    QCOMPARE(markers.size(), 3);
    const double times[] = {0.0, 1.0, 2.5};
    // At zoom 1 a second is 80 pixels wide, and a marker 18 pixels wide is centred on its time. So
    // 0 s gives 0 - 9 = -9, 1 s gives 80 - 9 = 71 and 2.5 s gives 200 - 9 = 191.
    const int lefts[] = {-9, 71, 191};
    std::set<QUuid> ids;
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(markers[i]->GetTime(), times[i]);
        QCOMPARE(markers[i]->x(), RoamWidgetUtils::GetTimeLocalPosition(times[i], 1.0f) - 9);
        // Fixed numbers beside the computed ones, so a change in GetTimeLocalPosition itself
        // cannot pass unseen.
        QCOMPARE(markers[i]->x(), lefts[i]);
        QVERIFY(!markers[i]->GetId().isNull());
        ids.insert(markers[i]->GetId());
    }
    // A set drops duplicates, so three entries mean three different ids.
    QCOMPARE(ids.size(), std::size_t(3));
}

void TestRoamPanelLoad::schemeWithoutKeyframesGetsAnEmptyLinkedRow()
{
    testsupport::ScopedStore store;
    store.AddScheme("P");
    auto panel = MakeInitializedPanel();

    QVERIFY(panel->LoadData());

    const QList<CGanttChartRowWidget *> rows = GanttRows(panel.get());
    QCOMPARE(rows.size(), 1);
    // Having no keyframes is not an error: the row still exists, is linked both ways and is
    // highlighted as the current one.
    QVERIFY(Markers(rows[0]).isEmpty());
    QCOMPARE(rows[0]->GetRoamTreeItem(), TreeItem(panel.get(), 0));
    QCOMPARE(TreeItem(panel.get(), 0)->GetGanttChartRowWidget(), rows[0]);
    QVERIFY(rows[0]->HasFlags(GanttRowFlag::Highlighted));
}

void TestRoamPanelLoad::emptyStoreLoadsNothing()
{
    testsupport::ScopedStore store;
    auto panel = MakeInitializedPanel();
    pelta::DebugWarningCapture warnings;

    // A store that loads well but has no entries counts as nothing loaded, and this is silent: no
    // warning is posted.
    QVERIFY(!panel->LoadData());

    QCOMPARE(testsupport::SchemePage(*panel)->GetTreeModel()->rowCount(), 0);
    QVERIFY(!testsupport::SchemePage(*panel)->GetTreeView()->currentIndex().isValid());
    QVERIFY(GanttRows(panel.get()).isEmpty());
    QCOMPARE(warnings.Texts(), QStringList());
}

void TestRoamPanelLoad::failedLoadReadsNoItems()
{
    testsupport::ScopedStore store;
    store.AddScheme("P", {1.0});
    store.loadResult = false;
    auto panel = MakeInitializedPanel();

    QVERIFY(!panel->LoadData());

    QCOMPARE(store.loadCount, 1);
    // The entries were not even asked for once the load had reported failure, although the store
    // holds one.
    QCOMPARE(store.itemsCount, 0);
    QCOMPARE(testsupport::SchemePage(*panel)->GetTreeModel()->rowCount(), 0);
    QVERIFY(GanttRows(panel.get()).isEmpty());
}

void TestRoamPanelLoad::storeOfEmptyEntriesGivesAnEmptyTree()
{
    testsupport::ScopedStore store;
    store.emptyItems = 3;
    auto panel = MakeInitializedPanel();

    // True here, unlike for a store without entries: there were three to go through, though none
    // of them yields a row.
    QVERIFY(panel->LoadData());

    QCOMPARE(testsupport::SchemePage(*panel)->GetTreeModel()->rowCount(), 0);
    QVERIFY(!testsupport::SchemePage(*panel)->GetTreeView()->currentIndex().isValid());
    QVERIFY(GanttRows(panel.get()).isEmpty());
}

void TestRoamPanelLoad::noStoreLoadsNothing()
{
    testsupport::ScopedNoStore noStore;
    auto panel = MakeInitializedPanel();
    pelta::DebugWarningCapture warnings;

    QVERIFY(!panel->LoadData());

    QCOMPARE(warnings.Texts(), QStringList());
}

void TestRoamPanelLoad::panelWithoutPagesLoadsNothing()
{
    testsupport::ScopedStore store;
    store.AddScheme("P");
    // Left without Initialize() on purpose, so LoadData() must give up before it reaches the
    // store.
    CRoamPanel panel(nullptr, nullptr);

    QVERIFY(!panel.LoadData());

    QCOMPARE(store.loadCount, 0);
}

void TestRoamPanelLoad::addGanttChartRowRefusesMissingArguments_data()
{
    QTest::addColumn<bool>("withItem");
    QTest::addColumn<bool>("withScheme");
    QTest::addColumn<bool>("initialized"); // whether the panel has its pages
    QTest::addColumn<QString>("warning");

    // One thing is missing per row, and the warning names exactly that, so the texts also show
    // which check fired.
    QTest::newRow("no item") << false << true << true << "pSchemeItem为空。";
    QTest::newRow("no scheme") << true << false << true << "pRoamScheme为空。";
    QTest::newRow("no keyframe page") << true << true << false << "m_pKeyframeManagerPage为空。";
}

void TestRoamPanelLoad::addGanttChartRowRefusesMissingArguments()
{
    QFETCH(bool, withItem);
    QFETCH(bool, withScheme);
    QFETCH(bool, initialized);
    QFETCH(QString, warning);
    CRoamPanel panel(nullptr, nullptr);
    if (initialized)
        panel.Initialize();
    // Lives on the stack and is not put into the tree model, which would take ownership of it.
    CRoamTreeItem item(QStringLiteral("P"), nullptr);
    CRoamScheme scheme(QStringLiteral("P"));
    // With a keyframe in the scheme, a row made by mistake would not be an empty one.
    scheme.SetKeyframe(1.0, CameraPositionParam());
    pelta::DebugWarningCapture warnings;

    panel.AddGanttChartRow(withItem ? &item : nullptr, withScheme ? &scheme : nullptr);

    QCOMPARE(warnings.Texts(), QStringList{warning});
    QCOMPARE(item.GetGanttChartRowWidget(), nullptr);
    // Without Initialize() there is no keyframe page to search for rows, so this part is skipped.
    if (initialized)
        QVERIFY(GanttRows(&panel).isEmpty());
}

void TestRoamPanelLoad::aRowThatCannotBeCreatedLeavesTheItemUnlinked()
{
    auto panel = MakeInitializedPanel();
    CRoamTreeItem item(QStringLiteral("P"), nullptr);
    CRoamScheme scheme(QStringLiteral("P"));
    pelta::DebugWarningCapture warnings;
    {
        // Confined to the inner block, so that creation works normally again before the checks
        // below.
        testsupport::ScopedCreationFailure failure("quilo::CGanttChartRowWidget");
        panel->AddGanttChartRow(&item, &scheme);
    }

    // One failed creation gives three warnings, compared in the order in which they are posted.
    QCOMPARE(warnings.Texts(),
             (QStringList{"parent cannot be null", "pRow为空", "pGanttChartRowWidget为空。"}));
    QCOMPARE(item.GetGanttChartRowWidget(), nullptr);
    QVERIFY(GanttRows(panel.get()).isEmpty());
}

void TestRoamPanelLoad::keyframesPastTheEditorsReachStayOutOfSightAtEveryZoom_data()
{
    QTest::addColumn<double>("time"); // of the second keyframe; the first is at 1 s

    // 86400 s is 24 hours. At 80 pixels a second that is 6912000 pixels, still below Qt's widget
    // limit of 16777215.
    QTest::newRow("just past the reach") << 86400.0;
    QTest::newRow("past the widest timeline at zoom 1") << 1e6;
    // At 80 pixels a second this would be 2400000000, above the largest 32-bit int, 2147483647.
    QTest::newRow("past the int pixels at zoom 1") << 3e7;
    // Eighty times this value is already beyond the largest double, about 1.8e308, so a plain
    // product would overflow to infinity.
    QTest::newRow("1e308") << 1e308;
    QTest::newRow("the largest double") << std::numeric_limits<double>::max();
}

void TestRoamPanelLoad::keyframesPastTheEditorsReachStayOutOfSightAtEveryZoom()
{
    QFETCH(double, time);
    testsupport::ScopedStore store;
    store.AddScheme("P", {1.0, time});
    auto panel = MakeInitializedPanel();
    QVERIFY(panel->LoadData());
    panel->resize(900, 300);
    // Shown and exposed for real, because the hit tests and the drag below depend on actual
    // positions on the screen.
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    CKeyframeManagerPage *page = testsupport::KeyframePage(*panel);
    // Fetched once and used after each zoom change, so the test relies on zooming to move these
    // widgets and not to replace them.
    const QList<CKeyframeWidget *> markers = Markers(GanttRows(panel.get()).first());
    QCOMPARE(markers.size(), 2);
    CKeyframeWidget *far = markers[1];
    constexpr qint64 widest = QWIDGETSIZE_MAX - 1;

    // Goes up and down in uneven steps and ends at 1, which the drag at the end needs for its
    // pixel numbers.
    for (const float zoom : {1.0f, 8.0f, 0.125f, 4.0f, 1.0f}) {
        page->SetZoomLevel(zoom);
        // Placed where Qt can hold its geometry: right of its left edge, 18 wide.
        QVERIFY2(far->geometry().isValid(),
                 qPrintable(QStringLiteral("zoom %1: marker spans x %2 to %3")
                                .arg(double(zoom))
                                .arg(far->geometry().left())
                                .arg(far->geometry().right())));
        QCOMPARE(far->width(), 18);
        // Widened to 64 bits before the subtraction, to compare without int overflow.
        const qint64 left = qint64(RoamWidgetUtils::GetTimeLocalPosition(time, zoom)) - 9;
        // Below the limit the marker must stand at its exact place; beyond it, being at least that
        // far right is enough to keep it out of view.
        if (left < widest)
            QCOMPARE(qint64(far->x()), left);
        else
            QVERIFY2(far->x() >= widest, qPrintable(QString::number(far->x())));
        // The near marker must follow the zoom exactly, whatever happens to the far one.
        QCOMPARE(markers[0]->x(), RoamWidgetUtils::GetTimeLocalPosition(1.0, zoom) - 9);
    }

    // The indicator's hit test finds the near marker and, at the view's right
    // edge, nothing.
    auto *indicator = page->findChild<CTimeIndicatorWidget *>();
    QVERIFY(indicator);
    const QPoint nearCentre = markers[0]->mapToGlobal(markers[0]->rect().center());
    QCOMPARE(indicator->GetKeyFrameWidget(nearCentre), markers[0]);
    QWidget *view = page->GetGanttChartWidget()->parentWidget();
    // Last visible column of the view; a far marker wrongly pulled back to the edge would be hit
    // here.
    const QPoint viewEnd = view->mapToGlobal(QPoint(view->width() - 1, 9));
    QCOMPARE(indicator->GetKeyFrameWidget(viewEnd), nullptr);

    // Dragging the near marker and the indicator works as without the far one.
    QTest::mousePress(markers[0], Qt::LeftButton, Qt::NoModifier, QPoint(9, 9));
    // Built by hand so that the move reports the left button as held, which makes it a drag. It
    // goes 80 pixels to the right, one second at zoom 1.
    QMouseEvent move(QEvent::MouseMove, QPoint(9 + 80, 9), nearCentre + QPoint(80, 0), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(markers[0], &move);
    QTest::mouseRelease(markers[0], Qt::LeftButton, Qt::NoModifier, QPoint(9, 9));
    // The marker began at 1 s, or pixel 80; 80 more make 160, so the current time must follow the
    // drag to the time of that pixel.
    QCOMPARE(page->GetCurrentTime(), RoamWidgetUtils::GetLocalPositionTime(160, 1.0f));
    QVERIFY(far->geometry().isValid());
}

// Provides the application object that the widgets need before any test runs.
QTEST_MAIN(TestRoamPanelLoad)
#include "tst_roampanelload.moc"
