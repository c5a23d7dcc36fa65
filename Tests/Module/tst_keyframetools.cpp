// SPDX-License-Identifier: BSD-3-Clause
#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeToolsWidget.h"
#include "KeyframeWidget.h"
#include "PlayStatusManager.h"
#include "RoamPanel.h"
#include "RoamSchemeManagerPage.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"

#include <pelta/DebugMessageMgr.h>

#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <memory>

using namespace quilo;

namespace {

using testsupport::Button;
using testsupport::KeyframePage;
using testsupport::MessageBoxDriver;

// The toolbar has no parent, so the returned unique_ptr is its sole owner and destroys it when the
// test function returns, also when a failing QVERIFY returns early. Initialize() has to run before
// the tests look up the buttons, since that call creates them.
std::unique_ptr<CKeyframeToolsWidget> MakeToolBar()
{
    auto toolBar = std::make_unique<CKeyframeToolsWidget>(nullptr);
    toolBar->Initialize();
    toolBar->resize(200, 30);
    toolBar->show();
    return toolBar;
}

} // namespace

// QtTest runs the private slots as test functions in the order of their declaration. A slot ending
// in _data is not a test itself: it fills the table for the slot of the same name, which then runs
// once per row.
class TestKeyframeTools : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void captureButtonComesBeforeSnapButton();
    void buttonsAreFlatIconButtons();
    void toolIconsAreDrawnAtBothScales();
    void buttonsEmitOnlyWhileStopped_data();
    void buttonsEmitOnlyWhileStopped();
    void aMissingLayoutIsReportedAndTheButtonsStay();
    void aButtonThatCannotBeCreatedStopsInitialize_data();
    void aButtonThatCannotBeCreatedStopsInitialize();

    void captureWithoutCurrentSchemeShowsTheInformationBox();
    void captureWithCurrentSchemeChangesNothing();
    void captureWhilePlayingShowsNothing();
    void snapThroughThePanelChangesNothing();

    void allMarkersComeRowByRow();
    void nullPageGivesNoMarkers();
    void pageWithoutChartGivesNoMarkers();
};

// Runs after each test function and each data row. The play status lives in a singleton shared by
// the whole process, so without the reset a test that calls SetPlaying() would leave the buttons
// dead for the tests after it. Widgets held by a test are already destroyed here, because its
// locals go out of scope first.
void TestKeyframeTools::cleanup()
{
    CPlayStatusManager::GetInstance()->SetStopped();
    VERIFY_NO_WINDOW_LEFT();
}

void TestKeyframeTools::captureButtonComesBeforeSnapButton()
{
    auto toolBar = MakeToolBar();
    QPushButton *capture = Button(toolBar.get(), "CaptureBtn");
    QPushButton *snap = Button(toolBar.get(), "SnapBtn");
    QVERIFY(capture);
    QVERIFY(snap);

    QCOMPARE(toolBar->objectName(), QStringLiteral("KeyframeToolsWidget"));
    // The layout may place the buttons only once events are processed, so the first position check
    // polls. When it has passed, the remaining geometry can be compared directly.
    QTRY_COMPARE(capture->x(), 0);
    // QRect::right() is x + width - 1, the last pixel inside the button. Adding 1 gives the first
    // pixel after it, so this holds only if there is no spacing between the two buttons.
    QCOMPARE(snap->x(), capture->geometry().right() + 1);
    QCOMPARE(capture->geometry().center().y(), toolBar->rect().center().y());
    QCOMPARE(snap->geometry().center().y(), toolBar->rect().center().y());
}

void TestKeyframeTools::buttonsAreFlatIconButtons()
{
    auto toolBar = MakeToolBar();

    for (const char *name : {"CaptureBtn", "SnapBtn"}) {
        QPushButton *button = Button(toolBar.get(), name);
        QVERIFY2(button->isFlat(), name);
        QVERIFY2(button->text().isEmpty(), name);
        QVERIFY2(button->toolTip().isEmpty(), name);
        QVERIFY2(!button->icon().isNull(), name);
        QCOMPARE(button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(button->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }
}

// The files are loaded by their exact resource paths, so Qt's own choice of the @2x variant for
// high-density screens plays no part. A missing or unreadable resource gives a null image of size
// 0 x 0 and fails the comparison.
void TestKeyframeTools::toolIconsAreDrawnAtBothScales()
{
    QCOMPARE(QImage(":/Resource/keyframe/Create.png").size(), QSize(16, 16));
    QCOMPARE(QImage(":/Resource/keyframe/Create@2x.png").size(), QSize(32, 32));
    QCOMPARE(QImage(":/Resource/keyframe/CreateAndJump.png").size(), QSize(16, 16));
    QCOMPARE(QImage(":/Resource/keyframe/CreateAndJump@2x.png").size(), QSize(32, 32));
}

void TestKeyframeTools::buttonsEmitOnlyWhileStopped_data()
{
    QTest::addColumn<QString>("button");     // object name of the clicked button
    QTest::addColumn<bool>("playing");       // playback status during the click
    QTest::addColumn<int>("keyframeClicks"); // KeyframeClick emissions
    QTest::addColumn<int>("deleteClicks");   // KeyframeDeleteClick emissions

    QTest::newRow("capture while stopped") << "CaptureBtn" << false << 1 << 0;
    QTest::newRow("capture while playing") << "CaptureBtn" << true << 0 << 0;
    QTest::newRow("snap while stopped") << "SnapBtn" << false << 0 << 1;
    QTest::newRow("snap while playing") << "SnapBtn" << true << 0 << 0;
}

// Both signals are counted in every row, so a button wired to the other button's signal fails as
// surely as one that emits nothing. For example, "snap while stopped" needs 0 KeyframeClick and 1
// KeyframeDeleteClick.
void TestKeyframeTools::buttonsEmitOnlyWhileStopped()
{
    QFETCH(QString, button);
    QFETCH(bool, playing);
    QFETCH(int, keyframeClicks);
    QFETCH(int, deleteClicks);
    auto toolBar = MakeToolBar();
    QSignalSpy keyframeSpy(toolBar.get(), &CKeyframeToolsWidget::KeyframeClick);
    QSignalSpy deleteSpy(toolBar.get(), &CKeyframeToolsWidget::KeyframeDeleteClick);
    // The status changes only after the toolbar is built and the spies are connected. The rows
    // with playing set therefore test the status at the moment of the click, not the one at
    // construction.
    if (playing)
        CPlayStatusManager::GetInstance()->SetPlaying();

    QTest::mouseClick(toolBar->findChild<QPushButton *>(button), Qt::LeftButton);

    QCOMPARE(keyframeSpy.count(), keyframeClicks);
    QCOMPARE(deleteSpy.count(), deleteClicks);
}

// A layout that cannot be created makes Initialize() return false, yet the buttons exist by then
// and are connected: a click on CaptureBtn still emits KeyframeClick once. The capture begins
// after the constructor, so both expected warnings come from Initialize(), in this order.
void TestKeyframeTools::aMissingLayoutIsReportedAndTheButtonsStay()
{
    CKeyframeToolsWidget toolBar(nullptr);
    pelta::DebugWarningCapture warnings;
    testsupport::ScopedCreationFailure failure("QHBoxLayout");

    QVERIFY(!toolBar.Initialize());

    QCOMPARE(warnings.Texts(), (QStringList{"parent cannot be null", "pHBoxLayout为空"}));
    QVERIFY(!toolBar.layout());
    QSignalSpy keyframeSpy(&toolBar, &CKeyframeToolsWidget::KeyframeClick);
    QTest::mouseClick(Button(&toolBar, "CaptureBtn"), Qt::LeftButton);
    QCOMPARE(keyframeSpy.count(), 1);
}

void TestKeyframeTools::aButtonThatCannotBeCreatedStopsInitialize_data()
{
    QTest::addColumn<int>("nth");            // which QPushButton creation fails
    QTest::addColumn<QString>("warning");    // posted after "parent cannot be null"
    QTest::addColumn<bool>("snapConnected"); // SnapBtn exists and emits KeyframeDeleteClick

    QTest::newRow("SnapBtn, made first") << 1 << "pSnapBtn为空" << false;
    QTest::newRow("CaptureBtn, made second") << 2 << "pCaptureBtn为空" << true;
}

// Initialize() gives up at the first button it cannot create. With nth = 1 SnapBtn fails and
// neither button exists; with nth = 2 SnapBtn is already made and connected, and only CaptureBtn
// is absent. No layout is set in either case.
void TestKeyframeTools::aButtonThatCannotBeCreatedStopsInitialize()
{
    QFETCH(int, nth);
    QFETCH(QString, warning);
    QFETCH(bool, snapConnected);
    CKeyframeToolsWidget toolBar(nullptr);
    pelta::DebugWarningCapture warnings;
    // Starts as true so that the check below can pass only through the value Initialize() returns.
    bool initialized = true;
    {
        // The inner block limits the forced failure to Initialize(), so buttons created later in
        // the test would not be affected.
        testsupport::ScopedCreationFailure failure("QPushButton", nth);
        initialized = toolBar.Initialize();
    }

    QVERIFY(!initialized);
    QCOMPARE(warnings.Texts(), (QStringList{"parent cannot be null", warning}));
    QVERIFY(!toolBar.layout());
    QVERIFY(!Button(&toolBar, "CaptureBtn"));
    QPushButton *snap = Button(&toolBar, "SnapBtn");
    QCOMPARE(snap != nullptr, snapConnected);
    if (snap) {
        QSignalSpy deleteSpy(&toolBar, &CKeyframeToolsWidget::KeyframeDeleteClick);
        snap->click();
        QCOMPARE(deleteSpy.count(), 1);
    }
}

void TestKeyframeTools::captureWithoutCurrentSchemeShowsTheInformationBox()
{
    testsupport::ScopedStore store;
    auto panel = testsupport::MakeShownPanel(nullptr, false);
    // The driver has to exist before the click, since it records the boxes that the click brings
    // up. Its list holds one answer, Ok, and the size check below demands exactly one box.
    MessageBoxDriver driver({QMessageBox::Ok});

    QTest::mouseClick(Button(panel.get(), "CaptureBtn"), Qt::LeftButton);

    QCOMPARE(driver.boxes.size(), 1);
    const testsupport::ShownBox box = driver.boxes.first();
    QCOMPARE(box.title, QStringLiteral("提示"));
    QCOMPARE(box.text, QStringLiteral("关键帧创建失败，请选择动画重新创建。"));
    QCOMPARE(box.parent, panel.get());
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.icon, QMessageBox::Information);
}

// With a current scheme, neither a direct CreateKeyFrame() call nor a click on CaptureBtn adds
// anything: the scheme keeps its keyframes at 1.0 and 2.0, the chart keeps two markers in one row,
// and no box or warning appears.
void TestKeyframeTools::captureWithCurrentSchemeChangesNothing()
{
    testsupport::ScopedStore store;
    store.AddScheme("P", {1.0, 2.0});
    auto panel = testsupport::MakeShownPanel(nullptr, true);
    QCOMPARE(RoamWidgetUtils::GetAllKeyFrameWidget(KeyframePage(*panel)).size(), std::size_t(2));
    // Capturing starts once the panel is built, so the empty list expected below covers just the
    // CreateKeyFrame() call and the click.
    pelta::DebugWarningCapture warnings;
    MessageBoxDriver driver({QMessageBox::Ok});

    QVERIFY(!panel->CreateKeyFrame(1.5));
    QTest::mouseClick(Button(panel.get(), "CaptureBtn"), Qt::LeftButton);
    // Delivers whatever the click may have queued, so that a late box or marker would be seen by
    // the checks below.
    QCoreApplication::processEvents();

    QVERIFY(driver.boxes.isEmpty());
    QCOMPARE(warnings.Texts(), QStringList());
    QCOMPARE(store.Item("P")->GetSchemeData().size(), std::size_t(2));
    QCOMPARE(RoamWidgetUtils::GetAllKeyFrameWidget(KeyframePage(*panel)).size(), std::size_t(2));
    QCOMPARE(
        KeyframePage(*panel)->GetGanttChartWidget()->findChildren<CGanttChartRowWidget *>().size(),
        1);
}

// The set-up matches the test that expects the information box, except for the play status. The
// missing box is therefore due to playback alone.
void TestKeyframeTools::captureWhilePlayingShowsNothing()
{
    testsupport::ScopedStore store;
    auto panel = testsupport::MakeShownPanel(nullptr, false);
    CPlayStatusManager::GetInstance()->SetPlaying();
    MessageBoxDriver driver({QMessageBox::Ok});

    QTest::mouseClick(Button(panel.get(), "CaptureBtn"), Qt::LeftButton);
    QCoreApplication::processEvents();

    QVERIFY(driver.boxes.isEmpty());
}

// The signal count of 1 shows that the click did get through the toolbar. Without it, the
// unchanged scheme and marker count would also be met by a button that does nothing.
void TestKeyframeTools::snapThroughThePanelChangesNothing()
{
    testsupport::ScopedStore store;
    store.AddScheme("P", {1.0});
    auto panel = testsupport::MakeShownPanel(nullptr, true);
    QSignalSpy deleteSpy(panel->findChild<CKeyframeToolsWidget *>(),
                         &CKeyframeToolsWidget::KeyframeDeleteClick);
    MessageBoxDriver driver({QMessageBox::Ok});

    QTest::mouseClick(Button(panel.get(), "SnapBtn"), Qt::LeftButton);
    QCoreApplication::processEvents();

    QCOMPARE(deleteSpy.count(), 1);
    QVERIFY(driver.boxes.isEmpty());
    QCOMPARE(store.Item("P")->GetSchemeData().size(), std::size_t(1));
    QCOMPARE(RoamWidgetUtils::GetAllKeyFrameWidget(KeyframePage(*panel)).size(), std::size_t(1));
}

void TestKeyframeTools::allMarkersComeRowByRow()
{
    CKeyframeManagerPage page(nullptr);
    page.Initialize();
    CGanttChartWidget *chart = page.GetGanttChartWidget();
    CGanttChartRowWidget *first = chart->AddRowWidget();
    CGanttChartRowWidget *second = chart->AddRowWidget();
    // Added out of time order and interleaved between the rows.
    CKeyframeWidget *b1 = second->AddKeyframeWidget(0.5, QUuid::createUuid(), 1, false);
    CKeyframeWidget *a1 = first->AddKeyframeWidget(2.0, QUuid::createUuid(), 1, false);
    CKeyframeWidget *b2 = second->AddKeyframeWidget(1.5, QUuid::createUuid(), 1, false);
    CKeyframeWidget *a2 = first->AddKeyframeWidget(1.0, QUuid::createUuid(), 1, false);
    CKeyframeWidget *b3 = second->AddKeyframeWidget(3.0, QUuid::createUuid(), 1, false);

    // The times tell row order from time order: sorting by time would give b1 (0.5), a2 (1.0), b2
    // (1.5), a1 (2.0), b3 (3.0), while sorting by creation would put b1 first as well.
    const std::vector<CKeyframeWidget *> markers = RoamWidgetUtils::GetAllKeyFrameWidget(&page);

    // Rows top to bottom, each row's markers in the order they were made.
    QCOMPARE(markers, (std::vector<CKeyframeWidget *>{a1, a2, b1, b2, b3}));
}

void TestKeyframeTools::nullPageGivesNoMarkers()
{
    pelta::DebugWarningCapture warnings;

    QVERIFY(RoamWidgetUtils::GetAllKeyFrameWidget(nullptr).empty());

    QCOMPARE(warnings.Texts(), QStringList{"pKeyframeManagerPage为空。"});
}

// Initialize() is left out on purpose of the test: without it the page has no chart.
// GetAllKeyFrameWidget() must then return an empty vector and post one warning, just as it does
// for a null page but with a different text.
void TestKeyframeTools::pageWithoutChartGivesNoMarkers()
{
    CKeyframeManagerPage page(nullptr);
    pelta::DebugWarningCapture warnings;

    QVERIFY(RoamWidgetUtils::GetAllKeyFrameWidget(&page).empty());

    QCOMPARE(warnings.Texts(), QStringList{"pGanttChart为空。"});
}

// QTEST_MAIN supplies main() with the QApplication that widgets need. The moc file has to be
// included here because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestKeyframeTools)
#include "tst_keyframetools.moc"
