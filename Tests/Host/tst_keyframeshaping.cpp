// SPDX-License-Identifier: BSD-3-Clause
#include "Editing/ConstantSpeedAction.h"
#include "Export/FrameExport.h"
#include "GanttChartRowWidget.h"
#include "HostWindow.h"
#include "Inspector/KeyframeInspector.h"
#include "Path/CameraPath.h"
#include "RoamPanel.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"
#include "View/PlanView.h"
#include "View/SpeedOverlay.h"
#include "View/ViewportWidget.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <cmath>
#include <memory>

using quilo::RoamWidgetUtils;

namespace {

// The sample schemes and road copied into dir, so the test may save over them.
QString CopySample(const QTemporaryDir &dir)
{
    // ROAM_EXAMPLES_DIR must name the folder that holds both sample files; the test run has to set
    // it.
    const QDir examples(qEnvironmentVariable("ROAM_EXAMPLES_DIR"));
    for (const char *name : {"sample-schemes.json", "sample-road.json"}) {
        // QFile::copy does not overwrite and returns false when the source is missing or the
        // target exists. The caller then gets an empty path.
        if (!QFile::copy(examples.filePath(QLatin1String(name)), dir.filePath(QLatin1String(name))))
            return QString();
    }
    return dir.filePath(QStringLiteral("sample-schemes.json"));
}

// The sample in a folder of its own, its store installed, the window on it with the roam
// panel shown and keyframe editing on.
struct Workbench
{
    // The comma expression fixes the order: the sample is copied, the store gets its path and is
    // installed as the shared instance, and only then is HostWindow constructed with that path. It
    // works because dir and store are declared before window.
    Workbench() : window((store.SetFilePath(CopySample(dir)), Install(store)))
    {
        window.ShowRoamPanel();
    }
    // The body of a destructor runs before the members are destroyed, so the shared pointer is
    // cleared while the store still exists. The window then goes first, the store second and the
    // temporary folder last.
    ~Workbench() { quilo::CRoamSchemeManager::SetInstance(nullptr); }
    static QString Install(quilo::CRoamSchemeManager &store)
    {
        quilo::CRoamSchemeManager::SetInstance(&store);
        // The path is returned so that the call can stand as the window's argument in the
        // initializer above.
        return store.GetFilePath();
    }
    template <typename T>
    T *Find(const char *name) const
    {
        // Gives null when no child has both this name and this type.
        return window.findChild<T *>(QLatin1String(name));
    }

    // Keep this order: the store's file lies in dir, and the window is built on the installed
    // store.
    QTemporaryDir dir;
    quilo::CRoamSchemeManager store;
    HostWindow window;
};

void KeyframeAttributesAt(Workbench &bench, const QString &scheme, double time, double fieldOfView)
{
    quilo::KeyframeAttributes attributes;
    attributes.fieldOfView = fieldOfView;
    // QVERIFY returns from this helper only. A failure is recorded, but the calling test carries
    // on. The attributes other than the field of view are set to their defaults, not kept from
    // before.
    QVERIFY(bench.store.SetKeyframeAttributes(scheme, time, attributes));
}

} // namespace

// The host's side of shaping a fly-through: the speed on screen, the plan view's handles and
// the keyframe inspector.
class TestKeyframeShaping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void speedShowsInTheViewAndTheStatusBarWhileScrubbing();
    void flyingByHandHidesTheSpeed();
    void speedStripActionShowsTheModulesStripWithItsLegendAndIsRemembered();
    void inspectorFollowsTheKeyframeAtTheCurrentTime();
    void inspectorShowsThePanelsSelectionWhileThereIsOne();
    void typedTimeMovesTheKeyframeAndTheTimeFollows();
    void typedFieldOfViewIsWhatTheViewAndTheNextSessionSee();
    void planDragMovesTheKeyframeAndTheViewFollows();
    void capturedKeyframeSeesWithTheViewsFieldOfView();
    void exportFliesTheFileAsTheViewDoes();
    void pressingAPlanHandleShowsItsKeyframe();
    void constantSpeedActionRetimesTheSelectionInOneStep();
};

void TestKeyframeShaping::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Organisation and application name decide where a plain QSettings() reads and writes. They
    // must be set before init clears the settings, so that it empties the test's own and not those
    // of the installed program.
    QCoreApplication::setOrganizationName(QStringLiteral("QuiloTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_keyframeshaping"));
}

void TestKeyframeShaping::init()
{
    // The window remembers choices such as the speed strip in the settings. Cleared before each
    // test, they cannot carry over and make the result depend on the order of the tests.
    QSettings().clear();
    RoamWidgetUtils::SetPlaying(false);
}

void TestKeyframeShaping::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestKeyframeShaping::speedShowsInTheViewAndTheStatusBarWhileScrubbing()
{
    Workbench bench;
    QVERIFY(bench.window.IsKeyframeEditing());
    auto *pOverlay = bench.Find<roamhost::SpeedOverlay>("speedOverlay");
    auto *pLabel = bench.Find<QLabel>("speedLabel");
    QVERIFY(pOverlay && pLabel);
    const roamhost::Keyframes keyframes = bench.window.CurrentKeyframes();
    for (double time : {3.2, 10.0, 30.0}) {
        bench.window.SetCurrentTime(time);
        // The speed comes in metres per second and is shown in km/h, hence the factor 3.6: 27.5
        // m/s reads as 99.0 km/h. The bounds of 80 and 120 keep a wrong unit or a standstill from
        // passing.
        const double expected = roamhost::EyeSpeedAt(keyframes, {}, time);
        // The sample's main line is flown at motorway speed.
        QVERIFY2(expected * 3.6 > 80.0 && expected * 3.6 < 120.0,
                 qPrintable(QString::number(expected)));
        QCOMPARE(bench.window.CurrentSpeed(), expected);
        const QString text = QStringLiteral("%1 km/h").arg(expected * 3.6, 0, 'f', 1);
        QCOMPARE(pOverlay->Text(), text);
        QCOMPARE(pLabel->text(), text);
        // The window has not been shown yet, so isVisible would be false in any case. isHidden
        // tells just whether the widget itself was hidden.
        QVERIFY(!pOverlay->isHidden() && !pLabel->isHidden());
    }
    // In the view's bottom right corner.
    bench.window.show();
    // The overlay's place depends on the size of the view, which is settled only once the window
    // is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&bench.window));
    const QRect view = bench.window.Viewport()->rect();
    QVERIFY(view.contains(pOverlay->geometry()));
    QVERIFY(pOverlay->geometry().right() > view.width() - 20);
    QVERIFY(pOverlay->geometry().bottom() > view.height() - 20);
}

void TestKeyframeShaping::flyingByHandHidesTheSpeed()
{
    Workbench bench;
    bench.window.SetCurrentTime(3.2);
    auto *pOverlay = bench.Find<roamhost::SpeedOverlay>("speedOverlay");
    QVERIFY(!pOverlay->isHidden());
    // A movement key takes the camera off the fly-through, and the speed of the path no longer
    // describes what is seen.
    QTest::keyClick(bench.window.Viewport(), Qt::Key_W);
    QVERIFY(pOverlay->isHidden());
    QVERIFY(bench.Find<QLabel>("speedLabel")->isHidden());
    // Back on the fly-through, it is there again.
    bench.window.SetCurrentTime(3.4);
    QVERIFY(!pOverlay->isHidden());
}

void TestKeyframeShaping::speedStripActionShowsTheModulesStripWithItsLegendAndIsRemembered()
{
    std::vector<std::tuple<double, double, QColor>> spans;
    // The panel is looked up at each call, because the test goes through two windows. The result
    // is false when there are no rows or the row has no spans to give, which is how the strip
    // being off shows itself.
    auto rowSpans = [&spans] {
        const auto rows =
            RoamWidgetUtils::GetRoamPanel()->findChildren<quilo::CGanttChartRowWidget *>();
        spans.clear();
        return !rows.isEmpty()
               && RoamWidgetUtils::GetKeyFrameTransactionTimeSpans(rows.front(), spans);
    };
    auto legend = [] {
        return RoamWidgetUtils::GetRoamPanel()->findChild<QWidget *>(
            QStringLiteral("SpeedStripLegend"));
    };
    {
        // The inner block ends this window before the next is made. The second Workbench also has
        // a new folder and store, so the settings are all that can carry the choice over.
        Workbench bench;
        auto *pAction = bench.Find<QAction>("speedStripAction");
        QVERIFY(pAction && pAction->isCheckable() && !pAction->isChecked());
        QVERIFY(!rowSpans());
        QVERIFY(!legend());
        pAction->setChecked(true);
        QVERIFY(rowSpans());
        QVERIFY(!spans.empty());
        // With its legend, in the panel's keyframe tool bar.
        QVERIFY(legend());
        QCOMPARE(legend()->parentWidget()->objectName(), QStringLiteral("KeyframeToolsWidget"));
    }
    // The next window starts with the strip shown.
    Workbench bench;
    QVERIFY(bench.Find<QAction>("speedStripAction")->isChecked());
    QVERIFY(rowSpans());
    QVERIFY(legend());
    // Switching off must take away the spans and the legend together, as switching on brought
    // both.
    bench.Find<QAction>("speedStripAction")->setChecked(false);
    QVERIFY(!rowSpans());
    QVERIFY(!legend());
}

void TestKeyframeShaping::inspectorFollowsTheKeyframeAtTheCurrentTime()
{
    Workbench bench;
    auto *pInspector = bench.window.Inspector();
    QVERIFY(bench.Find<QDockWidget>("KeyframeInspector"));
    // The sample's current scheme has a keyframe at exactly 6.4 s and none at 7.0 s. Between
    // keyframes the inspector holds nothing and its fields are empty.
    bench.window.SetCurrentTime(6.4);
    QCOMPARE(pInspector->Keyframes().size(), size_t(1));
    QCOMPARE(pInspector->Keyframes().front().time, 6.4);
    QCOMPARE(pInspector->findChild<QLineEdit *>(QStringLiteral("eyeXField"))->text(),
             QStringLiteral("185.200"));
    bench.window.SetCurrentTime(7.0);
    QVERIFY(pInspector->Keyframes().empty());
    QCOMPARE(pInspector->findChild<QLineEdit *>(QStringLiteral("eyeXField"))->text(), QString());
}

void TestKeyframeShaping::inspectorShowsThePanelsSelectionWhileThereIsOne()
{
    Workbench bench;
    const QString scheme = bench.window.CurrentSchemeName();
    const roamhost::Keyframes keyframes = bench.window.CurrentKeyframes();
    // The step of two from begin below needs at least three keyframes.
    QVERIFY(keyframes.size() >= 3);
    const double first = keyframes.begin()->first;
    const double third = std::next(keyframes.begin(), 2)->first;
    bench.window.SetCurrentTime(6.4);

    // The selection maps a scheme to its chosen times. The first and third are taken so that the
    // result differs from the keyframe at the current time alone.
    QVERIFY(RoamWidgetUtils::SetSelectedKeyframes({{scheme, {first, third}}}));
    const std::vector<roamhost::KeyframeRef> selected{{scheme, first}, {scheme, third}};
    QVERIFY(bench.window.Inspector()->Keyframes() == selected);
    // The time moving on leaves the selection shown.
    bench.window.SetCurrentTime(12.8);
    QVERIFY(bench.window.Inspector()->Keyframes() == selected);

    RoamWidgetUtils::SetSelectedKeyframes({});
    // With the selection gone the inspector goes back to the current time. It must show the
    // keyframe at 12.8 s, where the time has moved meanwhile, and not the one at 6.4 s from
    // before.
    const std::vector<roamhost::KeyframeRef> atTheTime{{scheme, 12.8}};
    QVERIFY(bench.window.Inspector()->Keyframes() == atTheTime);
}

void TestKeyframeShaping::typedTimeMovesTheKeyframeAndTheTimeFollows()
{
    Workbench bench;
    const QString scheme = bench.window.CurrentSchemeName();
    bench.window.SetCurrentTime(6.4);
    auto *pTime = bench.window.Inspector()->findChild<QLineEdit *>(QStringLiteral("timeField"));
    pTime->setText(QStringLiteral("7.5"));
    emit pTime->editingFinished();
    const roamhost::Keyframes keyframes = bench.window.CurrentKeyframes();
    QVERIFY(keyframes.count(7.5) && !keyframes.count(6.4));
    // The current time has to go along. If it stayed at 6.4 s there would be no keyframe under it,
    // and the inspector would lose the one just edited.
    QCOMPARE(bench.window.CurrentTime(), 7.5);
    QCOMPARE(bench.window.Inspector()->Keyframes().front().time, 7.5);
    QCOMPARE(pTime->text(), QStringLiteral("7.500"));
    RoamWidgetUtils::GetUndoStack()->undo();
    QVERIFY(bench.window.CurrentKeyframes().count(6.4));
    QCOMPARE(bench.window.CurrentSchemeName(), scheme);
}

void TestKeyframeShaping::typedFieldOfViewIsWhatTheViewAndTheNextSessionSee()
{
    Workbench bench;
    bench.window.SetCurrentTime(12.8);
    auto *pField =
        bench.window.Inspector()->findChild<QLineEdit *>(QStringLiteral("fieldOfViewField"));
    pField->setText(QStringLiteral("30"));
    emit pField->editingFinished();
    QCOMPARE(bench.window.Viewport()->FieldOfView(), 30.0);
    // Halfway to the next keyframe (45 degrees), the view widens halfway back.
    bench.window.SetCurrentTime((12.8 + 19.35) / 2);
    // The keyframes at 12.8 s and 19.35 s have 30 and 45 degrees. At 16.075 s, halfway, that gives
    // 30 + 15 / 2 = 37.5.
    QVERIFY(std::abs(bench.window.Viewport()->FieldOfView() - 37.5) < 1e-9);
    const quilo::CameraPositionParam seen = bench.window.Viewport()->Camera();
    QVERIFY(bench.window.SaveFile());

    // A colleague opening the file sees the same camera.
    quilo::CRoamSchemeManager other;
    // This second manager is not installed as the shared instance, so what it knows can come only
    // from the saved file.
    other.SetFilePath(bench.store.GetFilePath());
    QVERIFY(other.Load());
    const auto pScheme = other.Item(bench.window.CurrentSchemeName());
    QVERIFY(pScheme);
    QCOMPARE(pScheme->GetKeyframeAttributes(12.8).fieldOfView, 30.0);
    const auto camera = roamhost::CameraAt(pScheme->GetSchemeData(),
                                           pScheme->GetKeyframeAttributeMap(), (12.8 + 19.35) / 2);
    // The cameras are compared exactly, so the file must bring the coordinates back without
    // rounding. The field of view below is allowed a tiny difference.
    QVERIFY(camera->camera == seen);
    QVERIFY(std::abs(camera->fieldOfView - 37.5) < 1e-9);
}

void TestKeyframeShaping::planDragMovesTheKeyframeAndTheViewFollows()
{
    Workbench bench;
    bench.window.resize(1200, 800);
    bench.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bench.window));
    bench.window.Viewport()->SetPlanViewLarge(true);
    roamhost::PlanView *pPlan = bench.window.Viewport()->GetPlanView();
    QVERIFY(pPlan->IsEditable());
    bench.window.SetCurrentTime(12.8);
    const quilo::CameraPositionParam before = bench.window.Viewport()->Camera();
    // The handle is found from the eye's position on the map, so the test does not depend on the
    // scale or section the plan shows.
    const QPoint from = pPlan->MapToWidget({before.eye.x, before.eye.y}).toPoint();
    QVERIFY(pPlan->HandleAt(from));
    QTest::mousePress(pPlan, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(pPlan, from + QPoint(0, 10));
    // Widget y grows downwards, so the drag of 20 pixels lowers the eye's world y. Press, move and
    // release are sent separately because a drag needs all three.
    QTest::mouseRelease(pPlan, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 20));
    const quilo::CameraPositionParam after = bench.window.Viewport()->Camera();
    QVERIFY(after.eye.y < before.eye.y); // south, on a north-up map
    // The plan knows no heights, so z must stay as it was. The target stays too, as only the eye's
    // handle was dragged.
    QCOMPARE(after.eye.z, before.eye.z);
    QVERIFY(after.target == before.target);
    // View, store and inspector have to agree after the drag, and the single undo below must bring
    // the first camera back.
    QVERIFY(bench.window.CurrentKeyframes().at(12.8) == after);
    QCOMPARE(bench.window.Inspector()->findChild<QLineEdit *>(QStringLiteral("eyeYField"))->text(),
             QLocale().toString(after.eye.y, 'f', 3));
    RoamWidgetUtils::GetUndoStack()->undo();
    QVERIFY(bench.window.Viewport()->Camera() == before);
}

void TestKeyframeShaping::capturedKeyframeSeesWithTheViewsFieldOfView()
{
    Workbench bench;
    const QString scheme = bench.window.CurrentSchemeName();
    KeyframeAttributesAt(bench, scheme, 6.4, 25.0);
    bench.window.SetCurrentTime(3.2); // halfway from 45 to 25 degrees
    // The first keyframe has 45 degrees and the one at 6.4 s now 25, so 3.2 s lies at 45 - 20 / 2
    // = 35. A capture that took the default of 45 would fail below.
    QVERIFY(std::abs(bench.window.Viewport()->FieldOfView() - 35.0) < 1e-9);
    auto *pCapture =
        RoamWidgetUtils::GetRoamPanel()->findChild<QPushButton *>(QStringLiteral("CaptureBtn"));
    QVERIFY(pCapture);
    pCapture->click();
    const auto pScheme = bench.store.Item(scheme);
    QVERIFY(pScheme->GetSchemeData().count(3.2));
    QVERIFY(std::abs(pScheme->GetKeyframeAttributes(3.2).fieldOfView - 35.0) < 1e-9);
    // What the view shows there is what it showed before the capture.
    bench.window.SetCurrentTime(3.2);
    QVERIFY(std::abs(bench.window.Viewport()->FieldOfView() - 35.0) < 1e-9);
    RoamWidgetUtils::GetUndoStack()->undo();
    // One undo has to remove the camera and its attributes together; an attribute left behind
    // would belong to no keyframe.
    QVERIFY(!pScheme->GetSchemeData().count(3.2));
    QVERIFY(pScheme->GetKeyframeAttributeMap().count(3.2) == 0);
}

void TestKeyframeShaping::exportFliesTheFileAsTheViewDoes()
{
    Workbench bench;
    // The first second only: held at the first keyframe, seen narrow; the next keyframe wide.
    const QString scheme = bench.window.CurrentSchemeName();
    auto pScheme = bench.store.Item(scheme);
    roamhost::Keyframes data = pScheme->GetSchemeData();
    // upper_bound gives the first keyframe later than 1 s, so the ones up to and including 1 s
    // stay. The flight is cut to one second to keep the export short.
    data.erase(data.upper_bound(1.0), data.end());
    // The camera of 6.4 s is still read from the store, which SetKeyframes changes only in the
    // next line. It gives the end of the second a picture different from the start.
    data[1.0] = pScheme->GetSchemeData().at(6.4);
    QVERIFY(bench.store.SetKeyframes(scheme, data));
    quilo::KeyframeAttributes held;
    // With Hold the camera and the field of view stay as at 0 s until the next keyframe, so one
    // picture serves for all four frames compared.
    held.interpolation = quilo::KeyframeInterpolation::Hold;
    held.fieldOfView = 20.0;
    QVERIFY(bench.store.SetKeyframeAttributes(scheme, 0.0, held));

    roamhost::ExportSettings settings;
    settings.directory = bench.dir.filePath(QStringLiteral("frames"));
    settings.framesPerSecond = 4;
    settings.size = QSize(160, 90);
    const roamhost::ExportResult result = bench.window.ExportFlyThrough(settings, {}, false);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    // At four frames a second the frames before 1 s are four. A further one at the end itself is
    // allowed for.
    QVERIFY(result.framesWritten >= 4);
    const QImage expected = roamhost::ViewportWidget::RenderFrame(
        bench.window.Viewport()->Scene(), data.at(0.0), settings.size, 20.0);
    // Frames 0 to 3 lie at 0, 0.25, 0.5 and 0.75 s: before the next keyframe.
    for (int frame = 0; frame < 4; ++frame) {
        const QImage image(QDir(settings.directory).filePath(roamhost::FrameFileName(frame)));
        // QImage's == is false for different pixel formats, and a picture read from a file may
        // come in another one than the rendered picture. It is converted first so that just the
        // pixels count.
        QVERIFY2(image.convertToFormat(QImage::Format_RGB32) == expected,
                 qPrintable(QStringLiteral("frame %1").arg(frame)));
    }
    // The view at the same time shows the same picture.
    bench.window.SetCurrentTime(0.5);
    QCOMPARE(bench.window.Viewport()->RenderImage(settings.size), expected);
}

void TestKeyframeShaping::pressingAPlanHandleShowsItsKeyframe()
{
    Workbench bench;
    bench.window.resize(1200, 800);
    bench.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bench.window));
    bench.window.Viewport()->SetPlanViewLarge(true);
    roamhost::PlanView *pPlan = bench.window.Viewport()->GetPlanView();
    bench.window.SetCurrentTime(3.0);
    // Another scheme's keyframe: that scheme becomes current, the time goes to the keyframe.
    std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
    bench.store.Items(schemes);
    QVERIFY(schemes.size() >= 2);
    const auto &pOther = schemes.at(1);
    const auto keyframe = std::next(pOther->GetSchemeData().begin());
    const QPoint at =
        pPlan->MapToWidget({keyframe->second.eye.x, keyframe->second.eye.y}).toPoint();
    // The plan is asked which keyframe lies under the point, and the checks go by its answer and
    // not by pOther. They hold even where another handle covers the chosen one.
    const auto handle = pPlan->HandleAt(at);
    QVERIFY(handle);
    QTest::mouseClick(pPlan, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(bench.window.CurrentSchemeName(), handle->scheme);
    QCOMPARE(RoamWidgetUtils::GetCurrentSchemeName(), handle->scheme);
    QCOMPARE(bench.window.CurrentTime(), handle->time);
    QCOMPARE(bench.window.Inspector()->Keyframes().size(), size_t(1));
    QCOMPARE(bench.window.Inspector()->Keyframes().front().scheme, handle->scheme);
    // A click is no edit.
    QCOMPARE(RoamWidgetUtils::GetUndoStack()->count(), 0);
}

void TestKeyframeShaping::constantSpeedActionRetimesTheSelectionInOneStep()
{
    Workbench bench;
    const QString name = RoamWidgetUtils::GetCurrentSchemeName();
    const auto before = bench.store.Item(name)->GetKeyframeRecords();
    QVERIFY(before.size() >= 4);
    auto it = before.begin();
    const double t0 = it->first;
    const pelta::Vector3d e0 = it->second.GetCamera().eye;
    const double t1 = (++it)->first;
    const pelta::Vector3d e1 = it->second.GetCamera().eye;
    const double t2 = (++it)->first;
    // Two neighbouring keyframes make up one segment, the least that can be given a speed.
    QVERIFY(RoamWidgetUtils::SetSelectedKeyframes({{name, {t0, t1}}}));
    QAction *pInMenu = nullptr;
    for (QAction *pEntry : bench.window.RoamMenu()->actions()) {
        if (pEntry->objectName() == QLatin1String("constantSpeedAction"))
            pInMenu = pEntry;
    }
    QVERIFY(pInMenu);
    QCOMPARE(pInMenu->text(), QStringLiteral("Constant speed…"));
    auto *pConstantSpeed = bench.window.findChild<roamhost::ConstantSpeedAction *>();
    // The sample's main line is flown at motorway speed.
    const double speed = roamhost::SelectedSegmentSpeed(RoamWidgetUtils::GetSelectedKeyframes());
    QVERIFY2(speed * 3.6 > 80.0 && speed * 3.6 < 120.0, qPrintable(QString::number(speed)));
    // Counted beforehand, so that the check after Apply sees just the steps Apply adds.
    const int steps = RoamWidgetUtils::GetUndoStack()->count();

    QVERIFY(pConstantSpeed->Apply(50.0));

    // The new time is the straight distance between the eyes, height included, divided by the
    // speed in m/s. A segment of 100 m at 50 km/h takes 100 / 13.89 = 7.2 s, so its second
    // keyframe goes to t0 + 7.2.
    const double moved = t0 + std::hypot(e1.x - e0.x, e1.y - e0.y, e1.z - e0.z) / (50.0 / 3.6);
    const auto after = bench.store.Item(name)->GetKeyframeRecords();
    QCOMPARE(after.size(), before.size());
    // count looks for exactly equal doubles, so the action has to arrive at the same value to the
    // last bit. A change in the order of its sums can fail this test without being wrong by any
    // visible amount.
    QVERIFY(after.count(t0) && after.count(moved));
    // If the segment grows by 3 s, the keyframe at t2 comes 3 s later as well, so the segment
    // after the selection keeps its length and speed.
    QVERIFY(after.count(t2 + (moved - t1))); // the next keyframe shifts with it
    QCOMPARE(RoamWidgetUtils::GetUndoStack()->count(), steps + 1);
    RoamWidgetUtils::GetUndoStack()->undo();
    QVERIFY(bench.store.Item(name)->GetKeyframeRecords() == before);
    RoamWidgetUtils::GetUndoStack()->redo();
    QVERIFY(bench.store.Item(name)->GetKeyframeRecords() == after);

    // Nothing two in a row selected: refused, and the status bar says why.
    RoamWidgetUtils::SetSelectedKeyframes({{name, {t0, t2}}});
    // The spy is set up just before the refused call, so the message counted is the refusal's and
    // not one from the successful Apply above.
    QSignalSpy messages(pConstantSpeed, &roamhost::ConstantSpeedAction::Message);
    QVERIFY(!pConstantSpeed->Apply(50.0));
    QCOMPARE(messages.count(), 1);
}

QTEST_MAIN(TestKeyframeShaping)
#include "tst_keyframeshaping.moc"
