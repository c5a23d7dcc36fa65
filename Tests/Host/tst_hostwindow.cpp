// SPDX-License-Identifier: BSD-3-Clause
#include "Document/FileActions.h"

#include "Drive/DriveThroughActions.h"
#include "Export/ExportActions.h"
#include "HostWindow.h"
#include "KeyframeToolsWidget.h"
#include "KeyframeWidget.h"
#include "RoamPanel.h"
#include "RoamWidgetUtils.h"
#include "TestFiles.h"
#include "TestSupport.h"
#include "TimeIndicatorWidget.h"
#include "View/Vec3.h"
#include "View/ViewportWidget.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <memory>

using quilo::RoamWidgetUtils;
using testsupport::ScopedStore;

namespace {

using testsupport::Read;

// Given to the windows of MakeHostWindow; the messages about saving are compared with it word for
// word.
const QString kSchemeFile = QStringLiteral("/tmp/roam-schemes.json");

// A host window with the roam panel shown, as RoamHost starts.
std::unique_ptr<HostWindow> MakeHostWindow()
{
    // No store is installed here; a test that needs one does so before the call, as the window
    // meets it while starting.
    auto pWindow = std::make_unique<HostWindow>(kSchemeFile);
    pWindow->ShowRoamPanel();
    return pWindow;
}

// Null when the window has no such action. The action's check mark follows whether the panel's
// dock is shown.
QAction *RoamPanelAction(HostWindow &window)
{
    return window.findChild<QAction *>(QStringLiteral("roamPanelAction"));
}

QString ExamplesDir()
{
    // Empty when the variable is not set, and QDir takes an empty path as the current folder.
    return qEnvironmentVariable("ROAM_EXAMPLES_DIR");
}

// The sample schemes and road copied into dir, so the test may save over them.
QString CopySample(const QTemporaryDir &dir)
{
    // The road has to lie beside the schemes for the window to find it. QFile::copy does not
    // replace a file, so dir has to be fresh; a failed copy gives an empty path.
    for (const char *name : {"sample-schemes.json", "sample-road.json"}) {
        const QString from = QDir(ExamplesDir()).filePath(QLatin1String(name));
        if (!QFile::copy(from, dir.filePath(QLatin1String(name))))
            return QString();
    }
    return dir.filePath(QStringLiteral("sample-schemes.json"));
}

// The real store on the file, installed for one test.
struct FileStore
{
    // The file is named before the store is installed. The installed pointer is to this object's
    // own member, so a FileStore must stay where it is until it is destroyed.
    explicit FileStore(const QString &path)
    {
        store.SetFilePath(path);
        quilo::CRoamSchemeManager::SetInstance(&store);
    }
    ~FileStore() { quilo::CRoamSchemeManager::SetInstance(nullptr); }
    // A copy of the schemes by name, then by time, for comparing before and after. The order of
    // the schemes plays no part in it, and schemes of equal name would count as one.
    std::map<QString, std::map<double, quilo::CameraPositionParam>> Content() const
    {
        std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
        store.Items(schemes);
        std::map<QString, std::map<double, quilo::CameraPositionParam>> content;
        for (const auto &pScheme : schemes)
            content[pScheme->GetName()] = pScheme->GetSchemeData();
        return content;
    }
    quilo::CRoamSchemeManager store;
};

// The sample copied into a folder of its own, its store installed, the window on it with the
// roam panel shown (and the window shown and exposed, when asked).
struct SampleWorkbench
{
    // The members depend on each other in the order they are declared: the folder, the store on
    // the copied file, then the window on the store's path. They go in reverse, so the window ends
    // before its store is taken out and the folder is deleted.
    explicit SampleWorkbench(bool shown = false)
        : files(CopySample(dir)), window(files.store.GetFilePath())
    {
        window.ShowRoamPanel();
        if (shown) {
            window.show();
            exposed = QTest::qWaitForWindowExposed(&window);
        }
    }
    QTemporaryDir dir;
    FileStore files;
    HostWindow window;
    // Left for the test to check: a failing QVERIFY in the constructor would leave just the
    // constructor, not the test.
    bool exposed = false;
};

// Answers the next modal message box with button, and remembers what it said.
class MessageBoxAnswer : public QObject
{
public:
    // A modal box holds up the call that opens it, so the answer must be set up before that call.
    // The timer then fires inside the box's own event loop. When no box comes, the fields stay
    // empty, which a test can check too.
    explicit MessageBoxAnswer(QMessageBox::StandardButton button) : m_button(button)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *pBox = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!pBox)
                return;
            // Before the click, so that a second box opened by it is not answered as well.
            m_timer.stop();
            objectName = pBox->objectName();
            text = pBox->text() + QLatin1Char('\n') + pBox->informativeText();
            textFormat = pBox->textFormat();
            // A box without the wanted button is rejected, or the test would hang in it; what it
            // said is noted by then.
            if (QAbstractButton *pButton = pBox->button(m_button))
                pButton->click();
            else
                pBox->reject();
        });
        m_timer.start(10);
    }
    QString objectName;
    QString text;
    Qt::TextFormat textFormat = Qt::AutoText;

private:
    QMessageBox::StandardButton m_button;
    QTimer m_timer;
};

// Needs a living window with its roam panel, as GetRoamPanel() is null without one.
QPushButton *PlayerButton(const char *name)
{
    return RoamWidgetUtils::GetRoamPanel()->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

// Drives whole host windows through their actions, dialogs and panel, often on copies of the
// sample schemes, and checks the view, the status bar and the files. The store's instance and the
// playing flag are static, so a test installs its store through a local object or takes it out by
// hand, and init() resets the flag and the settings.
class TestHostWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void saveAsElsewhereKeepsTheRoad();
    void attachedLandXmlIsRecordedRelativeToTheSchemes();
    void roadThatFailsShowsItsReasonAndStaysMissing();
    void windowHoldsViewAndPanelDockedAtTheBottom();
    void viewActionHidesAndShowsTheSamePanel();
    void viewMenuNoticesDockClosedByItsOwnButton();
    void saveReportsTheStoreResultInStatusBar_data();
    void saveReportsTheStoreResultInStatusBar();
    void windowRegistersAsUiManagerWhileItLives();
    void windowTurnsOnFineZoomAndLongTimeLabelsWhileItLives();
    void schemeFileThatCannotBeLoadedIsReportedInStatusBar();
    void aLoadFailureKeepsItsReasonWholeBesideALongPath();
    void openingAMissingFileSaysItIsMissing();

    // The workbench on the sample
    void viewShowsTheCurrentSchemesCameraAtTheCurrentTime();
    void typedTimeMovesTheViewAtOnce();
    void clickingAMarkerShowsItsKeyframesCamera();
    void homeInTheViewReturnsToTheFlyThroughCamera();
    void playPauseStopDriveTheTimeTheViewAndTheEditorsGuards();
    void playbackStopsAtTheLastKeyframeOrLoops();
    void deletingThePlayingSchemeStopsThePlayback();
    void savedThenReopenedSchemesAreTheSame();
    void openingAFileThatCannotBeReadShowsTheReasonAndKeepsEverything();
    void titleShowsTheFileNameAndTheModifiedMark();
    void quittingWithChangesAsksAndCancelKeepsTheWindow();
    void aFileChangedOnDiskIsNotOverwrittenWithoutAsking();
    void aFailedSaveShowsItsReasonInABoxThatOffersSaveAs();
    void saveAsHasAShortcutWhereThePlatformGivesNone();
    void openRecentListsAFileAddedAtTheStart();
    void saveUnderAFileSizeLimitFailsInsteadOfEndingTheHost();
    void statusBarCountsKeyframesBeyondTheEditorsReach();
    void recentFilesGeometryAndDocksAreRemembered();
    void exportOfOneSecondAtTenFramesStartsWithTheViewAtTimeZero();
    void exportDialogRendersTheFramesAndItsCancelStopsThem();
    void exportOfASchemeWithoutKeyframesIsRefused();
    void burnedInOverlaysAppearOnlyWhenSwitchedOn();
    void exportFrameDimsTheViewOutsideTheExportsAspect();
    void exportIntoAFolderOfEarlierFramesAsksToRemoveThem_data();
    void exportIntoAFolderOfEarlierFramesAsksToRemoveThem();
    void capturedKeyframeTakesTheViewCameraAndUndoes();
    void generatedDriveStartsTheViewAtItsStartAndWarnsAgainstTraffic();
    void addedMenusGoBeforeTheViewMenu();
};

void TestHostWindow::initTestCase()
{
    // Settings of this test only, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    // QSettings takes its file from these names, so clearing it in init() touches the test's
    // settings alone.
    QCoreApplication::setOrganizationName(QStringLiteral("QuiloTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_hostwindow"));
}

void TestHostWindow::init()
{
    // Size, docks, recent files and export choices outlive a window in the settings; without this
    // a test would start from what an earlier one left.
    QSettings().clear();
    // The playing flag belongs to no window, so it is put back by hand.
    RoamWidgetUtils::SetPlaying(false);
}

void TestHostWindow::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestHostWindow::windowHoldsViewAndPanelDockedAtTheBottom()
{
    auto pWindow = MakeHostWindow();
    // The default size, with nothing saved to restore after init().
    QCOMPARE(pWindow->size(), QSize(1200, 800));
    QVERIFY(dynamic_cast<roamhost::ViewportWidget *>(pWindow->centralWidget()));
    quilo::CRoamPanel *pPanel = RoamWidgetUtils::GetRoamPanel();
    QVERIFY(pPanel);
    auto *pDock = qobject_cast<QDockWidget *>(pPanel->parentWidget());
    QVERIFY(pDock);
    QCOMPARE(pDock->windowTitle(), QStringLiteral("视点漫游面板"));
    QCOMPARE(pWindow->dockWidgetArea(pDock), Qt::BottomDockWidgetArea);
    QVERIFY(RoamPanelAction(*pWindow)->isChecked());
}

// The second trigger must bring back the same panel object: comparing the pointers tells showing
// it again from building a new one.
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
    QCOMPARE(RoamWidgetUtils::GetRoamPanel(), pPanel);
    // One roam panel dock still, beside the host's own (the keyframe inspector).
    QCOMPARE(pWindow->findChildren<QDockWidget *>(QStringLiteral("RoamPanel")).size(), 1);
}

void TestHostWindow::viewMenuNoticesDockClosedByItsOwnButton()
{
    auto pWindow = MakeHostWindow();
    auto *pDock = qobject_cast<QDockWidget *>(RoamWidgetUtils::GetRoamPanel()->parentWidget());
    QAction *pAction = RoamPanelAction(*pWindow);
    QVERIFY(pAction->isChecked());

    // Closing the dock goes round the action. The test then sends the menu's signal itself, as
    // opening the menu would, and the check mark has to be right by that time.
    pDock->close();
    auto *pViewMenu = pWindow->findChild<QMenu *>(QStringLiteral("viewMenu"));
    QVERIFY(pViewMenu);
    emit pViewMenu->aboutToShow();
    QVERIFY(!pAction->isChecked());
}

void TestHostWindow::saveReportsTheStoreResultInStatusBar_data()
{
    QTest::addColumn<bool>("saved");      // the store's Save result
    QTest::addColumn<QString>("message"); // shown in the status bar

    QTest::newRow("saved") << true << QStringLiteral("Schemes saved to %1").arg(kSchemeFile);
    QTest::newRow("save failed")
        << false << QStringLiteral("Saving the schemes to %1 failed").arg(kSchemeFile);
}

void TestHostWindow::saveReportsTheStoreResultInStatusBar()
{
    QFETCH(bool, saved);
    QFETCH(QString, message);

    ScopedStore store;
    // The store's result is fixed beforehand, so both rows take the same way up to the save and
    // differ in what follows.
    store.saveResult = saved;
    auto pWindow = MakeHostWindow();
    auto *pSave = pWindow->findChild<QAction *>(QStringLiteral("saveSchemesAction"));
    QVERIFY(pSave);

    {
        // A failure shows a box as well, which offers Save As; cancelled here.
        MessageBoxAnswer answer(QMessageBox::Cancel);
        pSave->trigger();
        // An empty name means that no box came up, as a good save must not interrupt.
        QCOMPARE(answer.objectName, saved ? QString() : QStringLiteral("saveFailedBox"));
    }
    // Cancelling the failure box does not try the save again.
    QCOMPARE(store.saveCount, 1);
    QCOMPARE(pWindow->statusBar()->currentMessage(), message);
}

void TestHostWindow::windowRegistersAsUiManagerWhileItLives()
{
    {
        auto pWindow = MakeHostWindow();
        QVERIFY(pelta::IUiManager::Get());
    }
    QCOMPARE(pelta::IUiManager::Get(), nullptr);
    QCOMPARE(RoamWidgetUtils::GetRoamPanel(), nullptr);
}

void TestHostWindow::windowTurnsOnFineZoomAndLongTimeLabelsWhileItLives()
{
    // Both switches hold for the whole process. They are checked before the window too, since one
    // left on by an earlier test would make the check inside the block worthless.
    QVERIFY(!RoamWidgetUtils::IsFineZoomEnabled());
    QVERIFY(!RoamWidgetUtils::AreLongTimeLabelsEnabled());
    {
        auto pWindow = MakeHostWindow();
        QVERIFY(RoamWidgetUtils::IsFineZoomEnabled());
        QVERIFY(RoamWidgetUtils::AreLongTimeLabelsEnabled());
    }
    QVERIFY(!RoamWidgetUtils::IsFineZoomEnabled());
    QVERIFY(!RoamWidgetUtils::AreLongTimeLabelsEnabled());
}

void TestHostWindow::schemeFileThatCannotBeLoadedIsReportedInStatusBar()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("broken.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Not valid JSON, so the load fails while parsing.
    file.write("{broken");
    file.close();
    quilo::CRoamSchemeManager store;
    store.SetFilePath(path);
    quilo::CRoamSchemeManager::SetInstance(&store);

    auto pWindow = MakeHostWindow();
    const QString message = pWindow->statusBar()->currentMessage();
    // Taken out before the checks: a failing check returns at once, and the pointer would outlive
    // the local store.
    quilo::CRoamSchemeManager::SetInstance(nullptr);
    QVERIFY2(message.startsWith(QStringLiteral("Cannot load roam schemes from"))
                 && message.contains(path),
             qPrintable(QStringLiteral("status bar reads \"%1\"").arg(message)));
}

void TestHostWindow::aLoadFailureKeepsItsReasonWholeBesideALongPath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString folder = dir.path();
    // Each of the ten steps adds 28 characters, 280 in all, too many to show beside the rest of
    // the message.
    for (int i = 0; i < 10; ++i)
        folder += QStringLiteral("/a-rather-long-folder-name-%1").arg(i);
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/broken.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{broken");
    file.close();
    FileStore files(path);
    HostWindow window(path);
    window.ShowRoamPanel();
    // Room for the sentence and some of the path beside the bar's permanent widgets.
    window.resize(1800, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString reason = files.store.GetLastFailureReason();
    QVERIFY(!reason.isEmpty());
    QStatusBar *pBar = window.statusBar();
    // The path gives way in its middle; the reason stays whole, and the tool tip has it all.
    QTRY_VERIFY2(pBar->currentMessage().contains(QChar(0x2026)),
                 qPrintable(pBar->currentMessage()));
    const QString message = pBar->currentMessage();
    QVERIFY2(message.startsWith(QStringLiteral("Cannot load roam schemes from \"/"))
                 && message.endsWith(QStringLiteral("broken.json\": ") + reason),
             qPrintable(message));
    // The shortened message fits the bar; an unshortened one would lose its end, where the reason
    // stands.
    QVERIFY(pBar->fontMetrics().horizontalAdvance(message) < pBar->width());
    QVERIFY2(pBar->toolTip().contains(path) && pBar->toolTip().endsWith(reason),
             qPrintable(pBar->toolTip()));
    // Wider, it shows more of the path.
    window.resize(window.width() + 400, window.height());
    QTRY_VERIFY(pBar->currentMessage().size() > message.size());
    QVERIFY(pBar->currentMessage().endsWith(reason));
}

void TestHostWindow::openingAMissingFileSaysItIsMissing()
{
    SampleWorkbench bench;
    const QString missing = bench.dir.filePath(QStringLiteral("gone.json"));
    const auto before = bench.files.Content();
    // Set up first, because OpenFile() does not return until its box is answered.
    MessageBoxAnswer answer(QMessageBox::Ok);
    QVERIFY(!bench.window.OpenFile(missing));
    QCOMPARE(answer.objectName, QStringLiteral("openFailedBox"));
    QVERIFY2(answer.text.contains(QStringLiteral("the file is missing")), qPrintable(answer.text));
    const QString message = bench.window.statusBar()->currentMessage();
    QVERIFY2(message.contains(missing) && message.endsWith(QStringLiteral("the file is missing")),
             qPrintable(message));
    // Nothing else changed: the document is the one that was open.
    QCOMPARE(bench.files.Content(), before);
    QCOMPARE(bench.window.Document().FilePath(), bench.files.store.GetFilePath());
}

// Looks at the view's camera at a keyframe and between two keyframes, then at the colour of a
// small picture. The cameras at keyframes are compared exactly, since no interpolation is due
// there.
void TestHostWindow::viewShowsTheCurrentSchemesCameraAtTheCurrentTime()
{
    SampleWorkbench bench;
    HostWindow &window = bench.window;
    QCOMPARE(window.CurrentSchemeName(), QStringLiteral("主线漫游"));
    const auto keyframes = window.CurrentKeyframes();
    QCOMPARE(keyframes.size(), size_t(6));
    QVERIFY(window.Viewport()->Camera() == keyframes.begin()->second);
    window.SetCurrentTime(6.4);
    // The literal 6.4 is the same double as the key read from the file, so the exact lookup works;
    // at() throws if there is no such key.
    QVERIFY(window.Viewport()->Camera() == keyframes.at(6.4));
    // Halfway between two keyframes: the Linear choice puts the eye on the straight line.
    window.SetCurrentTime(3.2);
    // 3.2 is half of 6.4, so the straight line has the eye at the mean of the two. The camera is
    // kept before switching, to show afterwards that the default path is another one.
    const quilo::CameraPositionParam smooth = window.Viewport()->Camera();
    window.findChild<QAction *>(QStringLiteral("linearInterpolationAction"))->setChecked(true);
    const pelta::Vector3d &from = keyframes.at(0.0).eye;
    const pelta::Vector3d &to = keyframes.at(6.4).eye;
    const roamhost::Vec3 midpoint = (roamhost::Vec3(from) + roamhost::Vec3(to)) / 2;
    QVERIFY(roamhost::Distance(roamhost::Vec3(window.Viewport()->Camera().eye), midpoint) < 1e-9);
    QVERIFY(smooth.eye != window.Viewport()->Camera().eye);
    // The road is there to see: the centre of the view at the first keyframe is no sky.
    window.SetCurrentTime(0.0);
    const QImage image = window.Viewport()->RenderImage(QSize(400, 200));
    // Mid-width and four fifths down the picture, 160 of 200, where the ground lies; the sky would
    // show as a stronger blue.
    const QColor below = image.pixelColor(200, 160);
    QVERIFY2(below.blue() < 150, qPrintable(testsupport::DescribeColour(below)));
}

void TestHostWindow::typedTimeMovesTheViewAtOnce()
{
    SampleWorkbench bench;
    HostWindow &window = bench.window;
    auto *pField =
        RoamWidgetUtils::GetRoamPanel()->findChild<QLineEdit *>(QStringLiteral("TimeEditTemp"));
    QVERIFY(pField);
    // Setting the text is not yet an entry; Return commits it, as a user would.
    pField->setText(QStringLiteral("12.8"));
    QTest::keyClick(pField, Qt::Key_Return);
    QCOMPARE(window.CurrentTime(), 12.8);
    QVERIFY(window.Viewport()->Camera() == window.CurrentKeyframes().at(12.8));
}

void TestHostWindow::clickingAMarkerShowsItsKeyframesCamera()
{
    SampleWorkbench bench(true);
    QVERIFY(bench.exposed);
    HostWindow &window = bench.window;
    const auto keyframes = window.CurrentKeyframes();
    quilo::CKeyframeWidget *pMarker = nullptr;
    for (auto *pCandidate :
         RoamWidgetUtils::GetRoamPanel()->findChildren<quilo::CKeyframeWidget *>()) {
        // Every marker is looked at; the one wanted is known by its exact time, and the keyframe
        // must exist too.
        if (pCandidate->GetTime() == 6.4 && keyframes.count(6.4))
            pMarker = pCandidate;
    }
    QVERIFY(pMarker);
    QTest::mouseClick(pMarker, Qt::LeftButton, Qt::NoModifier, pMarker->rect().center());
    // The time may be off by rounding, but the camera has to be exactly the keyframe's, not one
    // interpolated a hair beside it.
    QVERIFY(std::abs(window.CurrentTime() - 6.4) < 1e-3);
    QVERIFY(window.Viewport()->Camera() == keyframes.at(6.4));
}

// A new drive has to take over the time and the view. The time is first moved to 12.8 s, so that
// its return to the drive's first keyframe can be seen.
void TestHostWindow::generatedDriveStartsTheViewAtItsStartAndWarnsAgainstTraffic()
{
    SampleWorkbench bench;
    HostWindow &window = bench.window;
    auto *pField =
        RoamWidgetUtils::GetRoamPanel()->findChild<QLineEdit *>(QStringLiteral("TimeEditTemp"));
    QVERIFY(pField);
    pField->setText(QStringLiteral("12.8"));
    QTest::keyClick(pField, Qt::Key_Return);
    QCOMPARE(window.CurrentTime(), 12.8);
    auto *pDrive =
        window.findChild<drive::DriveThroughActions *>(QStringLiteral("driveThroughActions"));
    QVERIFY(pDrive);
    // A negative index means that no road has this name. The index is used again below for the
    // road's warning.
    const int ramp = pDrive->RoadIndex(QStringLiteral("匝道A"));
    QVERIFY(ramp >= 0);
    drive::DriveSettings settings;
    // Driving against the road's direction is what calls for the warning in the status bar.
    settings.reverse = true;

    QString problem;
    QString name;
    QVERIFY2(pDrive->Generate(ramp, settings, &problem, &name), qPrintable(problem));
    QCOMPARE(RoamWidgetUtils::GetCurrentSchemeName(), name);
    const auto keyframes = window.CurrentKeyframes();
    QVERIFY(!keyframes.empty());
    QCOMPARE(window.CurrentTime(), keyframes.begin()->first);
    QVERIFY(window.Viewport()->Camera() == keyframes.begin()->second);
    QCOMPARE(
        window.statusBar()->currentMessage(),
        drive::DriveThroughActions::DirectionWarning(pDrive->Project()->roads[size_t(ramp)], true));
    // Two empty texts would also have been equal above.
    QVERIFY(!window.statusBar()->currentMessage().isEmpty());
}

void TestHostWindow::homeInTheViewReturnsToTheFlyThroughCamera()
{
    SampleWorkbench bench(true);
    QVERIFY(bench.exposed);
    HostWindow &window = bench.window;
    // Away from the start, so that Home can be told from a jump to time zero.
    window.SetCurrentTime(6.4);
    const quilo::CameraPositionParam flight = window.Viewport()->Camera();
    window.activateWindow();
    window.Viewport()->setFocus();
    // W moves the view's camera away from the flight; Home drops that and shows the camera of the
    // flight again.
    QTest::keyClick(window.Viewport(), Qt::Key_W);
    QVERIFY(window.Viewport()->Camera() != flight);
    QTest::keyClick(window.Viewport(), Qt::Key_Home);
    QVERIFY(window.Viewport()->Camera() == flight);
}

// Runs on real time: the clock's ticks arrive through the event loop, so the first check waits for
// them. Pause keeps the time reached, while stop puts the time and the indicator back to the
// start.
void TestHostWindow::playPauseStopDriveTheTimeTheViewAndTheEditorsGuards()
{
    SampleWorkbench bench(true);
    QVERIFY(bench.exposed);
    HostWindow &window = bench.window;
    auto *pIndicator = RoamWidgetUtils::GetRoamPanel()->findChild<quilo::CTimeIndicatorWidget *>();
    QVERIFY(pIndicator);
    const int indicatorX = pIndicator->x();
    const QImage before = window.Viewport()->grab().toImage();

    PlayerButton("PlayBtn")->click();
    QVERIFY(RoamWidgetUtils::IsPlaying());
    QTRY_VERIFY(window.CurrentTime() > 0.3);
    QVERIFY(pIndicator->x() > indicatorX);
    QVERIFY(window.Viewport()->grab().toImage() != before);
    // While playing the editor refuses edits: the capture button stays silent.
    auto *pTools = RoamWidgetUtils::GetRoamPanel()->findChild<quilo::CKeyframeToolsWidget *>();
    QSignalSpy captures(pTools, &quilo::CKeyframeToolsWidget::KeyframeClick);
    // All the tool buttons are clicked, so it does not matter which one captures.
    for (QPushButton *pButton : pTools->findChildren<QPushButton *>())
        pButton->click();
    QCOMPARE(captures.count(), 0);

    PlayerButton("PauseBtn")->click();
    QVERIFY(!RoamWidgetUtils::IsPlaying());
    const double paused = window.CurrentTime();
    QTest::qWait(50);
    QCOMPARE(window.CurrentTime(), paused);
    QVERIFY(paused > 0.3);

    PlayerButton("StopBtn")->click();
    QCOMPARE(window.CurrentTime(), 0.0);
    QVERIFY(!RoamWidgetUtils::IsPlaying());
    QCOMPARE(pIndicator->x(), indicatorX);
}

void TestHostWindow::playbackStopsAtTheLastKeyframeOrLoops()
{
    SampleWorkbench bench;
    HostWindow &window = bench.window;
    qint64 elapsedMs = 0;
    // The clock reads the test's own variable, so two seconds of playback pass in one call of
    // Tick().
    window.Clock().SetElapsedSource([&elapsedMs] { return elapsedMs; });
    window.SetCurrentTime(35.0);
    PlayerButton("PlayBtn")->click();
    elapsedMs = 2000;
    window.Clock().Tick();
    // 35 plus 2 is 37, past the last keyframe at 36: the time stops at 36 and playback ends.
    QCOMPARE(window.CurrentTime(), 36.0);
    QVERIFY(!RoamWidgetUtils::IsPlaying());

    window.findChild<QAction *>(QStringLiteral("loopPlaybackAction"))->setChecked(true);
    // Back to zero before the second start, so that this run too spans the 2 s from 0 to 2000 ms.
    elapsedMs = 0;
    window.SetCurrentTime(35.0);
    PlayerButton("PlayBtn")->click();
    elapsedMs = 2000;
    window.Clock().Tick();
    // 37 runs over the end by 1, so the loop goes on at 1.0 and keeps playing.
    QCOMPARE(window.CurrentTime(), 1.0);
    QVERIFY(RoamWidgetUtils::IsPlaying());
    PlayerButton("StopBtn")->click();
}

void TestHostWindow::deletingThePlayingSchemeStopsThePlayback()
{
    SampleWorkbench bench;
    HostWindow &window = bench.window;
    const QString played = window.CurrentSchemeName();
    PlayerButton("PlayBtn")->click();
    QVERIFY(window.Clock().IsRunning());
    // Removed in the store, not through the window, which hears of it a little later; hence the
    // waiting check.
    bench.files.store.Remove(played);
    QTRY_VERIFY(!window.Clock().IsRunning());
    QVERIFY(!RoamWidgetUtils::IsPlaying());
    QVERIFY(window.CurrentSchemeName() != played);
    QVERIFY(!window.CurrentSchemeName().isEmpty());
}

void TestHostWindow::savedThenReopenedSchemesAreTheSame()
{
    SampleWorkbench bench;
    HostWindow &window = bench.window;
    FileStore &files = bench.files;
    QTemporaryDir &dir = bench.dir;
    const auto original = files.Content();
    QCOMPARE(original.size(), size_t(4));
    const QString sample = files.store.GetFilePath();
    const QString copy = dir.filePath(QStringLiteral("copy-schemes.json"));
    QVERIFY(window.SaveFileAs(copy));
    // Away to the sample and back: the copy is read afresh.
    QVERIFY(window.OpenFile(sample));
    QVERIFY(window.OpenFile(copy));
    QCOMPARE(window.Document().FilePath(), copy);
    QVERIFY(files.Content() == original);
    QVERIFY(!window.isWindowModified());
}

void TestHostWindow::openingAFileThatCannotBeReadShowsTheReasonAndKeepsEverything()
{
    SampleWorkbench bench;
    HostWindow &window = bench.window;
    FileStore &files = bench.files;
    QTemporaryDir &dir = bench.dir;
    const auto original = files.Content();
    const QString broken = dir.filePath(QStringLiteral("broken.json"));
    // Well-formed JSON with a known format and version, but a number where the list of schemes
    // belongs: it gets past the parser and fails on its content.
    const QByteArray bytes = "{\"format\": \"QuiloRoamSchemes\", \"version\": 1, \"schemes\": 3}";
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    MessageBoxAnswer answer(QMessageBox::Ok);
    QVERIFY(!window.OpenFile(broken));
    QCOMPARE(answer.objectName, QStringLiteral("openFailedBox"));
    // As plain text, markup in a file name or a reason is shown and not interpreted.
    QCOMPARE(answer.textFormat, Qt::PlainText);
    QVERIFY2(answer.text.contains(QStringLiteral("Cannot load roam schemes from"))
                 && answer.text.contains(QStringLiteral("schemes")),
             qPrintable(answer.text));
    QCOMPARE(Read(broken), bytes);
    // The failed load changed neither the schemes nor the document's path, and the line above
    // shows the file itself untouched.
    QVERIFY(files.Content() == original);
    QCOMPARE(window.Document().FilePath(), files.store.GetFilePath());
}

void TestHostWindow::titleShowsTheFileNameAndTheModifiedMark()
{
    SampleWorkbench bench;
    HostWindow &window = bench.window;
    FileStore &files = bench.files;
    // Qt shows the [*] as the modified mark or leaves it out, by the window's modified state.
    QCOMPARE(window.windowTitle(), QStringLiteral("sample-schemes.json[*] - RoamHost"));
    QVERIFY(!window.isWindowModified());
    // The change is made on the scheme itself; the window notices it later, so the mark is waited
    // for.
    files.store.Item(QStringLiteral("桥梁俯瞰"))->SetName(QStringLiteral("桥梁俯瞰2"));
    QTRY_VERIFY(window.isWindowModified());
    QVERIFY(window.SaveFile());
    QVERIFY(!window.isWindowModified());
}

// Gives each of the three answers in turn to the same unsaved change: the window stays, closes
// without writing, or closes after writing.
void TestHostWindow::quittingWithChangesAsksAndCancelKeepsTheWindow()
{
    QTemporaryDir dir;
    FileStore files(CopySample(dir));
    const QByteArray saved = Read(files.store.GetFilePath());
    HostWindow window(files.store.GetFilePath());
    window.ShowRoamPanel();
    window.show();
    files.store.Remove(QStringLiteral("隧道入口"));
    {
        MessageBoxAnswer answer(QMessageBox::Cancel);
        QVERIFY(!window.close());
        QCOMPARE(answer.objectName, QStringLiteral("unsavedChangesBox"));
        QVERIFY(window.isVisible());
    }
    {
        MessageBoxAnswer answer(QMessageBox::Discard);
        QVERIFY(window.close());
        QCOMPARE(answer.objectName, QStringLiteral("unsavedChangesBox"));
        QCOMPARE(Read(files.store.GetFilePath()), saved);
    }
    // Discard left the change in memory, so the window shown again asks once more on closing.
    window.show();
    {
        MessageBoxAnswer answer(QMessageBox::Save);
        QVERIFY(window.close());
        QVERIFY(!Read(files.store.GetFilePath()).contains("隧道入口"));
    }
}

void TestHostWindow::aFileChangedOnDiskIsNotOverwrittenWithoutAsking()
{
    SampleWorkbench bench;
    HostWindow &window = bench.window;
    FileStore &files = bench.files;
    const QByteArray theirs = "{\"format\": \"QuiloRoamSchemes\", \"version\": 1, \"schemes\": []}";
    QFile file(files.store.GetFilePath());
    // Written behind the window's back, after it read the file and without telling it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(theirs);
    file.close();
    {
        MessageBoxAnswer answer(QMessageBox::Cancel);
        // The schemes have no changes of their own here; the file's different content alone brings
        // up the question.
        QVERIFY(!window.SaveFile());
        QCOMPARE(answer.objectName, QStringLiteral("changedOnDiskBox"));
        QCOMPARE(Read(files.store.GetFilePath()), theirs);
    }
}

void TestHostWindow::aFailedSaveShowsItsReasonInABoxThatOffersSaveAs()
{
    SampleWorkbench bench;
    HostWindow &window = bench.window;
    // The save fails because the folder does not exist, and is not made on the way.
    const QString target = bench.dir.filePath(QStringLiteral("no-such-folder/schemes.json"));
    MessageBoxAnswer answer(QMessageBox::Cancel);
    QVERIFY(!window.SaveFileAs(target));
    QCOMPARE(answer.objectName, QStringLiteral("saveFailedBox"));
    QVERIFY2(answer.text.startsWith(QStringLiteral("The schemes could not be saved to %1.\n")
                                        .arg(QDir::toNativeSeparators(target))),
             qPrintable(answer.text));
    // The store's reason, then the offer.
    QVERIFY2(answer.text.endsWith(QStringLiteral("\nSave them elsewhere?")),
             qPrintable(answer.text));
    // One line break comes from MessageBoxAnswer between the box's two texts, so the texts
    // themselves hold one: three lines of sentence, reason and offer.
    QVERIFY2(answer.text.count(QLatin1Char('\n')) == 2, qPrintable(answer.text));
    QCOMPARE(answer.textFormat, Qt::PlainText);
    QVERIFY(!QFileInfo::exists(target));
    // The document stays with its old file, or the next plain save would go to the failed target.
    QVERIFY(window.Document().FilePath() != QFileInfo(target).absoluteFilePath());
}

void TestHostWindow::saveAsHasAShortcutWhereThePlatformGivesNone()
{
    SampleWorkbench bench;
    auto *pSaveAs = bench.window.findChild<QAction *>(QStringLiteral("saveSchemesAsAction"));
    QVERIFY(pSaveAs);
    QVERIFY(!pSaveAs->shortcut().isEmpty());
    const QKeySequence platform(QKeySequence::SaveAs);
    // Qt gives an empty sequence where the platform has no standard key for Save As; Ctrl+Shift+S
    // takes its place then.
    QCOMPARE(pSaveAs->shortcut(),
             platform.isEmpty() ? QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) : platform);
    QCOMPARE(roamhost::FileActions::SaveAsShortcut().isEmpty(), false);
}

void TestHostWindow::openRecentListsAFileAddedAtTheStart()
{
    SampleWorkbench bench;
    HostWindow &window = bench.window;
    // As the program does for the file named on its command line.
    window.Files()->AddRecent(bench.files.store.GetFilePath());
    auto *pRecent = window.findChild<QMenu *>(QStringLiteral("recentMenu"));
    QVERIFY(pRecent);
    // The signal does what a user opening the menu would, the moment its entries have to be up to
    // date.
    emit pRecent->aboutToShow();
    QVERIFY(!pRecent->actions().isEmpty());
    QCOMPARE(
        pRecent->actions().first()->text(),
        QDir::toNativeSeparators(QFileInfo(bench.files.store.GetFilePath()).absoluteFilePath()));
}

// The reference to the road is kept relative to the scheme file, so it changes with each place the
// schemes are saved to while the road stays where it is.
void TestHostWindow::saveAsElsewhereKeepsTheRoad()
{
    SampleWorkbench bench;
    HostWindow &window = bench.window;
    QCOMPARE(window.RoadProject().roads.size(), size_t(2));
    QVERIFY(QDir(bench.dir.path()).mkpath(QStringLiteral("elsewhere")));
    const QString target = bench.dir.filePath(QStringLiteral("elsewhere/renamed.json"));
    QVERIFY(window.SaveFileAs(target));
    const QByteArray saved = Read(target);
    // From elsewhere/ the road lies one folder up.
    QVERIFY2(saved.contains("\"roadProject\": \"../sample-road.json\""), saved.constData());

    // Reopened, from the new place, with the road.
    QVERIFY(window.OpenFile(bench.files.store.GetFilePath()));
    // The other file was opened in between, so that this reads the saved one and not what was in
    // memory.
    QVERIFY(window.OpenFile(target));
    QCOMPARE(window.RoadProject().roads.size(), size_t(2));
    QCOMPARE(QFileInfo(window.RoadFile()).fileName(), QStringLiteral("sample-road.json"));
    // Save As beside its road by the name rule needs no reference; the one it has stays right.
    QVERIFY(window.SaveFileAs(bench.dir.filePath(QStringLiteral("again.json"))));
    QVERIFY(Read(bench.dir.filePath(QStringLiteral("again.json")))
                .contains("\"roadProject\": \"sample-road.json\""));
}

void TestHostWindow::attachedLandXmlIsRecordedRelativeToTheSchemes()
{
    SampleWorkbench bench;
    HostWindow &window = bench.window;
    QVERIFY(QDir(bench.dir.path()).mkpath(QStringLiteral("designs")));
    const QString design = bench.dir.filePath(QStringLiteral("designs/design.xml"));
    QVERIFY(QFile::copy(QDir(ExamplesDir()).filePath(QStringLiteral("sample-design.xml")), design));
    QString problem;
    // Takes the place of the two sample roads; the count below is 1 and not 3.
    QVERIFY2(window.AttachRoadProject(design, &problem), qPrintable(problem));
    QCOMPARE(window.RoadProject().roads.size(), size_t(1));
    QVERIFY(window.Document().IsModified());
    QVERIFY(window.SaveFile());
    const QByteArray saved = Read(bench.files.store.GetFilePath());
    QVERIFY2(saved.contains("\"roadProject\": \"designs/design.xml\""), saved.constData());
    // The schemes are the same as before, beside it.
    QVERIFY(saved.contains("\"schemes\""));
}

void TestHostWindow::roadThatFailsShowsItsReasonAndStaysMissing()
{
    SampleWorkbench bench;
    HostWindow &window = bench.window;
    const QString broken = bench.dir.filePath(QStringLiteral("broken.xml"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The line break puts the Line element without an End on the file's second line, which the
    // reason has to name.
    file.write("<LandXML><Alignments><Alignment name=\"A\"><CoordGeom>\n"
               "<Line><Start>0 0</Start></Line></CoordGeom></Alignment></Alignments></LandXML>");
    file.close();

    // Attaching it: a box with the reason, the road as it was.
    QString problem;
    QVERIFY(!window.AttachRoadProject(broken, &problem));
    QVERIFY2(problem.endsWith(QStringLiteral("Alignment \"A\" CoordGeom/Line[1]: has no End "
                                             "(line 2)")),
             qPrintable(problem));
    QMessageBox *pBox = nullptr;
    // The box does not hold up AttachRoadProject(), so it is waited for rather than answered by a
    // timer. The inner brackets keep the assignment as the condition.
    QTRY_VERIFY((pBox = window.findChild<QMessageBox *>(QStringLiteral("roadFailedBox"))));
    QVERIFY(pBox->isVisible());
    QCOMPARE(pBox->informativeText(), problem);
    pBox->close();
    QCOMPARE(window.RoadProject().roads.size(), size_t(2));

    // A scheme file naming it: opened without its road, which the status bar keeps missing.
    bench.files.store.SetDocumentMember(QStringLiteral("roadProject"),
                                        QStringLiteral("broken.xml"));
    QVERIFY(window.SaveFile());
    QVERIFY(window.OpenFile(bench.files.store.GetFilePath()));
    // A scheme file still opens when its road fails, but the former roads must not stay on under
    // it.
    QVERIFY(window.RoadProject().roads.empty());
    QCOMPARE(window.RoadProblem(), problem);
    QTRY_VERIFY((pBox = window.findChild<QMessageBox *>(QStringLiteral("roadFailedBox"))));
    pBox->close();
    auto *pLabel = window.findChild<QLabel *>(QStringLiteral("roadMissingLabel"));
    QVERIFY(pLabel);
    QVERIFY(!pLabel->isHidden());
    QCOMPARE(pLabel->text(), QStringLiteral("Road missing"));
    // A message after it does not take that away.
    window.statusBar()->showMessage(QStringLiteral("something else"));
    QVERIFY(!pLabel->isHidden());
}

// Makes the save run into the system's limit on file sizes. A write beyond it raises SIGXFSZ,
// which ends a process by default; when ignored, it lets the write fail with the error "File too
// large".
void TestHostWindow::saveUnderAFileSizeLimitFailsInsteadOfEndingTheHost()
{
    SampleWorkbench bench;
    HostWindow &window = bench.window;
    FileStore &files = bench.files;
    QTemporaryDir &dir = bench.dir;
    const QString target = dir.filePath(QStringLiteral("limited.json"));
    QVERIFY(window.SaveFileAs(target));
    // As Save As wrote it, with the road it keeps.
    const QByteArray saved = Read(files.store.GetFilePath());
    // A change to save, so that the file would differ if the save went through.
    files.store.Create(QStringLiteral("one more"));

    rlimit previous{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &previous) == 0);
    rlimit limited = previous;
    // The soft limit is lowered while the hard one stays, so the process may raise it again
    // afterwards.
    limited.rlim_cur = 256;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    {
        // Without the host ignoring SIGXFSZ this ends the test program.
        MessageBoxAnswer answer(QMessageBox::Cancel);
        window.findChild<QAction *>(QStringLiteral("saveSchemesAction"))->trigger();
        // Put back before any check, since a failing one returns at once and would leave the limit
        // on for the tests after it.
        setrlimit(RLIMIT_FSIZE, &previous);
        QCOMPARE(answer.objectName, QStringLiteral("saveFailedBox"));
        QVERIFY2(answer.text.contains(QStringLiteral("\nFile too large\n")),
                 qPrintable(answer.text));
    }

    const QString message = window.statusBar()->currentMessage();
    QVERIFY2(message.endsWith(QStringLiteral("failed: File too large")), qPrintable(message));
    // The old file is whole, so the failed attempt did not cut it short.
    QCOMPARE(Read(files.store.GetFilePath()), saved);
}

void TestHostWindow::statusBarCountsKeyframesBeyondTheEditorsReach()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("far.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two keyframes lie within reach, at 1 s and at 86,399.99 s, which still counts as reachable.
    // 86,400 and 1e308 lie beyond, the latter as a value that no built-in integer type could hold.
    file.write(
        R"({"format": "QuiloRoamSchemes", "version": 1, "schemes": [{"name": "far", "keyframes": [
        {"time": 1, "camera": {"eye": [0, 0, 0], "target": [1, 0, 0], "up": [0, 0, 1]}},
        {"time": 86399.99, "camera": {"eye": [0, 0, 0], "target": [1, 0, 0], "up": [0, 0, 1]}},
        {"time": 86400, "camera": {"eye": [0, 0, 0], "target": [1, 0, 0], "up": [0, 0, 1]}},
        {"time": 1e308, "camera": {"eye": [0, 0, 0], "target": [1, 0, 0], "up": [0, 0, 1]}}]}]})");
    file.close();
    FileStore files(path);
    HostWindow window(path);
    window.ShowRoamPanel();
    auto *pLabel = window.findChild<QLabel *>(QStringLiteral("unreachableKeyframesLabel"));
    QVERIFY(pLabel);
    QVERIFY(!pLabel->isHidden());
    QCOMPARE(pLabel->text(),
             QStringLiteral("2 keyframe(s) beyond 86,399.99 s, out of the editor's reach"));
}

void TestHostWindow::recentFilesGeometryAndDocksAreRemembered()
{
    QTemporaryDir dir;
    FileStore files(CopySample(dir));
    const QString copy = dir.filePath(QStringLiteral("other-schemes.json"));
    {
        // Its closing writes the settings, and the block ends it before the second window reads
        // them.
        HostWindow window(files.store.GetFilePath());
        window.ShowRoamPanel();
        // Not the default of 1200 by 800, so the second window can have it from the settings
        // alone.
        window.resize(900, 640);
        window.show();
        QVERIFY(window.SaveFileAs(copy));
        // The user closed the roam panel's dock: it stays closed next time.
        RoamPanelAction(window)->trigger();
        QVERIFY(!RoamWidgetUtils::IsRoamPanelShown());
        QVERIFY(window.close());
    }
    HostWindow window(files.store.GetFilePath());
    // ShowRoamPanel() runs as at any start, yet must not open the dock that was closed.
    window.ShowRoamPanel();
    QCOMPARE(window.size(), QSize(900, 640));
    QVERIFY(!RoamWidgetUtils::IsRoamPanelShown());
    QVERIFY(!RoamPanelAction(window)->isChecked());
    auto *pRecent = window.findChild<QMenu *>(QStringLiteral("recentMenu"));
    QVERIFY(pRecent);
    emit pRecent->aboutToShow();
    QVERIFY(!pRecent->actions().isEmpty());
    // The file saved last stands first.
    QCOMPARE(pRecent->actions().first()->text(), QDir::toNativeSeparators(copy));
}

void TestHostWindow::exportOfOneSecondAtTenFramesStartsWithTheViewAtTimeZero()
{
    SampleWorkbench bench;
    HostWindow &window = bench.window;
    FileStore &files = bench.files;
    QTemporaryDir &dir = bench.dir;
    // A scheme of one second: its first second is all there is to export.
    quilo::CRoamScheme *pScheme = files.store.Item(QStringLiteral("主线漫游")).get();
    std::map<double, quilo::CameraPositionParam> data = pScheme->GetSchemeData();
    // upper_bound(1.0) is the first keyframe after one second, so the one at 0 stays and the rest
    // go.
    data.erase(data.upper_bound(1.0), data.end());
    // The scheme still has its full data until SetSchemeData() below, so the camera of 6.4 s can
    // be taken from it for the new end.
    data[1.0] = pScheme->GetSchemeData().at(6.4);
    pScheme->SetSchemeData(data);

    roamhost::ExportSettings settings;
    settings.directory = dir.filePath(QStringLiteral("frames"));
    settings.framesPerSecond = 10;
    settings.size = QSize(160, 90);
    const roamhost::ExportResult result = window.ExportFlyThrough(settings, {}, false);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    // Ten steps of a tenth, and the end pose.
    QCOMPARE(result.framesWritten, 11);
    QCOMPARE(QDir(settings.directory).entryList(QDir::Files).size(), 11);
    window.SetCurrentTime(0.0);
    // Frame n shows the time n / 10 s: number 0 the start, number 10 the end at 1.0. Both are
    // compared with the view drawn at that time and size, in one pixel format, since unlike
    // formats would compare as different.
    const QImage first(QDir(settings.directory).filePath(QStringLiteral("frame-00000.png")));
    QCOMPARE(first.convertToFormat(QImage::Format_RGB32),
             window.Viewport()->RenderImage(settings.size));
    window.SetCurrentTime(1.0);
    const QImage last(QDir(settings.directory).filePath(QStringLiteral("frame-00010.png")));
    QCOMPARE(last.convertToFormat(QImage::Format_RGB32),
             window.Viewport()->RenderImage(settings.size));
    QVERIFY(last.convertToFormat(QImage::Format_RGB32)
            != first.convertToFormat(QImage::Format_RGB32));
}

void TestHostWindow::burnedInOverlaysAppearOnlyWhenSwitchedOn()
{
    SampleWorkbench bench;
    HostWindow &window = bench.window;
    // Exports one frame with the given overlays into a folder of its own and reads it back; a null
    // image tells of an export that failed.
    const auto exportFirstFrame = [&](const roamhost::OverlaySwitches &switches,
                                      const QString &name) {
        roamhost::ExportSettings settings;
        settings.directory = bench.dir.filePath(name);
        settings.size = QSize(320, 180);
        // Start and end at the same time leave a single frame.
        settings.in = settings.out = 0.0;
        settings.overlays = switches;
        const roamhost::ExportResult result = window.ExportFlyThrough(settings, {}, false);
        return result.framesWritten == 1
                   ? QImage(QDir(settings.directory).filePath(roamhost::FrameFileName(0)))
                         .convertToFormat(QImage::Format_RGB32)
                   : QImage();
    };
    const QImage plain = exportFirstFrame({}, QStringLiteral("plain"));
    window.SetCurrentTime(0.0);
    // With every switch off the frame is the view itself, so a later difference comes from an
    // overlay.
    QCOMPARE(plain, window.Viewport()->RenderImage(QSize(320, 180)));
    roamhost::OverlaySwitches arrow;
    arrow.northArrow = true;
    const QImage withArrow = exportFirstFrame(arrow, QStringLiteral("arrow"));
    roamhost::OverlaySwitches title;
    title.title = true;
    const QImage withTitle = exportFirstFrame(title, QStringLiteral("title"));
    const QRect safe = roamhost::TitleSafeRect(QRect(0, 0, 320, 180));
    // The arrow's disc in the top right of the title-safe part; the title in its top left.
    const auto differs = [&plain](const QImage &image, const QRect &area) {
        // Both ends are included, because QRect's bottom() and right() are the last row and column
        // inside it.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) != plain.pixel(x, y))
                    return true;
        return false;
    };
    const QRect arrowArea(safe.right() - 14, safe.top(), 14, 14);
    const QRect titleArea(safe.left(), safe.top(), 40, 12);
    // A third corner that the arrow must leave alone, to catch drawing that covers more than its
    // place.
    const QRect bottomLeft(safe.left(), safe.bottom() - 10, 40, 10);
    QVERIFY(differs(withArrow, arrowArea));
    QVERIFY(!differs(withArrow, titleArea));
    QVERIFY(differs(withTitle, titleArea));
    QVERIFY(!differs(withTitle, arrowArea));
    QVERIFY(!differs(withArrow, bottomLeft));
}

void TestHostWindow::exportFrameDimsTheViewOutsideTheExportsAspect()
{
    // A square export: narrower than any view with the panel docked below. The window reads
    // the settings file when it starts.
    QSettings().setValue(QStringLiteral("export/size"), QSize(100, 100));
    SampleWorkbench bench(true);
    QVERIFY(bench.exposed);
    roamhost::ExportActions *pExport = bench.window.Export();
    // Switched off first, so that the two pictures differ by the frame alone, whatever the setting
    // at the start.
    pExport->ExportFrameAction()->setChecked(false);
    QWidget *pView = bench.window.Viewport();
    QApplication::processEvents();
    const QImage before = pView->grab().toImage();
    pExport->ExportFrameAction()->setChecked(true);
    QApplication::processEvents();
    const QImage after = pView->grab().toImage();
    const QRect frame = roamhost::ExportFrameRect(pView->size(), pExport->LastSettings().size);
    // The point tested outside is at x = 1, so the dimmed strip must reach beyond it.
    QVERIFY2(frame.left() > 2, "the view is wider than the export");
    // grab() gives device pixels while the rectangles are in widget units: at a ratio of 2, x = 1
    // is looked up at 2.
    const qreal ratio = after.devicePixelRatio();
    const QPoint outside(int(1 * ratio), int(pView->height() / 2 * ratio));
    const QPoint inside(int((frame.center().x()) * ratio), int(pView->height() / 2 * ratio));
    const QColor was = before.pixelColor(outside);
    const QColor now = after.pixelColor(outside);
    QVERIFY2(
        now.lightness() < was.lightness(),
        qPrintable(QStringLiteral("outside the frame %1 became %2").arg(was.name(), now.name())));
    QCOMPARE(after.pixelColor(inside), before.pixelColor(inside));
    pExport->ExportFrameAction()->setChecked(false);
    QSettings().remove(QStringLiteral("export/size"));
}

void TestHostWindow::exportOfASchemeWithoutKeyframesIsRefused()
{
    SampleWorkbench bench;
    HostWindow &window = bench.window;
    QVERIFY(bench.files.store.Create(QStringLiteral("empty")));
    QVERIFY(window.SetCurrentSchemeName(QStringLiteral("empty")));
    roamhost::ExportSettings settings;
    settings.directory = bench.dir.filePath(QStringLiteral("none"));
    const roamhost::ExportResult result = window.ExportFlyThrough(settings, {}, false);
    QCOMPARE(result.error, QStringLiteral("The current scheme has no keyframes to export"));
    QCOMPARE(result.framesWritten, 0);
    // Refused before anything is written, the folder included.
    QVERIFY(!QFileInfo::exists(settings.directory));
}

void TestHostWindow::exportIntoAFolderOfEarlierFramesAsksToRemoveThem_data()
{
    QTest::addColumn<bool>("remove"); // the user's answer
    QTest::newRow("removed") << true;
    QTest::newRow("kept, nothing exported") << false;
}

void TestHostWindow::exportIntoAFolderOfEarlierFramesAsksToRemoveThem()
{
    QFETCH(bool, remove);
    SampleWorkbench bench(true);
    QVERIFY(bench.exposed);
    const QString folder = bench.dir.filePath(QStringLiteral("earlier"));
    QVERIFY(QDir().mkpath(folder));
    // A longer export's tail: frames far beyond this one's.
    for (int i = 0; i < 400; i += 100) {
        QImage stale(8, 8, QImage::Format_RGB32);
        stale.fill(Qt::magenta);
        QVERIFY(stale.save(QDir(folder).filePath(roamhost::FrameFileName(500 + i))));
    }
    QTimer driver;
    bool asked = false;
    // trigger() does not return while its dialogs are open, so a timer works them from inside
    // their event loops. It fires again and again, and each part acts when its own window is
    // visible.
    connect(&driver, &QTimer::timeout, this, [&] {
        if (auto *pDialog = bench.window.findChild<QDialog *>(QStringLiteral("ExportDialog"));
            pDialog && pDialog->isVisible()) {
            pDialog->findChild<QLineEdit *>(QStringLiteral("exportDirectory"))->setText(folder);
            pDialog->findChild<QSpinBox *>(QStringLiteral("exportWidth"))->setValue(32);
            pDialog->findChild<QSpinBox *>(QStringLiteral("exportHeight"))->setValue(18);
            pDialog->findChild<QSpinBox *>(QStringLiteral("exportFrameRate"))->setValue(1);
            pDialog->findChild<QCheckBox *>(QStringLiteral("exportVideo"))->setChecked(false);
            pDialog->accept();
        }
        if (auto *pBox = bench.window.findChild<QMessageBox *>(QStringLiteral("staleFramesBox"));
            pBox && pBox->isVisible()) {
            asked = pBox->text().contains(QStringLiteral("holds 4 frame"));
            for (QAbstractButton *pButton : pBox->buttons()) {
                // When removing is wanted this picks the button of the destructive role, otherwise
                // one without it.
                if ((pBox->buttonRole(pButton) == QMessageBox::DestructiveRole) == remove)
                    pButton->click();
            }
        }
    });
    driver.start(0);
    bench.window.Export()->ExportAction()->trigger();
    QVERIFY(asked);
    const QStringList frames = roamhost::FramesIn(folder);
    if (remove) {
        // The names have to be those of the new export alone: as many as it has frames, ending one
        // below that count because numbering starts at 0.
        const int expected =
            roamhost::FrameCount(roamhost::LastKeyframeTime(bench.window.CurrentKeyframes()), 1);
        QCOMPARE(frames.size(), expected);
        QCOMPARE(frames.last(), roamhost::FrameFileName(expected - 1));
    } else {
        QCOMPARE(frames.size(), 4);
        QCOMPARE(frames.first(), roamhost::FrameFileName(500));
    }
}

void TestHostWindow::exportDialogRendersTheFramesAndItsCancelStopsThem()
{
    SampleWorkbench bench(true);
    QVERIFY(bench.exposed);
    const QString folder = bench.dir.filePath(QStringLiteral("dialog-frames"));
    QAction *pExport = bench.window.findChild<QAction *>(QStringLiteral("exportAction"));
    QVERIFY(pExport);
    // Fill the dialog in, then cancel the progress once three frames are written.
    QTimer driver;
    // Each step is to happen once although the timer goes on firing; the flags are set before the
    // calls, which may run the event loop themselves.
    bool accepted = false;
    bool cancelled = false;
    connect(&driver, &QTimer::timeout, this, [&] {
        if (auto *pDialog = bench.window.findChild<QDialog *>(QStringLiteral("ExportDialog"));
            pDialog && pDialog->isVisible() && !accepted) {
            pDialog->findChild<QLineEdit *>(QStringLiteral("exportDirectory"))->setText(folder);
            // In the order the dialog made them, which is what the three indexes rest on.
            const auto spins = pDialog->findChildren<QSpinBox *>();
            spins.at(0)->setValue(64); // width
            spins.at(1)->setValue(36); // height
            spins.at(2)->setValue(5);  // frames per second
            accepted = true;
            pDialog->accept();
        }
        auto *pProgress =
            bench.window.findChild<QProgressDialog *>(QStringLiteral("exportProgress"));
        if (pProgress && pProgress->value() >= 3 && !cancelled) {
            cancelled = true;
            pProgress->cancel();
        }
    });
    driver.start(0);
    pExport->trigger();
    QVERIFY(accepted);
    QVERIFY(cancelled);
    // Hidden files are listed as well, so a half-written frame under such a name would break the
    // check of names below.
    const QStringList frames = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // The whole flight of 36 s at 5 frames a second needs at least 180 frames, so fewer show that
    // cancelling stopped it.
    QVERIFY2(frames.size() >= 3 && frames.size() < 180, qPrintable(frames.join(QLatin1Char(' '))));
    // The listing is sorted by name and the numbers are padded with zeros, so entry i must be
    // frame i, with no gap.
    for (int i = 0; i < frames.size(); ++i)
        QCOMPARE(frames.at(i), roamhost::FrameFileName(i));
    QVERIFY2(
        bench.window.statusBar()->currentMessage().startsWith(QStringLiteral("Export cancelled")),
        qPrintable(bench.window.statusBar()->currentMessage()));
}

void TestHostWindow::capturedKeyframeTakesTheViewCameraAndUndoes()
{
    SampleWorkbench bench(true);
    QVERIFY(bench.exposed);
    HostWindow &window = bench.window;
    if (!window.IsKeyframeEditing())
        QSKIP("this module offers no keyframe editing");
    window.SetCurrentTime(3.0);
    // The user flies the view a little higher, then captures.
    QTest::keyClick(window.Viewport(), Qt::Key_E);
    // Read after the key press; the keyframe must hold this camera and not the one of the flight
    // at 3 s.
    const quilo::CameraPositionParam camera = window.Viewport()->Camera();
    auto *pCapture =
        RoamWidgetUtils::GetRoamPanel()->findChild<QPushButton *>(QStringLiteral("CaptureBtn"));
    QVERIFY(pCapture);
    pCapture->click();
    const auto keyframes = window.CurrentKeyframes();
    // 3.0 is no keyframe of the sample, so one there is the captured one.
    QVERIFY(keyframes.count(3.0));
    QVERIFY(keyframes.at(3.0) == camera);
    QTRY_VERIFY(window.isWindowModified());

    auto *pEdit = window.findChild<QMenu *>(QStringLiteral("editMenu"));
    QVERIFY(pEdit && pEdit->menuAction()->isVisible());
    // The menu is read by position, so Undo has to stay its first entry.
    pEdit->actions().first()->trigger(); // Undo
    QVERIFY(!window.CurrentKeyframes().count(3.0));
}

void TestHostWindow::addedMenusGoBeforeTheViewMenu()
{
    auto pWindow = MakeHostWindow();
    QMenu *pMenu = pWindow->AddMenu(QStringLiteral("&Roam"));
    const QList<QAction *> menus = pWindow->menuBar()->actions();
    const int at = menus.indexOf(pMenu->menuAction());
    // Above 0, so the new menu is in the bar and not the first one; its neighbour to the right is
    // the View menu.
    QVERIFY(at > 0);
    QCOMPARE(menus.at(at + 1)->menu()->objectName(), QStringLiteral("viewMenu"));
}

QTEST_MAIN(TestHostWindow)
#include "tst_hostwindow.moc"
