// SPDX-License-Identifier: BSD-3-Clause
#include "AddinEntry.h"
#include "PlayStatusManager.h"
#include "RoamPanel.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"

#include <pelta/DebugMessageMgr.h>

#include <QDockWidget>
#include <QMainWindow>
#include <QSplitter>
#include <QtTest>

#include <optional>

using quilo::CPlayStatusManager;
using quilo::CRoamPanel;
using quilo::RoamWidgetUtils;
using namespace testsupport;

namespace {

// Ways to make the first ShowRoamPanel call fail. Each value breaks one link and leaves the others
// intact, so the warning can be traced to that link alone.
enum class Setup {
    NullDocument,        // a null UI document is passed
    NoUiManager,         // no UI manager is registered
    NoDockManager,       // the UI manager has no dock manager
    DockWithOtherWidget, // a dock "RoamPanel" hosts a widget that is no roam panel
    CreateDockFails,     // the dock manager creates no dock
    AddDockDropsDock,    // the dock manager deletes the dock it is given
};

// The roam panel's dock in the host window, or null.
QDockWidget *RoamDock(ScopedHostWindow &host)
{
    // The cast gives null both when no dock is registered under the id and when the registered
    // dock is not a QDockWidget. The host's UI manager must have a dock manager, as the result of
    // GetDockManager is used directly.
    return dynamic_cast<QDockWidget *>(
        host.UiManager().GetDockManager()->FindDock(quilo::kRoamPanelDockId));
}

// A dock hosting the given widget.
pelta::OwnerPtr<pelta::IDock> DockHosting(pelta::IWidget *pWidget)
{
    // The dock gets the id that RoamWidgetUtils looks up, so once registered it is taken for the
    // roam panel's dock, whatever it hosts.
    pelta::OwnerPtr<pelta::IDock> opDock(
        new pelta::DockWidget(quilo::kRoamPanelDockId, L"视点漫游面板"));
    // Ownership of the raw pointer passes to the dock here; callers may keep using the pointer but
    // must not delete it.
    opDock->SetWidget(pelta::OwnerPtr<pelta::IWidget>(pWidget));
    return opDock;
}

} // namespace

// Lets Setup travel through QVariant, which addColumn and QFETCH rely on. The macro has to stand
// at global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Setup)

class TestRoamWidgetUtils : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    // ShowRoamPanel and the other panel-access members
    void showRoamPanelFailsWithWarning_data();
    void showRoamPanelFailsWithWarning();
    void otherMembersWithoutManagersWarnAndGiveUp_data();
    void otherMembersWithoutManagersWarnAndGiveUp();
    void beforeFirstShowEverythingAnswersNoSilently();
    void firstShowDocksBuiltPanelAtTheBottom();
    void firstShowHandsDockOverWithEightAndOneWithoutShowingIt();
    void hideThenShowReusesTheSameDockAndPanel();
    void secondShowWithAnotherDocumentOnlyReplacesTheDocument();
    void dockThatIsNoQDockWidgetNeverCountsAsShown();
    void setTimeAndUpdateReachesThePanel();
    void saveDataReturnsExactlyWhatTheStoreSaves_data();
    void saveDataReturnsExactlyWhatTheStoreSaves();
    void saveDataWithoutStoreFails();

    // Entry functions and playback status
    void unInitializeTwiceIsHarmlessAndLeavesThePanel();
    void playStatusStartsStopped();
    void playStatusSwitchesBetweenPlayingAndStopped();
    void destroyedPlayStatusComesBackStopped();
    void setPlayingSwitchesTheStatusTheEditorReads();
};

void TestRoamWidgetUtils::cleanup()
{
    // The play status is shared by the whole process, so a test that leaves it playing would
    // change the start of the next one. Both resets stand before the window check so that they
    // happen whatever it finds.
    CPlayStatusManager::DestroyInstance();
    pelta::ChildCreation::Reset();
    VERIFY_NO_WINDOW_LEFT();
}

void TestRoamWidgetUtils::showRoamPanelFailsWithWarning_data()
{
    QTest::addColumn<Setup>("setup");
    // Two rows expect the same text, since both end without a roam panel in the dock. The checks
    // at the end of the test tell those two paths apart.
    QTest::addColumn<QString>("warning"); // the only warning posted

    QTest::newRow("null UI document") << Setup::NullDocument << QStringLiteral("pUIDoc为空。");
    QTest::newRow("no UI manager") << Setup::NoUiManager << QStringLiteral("pUiManager为空。");
    QTest::newRow("no dock manager") << Setup::NoDockManager << QStringLiteral("pDockMgr为空。");
    QTest::newRow("dock hosts no roam panel")
        << Setup::DockWithOtherWidget << QStringLiteral("pRoamPanel为空。");
    QTest::newRow("CreateDock gives nothing")
        << Setup::CreateDockFails << QStringLiteral("opDock为空。");
    QTest::newRow("new panel deleted with its dock")
        << Setup::AddDockDropsDock << QStringLiteral("pRoamPanel为空。");
}

void TestRoamWidgetUtils::showRoamPanelFailsWithWarning()
{
    QFETCH(Setup, setup);
    QFETCH(QString, warning);

    OpenUiDocument document;
    FakeDockManager dockManager;
    FakeUiManager uiManagerWithDocks(&dockManager);
    FakeUiManager uiManagerWithoutDocks(nullptr);
    // Declared after the fake managers and therefore destroyed before them, so no registration
    // refers to a dead manager. It is optional because each case installs a different one.
    std::optional<ScopedUiManager> installed;
    pelta::IUiDocument *pDocument = &document;

    switch (setup) {
    case Setup::NullDocument:
        // A complete manager is installed although the document is null, so nothing but the
        // document can cause the failure.
        installed.emplace(&uiManagerWithDocks);
        pDocument = nullptr;
        break;
    case Setup::NoUiManager:
        // Installs null explicitly instead of relying on nothing having been registered.
        installed.emplace(nullptr);
        break;
    case Setup::NoDockManager:
        installed.emplace(&uiManagerWithoutDocks);
        break;
    case Setup::DockWithOtherWidget:
        installed.emplace(&uiManagerWithDocks);
        // Registered before the call, so ShowRoamPanel finds an existing dock and takes the path
        // for a later show rather than creating one.
        dockManager.Register(quilo::kRoamPanelDockId, DockHosting(new OtherPanel));
        break;
    case Setup::CreateDockFails:
        installed.emplace(&uiManagerWithDocks);
        dockManager.createFails = true;
        break;
    case Setup::AddDockDropsDock:
        installed.emplace(&uiManagerWithDocks);
        dockManager.addDestroysDock = true;
        break;
    }

    // Starts after the setup so that only what ShowRoamPanel posts is compared. The comparison is
    // exact: a second, follow-up warning would fail the test as well.
    pelta::DebugWarningCapture capture;
    QVERIFY(!RoamWidgetUtils::ShowRoamPanel(pDocument));
    QCOMPARE(capture.Texts(), QStringList{warning});
    // first() needs a non-empty list, which the comparison above has just established.
    const QString function = capture.Warnings().first().function;
    QVERIFY2(function.contains(QStringLiteral("RoamWidgetUtils::ShowRoamPanel")),
             qPrintable(function));

    if (setup == Setup::DockWithOtherWidget) {
        QCOMPARE(RoamWidgetUtils::GetRoamPanel(), nullptr);
        // A dock with the wrong content is reported and left alone; no second dock is created to
        // replace it.
        QCOMPARE(dockManager.createCount, 0);
    }
    if (setup == Setup::AddDockDropsDock)
        QCOMPARE(dockManager.addCount, 1); // the dock had been handed over
}

void TestRoamWidgetUtils::otherMembersWithoutManagersWarnAndGiveUp_data()
{
    QTest::addColumn<bool>("withUiManager"); // a UI manager without dock manager
    QTest::addColumn<QString>("warning");    // posted by each member

    QTest::newRow("no UI manager") << false << QStringLiteral("pUiManager为空。");
    QTest::newRow("no dock manager") << true << QStringLiteral("pDockMgr为空。");
}

void TestRoamWidgetUtils::otherMembersWithoutManagersWarnAndGiveUp()
{
    QFETCH(bool, withUiManager);
    QFETCH(QString, warning);

    FakeUiManager uiManager(nullptr);
    // The null case removes the UI manager altogether, while the other keeps one that has no dock
    // manager; the two warnings tell these apart.
    ScopedUiManager installed(withUiManager ? &uiManager : nullptr);
    pelta::DebugWarningCapture capture;

    QVERIFY(!RoamWidgetUtils::HideRoamPanel());
    QVERIFY(!RoamWidgetUtils::IsRoamPanelShown());
    QCOMPARE(RoamWidgetUtils::GetRoamPanel(), nullptr);
    QVERIFY(!RoamWidgetUtils::SaveData());
    QVERIFY(!RoamWidgetUtils::SetTimeAndUpdate(1.0, true));
    // One warning for each of the five calls. A member that looked up the dock twice, or passed
    // the failure on to another reporting member, would make the list longer.
    QCOMPARE(capture.Texts(), (QStringList{warning, warning, warning, warning, warning}));
}

void TestRoamWidgetUtils::beforeFirstShowEverythingAnswersNoSilently()
{
    ScopedHostWindow host;
    ScopedStore store;
    // The store would report success, so a false from SaveData can only mean that it was never
    // asked, which the save count of 0 confirms.
    store.saveResult = true;
    pelta::DebugWarningCapture capture;

    QVERIFY(!RoamWidgetUtils::IsRoamPanelShown());
    QVERIFY(!RoamWidgetUtils::HideRoamPanel());
    QVERIFY(!RoamWidgetUtils::SaveData());
    QVERIFY(!RoamWidgetUtils::SetTimeAndUpdate(2.0, false));
    QCOMPARE(RoamWidgetUtils::GetRoamPanel(), nullptr);
    // Having managers but no dock yet is an ordinary state before the first show, so the members
    // answer no without a warning, unlike when a manager is missing.
    QVERIFY(capture.Texts().isEmpty());
    QCOMPARE(store.saveCount, 0);
}

void TestRoamWidgetUtils::firstShowDocksBuiltPanelAtTheBottom()
{
    ScopedHostWindow host;
    ScopedStore store;
    OpenUiDocument document;

    QVERIFY(RoamWidgetUtils::ShowRoamPanel(&document));

    QDockWidget *pDock = RoamDock(host);
    QVERIFY(pDock);
    QCOMPARE(pDock->windowTitle(), QStringLiteral("视点漫游面板"));
    QCOMPARE(host.Window().dockWidgetArea(pDock), Qt::BottomDockWidgetArea);
    CRoamPanel *pPanel = RoamWidgetUtils::GetRoamPanel();
    QVERIFY(pPanel);
    QCOMPARE(pDock->widget(), pPanel);
    QCOMPARE(pPanel->objectName(), QStringLiteral("RoamPanel"));
    QCOMPARE(pPanel->GetUIDocument(), &document);
    // The splitter serves as the sign that the panel was initialised. Only direct children are
    // searched, so a splitter deeper in the tree would not count.
    QVERIFY2(pPanel->findChild<QSplitter *>(QString(), Qt::FindDirectChildrenOnly),
             "the panel was not initialised");
    // One call is enough here because the host window shows the dock it receives; with the fake
    // manager of the next test the dock stays hidden.
    QVERIFY(RoamWidgetUtils::IsRoamPanelShown());
}

void TestRoamWidgetUtils::firstShowHandsDockOverWithEightAndOneWithoutShowingIt()
{
    FakeDockManager dockManager;
    FakeUiManager uiManager(&dockManager);
    ScopedUiManager installed(&uiManager);
    OpenUiDocument document;

    QVERIFY(RoamWidgetUtils::ShowRoamPanel(&document));
    QCOMPARE(dockManager.createCount, 1);
    QCOMPARE(dockManager.addCount, 1);
    // The fake records the arguments it was given, so the area 8 and the option 1 are checked as
    // passed on, independent of how a real window would place the dock.
    QCOMPARE(dockManager.lastArea, 8);
    QCOMPARE(dockManager.lastOptions, 1);
    auto *pDock = dynamic_cast<QDockWidget *>(dockManager.FindDock(quilo::kRoamPanelDockId));
    QVERIFY(pDock);
    QVERIFY2(pDock->isHidden(), "the module showed the new dock itself");
    // The panel exists but does not count as shown: visibility follows the dock, and showing a
    // newly added dock is left to the dock manager.
    QVERIFY(!RoamWidgetUtils::IsRoamPanelShown());
    QVERIFY(RoamWidgetUtils::GetRoamPanel());
}

void TestRoamWidgetUtils::hideThenShowReusesTheSameDockAndPanel()
{
    FakeDockManager dockManager;
    FakeUiManager uiManager(&dockManager);
    ScopedUiManager installed(&uiManager);
    OpenUiDocument document;

    QVERIFY(RoamWidgetUtils::ShowRoamPanel(&document));
    CRoamPanel *pPanel = RoamWidgetUtils::GetRoamPanel();
    QVERIFY(pPanel);
    // The fake manager leaves the new dock hidden after the first call. This one finds the
    // existing dock and makes it visible, which the hide step below needs as its starting point.
    QVERIFY(RoamWidgetUtils::ShowRoamPanel(&document)); // shows the new dock
    QVERIFY(RoamWidgetUtils::IsRoamPanelShown());
    // Puts a recognisable value into the panel; if it is still there after hiding and showing, the
    // panel was not rebuilt.
    QVERIFY(RoamWidgetUtils::SetTimeAndUpdate(12.5, true));

    QVERIFY(RoamWidgetUtils::HideRoamPanel());
    QVERIFY(!RoamWidgetUtils::IsRoamPanelShown());
    QVERIFY(RoamWidgetUtils::ShowRoamPanel(&document));
    QVERIFY(RoamWidgetUtils::IsRoamPanelShown());

    QCOMPARE(RoamWidgetUtils::GetRoamPanel(), pPanel);
    // Three calls to ShowRoamPanel in total, yet one creation and one dock.
    QCOMPARE(dockManager.createCount, 1);
    QCOMPARE(dockManager.DockCount(), 1);
    QCOMPARE(pPanel->GetTickCount(), 12.5);
}

void TestRoamWidgetUtils::secondShowWithAnotherDocumentOnlyReplacesTheDocument()
{
    ScopedHostWindow host;
    ScopedStore store;
    store.AddScheme(QStringLiteral("P"), {1.0});
    OpenUiDocument first(QStringLiteral("first.prj"));
    OpenUiDocument second(QStringLiteral("second.prj"));

    QVERIFY(RoamWidgetUtils::ShowRoamPanel(&first));
    CRoamPanel *pPanel = RoamWidgetUtils::GetRoamPanel();
    // The counts are noted and not compared with fixed numbers, so the test does not depend on how
    // often the first show reads the store.
    const int loadsAfterFirstShow = store.loadCount;
    const int itemsAfterFirstShow = store.itemsCount;

    // Changes the store's content between the two shows, so the unchanged counts below mean that
    // the panel did not go back to the store even though there was something new to read.
    store.AddScheme(QStringLiteral("Q"));
    QVERIFY(RoamWidgetUtils::ShowRoamPanel(&second));
    QCOMPARE(RoamWidgetUtils::GetRoamPanel(), pPanel);
    QCOMPARE(pPanel->GetUIDocument(), &second);
    QCOMPARE(store.loadCount, loadsAfterFirstShow);
    QCOMPARE(store.itemsCount, itemsAfterFirstShow);
}

void TestRoamWidgetUtils::dockThatIsNoQDockWidgetNeverCountsAsShown()
{
    FakeDockManager dockManager;
    FakeUiManager uiManager(&dockManager);
    ScopedUiManager installed(&uiManager);
    OpenUiDocument first;
    OpenUiDocument second;
    auto *pPlainDock = new PlainDock;
    // Handed to the dock on the next line and never initialised, as the test needs only its
    // document and identity. The raw pointers stay usable while the dock manager holds the dock.
    auto *pPanel = new CRoamPanel(&first, nullptr);
    pPlainDock->SetWidget(pelta::OwnerPtr<pelta::IWidget>(pPanel));
    dockManager.Register(quilo::kRoamPanelDockId, pelta::OwnerPtr<pelta::IDock>(pPlainDock));

    QVERIFY(RoamWidgetUtils::ShowRoamPanel(&second));
    QVERIFY(pPlainDock->IsVisible());
    // An existing dock is activated as well as made visible, once per call.
    QCOMPARE(pPlainDock->activateCount, 1);
    QCOMPARE(pPanel->GetUIDocument(), &second);
    QCOMPARE(RoamWidgetUtils::GetRoamPanel(), pPanel);
    // The dock is visible, yet the answer is no: this query needs a QDockWidget, whereas showing
    // and hiding work through the IDock interface, as the hide below confirms.
    QVERIFY(!RoamWidgetUtils::IsRoamPanelShown());

    QVERIFY(RoamWidgetUtils::HideRoamPanel());
    QVERIFY(!pPlainDock->IsVisible());
    QCOMPARE(dockManager.createCount, 0);
}

void TestRoamWidgetUtils::setTimeAndUpdateReachesThePanel()
{
    ScopedHostWindow host;
    OpenUiDocument document;
    QVERIFY(RoamWidgetUtils::ShowRoamPanel(&document));

    QVERIFY(RoamWidgetUtils::SetTimeAndUpdate(12.5, true));
    QCOMPARE(RoamWidgetUtils::GetRoamPanel()->GetTickCount(), 12.5);
    // The second call uses an earlier time and the opposite flag, showing that time may go
    // backwards and is stored with either flag.
    QVERIFY(RoamWidgetUtils::SetTimeAndUpdate(3.25, false));
    QCOMPARE(RoamWidgetUtils::GetRoamPanel()->GetTickCount(), 3.25);
}

void TestRoamWidgetUtils::saveDataReturnsExactlyWhatTheStoreSaves_data()
{
    QTest::addColumn<bool>("saved"); // the store's Save result

    QTest::newRow("store saves") << true;
    QTest::newRow("store fails to save") << false;
}

void TestRoamWidgetUtils::saveDataReturnsExactlyWhatTheStoreSaves()
{
    QFETCH(bool, saved);

    ScopedHostWindow host;
    ScopedStore store;
    OpenUiDocument document;
    QVERIFY(RoamWidgetUtils::ShowRoamPanel(&document));
    // Set after the panel is shown, so the chosen result applies to the explicit SaveData call
    // alone.
    store.saveResult = saved;

    QCOMPARE(RoamWidgetUtils::SaveData(), saved);
    // One attempt in both rows: a failed save is passed back to the caller and not repeated.
    QCOMPARE(store.saveCount, 1);
}

void TestRoamWidgetUtils::saveDataWithoutStoreFails()
{
    ScopedHostWindow host;
    OpenUiDocument document;
    QVERIFY(RoamWidgetUtils::ShowRoamPanel(&document));
    // Takes the store away only once the panel exists, so SaveData gets past the panel lookup and
    // the missing store is what makes it fail.
    ScopedNoStore noStore;
    pelta::DebugWarningCapture capture;

    QVERIFY(!RoamWidgetUtils::SaveData());
    // A missing store is reported through the return value alone, in contrast to a missing
    // manager, which also posts a warning.
    QVERIFY(capture.Texts().isEmpty());
}

void TestRoamWidgetUtils::unInitializeTwiceIsHarmlessAndLeavesThePanel()
{
    ScopedHostWindow host;
    OpenUiDocument document;
    InitializeAddin();
    QVERIFY(RoamWidgetUtils::ShowRoamPanel(&document));
    CRoamPanel *pPanel = RoamWidgetUtils::GetRoamPanel();
    // Leaves a state that differs from the initial one; without it, the stopped status at the end
    // would not show that uninitialising discarded anything.
    QVERIFY(CPlayStatusManager::GetInstance()->SetPlaying());

    UnInitializeAddin();
    // By now the status instance is gone, so this call runs with nothing left to free.
    UnInitializeAddin();

    // Uninitialising frees the play status but not the dock or its panel, which stay registered
    // with the host and visible.
    QCOMPARE(RoamWidgetUtils::GetRoamPanel(), pPanel);
    QVERIFY(RoamWidgetUtils::IsRoamPanelShown());
    // Fetched again instead of being kept from before, since the earlier instance was destroyed;
    // this call creates a new one.
    CPlayStatusManager *pStatus = CPlayStatusManager::GetInstance();
    QVERIFY(pStatus);
    QVERIFY(pStatus->IsStopped());
    QVERIFY(!pStatus->IsPlaying());
}

void TestRoamWidgetUtils::playStatusStartsStopped()
{
    CPlayStatusManager *pStatus = CPlayStatusManager::GetInstance();
    QVERIFY(pStatus);
    // Repeated calls return the same object until DestroyInstance is called, so state set through
    // one pointer is seen through the other.
    QCOMPARE(CPlayStatusManager::GetInstance(), pStatus);
    QVERIFY(pStatus->IsStopped());
    QVERIFY(!pStatus->IsPlaying());
}

void TestRoamWidgetUtils::playStatusSwitchesBetweenPlayingAndStopped()
{
    CPlayStatusManager *pStatus = CPlayStatusManager::GetInstance();
    QVERIFY(pStatus->SetPlaying());
    // Setting the state already in force also returns true, so the result cannot be used to detect
    // a change.
    QVERIFY(pStatus->SetPlaying());
    QVERIFY(pStatus->IsPlaying());
    QVERIFY(!pStatus->IsStopped());
    QVERIFY(pStatus->SetStopped());
    QVERIFY(pStatus->SetStopped());
    QVERIFY(pStatus->IsStopped());
    QVERIFY(!pStatus->IsPlaying());
}

void TestRoamWidgetUtils::destroyedPlayStatusComesBackStopped()
{
    QVERIFY(CPlayStatusManager::GetInstance()->SetPlaying());
    CPlayStatusManager::DestroyInstance();
    // The second call finds no instance and must do nothing, because cleanup also calls it after
    // tests that have already destroyed theirs.
    CPlayStatusManager::DestroyInstance();
    QVERIFY(CPlayStatusManager::GetInstance()->IsStopped());
}

void TestRoamWidgetUtils::setPlayingSwitchesTheStatusTheEditorReads()
{
    QVERIFY(!RoamWidgetUtils::IsPlaying());
    RoamWidgetUtils::SetPlaying(true);
    // Repeated on purpose: the argument sets the state and does not toggle it, so the status is
    // still playing afterwards.
    RoamWidgetUtils::SetPlaying(true);
    QVERIFY(RoamWidgetUtils::IsPlaying());
    // Reads the same state through the manager, which shows that RoamWidgetUtils keeps no copy of
    // its own.
    QVERIFY(CPlayStatusManager::GetInstance()->IsPlaying());
    RoamWidgetUtils::SetPlaying(false);
    QVERIFY(!RoamWidgetUtils::IsPlaying());
    QVERIFY(CPlayStatusManager::GetInstance()->IsStopped());
    // After the status is freed, the next call starts from a fresh, stopped one.
    RoamWidgetUtils::SetPlaying(true);
    // Destroyed while playing. Had IsPlaying used a cached flag or pointer, the next check could
    // not give a fresh, stopped answer.
    CPlayStatusManager::DestroyInstance();
    QVERIFY(!RoamWidgetUtils::IsPlaying());
}

// Generates main with an application object, which the windows and docks in these tests need
// before they can be created.
QTEST_MAIN(TestRoamWidgetUtils)
#include "tst_roamwidgetutils.moc"
