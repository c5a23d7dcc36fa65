// SPDX-License-Identifier: BSD-3-Clause
#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeTiming.h"
#include "KeyframeToolsWidget.h"
#include "KeyframeWidget.h"
#include "PlayStatusManager.h"
#include "PlayerWidget.h"
#include "RoamPanel.h"
#include "RoamSchemeManagerPage.h"
#include "RoamTreeItem.h"
#include "RoamWidgetUtils.h"
#include "SpeedStripLegend.h"
#include "TestSupport.h"
#include "TimeRulerWidget.h"
#include "TimelineWidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTreeView>
#include <QUndoStack>
#include <QtTest>

#include <cmath>
#include <functional>
#include <optional>

using namespace quilo;

namespace {

using Keyframes = std::map<double, CameraPositionParam>;

// Row() looks a scheme up by this role, so it has to be the role under which the tree model keeps
// the scheme's name. With another value no item would match and Row() would return null.
constexpr int kSchemeNameRole = Qt::UserRole + 1;

// Sets just the eye and leaves the other camera fields at their defaults. Distances and speeds in
// these tests come from the eyes: (0, 0) to (120, 0) is 120 m, (120, 0) to (120, 50) is 50 m.
CameraPositionParam EyeAt(double x, double y = 0.0, double z = 0.0)
{
    CameraPositionParam camera;
    camera.eye = pelta::Vector3d(x, y, z);
    return camera;
}

// P: 120 m from 1.0 s to 5.6 s, then 50 m more by 7.6 s; Q: one keyframe; R: none.
void ShapingSchemes(testsupport::ScopedStore &store)
{
    store.Create(QStringLiteral("P"));
    // P gets explicit eyes because tests measure lengths and speeds on it; Q and R need nothing
    // but their times.
    store.SetKeyframes(QStringLiteral("P"),
                       {{1.0, EyeAt(0.0)}, {5.6, EyeAt(120.0)}, {7.6, EyeAt(120.0, 50.0)}});
    store.AddScheme(QStringLiteral("Q"), {0.5});
    store.AddScheme(QStringLiteral("R"));
}

using Filler = std::function<void(testsupport::ScopedStore &)>;

// P and Q as ShapingSchemes has them, then S driven at 60 km/h for 10 s and at 100 km/h for
// the next 10 s.
void SixtyThenHundred(testsupport::ScopedStore &store)
{
    ShapingSchemes(store);
    store.Create(QStringLiteral("S"));
    // 60 km/h is 16.67 m/s, so 10 s make 166.7 m. The second leg adds 277.8 m, which puts the last
    // eye at about 444.4 m.
    const double sixty = 60.0 / 3.6 * 10.0;
    store.SetKeyframes(
        QStringLiteral("S"),
        {{0.0, EyeAt(0.0)}, {10.0, EyeAt(sixty)}, {20.0, EyeAt(sixty + 100.0 / 3.6 * 10.0)}});
}

// The roam panel docked in a host window over the schemes fill makes, editing on unless asked.
class Fixture
{
public:
    // Filling the store comes before showing the panel, so the panel starts with the schemes in
    // place; editing is switched on once the panel exists. The result of the exposure wait is
    // stored, not checked, because a failing QVERIFY would leave just this constructor and the
    // test would run on. Tests check it themselves.
    explicit Fixture(bool editing = true, const Filler &fill = ShapingSchemes)
    {
        fill(store);
        host.Window().resize(1000, 400);
        host.Window().show();
        RoamWidgetUtils::ShowRoamPanel(&document);
        panel = RoamWidgetUtils::GetRoamPanel();
        if (editing)
            RoamWidgetUtils::SetKeyframeEditingEnabled(true);
        exposed = QTest::qWaitForWindowExposed(&host.Window());
    }

    CKeyframeManagerPage *Page() const { return panel->findChild<CKeyframeManagerPage *>(); }
    QWidget *Ruler() const { return Page()->GetTimelineWidget()->findChild<CTimeRulerWidget *>(); }
    QStandardItemModel *Model() const
    {
        return panel->findChild<CRoamSchemeManagerPage *>()->GetTreeModel();
    }
    // Walks the top-level items of the tree and skips those that are not a CRoamTreeItem. Returns
    // null for an unknown name, so callers pass names the fill function has created.
    CGanttChartRowWidget *Row(const QString &name) const
    {
        for (int i = 0; i < Model()->rowCount(); ++i) {
            auto *pItem = dynamic_cast<CRoamTreeItem *>(Model()->item(i));
            if (pItem && pItem->data(kSchemeNameRole).toString() == name)
                return pItem->GetGanttChartRowWidget();
        }
        return nullptr;
    }
    // The ruler, or the Gantt row of the scheme of that name.
    QWidget *Target(const QString &where) const
    {
        return where == QLatin1String("ruler") ? Ruler() : Row(where);
    }
    // A failure here is recorded but returns from this helper alone; the calling test goes on.
    void SetZoom(float zoom) const { QVERIFY(RoamWidgetUtils::SetZoomLevel(Page(), zoom)); }

    // Members are destroyed in reverse order: the document goes first, then the store, and the
    // host window last. Keep that in mind when moving a declaration.
    testsupport::ScopedHostWindow host;
    mutable testsupport::ScopedStore store;
    testsupport::OpenUiDocument document;
    CRoamPanel *panel = nullptr;
    bool exposed = false;
};

// The time of the ruler tick nearest content position x at the zoom level, the tick duration
// widened from float as the ruler's ticks are.
double NearestTick(int x, float zoom)
{
    TimeRulerConfiguration config;
    RoamWidgetUtils::GetTimeRulerConfiguration(zoom, config);
    // At zoom 1.0 ticks are 16 px and 0.2 s apart: x = 105 gives 6.56, rounded to tick 7, so 1.4
    // s. The duration is widened before the multiplication, since multiplying in float could round
    // differently from the ruler.
    return double(std::lround(double(x) / config.tickSpacing)) * double(config.tickDuration);
}

// The text of the tool tip on screen, or an empty string (read from the label itself).
QString ShownToolTip()
{
    // Qt shows tool tips in a top-level label with this object name. Visibility is checked too,
    // because a hidden label can linger until Qt deletes it.
    for (QWidget *pWidget : QApplication::topLevelWidgets()) {
        auto *pLabel = qobject_cast<QLabel *>(pWidget);
        if (pLabel && pLabel->objectName() == QLatin1String("qtooltip_label")
            && pLabel->isVisible())
            return pLabel->text();
    }
    return QString();
}

// Sends the help event directly, so a test need not wait for the pointer to rest. The position is
// in the widget's own coordinates, and the handler has run by the time this returns.
void Hover(QWidget *pWidget, const QPoint &pos)
{
    QHelpEvent hover(QEvent::ToolTip, pos, pWidget->mapToGlobal(pos));
    QApplication::sendEvent(pWidget, &hover);
}

// "P:1.0", "Q:0.5": a selection as a table writes it.
std::map<QString, std::vector<double>> Selection(const QStringList &entries)
{
    // Groups the entries by scheme and sorts each group, so entries may come in any order and the
    // result can be compared with the panel's selection. Each entry needs its colon, as parts[1]
    // is read unchecked; a time that does not parse becomes 0.
    std::map<QString, std::vector<double>> selection;
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        selection[parts[0]].push_back(parts[1].toDouble());
    }
    for (auto &scheme : selection)
        std::sort(scheme.second.begin(), scheme.second.end());
    return selection;
}

// Tests compare the whole list, so a missing, extra or shifted keyframe shows up in one check.
QList<double> Times(testsupport::ScopedStore &store, const QString &name)
{
    QList<double> times;
    for (const auto &keyframe : store.Item(name)->GetSchemeData())
        times.append(keyframe.first);
    return times;
}

// The store as its file has it.
QByteArray Saved(testsupport::ScopedStore &store)
{
    // Each call points the store at a new temporary directory, which is removed on return; the
    // store keeps that path until the next call. An empty array means that saving or opening
    // failed. The file object is declared after the directory, so it is closed before the
    // directory goes.
    QTemporaryDir dir;
    store.SetFilePath(dir.filePath(QStringLiteral("schemes.json")));
    if (!store.Save())
        return QByteArray();
    QFile file(store.GetFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Undoes the last step and redoes it, checking that each gives the store's file as it was.
#define VERIFY_UNDO_REDO_GIVE_THE_SAME_FILE(fixture, before, after)                                \
    do {                                                                                           \
        RoamWidgetUtils::GetUndoStack()->undo();                                                   \
        QCOMPARE(Saved((fixture).store), (before));                                                \
        VERIFY_PANEL_AGREES(*(fixture).panel);                                                     \
        RoamWidgetUtils::GetUndoStack()->redo();                                                   \
        QCOMPARE(Saved((fixture).store), (after));                                                 \
        VERIFY_PANEL_AGREES(*(fixture).panel);                                                     \
    } while (false)

// Presses a key with the focus in the panel, its window active, and lets what it queued run.
void PanelKey(Fixture &fixture, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QApplication::setActiveWindow(&fixture.host.Window());
    // Leaves this helper alone when activation fails; the key is then not sent and the caller's
    // later checks fail.
    QVERIFY(QTest::qWaitForWindowActive(&fixture.host.Window()));
    QTreeView *pTree = fixture.panel->findChild<CRoamSchemeManagerPage *>()->GetTreeView();
    // Shortcuts are matched against the active window and the focus widget, so both are set before
    // the key is sent.
    pTree->setFocus();
    QTest::keyClick(pTree, key, modifiers);
    QCoreApplication::processEvents();
}

// Drags a marker dx pixels with Alt held (as the window system tells it) and drops it.
void AltDrag(CKeyframeWidget *pMarker, int dx)
{
    const QPoint centre = pMarker->rect().center();
    // The end is fixed in global coordinates before the press. A marker that follows the pointer
    // changes its local coordinates during the drag, so the local position is worked out when the
    // move is sent.
    const QPoint end = pMarker->mapToGlobal(centre) + QPoint(dx, 0);
    QTest::mousePress(pMarker, Qt::LeftButton, Qt::AltModifier, centre);
    // Built by hand because QTest::mouseMove takes no modifiers, and the move has to carry both
    // Alt and the held left button.
    QMouseEvent move(QEvent::MouseMove, pMarker->mapFromGlobal(end), end, Qt::NoButton,
                     Qt::LeftButton, Qt::AltModifier);
    QApplication::sendEvent(pMarker, &move);
    // The release is given at the marker's own centre, which is under the pointer once the marker
    // has followed the move.
    QTest::mouseRelease(pMarker, Qt::LeftButton, Qt::AltModifier, centre);
    // Alt let go again; then what the drop queued runs.
    QTest::keyRelease(pMarker, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::processEvents();
}

// A ruler tick's time, widened from float as the ruler's are, at zoom 1.0.
double Tick(int n)
{
    // 0.2f widened is slightly more than 0.2, so Tick(10) is about 2.00000003 and not 2.0. Take
    // keyframe times from here instead of typing them, or lookups by time can miss.
    return n * double(0.2f);
}

// T with keyframes on ticks 0, 10, 20 and 30, beside the shaping schemes.
void OnTicks(testsupport::ScopedStore &store)
{
    ShapingSchemes(store);
    store.AddScheme(QStringLiteral("T"), {Tick(0), Tick(10), Tick(20), Tick(30)});
}

// Holds the player in the playing state for a scope. The status manager is a singleton, so the
// destructor matters: a QVERIFY that returns early would otherwise leave playback on for what
// follows.
class ScopedPlaying
{
public:
    ScopedPlaying() { CPlayStatusManager::GetInstance()->SetPlaying(); }
    ~ScopedPlaying() { CPlayStatusManager::GetInstance()->SetStopped(); }
};

// The panel's buttons and fields that tell what they do while editing is on.
const char *const kToolTipped[] = {"PlayBtn",         "PauseBtn",          "StopBtn",
                                   "TimeEditTemp",    "CaptureBtn",        "SnapBtn",
                                   "AddAnimationBtn", "RemoveAnimationBtn"};

} // namespace

// Tests what the roam panel offers while keyframe editing is on: clicks that set the time, tool
// tips, the speed strip, copy and paste, scaling by Alt-drag and retiming to a constant speed.
// Each test builds its own Fixture, acts through real widget events or RoamWidgetUtils, then
// compares the store, the undo stack and the selection. Slots ending in _data supply rows to the
// slot of the same name. Refusal tests compare the saved store before and after, so a partial
// change counts as a failure.
class TestPanelShaping : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void clickOnTheRulerOrAnEmptyRowMovesTheTimeToTheNearestTick_data();
    void clickOnTheRulerOrAnEmptyRowMovesTheTimeToTheNearestTick();
    void pressThatTravelsTheDragDistanceMovesNoTime_data();
    void pressThatTravelsTheDragDistanceMovesNoTime();
    void clicksThatDoNotMoveTheTime_data();
    void clicksThatDoNotMoveTheTime();
    void withEditingOffClicksAndToolTipsAreAsBefore();

    void buttonsAndZoomSliderTellWhatTheyDo();
    void rowBetweenTwoMarkersTellsTheSegmentsSpeed_data();
    void rowBetweenTwoMarkersTellsTheSegmentsSpeed();

    void speedStripTellsSixtyFromAHundredByHue();
    void speedStripLegendComesAndGoesWithTheStrip();

    void copyAndPasteKeepTheSpacingInOneStep_data();
    void copyAndPasteKeepTheSpacingInOneStep();
    void pasteOntoAKeyframeIsRefusedAsAWhole();
    void altDragScalesTheSelectionAboutItsFirstKeyframe();
    void altDragScaleRefusals_data();
    void altDragScaleRefusals();
    void constantSpeedRetimesTheSelectedSegmentsInOneStep();
    void constantSpeedRefusals();
    void rowMenuOffersCopyPasteAndConstantSpeed();
};

// Runs after each test function and each data row. The test's fixture has gone out of scope by
// then, so a window still open here was left behind by the test.
void TestPanelShaping::cleanup()
{
    QToolTip::hideText();
    // The label goes a moment after hideText, hence the retry; otherwise the next test could read
    // this one's tip.
    QTRY_COMPARE(ShownToolTip(), QString());
    // Playback state outlives the fixture, so it is reset here whatever the test did.
    CPlayStatusManager::GetInstance()->SetStopped();
    VERIFY_NO_WINDOW_LEFT();
}

void TestPanelShaping::clickOnTheRulerOrAnEmptyRowMovesTheTimeToTheNearestTick_data()
{
    QTest::addColumn<QString>("where"); // "ruler" or the scheme of the row
    QTest::addColumn<float>("zoom");
    QTest::addColumn<int>("x"); // content position clicked

    // 100 / 16 is 6.25, so the time becomes tick 6, 1.2 s.
    QTest::newRow("ruler, a quarter tick past a tick") << "ruler" << 1.0f << 100;
    // 105 / 16 is 6.56, so tick 7, 1.4 s. Together with the row above this tells rounding from
    // cutting off.
    QTest::newRow("ruler, past half a tick rounds up") << "ruler" << 1.0f << 105;
    QTest::newRow("ruler at zoom 4") << "ruler" << 4.0f << 250;
    QTest::newRow("ruler at zoom 0.25") << "ruler" << 0.25f << 333;
    // 300 px is nearest tick 19, 3.8 s, well clear of P's markers at 1.0 and 5.6 s.
    QTest::newRow("between two markers") << "P" << 1.0f << 300;
    QTest::newRow("after the last marker") << "P" << 1.0f << 700;
    QTest::newRow("row of a scheme that is not current") << "Q" << 2.0f << 411;
    QTest::newRow("row without keyframes") << "R" << 0.5f << 57;
}

void TestPanelShaping::clickOnTheRulerOrAnEmptyRowMovesTheTimeToTheNearestTick()
{
    QFETCH(QString, where);
    QFETCH(float, zoom);
    QFETCH(int, x);
    Fixture fixture;
    QVERIFY(fixture.exposed);
    // The zoom is set before the click because x is a content position at that zoom.
    fixture.SetZoom(zoom);
    QWidget *pTarget = fixture.Target(where);
    QVERIFY(pTarget);
    // Taken before the click, so the last check can tell whether clicking another scheme's row
    // switched to it.
    const QString current = RoamWidgetUtils::GetCurrentSchemeName();

    QTest::mouseClick(pTarget, Qt::LeftButton, Qt::NoModifier, QPoint(x, pTarget->height() / 2));

    const double expected = NearestTick(x, zoom);
    QCOMPARE(fixture.Page()->GetCurrentTime(), expected);
    // The indicator must stand on the tick itself, not at the x that was clicked.
    QCOMPARE(testsupport::IndicatorContentPosition(*fixture.Page()),
             RoamWidgetUtils::GetTimeLocalPosition(expected, zoom));
    QCOMPARE(fixture.Page()->findChild<QLineEdit *>(QStringLiteral("TimeEditTemp"))->text(),
             QString::number(expected, 'f', 2));
    // Only the time: no step, and the current scheme stays.
    QCOMPARE(RoamWidgetUtils::GetUndoStack()->count(), 0);
    QCOMPARE(RoamWidgetUtils::GetCurrentSchemeName(), current);
}

void TestPanelShaping::pressThatTravelsTheDragDistanceMovesNoTime_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("ruler") << "ruler";
    QTest::newRow("row") << "P";
}

void TestPanelShaping::pressThatTravelsTheDragDistanceMovesNoTime()
{
    QFETCH(QString, where);
    Fixture fixture;
    QVERIFY(fixture.exposed);
    QWidget *pTarget = fixture.Target(where);
    const QPoint from(300, pTarget->height() / 2);
    // Exactly the start distance, the smallest travel that has to count as a drag.
    const QPoint to = from + QPoint(QApplication::startDragDistance(), 0);

    QTest::mousePress(pTarget, Qt::LeftButton, Qt::NoModifier, from);
    // The move names the left button as held; without that it would be plain hovering and not part
    // of a drag.
    QMouseEvent move(QEvent::MouseMove, to, pTarget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(pTarget, &move);
    QTest::mouseRelease(pTarget, Qt::LeftButton, Qt::NoModifier, to);

    // A click at 300 px would have given 3.8 s, so 0.0 shows that the press was not taken as one.
    QCOMPARE(fixture.Page()->GetCurrentTime(), 0.0);
}

void TestPanelShaping::clicksThatDoNotMoveTheTime_data()
{
    QTest::addColumn<QString>("where");
    // Button and modifiers travel as plain ints, which QTest can store as they are, and are cast
    // back in the test.
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("playing");

    QTest::newRow("right button on the ruler") << "ruler" << int(Qt::RightButton) << 0 << false;
    QTest::newRow("ctrl on a row (selecting)")
        << "P" << int(Qt::LeftButton) << int(Qt::ControlModifier) << false;
    QTest::newRow("shift on a row (selecting)")
        << "R" << int(Qt::LeftButton) << int(Qt::ShiftModifier) << false;
    QTest::newRow("ruler while playing") << "ruler" << int(Qt::LeftButton) << 0 << true;
    QTest::newRow("row while playing") << "P" << int(Qt::LeftButton) << 0 << true;
}

void TestPanelShaping::clicksThatDoNotMoveTheTime()
{
    QFETCH(QString, where);
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(bool, playing);
    Fixture fixture;
    QVERIFY(fixture.exposed);
    // An optional lets playback start in some rows and still last to the end of the test. It is
    // declared after the fixture, so playback stops before the panel is torn down.
    std::optional<ScopedPlaying> play;
    if (playing)
        play.emplace();

    QTest::mouseClick(fixture.Target(where), Qt::MouseButton(button),
                      Qt::KeyboardModifiers(modifiers), QPoint(300, 9));

    QCOMPARE(fixture.Page()->GetCurrentTime(), 0.0);
}

void TestPanelShaping::withEditingOffClicksAndToolTipsAreAsBefore()
{
    Fixture fixture(false);
    QVERIFY(fixture.exposed);
    // On, then off again: everything editing added goes.
    RoamWidgetUtils::SetKeyframeEditingEnabled(true);
    RoamWidgetUtils::SetKeyframeEditingEnabled(false);

    QTest::mouseClick(fixture.Ruler(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 9));
    QTest::mouseClick(fixture.Row(QStringLiteral("P")), Qt::LeftButton, Qt::NoModifier,
                      QPoint(300, 9));
    // 200 px is about 2.5 s, inside P's first segment, where a tip with the speed would appear if
    // editing were on.
    Hover(fixture.Row(QStringLiteral("P")), QPoint(200, 9));

    QCOMPARE(fixture.Page()->GetCurrentTime(), 0.0);
    QCOMPARE(ShownToolTip(), QString());
    for (const char *name : kToolTipped) {
        QWidget *pWidget = fixture.panel->findChild<QWidget *>(QLatin1String(name));
        // The message carries the name, since a failure inside the loop would not tell which
        // widget it was about.
        QVERIFY2(pWidget, name);
        QVERIFY2(pWidget->toolTip().isEmpty(), name);
    }
    QVERIFY(fixture.Page()->GetPlayerWidget()->findChild<QSlider *>()->toolTip().isEmpty());
}

void TestPanelShaping::buttonsAndZoomSliderTellWhatTheyDo()
{
    Fixture fixture;
    QStringList tips;

    for (const char *name : kToolTipped) {
        QWidget *pWidget = fixture.panel->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(pWidget, name);
        QVERIFY2(!pWidget->toolTip().isEmpty(), name);
        tips.append(pWidget->toolTip());
    }
    // The slider has no entry in kToolTipped, so its tip is added by hand; being last, it is the
    // one checked for the wheel hint.
    tips.append(fixture.Page()->GetPlayerWidget()->findChild<QSlider *>()->toolTip());

    QCOMPARE(fixture.panel->findChild<QWidget *>(QStringLiteral("PlayBtn"))->toolTip(),
             QStringLiteral("Play"));
    QVERIFY(tips.last().contains(QStringLiteral("Ctrl+wheel")));
    // Every tip must differ: with the slider there are nine, and two equal texts would shrink the
    // list below that.
    tips.removeDuplicates();
    QCOMPARE(tips.size(), int(std::size(kToolTipped)) + 1);
}

void TestPanelShaping::rowBetweenTwoMarkersTellsTheSegmentsSpeed_data()
{
    QTest::addColumn<float>("zoom");
    QTest::addColumn<double>("time"); // where the pointer rests
    QTest::addColumn<QString>("expected");

    // 120 m in 4.6 s is 26.09 m/s, times 3.6 gives 93.9 km/h.
    QTest::newRow("first segment") << 1.0f << 3.0 << "120.0 m \u00b7 4.60 s \u00b7 93.9 km/h";
    // 50 m in 2 s is 25 m/s, which is 90 km/h. The zoom moves the pointer position but must not
    // change the figures.
    QTest::newRow("second segment, zoomed in")
        << 2.0f << 6.0 << "50.0 m \u00b7 2.00 s \u00b7 90.0 km/h";
    // Outside the keyframes there is no segment to measure, so an empty text stands for no tip at
    // all.
    QTest::newRow("before the first keyframe") << 1.0f << 0.5 << "";
    QTest::newRow("after the last keyframe") << 1.0f << 9.0 << "";
}

void TestPanelShaping::rowBetweenTwoMarkersTellsTheSegmentsSpeed()
{
    QFETCH(float, zoom);
    QFETCH(double, time);
    QFETCH(QString, expected);
    Fixture fixture;
    QVERIFY(fixture.exposed);
    fixture.SetZoom(zoom);
    CGanttChartRowWidget *pRow = fixture.Row(QStringLiteral("P"));

    Hover(pRow, QPoint(RoamWidgetUtils::GetTimeLocalPosition(time, zoom), 9));

    // The event has been handled when Hover returns, so the absence of a tip is checked at once.
    // An expected tip is retried, as its label may take a moment to show.
    if (expected.isEmpty())
        QCOMPARE(ShownToolTip(), QString());
    else
        QTRY_COMPARE(ShownToolTip(), expected);
}

void TestPanelShaping::speedStripTellsSixtyFromAHundredByHue()
{
    Fixture fixture(true, SixtyThenHundred);
    QVERIFY(fixture.exposed);
    QVERIFY(RoamWidgetUtils::SetSpeedStripShown(true));
    CGanttChartRowWidget *pRow = fixture.Row(QStringLiteral("S"));

    // Grabbing renders the widget itself, so 15 s, about 1200 px in, can be read although the host
    // window is just 1000 px wide.
    const QImage image = fixture.Page()->GetGanttChartWidget()->grab(pRow->geometry()).toImage();
    // 5 s and 15 s are the middles of the two legs, away from the markers at 0, 10 and 20 s.
    const QColor sixty = image.pixelColor(RoamWidgetUtils::GetTimeLocalPosition(5.0, 1.0f), 4);
    const QColor hundred = image.pixelColor(RoamWidgetUtils::GetTimeLocalPosition(15.0, 1.0f), 4);
    // Switched off before the checks: a failing one returns from the test and would leave the
    // strip on for later tests.
    RoamWidgetUtils::SetSpeedStripShown(false);

    // Over white each keeps its hue; a quarter of the colour wheel at least between them.
    const double difference = std::fabs(sixty.hueF() - hundred.hueF()) * 360.0;
    // Hue is a circle, so the shorter way round counts: 350 and 10 degrees are 340 apart as
    // numbers but 20 on the wheel. The least distance accepted is 60 degrees.
    QVERIFY2(std::min(difference, 360.0 - difference) >= 60.0,
             qPrintable(
                 QStringLiteral("%1 and %2 differ by %3 degrees of hue")
                     .arg(testsupport::DescribeColour(sixty), testsupport::DescribeColour(hundred))
                     .arg(difference)));
    // SpeedStripColour takes metres per second, hence the division by 3.6. The expected colour is
    // laid over white first, because that is how the strip appears in the image.
    VERIFY_PIXEL_NEAR(image, RoamWidgetUtils::GetTimeLocalPosition(5.0, 1.0f), 4,
                      testsupport::Over(SpeedStripColour(60.0 / 3.6), Qt::white));
}

void TestPanelShaping::speedStripLegendComesAndGoesWithTheStrip()
{
    Fixture fixture;
    QVERIFY(fixture.exposed);
    CKeyframeToolsWidget *pTools = fixture.Page()->GetKeyframeToolsWidget();
    // The count without the legend; the same check at the end shows that hiding the strip leaves
    // nothing extra in the layout.
    QCOMPARE(pTools->layout()->count(), 2);
    QVERIFY(!pTools->findChild<CSpeedStripLegend *>());

    QVERIFY(RoamWidgetUtils::SetSpeedStripShown(true));
    auto *pLegend = pTools->findChild<CSpeedStripLegend *>();
    QVERIFY(pLegend);
    QTRY_VERIFY(pLegend->isVisible());
    QVERIFY(!pLegend->geometry().intersects(
        pTools->findChild<QWidget *>(QStringLiteral("SnapBtn"))->geometry()));
    // The legend must get at least the width it asks for, so it is not squeezed by the buttons
    // beside it.
    QVERIFY(pLegend->width() >= pLegend->sizeHint().width());
    const QImage image = pLegend->grab().toImage();
    const QRect ramp = pLegend->RampRect();
    // Samples the ramp at each stop of the legend's own table, halfway down, so the drawn colours
    // and the table cannot drift apart.
    for (const auto &stop : SpeedStripLegend()) {
        VERIFY_PIXEL_NEAR(image, pLegend->RampPosition(stop.first), ramp.center().y(),
                          testsupport::Over(stop.second, Qt::white));
    }

    QVERIFY(RoamWidgetUtils::SetSpeedStripShown(false));
    // Retried because a widget may be deleted from the event loop and not at once.
    QTRY_VERIFY(!pTools->findChild<CSpeedStripLegend *>());
    QCOMPARE(pTools->layout()->count(), 2);
}

void TestPanelShaping::copyAndPasteKeepTheSpacingInOneStep_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("into");         // the current scheme when pasting
    QTest::addColumn<double>("at");            // the current time when pasting
    QTest::addColumn<QList<double>>("pasted"); // the times the copies land on

    // The second time is written as paste time plus offset, not as 7.6, so it is rounded as that
    // sum is. The test later looks the copied record up by this value.
    QTest::newRow("two of P into Q")
        << QStringList{"P:1.0", "P:5.6"} << "Q" << 3.0 << QList<double>{3.0, 3.0 + (5.6 - 1.0)};
    // The earliest time over all schemes is the origin: Q's 0.5 lands on 2.0 and P's 1.0 half a
    // second later, on 2.5.
    QTest::newRow("of two schemes into one without keyframes")
        << QStringList{"P:1.0", "Q:0.5"} << "R" << 2.0 << QList<double>{2.0, 2.5};
    QTest::newRow("back into P, after its last keyframe")
        << QStringList{"P:5.6", "P:7.6"} << "P" << 9.0 << QList<double>{9.0, 9.0 + (7.6 - 5.6)};
}

void TestPanelShaping::copyAndPasteKeepTheSpacingInOneStep()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, into);
    QFETCH(double, at);
    QFETCH(QList<double>, pasted);
    Fixture fixture;
    QVERIFY(fixture.exposed);
    // Gives P's keyframe at 5.6 s a field of view and easing of its own, so a copy that carried
    // just the camera would not equal its source. Set directly in the store, this adds no undo
    // step to the count below.
    KeyframeAttributes wide;
    wide.fieldOfView = 70.0;
    wide.easeOut = 0.5;
    QVERIFY(fixture.store.SetKeyframeAttributes(QStringLiteral("P"), 5.6, wide));
    const std::map<QString, std::vector<double>> selection = Selection(selected);
    QVERIFY(RoamWidgetUtils::SetSelectedKeyframes(selection));
    PanelKey(fixture, Qt::Key_C, Qt::ControlModifier);
    // Changed between copy and paste: what was copied must not depend on the current scheme, while
    // the paste goes into it.
    QVERIFY(RoamWidgetUtils::SetCurrentSchemeName(into));
    RoamWidgetUtils::SetTimeAndUpdate(at, false);
    QList<double> expected = Times(fixture.store, into) + pasted;
    std::sort(expected.begin(), expected.end());
    // The copies in time order, as their records.
    std::vector<std::pair<double, KeyframeRecord>> copies;
    for (const auto &[name, times] : selection) {
        for (double time : times)
            copies.emplace_back(time, *fixture.store.Item(name)->GetKeyframeRecord(time));
    }
    // The selection is ordered by scheme name, so P's 1.0 comes ahead of Q's 0.5. Sorting by time
    // lines the records up with the pasted times.
    std::sort(copies.begin(), copies.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    const QByteArray before = Saved(fixture.store);

    PanelKey(fixture, Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(Times(fixture.store, into), expected);
    for (int i = 0; i < pasted.size(); ++i)
        QVERIFY(fixture.store.Item(into)->GetKeyframeRecord(pasted[i]) == copies[size_t(i)].second);
    QCOMPARE(RoamWidgetUtils::GetUndoStack()->count(), 1);
    // After the paste the copies are selected and the originals no longer are.
    QCOMPARE(RoamWidgetUtils::GetSelectedKeyframes(),
             (std::map<QString, std::vector<double>>{
                 {into, std::vector<double>(pasted.begin(), pasted.end())}}));
    VERIFY_PANEL_AGREES(*fixture.panel);
    VERIFY_UNDO_REDO_GIVE_THE_SAME_FILE(fixture, before, Saved(fixture.store));
}

void TestPanelShaping::pasteOntoAKeyframeIsRefusedAsAWhole()
{
    Fixture fixture;
    QVERIFY(fixture.exposed);
    RoamWidgetUtils::SetSelectedKeyframes(Selection({"P:1.0", "P:5.6"}));
    PanelKey(fixture, Qt::Key_C, Qt::ControlModifier);
    // 3.0 is free, but 3.0 + 4.6 is where P holds its last keyframe.
    RoamWidgetUtils::SetTimeAndUpdate(3.0, false);
    const QByteArray before = Saved(fixture.store);
    // Set up before the paste, because the message box holds up the key handler until something
    // presses Ok.
    testsupport::MessageBoxDriver driver({QMessageBox::Ok});

    PanelKey(fixture, Qt::Key_V, Qt::ControlModifier);

    QTRY_COMPARE(driver.boxes.size(), 1);
    // Not even the copy that had room at 3.0 may stay.
    QCOMPARE(Saved(fixture.store), before);
    QCOMPARE(RoamWidgetUtils::GetUndoStack()->count(), 0);
    VERIFY_PANEL_AGREES(*fixture.panel);
}

void TestPanelShaping::altDragScalesTheSelectionAboutItsFirstKeyframe()
{
    Fixture fixture;
    QVERIFY(fixture.exposed);
    const QString p = QStringLiteral("P");
    RoamWidgetUtils::SetSelectedKeyframes(Selection({"P:1.0", "P:5.6", "P:7.6"}));
    const QByteArray before = Saved(fixture.store);
    // From about 448 px to 800 px, a drag of 352 px to the right.
    const int dx = RoamWidgetUtils::GetTimeLocalPosition(10.0, 1.0f)
                   - RoamWidgetUtils::GetTimeLocalPosition(5.6, 1.0f);
    // The drop snaps to tick 50, which is 10 s but for the widened float, so the expected time is
    // computed and not written as 10.0.
    const double dropped = NearestTick(RoamWidgetUtils::GetTimeLocalPosition(5.6, 1.0f) + dx, 1.0f);

    AltDrag(fixture.Row(p)->FindKeyframeWidget(5.6), dx);

    // The first selected keyframe is the fixed point. Its distance to the dragged one grows from
    // 4.6 to 9 s, a factor of about 1.957, which takes the last keyframe from 7.6 to about 13.9 s.
    const double factor = (dropped - 1.0) / (5.6 - 1.0);
    const QList<double> times = Times(fixture.store, p);
    QCOMPARE(times.size(), 3);
    QCOMPARE(times[0], 1.0);
    QCOMPARE(times[1], dropped);
    QCOMPARE(times[2], 1.0 + (7.6 - 1.0) * factor);
    QCOMPARE(RoamWidgetUtils::GetUndoStack()->count(), 1);
    // The selection is kept by time, so it has to follow the keyframes to their new times.
    QCOMPARE(RoamWidgetUtils::GetSelectedKeyframes(),
             (std::map<QString, std::vector<double>>{{p, {times[0], times[1], times[2]}}}));
    VERIFY_PANEL_AGREES(*fixture.panel);
    VERIFY_UNDO_REDO_GIVE_THE_SAME_FILE(fixture, before, Saved(fixture.store));
}

void TestPanelShaping::altDragScaleRefusals_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<int>("dragged"); // the tick of the marker dragged
    QTest::addColumn<int>("ticks");   // how far

    // Tick 10 dragged by 10 lands on tick 20, which T holds but the selection does not. Seventeen
    // digits bring the double back exactly when Selection() parses it.
    QTest::newRow("onto a keyframe that is not selected")
        << QStringList{"T:0", QStringLiteral("T:%1").arg(Tick(10), 0, 'g', 17)} << 10 << 10;
    // The pivot is at distance zero from itself, so dragging it gives no factor to scale by.
    QTest::newRow("the first selected keyframe, the pivot itself")
        << QStringList{QStringLiteral("T:%1").arg(Tick(10), 0, 'g', 17),
                       QStringLiteral("T:%1").arg(Tick(20), 0, 'g', 17)}
        << 10 << 3;
}

void TestPanelShaping::altDragScaleRefusals()
{
    QFETCH(QStringList, selected);
    QFETCH(int, dragged);
    QFETCH(int, ticks);
    Fixture fixture(true, OnTicks);
    QVERIFY(fixture.exposed);
    RoamWidgetUtils::SetSelectedKeyframes(Selection(selected));
    const QByteArray before = Saved(fixture.store);
    // The pointer is used again after the drag, which relies on a refused drag keeping the same
    // marker widget.
    CKeyframeWidget *pMarker = fixture.Row(QStringLiteral("T"))->FindKeyframeWidget(Tick(dragged));
    QVERIFY(pMarker);

    // Ticks are 16 px apart at zoom 1.0, so the drag covers whole ticks.
    AltDrag(pMarker, ticks * 16);

    QCOMPARE(Saved(fixture.store), before);
    QCOMPARE(RoamWidgetUtils::GetUndoStack()->count(), 0);
    // Back where its keyframe is.
    QCOMPARE(pMarker->x() + pMarker->width() / 2,
             RoamWidgetUtils::GetTimeLocalPosition(Tick(dragged), 1.0f));
    VERIFY_PANEL_AGREES(*fixture.panel);
}

void TestPanelShaping::constantSpeedRetimesTheSelectedSegmentsInOneStep()
{
    Fixture fixture;
    QVERIFY(fixture.exposed);
    const QString p = QStringLiteral("P");
    // Marks the keyframe that will move, so the test can see its attributes arrive at the new
    // time.
    KeyframeAttributes linear;
    linear.interpolation = KeyframeInterpolation::Linear;
    QVERIFY(fixture.store.SetKeyframeAttributes(p, 5.6, linear));
    RoamWidgetUtils::SetSelectedKeyframes(Selection({"P:1.0", "P:5.6"}));
    const QByteArray before = Saved(fixture.store);

    // 120 m at 25 m/s: 4.8 s instead of 4.6; the last keyframe keeps its 2 s after it.
    QVERIFY(RoamWidgetUtils::RetimeSelectedKeyframes(25.0));

    // 1.0 + 4.8 is 5.8 s, and the unselected last keyframe moves from 7.6 to 7.8 s.
    const double second = 1.0 + 120.0 / 25.0;
    QCOMPARE(Times(fixture.store, p), (QList<double>{1.0, second, second + (7.6 - 5.6)}));
    QCOMPARE(fixture.store.Item(p)->GetKeyframeAttributes(second), linear);
    QCOMPARE(RoamWidgetUtils::GetUndoStack()->count(), 1);
    QCOMPARE(RoamWidgetUtils::GetSelectedKeyframes(),
             (std::map<QString, std::vector<double>>{{p, {1.0, second}}}));
    VERIFY_PANEL_AGREES(*fixture.panel);
    VERIFY_UNDO_REDO_GIVE_THE_SAME_FILE(fixture, before, Saved(fixture.store));
}

void TestPanelShaping::constantSpeedRefusals()
{
    Fixture fixture;
    QVERIFY(fixture.exposed);
    const QByteArray before = Saved(fixture.store);

    QVERIFY(!RoamWidgetUtils::RetimeSelectedKeyframes(25.0)); // nothing selected
    // P's keyframe at 5.6 s lies between the two selected ones, and Q's stands alone, so no
    // segment has both its ends selected.
    RoamWidgetUtils::SetSelectedKeyframes(Selection({"P:1.0", "P:7.6", "Q:0.5"}));
    QVERIFY(!RoamWidgetUtils::RetimeSelectedKeyframes(25.0)); // no two next to each other
    // A selection that can be retimed, so the refusals of zero and NaN come from the speed.
    RoamWidgetUtils::SetSelectedKeyframes(Selection({"P:1.0", "P:5.6"}));
    QVERIFY(!RoamWidgetUtils::RetimeSelectedKeyframes(0.0));
    QVERIFY(!RoamWidgetUtils::RetimeSelectedKeyframes(std::nan("")));
    {
        // The inner scope ends playback before editing is switched off, which keeps the two
        // reasons for refusal apart.
        ScopedPlaying playing;
        QVERIFY(!RoamWidgetUtils::RetimeSelectedKeyframes(25.0));
    }
    RoamWidgetUtils::SetKeyframeEditingEnabled(false);
    QVERIFY(!RoamWidgetUtils::RetimeSelectedKeyframes(25.0));

    QCOMPARE(Saved(fixture.store), before);
}

void TestPanelShaping::rowMenuOffersCopyPasteAndConstantSpeed()
{
    Fixture fixture;
    QVERIFY(fixture.exposed);
    RoamWidgetUtils::SetSelectedKeyframes(Selection({"P:1.0", "P:5.6"}));
    CGanttChartRowWidget *pRow = fixture.Row(QStringLiteral("P"));
    // Over a marker: the request reaches the row as the marker lets it go by.
    CKeyframeWidget *pMarker = pRow->FindKeyframeWidget(5.6);
    const QPoint centre = pMarker->rect().center();
    // Sent to the marker, not to the row, so the test also covers the way from one to the other.
    QContextMenuEvent request(QContextMenuEvent::Mouse, centre, pMarker->mapToGlobal(centre));
    QApplication::sendEvent(pMarker, &request);

    // The menu runs its own loop: read and closed from inside it.
    QStringList entries;
    QTimer poll;
    // The timer ticks inside the menu's loop as well. A tick before the menu is up does nothing;
    // the first one that finds it notes the entries, marking disabled ones, and closes it so that
    // its loop can end. The list is declared before the timer and so outlives the lambda's
    // reference to it.
    QObject::connect(&poll, &QTimer::timeout, [&entries] {
        auto *pMenu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!pMenu)
            return;
        for (QAction *pAction : pMenu->actions()) {
            if (!pAction->isSeparator())
                entries.append(pAction->text()
                               + (pAction->isEnabled() ? QString() : QStringLiteral(" (off)")));
        }
        pMenu->close();
    });
    // Started after the request has been sent, so the menu must not hold up that call; the waiting
    // loop of the next line lets the timer tick.
    poll.start(10);
    QTRY_VERIFY(!entries.isEmpty());
    // Nothing copied yet: no paste.
    QCOMPARE(entries, (QStringList{"Copy Keyframes", "Paste Keyframes (off)", "Constant speed…"}));
}

// Supplies a main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPanelShaping)
#include "tst_panelshaping.moc"
