// SPDX-License-Identifier: BSD-3-Clause
#include "Drive/ChainageOverlay.h"
#include "Drive/DriveThroughActions.h"
#include "Drive/DriveThroughDialog.h"
#include "Scene/RoadProjectReader.h"
#include "TestSupport.h"

#include "KeyframeManagerPage.h"
#include "RoamPanel.h"
#include "RoamWidgetUtils.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolTip>
#include <QUndoStack>
#include <QtTest>

#include <limits>

using drive::DriveThroughActions;
using drive::DriveThroughDialog;
using quilo::RoamWidgetUtils;
using testsupport::ScopedStore;

namespace {

// The sample is looked for in the directory named by ROAM_EXAMPLES_DIR. The result of loading is
// not passed on, so a missing file shows as a project without roads; that is why some tests check
// for two roads before they index them. Road 0 is the main line and road 1 a one-lane ramp.
scene::RoadProject SampleProject()
{
    scene::RoadProject project;
    scene::LoadRoadProject(QDir(qEnvironmentVariable("ROAM_EXAMPLES_DIR"))
                               .filePath(QStringLiteral("sample-road.json")),
                           project);
    return project;
}

// Searches the whole tree below parent by object name and type, and gives null when either does
// not match. The names, such as "driveSpeedBox", are therefore part of what the tests rely on and
// must be kept when the dialog changes.
template <typename T>
T *Child(QObject *parent, const char *pName)
{
    return parent->findChild<T *>(QLatin1String(pName));
}

// The roam panel shown in a host window over a store with one scheme, editing on.
struct ShownPanel
{
    // The scheme goes into the store before the panel opens on it. Its two times, 0 and 4 s, give
    // the tests a place to move the time to. The outcome goes into shown, because a QVERIFY here
    // would leave the constructor and not the test.
    explicit ShownPanel(const QString &schemeFile)
    {
        store.SetFilePath(schemeFile); // written by Save, never read: Load keeps what is here
        store.loadResult = true;
        store.AddScheme(QStringLiteral("P"), {0.0, 4.0});
        host.Window().resize(1000, 400);
        host.Window().show();
        // The wait runs only if the panel could be shown, so a failure there does not cost the
        // timeout as well.
        shown = RoamWidgetUtils::ShowRoamPanel(&document)
                && QTest::qWaitForWindowExposed(&host.Window());
    }
    // Runs before the members are destroyed, so editing is switched off while the window, the
    // document and the store are still there.
    ~ShownPanel() { RoamWidgetUtils::SetKeyframeEditingEnabled(false); }

    // Keeps the order in which the store hands its schemes out, so tests can check where a scheme
    // stands as well as that it exists.
    QStringList Names() const
    {
        std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
        store.Items(schemes);
        QStringList names;
        for (const auto &pScheme : schemes)
            names << pScheme->GetName();
        return names;
    }
    // Needs the panel to exist, so call it once shown is true. The -1 for a missing page matches
    // none of the times the tests expect, and the comparison fails instead of crashing.
    double CurrentTime() const
    {
        const auto *pPage =
            RoamWidgetUtils::GetRoamPanel()->findChild<quilo::CKeyframeManagerPage *>();
        return pPage ? pPage->GetCurrentTime() : -1.0;
    }

    // Members are destroyed in reverse order, so the store, declared first, outlives the window
    // and the document that show it.
    ScopedStore store;
    testsupport::ScopedHostWindow host;
    testsupport::OpenUiDocument document;
    bool shown = false;
};

} // namespace

// Qt Test runs each slot, once per row where a twin ending in _data fills a table. Some tests need
// just the dialog or an overlay on a bare widget; those on refusals use an empty or nearly empty
// ScopedStore; the rest go through ShownPanel, as they depend on the current scheme, the time and
// the undo stack. A RoadProject is handed over by pointer, so it has to live as long as the
// actions use it.
class TestDriveHost : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void dialogTakesItsDefaultsFromTheRoad();
    void targetHeightFollowsTheEyeHeightUntilSetApart();
    void numbersTakeEitherDecimalSeparatorInAnyLocale_data();
    void numbersTakeEitherDecimalSeparatorInAnyLocale();
    void numberPastTheRangeIsRefusedWithTheRange();
    void dialogBoxesKeepTheirValuesWithinBounds_data();
    void dialogBoxesKeepTheirValuesWithinBounds();
    void schemeNameSaysRoadDirectionAndSpeed_data();
    void schemeNameSaysRoadDirectionAndSpeed();
    void generateRefusesWithTheReasonAndAddsNothing_data();
    void generateRefusesWithTheReasonAndAddsNothing();
    void goToChainageRefusesWhatItCannotReach_data();
    void goToChainageRefusesWhatItCannotReach();
    void overlayShowsTheChainageInTheBottomLeftCorner();
    void overlaySaysNothingRoadBoundOffTheRoad();
    void commandsNeedRoads();
    void generatedDriveIsOneUndoStepAndSurvivesSaveAndReload();
    void goToChainageMovesTheTimeToWhereTheDrivePassesIt_data();
    void goToChainageMovesTheTimeToWhereTheDrivePassesIt();
    void generatedDriveMovesTheTimeToItsStart();
    void reverseDriveOnAOneWayRoadIsMadeWithAWarning_data();
    void reverseDriveOnAOneWayRoadIsMadeWithAWarning();
};

// Qt Test calls this after each test function and each data row, when the locals of the test are
// gone. A window that is still around is thus blamed on the test that left it.
void TestDriveHost::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestDriveHost::dialogTakesItsDefaultsFromTheRoad()
{
    const scene::RoadProject project = SampleProject();
    QCOMPARE(project.roads.size(), size_t(2));
    DriveThroughDialog dialog(project);
    drive::DriveSettings settings = dialog.Settings();
    QCOMPARE(dialog.RoadIndex(), 0);
    QVERIFY(!settings.reverse);
    QCOMPARE(*settings.startChainage, 0.0);
    QCOMPARE(*settings.endChainage, scene::Length(project.roads[0])); // not the rounded box
    QCOMPARE(*settings.lateralOffset, -1.875); // the centre of the first lane
    QCOMPARE(*settings.speed, 80.0);
    QCOMPARE(settings.eyeHeight, 1.2);
    QCOMPARE(*settings.targetHeight, 1.2);
    QCOMPARE(settings.targetDistance, 100.0);
    QCOMPARE(settings.chordTolerance, 0.05);

    // Choosing a road in code has the same effect as choosing it by hand: the dialog fills in that
    // road's own end, offset and speed, so the settings have to be fetched again.
    Child<QComboBox>(&dialog, "driveRoadBox")->setCurrentIndex(1);
    settings = dialog.Settings();
    QCOMPARE(*settings.endChainage, scene::Length(project.roads[1]));
    QCOMPARE(*settings.lateralOffset, 0.0); // a one-lane ramp
    QCOMPARE(*settings.speed, 40.0);

    // Entry 1 of the direction box is reverse; the new dialog above started with forward.
    Child<QComboBox>(&dialog, "driveDirectionBox")->setCurrentIndex(1);
    QVERIFY(dialog.Settings().reverse);
}

// The dialog opens on the main line, so the offset limits are that road's: half of 15 m plus 1000
// m makes 1007.5 to either side. The other limits here do not come from the road's width.
void TestDriveHost::dialogBoxesKeepTheirValuesWithinBounds_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");

    QTest::newRow("speed") << QStringLiteral("driveSpeedBox") << 1.0 << 300.0;
    QTest::newRow("eye height") << QStringLiteral("driveEyeHeightBox") << 0.1 << 1000.0;
    QTest::newRow("target distance") << QStringLiteral("driveTargetDistanceBox") << 1.0 << 10000.0;
    QTest::newRow("tolerance") << QStringLiteral("driveToleranceBox") << 0.001 << 10.0;
    QTest::newRow("target height") << QStringLiteral("driveTargetHeightBox") << -1000.0 << 1000.0;
    // The main line is 15 m wide: its corridor and a kilometre either side.
    QTest::newRow("offset") << QStringLiteral("driveOffsetBox") << -1007.5 << 1007.5;
}

void TestDriveHost::dialogBoxesKeepTheirValuesWithinBounds()
{
    QFETCH(QString, box);
    QFETCH(double, low);
    QFETCH(double, high);

    const scene::RoadProject project = SampleProject();
    QCOMPARE(project.roads.size(), size_t(2));
    DriveThroughDialog dialog(project);
    auto *pBox = dialog.findChild<QDoubleSpinBox *>(box);
    QVERIFY(pBox);
    // QDoubleSpinBox rounds its limits to the decimals it shows, so the tolerance row, with a
    // minimum of 0.001, also fails if that box has fewer than three.
    QCOMPARE(pBox->minimum(), low);
    QCOMPARE(pBox->maximum(), high);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Just inside, just outside, not a number, infinities: the box keeps within its bounds,
    // and what it holds the generator takes.
    const struct
    {
        double value;
        double expected;
    } cases[] = {{low, low},         {high, high},     {low - 1.0, low},
                 {high + 1.0, high}, {infinity, high}, {-infinity, low}};
    // For the speed box this means that 0 becomes 1, 301 becomes 300, and the infinities land on
    // the nearest bound. The values are exact because the bounds were compared just before.
    for (const auto &entry : cases) {
        pBox->setValue(entry.value);
        QCOMPARE(pBox->value(), entry.expected);
    }
    // Starts from the middle so that the box holds a good value when NaN arrives. The test does
    // not say which value must result, just that it lies within the bounds; if the box held NaN,
    // both comparisons would be false and the check would fail.
    pBox->setValue(0.5 * (low + high));
    pBox->setValue(nan);
    QVERIFY(pBox->value() >= low && pBox->value() <= high);
    for (const double value : {low, high}) {
        pBox->setValue(value);
        QString problem;
        // The lambda takes the dialog's settings and changes one field before the generator sees
        // them, so each bound is tried together with the defaults of the other boxes. At 1 km/h
        // the 1794.5 m of the main line take about 6460 s.
        const drive::DriveResult result = drive::GenerateDrive(project.roads[0], [&] {
            drive::DriveSettings settings = dialog.Settings();
            settings.maxSpacing = 100.0; // a quick drive: only the refusal matters
            return settings;
        }());
        // The slowest speed over the main line still ends within the panel's reach.
        QVERIFY2(result.ok, qPrintable(result.problem));
    }
}

// In German the point groups thousands and the comma marks decimals; in English it is the other
// way round. The rows that mix the two are those a plain read in the locale would not take as 2.5.
void TestDriveHost::numbersTakeEitherDecimalSeparatorInAnyLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");

    QTest::newRow("German, a point") << QLocale(QLocale::German, QLocale::Germany) << "2.5";
    QTest::newRow("German, a comma") << QLocale(QLocale::German, QLocale::Germany) << "2,5";
    QTest::newRow("English, a point") << QLocale(QLocale::English, QLocale::UnitedStates) << "2.5";
    QTest::newRow("English, a comma") << QLocale(QLocale::English, QLocale::UnitedStates) << "2,5";
}

void TestDriveHost::numbersTakeEitherDecimalSeparatorInAnyLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    const QLocale previous;
    // Set before the dialog is made, so that its boxes are created under this locale.
    QLocale::setDefault(locale);
    const scene::RoadProject project = SampleProject();
    DriveThroughDialog dialog(project);
    auto *pEye = Child<QDoubleSpinBox>(&dialog, "driveEyeHeightBox");
    // Selecting the old text makes the typed keys replace it instead of being added to it.
    pEye->selectAll();
    QTest::keyClicks(pEye, typed);
    // Typed text becomes the value when editing ends; this does it at once, without moving the
    // focus or pressing Enter.
    pEye->interpretText();
    // Put back before the comparison: a failed QCOMPARE returns at once and would leave the
    // changed locale to the tests that follow.
    QLocale::setDefault(previous);
    QCOMPARE(pEye->value(), 2.5);
}

void TestDriveHost::numberPastTheRangeIsRefusedWithTheRange()
{
    const scene::RoadProject project = SampleProject();
    DriveThroughDialog dialog(project);
    // The window has to be really on screen, as neither the focus nor the tooltip would work in a
    // hidden dialog.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *pSpeed = Child<QDoubleSpinBox>(&dialog, "driveSpeedBox");
    QVERIFY(pSpeed);
    pSpeed->setFocus();
    QTRY_VERIFY(pSpeed->hasFocus());
    // Clears a tooltip left from before, so that the text found later can only come from the
    // refused key.
    QToolTip::hideText();
    pSpeed->selectAll();
    // The keys arrive one by one: 3, 30 and 300 are within the range, and 3000 is past the maximum
    // of 300, so the last 0 never enters the box.
    QTest::keyClicks(pSpeed, QStringLiteral("3000"));
    // The last digit is refused, and says why.
    QCOMPARE(pSpeed->cleanText(), QStringLiteral("300"));
    // The expected text is put together by the box's own formatting and suffix, so it holds for
    // other decimals and locales too. That also means it would follow a wrong maximum, which is
    // why the next check names 300 outright.
    QTRY_COMPARE(QToolTip::text(),
                 QStringLiteral("Must be from %1 to %2.")
                     .arg(pSpeed->textFromValue(pSpeed->minimum()) + pSpeed->suffix(),
                          pSpeed->textFromValue(pSpeed->maximum()) + pSpeed->suffix()));
    QVERIFY(QToolTip::text().contains(QStringLiteral("300")));
    QToolTip::hideText();
}

void TestDriveHost::targetHeightFollowsTheEyeHeightUntilSetApart()
{
    const scene::RoadProject project = SampleProject();
    DriveThroughDialog dialog(project);
    auto *pEye = Child<QDoubleSpinBox>(&dialog, "driveEyeHeightBox");
    auto *pTarget = Child<QDoubleSpinBox>(&dialog, "driveTargetHeightBox");
    // The two heights start out equal and linked. Setting the target by hand at 0.5 breaks the
    // link, so the later change of the eye to 2.0 must leave it alone.
    pEye->setValue(1.5);
    QCOMPARE(pTarget->value(), 1.5);
    pTarget->setValue(0.5);
    pEye->setValue(2.0);
    QCOMPARE(pTarget->value(), 0.5);
    QCOMPARE(*dialog.Settings().targetHeight, 0.5);
}

// A whole speed is written without decimals and 62.5 keeps its fraction, so the names stay short
// and two close speeds stay apart.
void TestDriveHost::schemeNameSaysRoadDirectionAndSpeed_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("name");

    QTest::newRow("forward, whole km/h") << false << 80.0 << QStringLiteral("主线 forward 80 km/h");
    QTest::newRow("reverse, a fraction")
        << true << 62.5 << QStringLiteral("主线 reverse 62.5 km/h");
}

void TestDriveHost::schemeNameSaysRoadDirectionAndSpeed()
{
    QFETCH(bool, reverse);
    QFETCH(double, speed);
    QFETCH(QString, name);

    // The first overload takes just the road's name and knows no units. The second takes the road
    // itself and adds miles per hour according to its displayUnit; with the unit a Road starts
    // with it adds nothing, so both give the same name.
    QCOMPARE(DriveThroughActions::SchemeName(QStringLiteral("主线"), reverse, speed), name);
    // An imperial road has miles per hour beside: 80 km/h is 49.7 mph.
    scene::Road road;
    road.name = QStringLiteral("主线");
    QCOMPARE(DriveThroughActions::SchemeName(road, reverse, speed), name);
    road.displayUnit = scene::LinearUnit::UsSurveyFoot;
    // A mile is 1.609344 km: 80 / 1.609344 = 49.71 and 62.5 / 1.609344 = 38.84, each shown with
    // one decimal. The test tells the two rows apart by direction, since each direction has one
    // speed.
    const QString miles = reverse ? QStringLiteral(" (38.8 mph)") : QStringLiteral(" (49.7 mph)");
    QCOMPARE(DriveThroughActions::SchemeName(road, reverse, speed), name + miles);
}

void TestDriveHost::generateRefusesWithTheReasonAndAddsNothing_data()
{
    QTest::addColumn<int>("road");
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("problem");

    // The sample has two roads, so index 5 is past the end and must be caught before the road is
    // looked up.
    QTest::newRow("no such road") << 5 << 80.0
                                  << QStringLiteral("There is no such road in the road project.");
    QTest::newRow("speed 0") << 0 << 0.0 << QStringLiteral("The speed must be from 1 to 300 km/h.");
}

void TestDriveHost::generateRefusesWithTheReasonAndAddsNothing()
{
    QFETCH(int, road);
    QFETCH(double, speed);
    QFETCH(QString, problem);

    ScopedStore store;
    // One scheme is there from the start, so the count of 1 at the end shows both that nothing was
    // added and that nothing was lost.
    store.AddScheme(QStringLiteral("kept"), {0.0, 1.0});
    const scene::RoadProject project = SampleProject();
    QWidget window;
    DriveThroughActions actions(&window, nullptr);
    actions.SetRoadProject(&project);
    drive::DriveSettings settings;
    // Set directly and not through the dialog, whose speed box stops at 1. Generate has to check
    // for itself.
    settings.speed = speed;
    QString reported;
    // A marker value: it must still be there after the refusal, as the name is to be written on
    // success alone.
    QString name = QStringLiteral("untouched");
    QVERIFY(!actions.Generate(road, settings, &reported, &name));
    QCOMPARE(reported, problem);
    QCOMPARE(name, QStringLiteral("untouched"));
    std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
    QCOMPARE(store.Items(schemes), 1);
}

void TestDriveHost::goToChainageRefusesWhatItCannotReach_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");

    // K1-200 looks much like a station but has a minus where the plus belongs. It must be refused
    // as text, before the scheme matters.
    QTest::newRow("not a chainage")
        << QStringLiteral("K1-200")
        << QStringLiteral("\"K1-200\" is not a chainage; type it as K1+234.5 or in metres.");
    // The text is a good station on the road, so reading it succeeds and the refusal comes from
    // the empty store.
    QTest::newRow("no current scheme")
        << QStringLiteral("K0+500") << QStringLiteral("There is no current scheme.");
}

void TestDriveHost::goToChainageRefusesWhatItCannotReach()
{
    QFETCH(QString, text);
    QFETCH(QString, problem);

    ScopedStore store;
    const scene::RoadProject project = SampleProject();
    QWidget window;
    DriveThroughActions actions(&window, nullptr);
    actions.SetRoadProject(&project);
    QString reported;
    QVERIFY(!actions.GoToChainage(text, &reported));
    QCOMPARE(reported, problem);
}

void TestDriveHost::overlayShowsTheChainageInTheBottomLeftCorner()
{
    const scene::RoadProject project = SampleProject();
    QWidget window;
    QWidget view(&window);
    // The view paints itself plain white, so the pixel checks below have a known background to
    // compare with.
    view.setAutoFillBackground(true);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, Qt::white);
    view.setPalette(palette);
    view.resize(400, 300);
    DriveThroughActions actions(&window, &view);
    actions.SetRoadProject(&project);
    drive::ChainageOverlay *pOverlay = actions.Overlay();
    QVERIFY(pOverlay);
    QVERIFY(pOverlay->isHidden());

    quilo::CameraPositionParam camera;
    // The camera is put over the main line at chainage 552.3 and 1.875 m to its negative side,
    // which the overlay rounds to -1.9. Its eye is at an absolute height of 160, so the road's own
    // elevation there is taken off to get the height shown.
    const QPointF onMain = scene::OffsetPointAt(project.roads[0], 552.3, -1.875);
    camera.eye = pelta::Vector3d(onMain.x(), onMain.y(), 160.0);
    actions.ShowCamera(camera);
    const double height = 160.0 - scene::ElevationAt(project.roads[0], 552.3);
    // Chainage once, then where the camera is beside and above the road.
    QCOMPARE(pOverlay->Text(),
             QStringLiteral("主线  K0+552.3  offset -1.9 m  height %1 m").arg(height, 0, 'f', 1));
    QVERIFY(!pOverlay->isHidden());
    QCOMPARE(pOverlay->geometry().left(), 8);
    // bottom() is the last row inside a QRect. In a view 300 high with a margin of 8, that is row
    // 291.
    QCOMPARE(pOverlay->geometry().bottom(), 300 - 8 - 1);

    // Dark behind the text, the view's own white elsewhere.
    const QImage image = view.grab().toImage();
    // Three pixels in from the box's left edge at half its height, where the dark background
    // should show.
    const QPoint inside = pOverlay->geometry().topLeft() + QPoint(3, pOverlay->height() / 2);
    QVERIFY(qGray(image.pixel(inside)) < 128);
    QCOMPARE(QColor(image.pixel(200, 50)), QColor(Qt::white));

    // It follows the view's size.
    window.resize(600, 400);
    // The window has to be visible for what follows: a hidden widget gets its resize event only
    // once it is shown, and the overlay could not follow until then.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    view.resize(500, 200);
    QCOMPARE(pOverlay->geometry().bottom(), 200 - 8 - 1);
}

void TestDriveHost::overlaySaysNothingRoadBoundOffTheRoad()
{
    const scene::RoadProject project = SampleProject();
    QWidget window;
    QWidget view;
    DriveThroughActions actions(&window, &view);
    actions.SetRoadProject(&project);
    quilo::CameraPositionParam camera;
    // 200 m to the side is an offset the dialog would accept for a drive, yet it is too far off
    // for a chainage to mean anything. The overlay must hide and not show the nearest station.
    const QPointF beside = scene::OffsetPointAt(project.roads[0], 300.0, 200.0);
    camera.eye = pelta::Vector3d(beside.x(), beside.y(), 50.0);
    actions.ShowCamera(camera);
    QCOMPARE(actions.ChainageText(camera), QString());
    QVERIFY(actions.Overlay()->isHidden());
}

void TestDriveHost::commandsNeedRoads()
{
    QWidget window;
    // Without a project both commands start out disabled. SetRoadProject switches them each time
    // it is called, and a project with no roads in it counts as none.
    DriveThroughActions actions(&window, nullptr);
    QVERIFY(!actions.GenerateAction()->isEnabled());
    QVERIFY(!actions.GoToChainageAction()->isEnabled());
    const scene::RoadProject project = SampleProject();
    actions.SetRoadProject(&project);
    QVERIFY(actions.GenerateAction()->isEnabled());
    QVERIFY(actions.GoToChainageAction()->isEnabled());
    const scene::RoadProject empty;
    actions.SetRoadProject(&empty);
    QVERIFY(!actions.GenerateAction()->isEnabled());
}

void TestDriveHost::generatedDriveIsOneUndoStepAndSurvivesSaveAndReload()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("drive-schemes.json"));
    ShownPanel panel(file);
    QVERIFY(panel.shown);
    const scene::RoadProject project = SampleProject();
    DriveThroughActions actions(&panel.host.Window(), nullptr);
    actions.SetRoadProject(&project);
    drive::DriveSettings settings;
    settings.speed = 80.0;

    QString name;
    QString problem;
    QVERIFY2(actions.Generate(0, settings, &problem, &name), qPrintable(problem));
    QCOMPARE(name, QStringLiteral("主线 forward 80 km/h"));
    // Made by calling the generator directly with the same settings. The stored keyframes must be
    // equal to these, so nothing may be rounded or dropped on the way into the store.
    const drive::Keyframes expected = drive::GenerateDrive(project.roads[0], settings).keyframes;
    QVERIFY(panel.store.Item(name)->GetSchemeData() == expected);
    QCOMPARE(RoamWidgetUtils::GetCurrentSchemeName(), name);
    QCOMPARE(panel.Names(), (QStringList{QStringLiteral("P"), name}));

    // A second drive takes the next free name.
    QString second;
    // The same settings give the same name, which is taken by now, so a 2 is added. Nothing is
    // overwritten.
    QVERIFY(actions.Generate(0, settings, &problem, &second));
    QCOMPARE(second, QStringLiteral("主线 forward 80 km/h 2"));

    QUndoStack *pStack = RoamWidgetUtils::GetUndoStack();
    // Two drives were made, so two undos must leave P alone. A drive that took more than one step
    // would still be in the list. The redo then has to bring back the same keyframes and not just
    // the name.
    pStack->undo();
    pStack->undo();
    QCOMPARE(panel.Names(), QStringList{QStringLiteral("P")});
    pStack->redo();
    QCOMPARE(panel.Names(), (QStringList{QStringLiteral("P"), name}));
    QVERIFY(panel.store.Item(name)->GetSchemeData() == expected);

    QVERIFY(RoamWidgetUtils::SaveData());
    // Reads the file with a real manager, because the panel's store keeps what it holds on Load
    // and would not show whether the file is right.
    quilo::CRoamSchemeManager reloaded;
    reloaded.SetFilePath(file);
    QVERIFY(reloaded.Load());
    QVERIFY(reloaded.Item(name) && reloaded.Item(name)->GetSchemeData() == expected);
}

void TestDriveHost::goToChainageMovesTheTimeToWhereTheDrivePassesIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("chainage");

    // K1+000 is 1 km plus 0 m, so 1000. The second row types bare metres, and the third asks for
    // the very start, where the result could easily fall outside the drive.
    QTest::newRow("a station") << QStringLiteral("K1+000") << 1000.0;
    QTest::newRow("plain metres") << QStringLiteral("552.3") << 552.3;
    QTest::newRow("the start") << QStringLiteral("K0+000") << 0.0;
}

void TestDriveHost::goToChainageMovesTheTimeToWhereTheDrivePassesIt()
{
    QFETCH(QString, text);
    QFETCH(double, chainage);

    QTemporaryDir dir;
    ShownPanel panel(dir.filePath(QStringLiteral("drive-schemes.json")));
    QVERIFY(panel.shown);
    const scene::RoadProject project = SampleProject();
    QWidget view;
    view.resize(400, 300);
    DriveThroughActions actions(&panel.host.Window(), &view);
    actions.SetRoadProject(&project);
    drive::DriveSettings settings;
    // 72 km/h is 20 m/s, so a point 1000 m along is reached roughly 50 s into the drive, and 552.3
    // m after about 27.6 s.
    settings.speed = 72.0;
    QVERIFY(actions.Generate(0, settings));

    QString problem;
    QVERIFY2(actions.GoToChainage(text, &problem), qPrintable(problem));
    const drive::Keyframes keyframes =
        panel.store.Item(RoamWidgetUtils::GetCurrentSchemeName())->GetSchemeData();
    // The expected time is worked out from the stored keyframes. The panel may differ by half a
    // hundredth, the most that rounding to 0.01 s can cost.
    const double time = *drive::TimeNearestChainage(project.roads[0], keyframes, chainage);
    // The panel keeps its time to the hundredth of a second.
    QVERIFY2(std::abs(panel.CurrentTime() - time) <= 0.005,
             qPrintable(QStringLiteral("%1, expected %2").arg(panel.CurrentTime()).arg(time)));
    // The move also has to reach the overlay, which is why this test passes a view. The station is
    // formatted by the road itself, so typed metres appear as a station too.
    QVERIFY2(
        actions.Overlay()->Text().startsWith(
            QStringLiteral("主线  %1  ").arg(scene::FormatStation(project.roads[0], chainage))),
        qPrintable(actions.Overlay()->Text()));

    // K9+000 reads well as 9000 m but lies beyond the road's end at 1794.5, so it is refused by
    // the road's range and not as bad text.
    QVERIFY(!actions.GoToChainage(QStringLiteral("K9+000"), &problem));
    QCOMPARE(problem, QStringLiteral("K9+000.0 is off the road \"主线\", which runs from "
                                     "K0+000.0 to K1+794.5."));
}

// The test functions defined below are still run: moc lists the slots from their declarations in
// the class, not from where their bodies stand.
QTEST_MAIN(TestDriveHost)
#include "tst_drivehost.moc"

void TestDriveHost::generatedDriveMovesTheTimeToItsStart()
{
    QTemporaryDir dir;
    ShownPanel panel(dir.filePath(QStringLiteral("drive-schemes.json")));
    QVERIFY(panel.shown);
    const scene::RoadProject project = SampleProject();
    DriveThroughActions actions(&panel.host.Window(), nullptr);
    actions.SetRoadProject(&project);
    // Moves the time to P's last keyframe first. Were it still at the start of the timeline, the
    // check at the end could pass without Generate having moved anything.
    QVERIFY(RoamWidgetUtils::SetTimeAndUpdate(4.0, true));
    QCOMPARE(panel.CurrentTime(), 4.0);

    QString name;
    QVERIFY(actions.Generate(0, drive::DriveSettings(), nullptr, &name));
    const drive::Keyframes keyframes = panel.store.Item(name)->GetSchemeData();
    // Needed before begin() is followed below, which is not valid on an empty container.
    QVERIFY(!keyframes.empty());
    QCOMPARE(panel.CurrentTime(), keyframes.begin()->first);
}

// The four rows are the full table of road type and direction. Of these, just the reverse drive on
// the one-way road warns.
void TestDriveHost::reverseDriveOnAOneWayRoadIsMadeWithAWarning_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("warned");

    QTest::newRow("two-way road forward") << QStringLiteral("主线") << false << false;
    QTest::newRow("two-way road reverse") << QStringLiteral("主线") << true << false;
    QTest::newRow("one-way road forward") << QStringLiteral("匝道A") << false << false;
    QTest::newRow("one-way road reverse") << QStringLiteral("匝道A") << true << true;
}

void TestDriveHost::reverseDriveOnAOneWayRoadIsMadeWithAWarning()
{
    QFETCH(QString, road);
    QFETCH(bool, reverse);
    QFETCH(bool, warned);

    QTemporaryDir dir;
    ShownPanel panel(dir.filePath(QStringLiteral("drive-schemes.json")));
    QVERIFY(panel.shown);
    const scene::RoadProject project = SampleProject();
    DriveThroughActions actions(&panel.host.Window(), nullptr);
    actions.SetRoadProject(&project);
    // Looks the road up by name, so the rows do not depend on the order in the sample file. A
    // negative index means that there is no such road.
    const int index = actions.RoadIndex(road);
    QVERIFY(index >= 0);
    // Checks the sample itself: if the ramp were no longer one-way, the warning rows would fail
    // for a reason that has nothing to do with Generate.
    QCOMPARE(project.roads[size_t(index)].oneWay, road == QStringLiteral("匝道A"));
    QSignalSpy warnings(&actions, &DriveThroughActions::Warned);
    drive::DriveSettings settings;
    settings.reverse = reverse;

    QString name;
    QString warning;
    // True is expected in the warning row as well. A warning is not a refusal, and the scheme must
    // be in the store afterwards.
    QVERIFY(actions.Generate(index, settings, nullptr, &name, &warning));
    QVERIFY(panel.store.Item(name));
    if (!warned) {
        QVERIFY2(warning.isEmpty(), qPrintable(warning));
        QCOMPARE(warnings.count(), 0);
        return;
    }
    QCOMPARE(warning, QStringLiteral("\"匝道A\" is a one-way road: this reverse drive runs "
                                     "against its traffic."));
    // The warning goes out two ways, through the last argument and through the Warned signal. The
    // signal must come once and carry the same text, so that a caller who passes no string can
    // still show it.
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.first().first().toString(), warning);
}
