// SPDX-License-Identifier: BSD-3-Clause
// The sight distance check in the workbench: nothing computed until asked, the strip on the
// roam panel's rows in the profile's classes, the dock's clicks, Next and Previous Sight
// Deficiency, and the sight line in the 3D view.
#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "HostWindow.h"
#include "KeyframeManagerPage.h"
#include "RoamPanel.h"
#include "RoamSchemeManagerPage.h"
#include "RoamTreeItem.h"
#include "Sight/SightDisplay.h"
#include "Sight/SightPlot.h"
#include "Sight/SightProfile.h"
#include "Sight/SightViewActions.h"
#include "TestSupport.h"
#include "View/ViewportWidget.h"

#include <QuiloRoam/RoamSchemeManager.h>
#include <RoamWidgetUtils.h>

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using quilo::RoamWidgetUtils;
using sight::SightClass;
using sight::SightProfile;
using sight::SightSample;

namespace {

// Row() matches tree items on this role, so it has to be the one under which the panel's tree
// keeps a scheme's name. With another value no item matches and Row() returns null.
constexpr int kSchemeNameRole = Qt::UserRole + 1;
// An upper bound, not a delay: the QTRY macros poll and go on as soon as their condition holds.
constexpr int kComputeTimeout = 60000; // ms, for a sanitizer build on two cores
const QString kMainLine = QStringLiteral("主线漫游");

// The sample copied into a folder of its own, its store installed, the window shown on it
// with the roam panel.
struct SampleWorkbench
{
    // The tests work on copies in dir, so what the window or the store saves does not reach the
    // examples folder.
    SampleWorkbench()
    {
        // With the variable unset the path is empty, and QDir then takes the working directory.
        const QString examples = qEnvironmentVariable("ROAM_EXAMPLES_DIR");
        for (const char *name : {"sample-schemes.json", "sample-road.json"})
            QFile::copy(QDir(examples).filePath(QLatin1String(name)),
                        dir.filePath(QLatin1String(name)));
        store.SetFilePath(dir.filePath(QStringLiteral("sample-schemes.json")));
        // Installed before the window is built and taken back after it is gone, so the window
        // never lives without an installed store.
        quilo::CRoamSchemeManager::SetInstance(&store);
        pWindow = std::make_unique<HostWindow>(store.GetFilePath());
        pWindow->ShowRoamPanel();
        pWindow->show();
        // A failed wait cannot end the test from inside a constructor, so the result is kept for
        // the test to check with QVERIFY.
        exposed = QTest::qWaitForWindowExposed(pWindow.get());
    }
    ~SampleWorkbench()
    {
        // Members are destroyed only after this body has run. Without the explicit reset the
        // window would still be alive when the store is uninstalled.
        pWindow.reset();
        quilo::CRoamSchemeManager::SetInstance(nullptr);
    }

    sight::SightViewActions &Sight() const { return *pWindow->SightView(); }
    sight::SightProfiles &Profiles() const { return *pWindow->SightProfiles(); }
    // Null as long as the current scheme's profile has not been computed, so tests wait for it
    // before they dereference it.
    const SightProfile *Current() const { return Profiles().Profile(pWindow->CurrentSchemeName()); }
    // A stricter standard than the sample road was designed for: 600 m to stop at every speed,
    // so that its curves and crest fall short.
    void Strict() const
    {
        sight::SightStandard standard = sight::JtgStandard();
        // Both ends of the table carry the same distance, so a speed between them, say 70, needs
        // 600 m too. The rest of the standard stays as JtgStandard() gives it.
        standard.table = {{20.0, 600.0}, {120.0, 600.0}};
        Profiles().SetStandard(standard);
    }
    // Searches the top level of the panel's tree and returns null for an unknown name. GrabRow()
    // dereferences the result, so it needs a name that is there.
    quilo::CGanttChartRowWidget *Row(const QString &name) const
    {
        quilo::CRoamPanel *pPanel = RoamWidgetUtils::GetRoamPanel();
        QStandardItemModel *pModel =
            pPanel->findChild<quilo::CRoamSchemeManagerPage *>()->GetTreeModel();
        for (int i = 0; i < pModel->rowCount(); ++i) {
            auto *pItem = dynamic_cast<quilo::CRoamTreeItem *>(pModel->item(i));
            if (pItem && pItem->data(kSchemeNameRole).toString() == name)
                return pItem->GetGanttChartRowWidget();
        }
        return nullptr;
    }
    QImage GrabRow(const QString &name) const
    {
        // The chart is grabbed and cut to the row, so the image shows the row as it looks within
        // the chart. The row's geometry is in its parent's coordinates, which fits as long as the
        // chart widget is that parent. Pixel x = 0 is the row's left edge.
        quilo::CRoamPanel *pPanel = RoamWidgetUtils::GetRoamPanel();
        return pPanel->findChild<quilo::CKeyframeManagerPage *>()
            ->GetGanttChartWidget()
            ->grab(Row(name)->geometry())
            .toImage();
    }

    QTemporaryDir dir;
    quilo::CRoamSchemeManager store;
    std::unique_ptr<HostWindow> pWindow;
    bool exposed = false;
};

// The menu of the window's menu bar whose title is text (with its & mark).
QMenu *Menu(HostWindow &window, const QString &text)
{
    for (QAction *pAction : window.menuBar()->actions()) {
        if (pAction->menu() && pAction->text() == text)
            return pAction->menu();
    }
    return nullptr;
}

} // namespace

// Each test builds its own SampleWorkbench, switches on the strip, the dock or the line, or asks
// for a step, and waits with QTRY until the profile is there. Once it is, clicks, steps and time
// changes are checked straight after the call, without waiting.
class TestSightWorkbench : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nothingIsComputedUntilAsked();
    void menusHoldTheSwitchesAndTheSteps();
    void stripShowsTheProfilesClassesOnTheRow();
    void clickingTheDockMovesTheTimeThere();
    void nextAndPreviousGoToTheRedStretches();
    void sightLineFollowsTheTimeInTheView();
};

void TestSightWorkbench::initTestCase()
{
    // Settings of this test only, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    // A QSettings built without arguments takes its place from these two names. They have to be
    // set before init() runs, since that clears whatever settings they lead to.
    QCoreApplication::setOrganizationName(QStringLiteral("QuiloTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_sightworkbench"));
}

void TestSightWorkbench::init()
{
    // A switch kept by one test, such as the strip's in menusHoldTheSwitchesAndTheSteps(), would
    // otherwise be on when the next test opens its window.
    QSettings().clear();
    // Playing is state shared by all tests. A check that fails between SetPlaying(true) and
    // SetPlaying(false) leaves its test at once, so it is reset here.
    RoamWidgetUtils::SetPlaying(false);
}

void TestSightWorkbench::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestSightWorkbench::nothingIsComputedUntilAsked()
{
    SampleWorkbench bench;
    QVERIFY(bench.exposed);
    QCOMPARE(bench.pWindow->CurrentSchemeName(), kMainLine);
    QVERIFY(!bench.Sight().Dock()->isVisible());
    QVERIFY(!bench.Sight().StripAction()->isChecked());
    QVERIFY(!bench.Sight().LineAction()->isChecked());
    // Moving the time is ordinary use and must not start the computing either.
    bench.pWindow->SetCurrentTime(10.0);
    QVERIFY(!bench.Profiles().IsBusy());
    QVERIFY(!bench.Current());
    QVERIFY(!bench.pWindow->Viewport()->GetSightMark());
}

void TestSightWorkbench::menusHoldTheSwitchesAndTheSteps()
{
    SampleWorkbench bench;
    QMenu *pView = Menu(*bench.pWindow, QStringLiteral("&View"));
    QMenu *pRoam = Menu(*bench.pWindow, QStringLiteral("&Roam"));
    QVERIFY(pView && pRoam);
    QVERIFY(pView->actions().contains(bench.Sight().Dock()->toggleViewAction()));
    QVERIFY(pView->actions().contains(bench.Sight().StripAction()));
    QVERIFY(pView->actions().contains(bench.Sight().LineAction()));
    QVERIFY(pRoam->actions().contains(bench.Sight().NextAction()));
    QVERIFY(pRoam->actions().contains(bench.Sight().PreviousAction()));
    QCOMPARE(bench.Sight().NextAction()->shortcut(), QKeySequence(Qt::Key_F8));
    QCOMPARE(bench.Sight().PreviousAction()->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F8));
    QCOMPARE(bench.Sight().Dock()->windowTitle(), QStringLiteral("Sight Distance"));
    // The switches are kept.
    bench.Sight().StripAction()->setChecked(true);
    // Read through a new QSettings while the window is still open: the value is written when the
    // switch changes, not just when the window closes.
    QVERIFY(QSettings().value(QStringLiteral("view/sightStrip")).toBool());
}

void TestSightWorkbench::stripShowsTheProfilesClassesOnTheRow()
{
    SampleWorkbench bench;
    QVERIFY(bench.exposed);
    bench.Strict();
    // Taken with the strip off, for the comparison at the end of the test.
    const QImage before = bench.GrabRow(kMainLine);

    // The switch alone starts the computing; nothing else here asks for a profile.
    bench.Sight().StripAction()->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(bench.Current(), kComputeTimeout);
    // Every scheme is asked for: the ramp too, though it drives no lane of the main line.
    QTRY_VERIFY_WITH_TIMEOUT(!bench.Profiles().IsBusy(), kComputeTimeout);

    const SightProfile &profile = *bench.Current();
    const std::vector<std::tuple<double, double, QColor>> spans = sight::StripSpans(profile);
    QVERIFY(spans.size() >= 2);
    const QImage image = bench.GrabRow(kMainLine);
    // The ground the strip is painted on: the translucent blue over white, about (219, 239, 255).
    // The strip's own colour goes over this in turn.
    const QColor highlight = testsupport::Over(QColor(204, 232, 255, 179), Qt::white);
    const auto keyframes = bench.store.Item(kMainLine)->GetSchemeData();
    // The loop skips spans it cannot judge, so the count shows that it did not skip them all.
    int checked = 0;
    for (const auto &[start, end, colour] : spans) {
        const double middle = (start + end) / 2;
        const int x = RoamWidgetUtils::GetTimeLocalPosition(middle, 1.0f);
        // Spans under 0.2 s are too narrow to sample, and those past the image's right edge cannot
        // be read.
        if (end - start < 0.2 || x >= image.width())
            continue;
        // Clear of the markers' diamonds.
        const auto near = keyframes.lower_bound(middle - 0.2);
        if (near != keyframes.end() && near->first < middle + 0.2)
            continue;
        const QColor expected = testsupport::Over(colour, highlight);
        VERIFY_PIXEL_NEAR(image, x, 1, expected);
        // The pixel proves that the span was painted; this proves that the span has the colour of
        // the profile's class at that time.
        QCOMPARE(colour, sight::StripColour(profile.At(middle)->Class()));
        ++checked;
    }
    QVERIFY2(checked >= 2, qPrintable(QString::number(checked)));

    bench.Sight().StripAction()->setChecked(false);
    // Switched off, the strip leaves no trace: the row is the same pixel for pixel.
    QCOMPARE(bench.GrabRow(kMainLine), before);
}

void TestSightWorkbench::clickingTheDockMovesTheTimeThere()
{
    SampleWorkbench bench;
    QVERIFY(bench.exposed);
    // Showing the dock is enough to have the profile computed, here with the standard left as it
    // is.
    bench.Sight().Dock()->toggleViewAction()->trigger();
    QVERIFY(bench.Sight().Dock()->isVisible());
    sight::SightPlot *pPlot = bench.Sight().Plot();
    QTRY_VERIFY_WITH_TIMEOUT(pPlot->HasProfile(), kComputeTimeout);
    QVERIFY(bench.Current());
    const SightProfile &profile = *bench.Current();
    QCOMPARE(pPlot->Profile().samples.size(), profile.samples.size());

    // Two thirds along, such as sample 200 of 300, so that a click without effect cannot pass for
    // a hit.
    const SightSample &target = profile.samples[profile.samples.size() * 2 / 3];
    // A click falls on a whole pixel, so the chainage under it can differ a little from the
    // target's.
    const QPoint at(int(std::lround(pPlot->ChainageX(target.chainage))),
                    int(pPlot->PlotArea().center().y()));
    QTest::mouseClick(pPlot, Qt::LeftButton, Qt::NoModifier, at);
    // The nearest sample to the pixel's chainage: within a pixel's worth of metres.
    const double metresPerPixel = (pPlot->ChainageAt(1.0) - pPlot->ChainageAt(0.0)) * 1.0 + 1.0;
    QVERIFY(bench.pWindow->CurrentTime() > 0.0);
    QVERIFY2(std::fabs(profile.At(bench.pWindow->CurrentTime())->chainage - target.chainage)
                 <= metresPerPixel,
             qPrintable(QString::number(bench.pWindow->CurrentTime())));
    // The panel's time has to move together with the window's.
    QCOMPARE(RoamWidgetUtils::GetRoamPanel()->GetTickCount(), bench.pWindow->CurrentTime());

    // While playing the clock keeps the time.
    const double time = bench.pWindow->CurrentTime();
    RoamWidgetUtils::SetPlaying(true);
    // Near the left end of the plot, far from the first click, so a click that was obeyed would
    // show in the time.
    QTest::mouseClick(pPlot, Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(pPlot->PlotArea().left()) + 2, at.y()));
    QCOMPARE(bench.pWindow->CurrentTime(), time);
    RoamWidgetUtils::SetPlaying(false);
}

void TestSightWorkbench::nextAndPreviousGoToTheRedStretches()
{
    SampleWorkbench bench;
    QVERIFY(bench.exposed);
    bench.Strict();
    // From 0 the next deficiency is the first of the list.
    bench.pWindow->SetCurrentTime(0.0);

    // Asked before anything is computed: the step follows the computing.
    QVERIFY(!bench.Sight().GoToNextDeficiency());
    QTRY_VERIFY_WITH_TIMEOUT(bench.Current(), kComputeTimeout);
    const std::vector<std::pair<double, double>> stretches = bench.Current()->ShortStretches();
    QVERIFY2(stretches.size() >= 1, "the strict standard finds no red stretch on the sample");
    // Polled, since the pending step may move the time a little after the profile appears.
    QTRY_COMPARE(bench.pWindow->CurrentTime(), stretches.front().first);

    for (size_t i = 1; i < stretches.size(); ++i) {
        // The time stands exactly on a stretch's start here, and Next has to leave it for the
        // following one instead of finding the same start again.
        QVERIFY(bench.Sight().GoToNextDeficiency());
        QCOMPARE(bench.pWindow->CurrentTime(), stretches[i].first);
    }
    // Past the last stretch the step returns false, leaves the time alone and says so in the
    // status bar.
    QVERIFY(!bench.Sight().GoToNextDeficiency());
    QCOMPARE(bench.pWindow->CurrentTime(), stretches.back().first);
    QVERIFY(bench.pWindow->statusBar()->currentMessage().startsWith(
        QStringLiteral("No sight deficiency after")));
    // The time is on the last stretch, so the walk back begins one before it: with 3 stretches i
    // is 1, then 0. The test comes before the decrement, so an unsigned i never enters the body
    // wrapped, and a single stretch gives no pass.
    for (size_t i = stretches.size() - 1; i-- > 0;) {
        QVERIFY(bench.Sight().PreviousAction()->isEnabled());
        bench.Sight().PreviousAction()->trigger();
        QCOMPARE(bench.pWindow->CurrentTime(), stretches[i].first);
    }
    QVERIFY(!bench.Sight().GoToPreviousDeficiency());
    QCOMPARE(bench.pWindow->CurrentTime(), stretches.front().first);

    // Playing: the clock has the time.
    RoamWidgetUtils::SetPlaying(true);
    // Back at the start, where a step would have somewhere to go, so the refusal is due to
    // playing.
    bench.pWindow->SetCurrentTime(0.0);
    QVERIFY(!bench.Sight().GoToNextDeficiency());
    QCOMPARE(bench.pWindow->CurrentTime(), 0.0);
    RoamWidgetUtils::SetPlaying(false);
}

void TestSightWorkbench::sightLineFollowsTheTimeInTheView()
{
    SampleWorkbench bench;
    QVERIFY(bench.exposed);
    bench.Strict();
    bench.pWindow->SetCurrentTime(12.0);
    bench.Sight().LineAction()->setChecked(true);
    // Switching the line on starts the computing; the mark appears when the profile is ready.
    QTRY_VERIFY_WITH_TIMEOUT(bench.pWindow->Viewport()->GetSightMark(), kComputeTimeout);

    // Samples hold the eye relative to the scene's origin while the mark does not, so the origin
    // is added before the two are compared.
    const roamhost::Vec3 &origin = bench.pWindow->Viewport()->Scene().origin;
    for (double time : {12.0, 20.5, 30.0}) {
        // The profile is already there, so the mark must follow within this call.
        bench.pWindow->SetCurrentTime(time);
        const SightSample *pSample = bench.Current()->At(time);
        const auto mark = bench.pWindow->Viewport()->GetSightMark();
        QVERIFY(mark);
        QCOMPARE(mark->colour, sight::LineColour(pSample->Class()));
        const roamhost::Vec3 eye =
            origin + roamhost::Vec3(pSample->eye.x(), pSample->eye.y(), pSample->eye.z());
        QVERIFY(roamhost::Distance(mark->eye, eye) < 1e-3);
        // The driver's eye is the camera's, near enough.
        QVERIFY2(
            roamhost::Distance(mark->eye, roamhost::Vec3(bench.pWindow->Viewport()->Camera().eye))
                < 3.0,
            qPrintable(QString::number(time)));
    }
    // A red sample's line is red.
    const auto red =
        std::find_if(bench.Current()->samples.begin(), bench.Current()->samples.end(),
                     [](const SightSample &s) { return s.Class() == SightClass::Short; });
    // Strict() is what makes sure of a short sample on this road.
    QVERIFY(red != bench.Current()->samples.end());
    bench.pWindow->SetCurrentTime(red->time);
    QCOMPARE(bench.pWindow->Viewport()->GetSightMark()->colour,
             sight::LineColour(SightClass::Short));

    bench.Sight().LineAction()->setChecked(false);
    // The mark goes with the switch, though the profile has been computed.
    QVERIFY(!bench.pWindow->Viewport()->GetSightMark());
}

QTEST_MAIN(TestSightWorkbench)
#include "tst_sightworkbench.moc"
