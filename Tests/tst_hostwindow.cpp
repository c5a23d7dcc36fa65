/*
 * Drives a real HostWindow through its actions, menu and dock and checks what a user would see:
 * the docked panel, the check mark and the status bar text. Each case creates its window through
 * MakeHostWindow, finds actions and menus by object name and looks the panel up through
 * RoamWidgetUtils. A case that needs its own scheme store installs it before the window is made,
 * because the window's start and its save action work on the installed store.
 */
#include "HostWindow.h"
#include "RoamPanel.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"
#include "ViewportWidget.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using quilo::RoamWidgetUtils;
using testsupport::ScopedStore;

namespace {

const QString kSchemeFile = QStringLiteral("/tmp/roam-schemes.json");

// A host window with the roam panel shown, as RoamHost starts.
std::unique_ptr<HostWindow> MakeHostWindow()
{
    auto pWindow = std::make_unique<HostWindow>(kSchemeFile);
    pWindow->ShowRoamPanel();
    return pWindow;
}

QAction *RoamPanelAction(HostWindow &window)
{
    return window.findChild<QAction *>(QStringLiteral("roamPanelAction"));
}

} // namespace

class TestHostWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void windowHoldsViewAndPanelDockedAtTheBottom();
    void viewActionHidesAndShowsTheSamePanel();
    void viewMenuNoticesDockClosedByItsOwnButton();
    void saveReportsTheStoreResultInStatusBar_data();
    void saveReportsTheStoreResultInStatusBar();
    void windowRegistersAsUiManagerWhileItLives();
    void schemeFileThatCannotBeLoadedIsReportedInStatusBar();
};

void TestHostWindow::cleanup()
{
    // The cases hold their window in a local unique_ptr, so it is already gone here, even when a
    // check failed and returned early.
    VERIFY_NO_WINDOW_LEFT();
}

void TestHostWindow::windowHoldsViewAndPanelDockedAtTheBottom()
{
    auto pWindow = MakeHostWindow();
    QCOMPARE(pWindow->size(), QSize(1200, 800));
    QVERIFY(dynamic_cast<ViewportWidget *>(pWindow->centralWidget()));
    quilo::CRoamPanel *pPanel = RoamWidgetUtils::GetRoamPanel();
    QVERIFY(pPanel);
    // A widget set on a QDockWidget becomes its child, so the panel's parent is the dock itself.
    auto *pDock = qobject_cast<QDockWidget *>(pPanel->parentWidget());
    QVERIFY(pDock);
    QCOMPARE(pDock->windowTitle(), QStringLiteral("视点漫游面板"));
    QCOMPARE(pWindow->dockWidgetArea(pDock), Qt::BottomDockWidgetArea);
    QVERIFY(RoamPanelAction(*pWindow)->isChecked());
}

void TestHostWindow::viewActionHidesAndShowsTheSamePanel()
{
    auto pWindow = MakeHostWindow();
    quilo::CRoamPanel *pPanel = RoamWidgetUtils::GetRoamPanel();
    QAction *pAction = RoamPanelAction(*pWindow);
    QVERIFY(pAction);

    pAction->trigger();
    QVERIFY(!RoamWidgetUtils::IsRoamPanelShown());
    QVERIFY(!pAction->isChecked());

    pAction->trigger();
    QVERIFY(RoamWidgetUtils::IsRoamPanelShown());
    QVERIFY(pAction->isChecked());
    // The same pointer and a single dock show that the second trigger brought the old panel back
    // and did not build another.
    QCOMPARE(RoamWidgetUtils::GetRoamPanel(), pPanel);
    QCOMPARE(pWindow->findChildren<QDockWidget *>().size(), 1);
}

void TestHostWindow::viewMenuNoticesDockClosedByItsOwnButton()
{
    auto pWindow = MakeHostWindow();
    auto *pDock = qobject_cast<QDockWidget *>(RoamWidgetUtils::GetRoamPanel()->parentWidget());
    QAction *pAction = RoamPanelAction(*pWindow);
    QVERIFY(pAction->isChecked());

    // Closing the dock directly goes round the action, so the check mark has to be brought up to
    // date some other way.
    pDock->close();
    auto *pViewMenu = pWindow->findChild<QMenu *>(QStringLiteral("viewMenu"));
    QVERIFY(pViewMenu);
    // Emitting the signal by hand runs the menu's update without opening a popup.
    emit pViewMenu->aboutToShow();
    QVERIFY(!pAction->isChecked());
}

void TestHostWindow::saveReportsTheStoreResultInStatusBar_data()
{
    QTest::addColumn<bool>("saved");      // the store's Save result
    QTest::addColumn<QString>("message"); // shown in the status bar

    // The messages carry the path given to the window, so they also show that the right file is
    // named.
    QTest::newRow("saved") << true << QStringLiteral("Schemes saved to %1").arg(kSchemeFile);
    QTest::newRow("save failed")
        << false << QStringLiteral("Saving the schemes to %1 failed").arg(kSchemeFile);
}

void TestHostWindow::saveReportsTheStoreResultInStatusBar()
{
    QFETCH(bool, saved);
    QFETCH(QString, message);

    ScopedStore store;
    // Both data rows set a result, so the real Save does not run and no file is written.
    store.saveResult = saved;
    auto pWindow = MakeHostWindow();
    auto *pSave = pWindow->findChild<QAction *>(QStringLiteral("saveSchemesAction"));
    QVERIFY(pSave);

    pSave->trigger();
    // Exactly one call: starting the window must not save, and one trigger must not save twice.
    QCOMPARE(store.saveCount, 1);
    QCOMPARE(pWindow->statusBar()->currentMessage(), message);
}

void TestHostWindow::windowRegistersAsUiManagerWhileItLives()
{
    {
        auto pWindow = MakeHostWindow();
        QVERIFY(pelta::IUiManager::Get());
    }
    // Leaving the block destroyed the window. No manager was installed before it, so the lookup
    // must give null again, and the panel must be gone too.
    QCOMPARE(pelta::IUiManager::Get(), nullptr);
    QCOMPARE(RoamWidgetUtils::GetRoamPanel(), nullptr);
}

void TestHostWindow::schemeFileThatCannotBeLoadedIsReportedInStatusBar()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("broken.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // An object that is cut off is not valid JSON, so the file exists and opens but cannot be
    // parsed.
    file.write("{broken");
    // Closing flushes the text to disk before the window reads the file.
    file.close();
    quilo::CRoamSchemeManager store;
    store.SetFilePath(path);
    quilo::CRoamSchemeManager::SetInstance(&store);

    auto pWindow = MakeHostWindow();
    const QString message = pWindow->statusBar()->currentMessage();
    // The store is a local, so it is uninstalled before the check: a failing QVERIFY2 returns at
    // once and would leave the global pointer on a destroyed object. The message was copied above
    // for the same reason.
    quilo::CRoamSchemeManager::SetInstance(nullptr);
    QVERIFY2(message.startsWith(QStringLiteral("Cannot load roam schemes from"))
                 && message.contains(path),
             qPrintable(QStringLiteral("status bar reads \"%1\"").arg(message)));
}

QTEST_MAIN(TestHostWindow)
#include "tst_hostwindow.moc"
