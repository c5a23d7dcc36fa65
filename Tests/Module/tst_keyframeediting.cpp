// SPDX-License-Identifier: BSD-3-Clause
#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeTiming.h"
#include "KeyframeWidget.h"
#include "PlayStatusManager.h"
#include "PlayerWidget.h"
#include "RoamPanel.h"
#include "RoamPanelEvent.h"
#include "RoamSchemeManagerPage.h"
#include "RoamTreeItem.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"

#include <pelta/DebugMessageMgr.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUndoStack>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

using namespace quilo;
using testsupport::MessageBoxDriver;
using testsupport::Over;
using testsupport::SameColour;

namespace {

using Keyframes = std::map<double, CameraPositionParam>;

constexpr int kSchemeNameRole = Qt::UserRole + 1;
// A tick time at zoom 1.0 as the marker's release computes it (float widened).
const double kTick12 = 6 * double(0.2f);  // 1.2000000178813934
const double kTick30 = 15 * double(0.2f); // 3.0000000447034836

CameraPositionParam EyeAt(double x, double y = 0.0, double z = 0.0)
{
    CameraPositionParam camera;
    camera.eye = pelta::Vector3d(x, y, z);
    return camera;
}

// One call a handler received, by operation name and the scheme it named.
struct Call
{
    QString operation;
    QString scheme;          // the scheme's name when the call came, or empty
    bool storeHadIt = false; // whether the store held the scheme at that moment
};

// The host's side: writes the camera it is given for every CreateKeyFrame through
// the store, as a host writes its viewport's camera, and records every call.
class HostHandler : public IRoamPanelEventHandler
{
public:
    bool OnRoamPanelCreated(CRoamPanel *) override { return Record("OnRoamPanelCreated"); }
    bool CreateRoamScheme(CRoamScheme *p) override { return Record("CreateRoamScheme", p); }
    bool CreateRoamAction(QStandardItem *) override { return Record("CreateRoamAction"); }
    bool CreateKeyFrame(CRoamScheme *pRoamScheme, double time) override
    {
        if (writes)
            CRoamSchemeManager::GetInstance()->SetKeyframe(pRoamScheme->GetName(), time, camera);
        if (attributes)
            CRoamSchemeManager::GetInstance()->SetKeyframeAttributes(pRoamScheme->GetName(), time,
                                                                     *attributes);
        lastCaptureTime = time;
        return Record("CreateKeyFrame", pRoamScheme);
    }
    bool DumpRoamObject(QStandardItem *) override { return Record("DumpRoamObject"); }
    bool OnCurrentTimeChanged(double currentTime, bool isUpdateImmediately) override
    {
        times.append(qMakePair(currentTime, isUpdateImmediately));
        return Record("OnCurrentTimeChanged");
    }
    bool OnCurrentSchemeChanged(CRoamScheme *p) override
    {
        return Record("OnCurrentSchemeChanged", p);
    }
    bool SelectedTreeItemsChanged(const QList<QStandardItem *> &) override
    {
        return Record("SelectedTreeItemsChanged");
    }
    bool RenameRoamSubAction(QStandardItem *, const QString &) override
    {
        return Record("RenameRoamSubAction");
    }
    bool RenameRoamAction(QStandardItem *, const QString &) override
    {
        return Record("RenameRoamAction");
    }
    bool RenameRoamScheme(CRoamScheme *p, const QString &oldName) override
    {
        renamedFrom = oldName;
        return Record("RenameRoamScheme", p);
    }
    bool DeleteRoamScheme(CRoamScheme *p) override { return Record("DeleteRoamScheme", p); }
    bool DeleteRoamAction(QStandardItem *) override { return Record("DeleteRoamAction"); }
    bool DeleteRoamSubAction(QStandardItem *) override { return Record("DeleteRoamSubAction"); }
    bool PlayRoam(bool, CRoamScheme *p, CRoamPanel *) override { return Record("PlayRoam", p); }
    bool PauseRoam() override { return Record("PauseRoam"); }
    bool StopRoam() override { return Record("StopRoam"); }

    QStringList Operations() const
    {
        QStringList names;
        for (const Call &call : calls)
            names.append(call.operation);
        return names;
    }

    CameraPositionParam camera = EyeAt(7.0, 8.0, 9.0);
    bool writes = true;
    std::optional<KeyframeAttributes> attributes; // written beside the camera when set
    bool answer = true;
    double lastCaptureTime = -1.0;
    QString renamedFrom;
    QList<QPair<double, bool>> times;
    QList<Call> calls;

private:
    bool Record(const char *operation, CRoamScheme *pRoamScheme = nullptr)
    {
        Call call{QString::fromLatin1(operation), QString(), false};
        if (pRoamScheme) {
            call.scheme = pRoamScheme->GetName();
            call.storeHadIt = CRoamSchemeManager::GetInstance()->IndexOf(call.scheme) >= 0;
        }
        calls.append(call);
        return answer;
    }
};

using Filler = std::function<void(testsupport::ScopedStore &)>;

// P with keyframes at 1 and 2 s, Q at 0.5 s, R without keyframes.
void ThreeSchemes(testsupport::ScopedStore &store)
{
    store.AddScheme(QStringLiteral("P"), {1.0, 2.0});
    store.AddScheme(QStringLiteral("Q"), {0.5});
    store.AddScheme(QStringLiteral("R"));
}

// P with the given keyframes, and a scheme Q without any when asked.
Filler SchemeP(const Keyframes &keyframes, bool withQ)
{
    return [keyframes, withQ](testsupport::ScopedStore &store) {
        store.Create(QStringLiteral("P"));
        store.SetKeyframes(QStringLiteral("P"), keyframes);
        if (withQ)
            store.AddScheme(QStringLiteral("Q"));
    };
}

// A host window with the roam panel shown in its dock over a store filled by fill,
// and editing on unless asked otherwise; the first scheme is current.
class Fixture
{
public:
    explicit Fixture(const Filler &fill = ThreeSchemes, bool editing = true)
    {
        fill(store);
        host.Window().resize(1000, 400);
        host.Window().show();
        RoamWidgetUtils::ShowRoamPanel(&document);
        panel = RoamWidgetUtils::GetRoamPanel();
        if (editing)
            RoamWidgetUtils::SetKeyframeEditingEnabled(true);
        RoamWidgetUtils::GetRoamPanelEvent()->AddHandler(&handler);
        exposed = QTest::qWaitForWindowExposed(&host.Window());
    }

    CKeyframeManagerPage *Page() const { return panel->findChild<CKeyframeManagerPage *>(); }
    QTreeView *Tree() const { return panel->findChild<CRoamSchemeManagerPage *>()->GetTreeView(); }
    QStandardItemModel *Model() const
    {
        return panel->findChild<CRoamSchemeManagerPage *>()->GetTreeModel();
    }
    // A row as it shows: painted over the chart's white.
    QImage Grab(const QString &name) const
    {
        return Page()->GetGanttChartWidget()->grab(Row(name)->geometry()).toImage();
    }
    CGanttChartRowWidget *Row(const QString &name) const
    {
        for (int i = 0; i < Model()->rowCount(); ++i) {
            auto *pItem = dynamic_cast<CRoamTreeItem *>(Model()->item(i));
            if (pItem && pItem->data(kSchemeNameRole).toString() == name)
                return pItem->GetGanttChartRowWidget();
        }
        return nullptr;
    }
    CKeyframeWidget *Marker(const QString &name, double time) const
    {
        CGanttChartRowWidget *pRow = Row(name);
        return pRow ? pRow->FindKeyframeWidget(time) : nullptr;
    }
    QUndoStack *Stack() const { return RoamWidgetUtils::GetUndoStack(); }
    void Click(const char *button) const
    {
        QTest::mouseClick(Page()->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
    }
    void MakeCurrent(int nRow) const
    {
        const QRect rect = Tree()->visualRect(Model()->index(nRow, 0));
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    Keyframes Data(const QString &name) const
    {
        const auto pScheme = store.Item(name);
        return pScheme ? pScheme->GetSchemeData() : Keyframes();
    }
    QStringList Names() const
    {
        std::vector<std::shared_ptr<CRoamScheme>> schemes;
        store.Items(schemes);
        QStringList names;
        for (const auto &pScheme : schemes)
            names.append(pScheme->GetName());
        return names;
    }

    testsupport::ScopedHostWindow host;
    mutable testsupport::ScopedStore store;
    testsupport::OpenUiDocument document;
    HostHandler handler;
    CRoamPanel *panel = nullptr;
    bool exposed = false;
};

// Drags a marker dx pixels with the left button and drops it.
void Drag(CKeyframeWidget *marker, int dx)
{
    const QPoint centre = marker->rect().center();
    const QPoint end = marker->mapToGlobal(centre) + QPoint(dx, 0);
    QTest::mousePress(marker, Qt::LeftButton, Qt::NoModifier, centre);
    QMouseEvent move(QEvent::MouseMove, marker->mapFromGlobal(end), end, Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(marker, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, marker->mapFromGlobal(end), end, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(marker, &release);
}

// Pixels to the right of time at zoom 1.0.
int PixelsTo(double from, double to)
{
    return RoamWidgetUtils::GetTimeLocalPosition(to, 1.0f)
           - RoamWidgetUtils::GetTimeLocalPosition(from, 1.0f);
}

Keyframes Times(std::initializer_list<double> times)
{
    Keyframes keyframes;
    for (double time : times)
        keyframes[time] = CameraPositionParam();
    return keyframes;
}

QList<double> Keys(const Keyframes &keyframes)
{
    QList<double> keys;
    for (const auto &keyframe : keyframes)
        keys.append(keyframe.first);
    return keys;
}

// Undoes and redoes the last step, checking the agreement after each.
#define VERIFY_UNDO_REDO_AGREE(fixture, before, after, name)                                       \
    do {                                                                                           \
        (fixture).Stack()->undo();                                                                 \
        QCOMPARE(Keys((fixture).Data(name)), (before));                                            \
        VERIFY_PANEL_AGREES(*(fixture).panel);                                                     \
        (fixture).Stack()->redo();                                                                 \
        QCOMPARE(Keys((fixture).Data(name)), (after));                                             \
        VERIFY_PANEL_AGREES(*(fixture).panel);                                                     \
    } while (false)

} // namespace

class TestKeyframeEditing : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void withoutAPanelTheEditingCallsRefuse();
    void editingIsOffUntilTheHostTurnsItOn();
    void withEditingOffCaptureReturnsFalseAndAddsNothing();
    void withEditingOffDragAndDeleteChangeNothingInTheStore();
    void withEditingOffNothingIsBroadcastAndNoSpansAreSupplied();

    void captureAtThePlayheadAddsTheKeyframeAndShowsItsMarker();
    void captureOntoAKeyframeReplacesItsCameraInOneStep();
    void captureUndoAndRedoGiveBackTheWholeKeyframe_data();
    void captureUndoAndRedoGiveBackTheWholeKeyframe();
    void captureThatTheHostDoesNotWriteReturnsFalse();
    void captureBetweenKeyframesKeepsTheMarkersInTimeOrder();
    void deleteButtonDeletesTheKeyframeAtTheCurrentTime_data();
    void deleteButtonDeletesTheKeyframeAtTheCurrentTime();
    void deleteButtonWithNothingThereSaysNothingWasDeleted();
    void deleteKeyDeletesTheFocusedMarkersKeyframe();
    void dragOntoAFreeTickMovesTheKeyframe();
    void dragOntoAnOccupiedTickIsRefused();
    void undoTextsSayWhatWasDone();
    void panelShortcutsUndoAndRedo();
    void undoKeysInThePanelWinOverTheHostsEditMenu();

    void undoOfADeletedSchemeRestoresItsPlaceKeyframesAndMarkers();
    void hostPicksASchemeByNameAsAClickOnItsRowDoes_data();
    void hostPicksASchemeByNameAsAClickOnItsRowDoes();
    void undoAndRedoOfAddAndRenameKeepTheRowsAgreeing();
    void redoWithARenameLeftOpenInTheEditorDropsTheTypedName();
    void saveAndReloadAfterEditsAndUndosGivesTheSameDocument();
    void aStoreLoadClearsTheUndoStack();
    void turningEditingOffClearsTheUndoStack();

    void editsWhilePlayingAreRefused();
    void broadcastsComeAfterTheStoreChanged();
    void aRefusingHandlerStopsTheBroadcastNotTheCommand();
    void timeAndPlayerChangesAreBroadcast();
    void currentSchemeChangesAreBroadcast();

    void speedStripPaintsEachSpanInItsSpeedColour();
    void speedStripMarksASpeedJump();
    void speedStripFollowsAMoveAndItsUndo();

    void retimeToADrivingSpeedGivesKnownTimes();
    void retimeIsOneUndoStepThatRestoresTheTimesExactly();
    void retimeRefuses_data();
    void retimeRefuses();
    void retimeFromTheSchemeRowsContextMenu();
    void retimeBoxShowsItsWholeTitle_data();
    void retimeBoxShowsItsWholeTitle();
    void keyboardOpensTheSchemeMenuAtTheCurrentRow_data();
    void altArrowsMoveTheFocusedMarkersKeyframeByTicks_data();
    void altArrowsMoveTheFocusedMarkersKeyframeByTicks();
    void altArrowOntoAKeyframeIsRefused();
    void enterOnAMarkerSetsTheTimeToItsKeyframe();
    void withEditingOffMarkerKeysDoNothing();
    void keyboardOpensTheSchemeMenuAtTheCurrentRow();

    void hostMovesAKeyframeAsOneUndoStep();
    void hostKeyframeMoveRefuses_data();
    void hostKeyframeMoveRefuses();
    void schemeWithKeyframesShowsAtOnceAndBecomesCurrent();
    void schemeWithKeyframesRefuses_data();
    void schemeWithKeyframesRefuses();
};

void TestKeyframeEditing::cleanup()
{
    CPlayStatusManager::GetInstance()->SetStopped();
    VERIFY_NO_WINDOW_LEFT();
}

void TestKeyframeEditing::withoutAPanelTheEditingCallsRefuse()
{
    testsupport::ScopedHostWindow host;

    QVERIFY(!RoamWidgetUtils::SetKeyframeEditingEnabled(true));
    QVERIFY(!RoamWidgetUtils::IsKeyframeEditingEnabled());
    QVERIFY(!RoamWidgetUtils::SetSpeedStripShown(true));
    QVERIFY(!RoamWidgetUtils::GetRoamPanelEvent());
    QVERIFY(!RoamWidgetUtils::GetUndoStack());
    QVERIFY(RoamWidgetUtils::GetCurrentSchemeName().isEmpty());
    QVERIFY(!RoamWidgetUtils::RetimeScheme(QStringLiteral("P"), 10.0));
    QVERIFY(!RoamWidgetUtils::MoveKeyframe(QStringLiteral("P"), 1.0, 2.0));
    QVERIFY(!RoamWidgetUtils::AddSchemeWithKeyframes(QStringLiteral("P"), Times({1.0})));
}

void TestKeyframeEditing::editingIsOffUntilTheHostTurnsItOn()
{
    Fixture fixture(ThreeSchemes, false);

    QVERIFY(!RoamWidgetUtils::IsKeyframeEditingEnabled());
    QVERIFY(RoamWidgetUtils::SetKeyframeEditingEnabled(true));
    QVERIFY(RoamWidgetUtils::IsKeyframeEditingEnabled());
    QVERIFY(RoamWidgetUtils::SetKeyframeEditingEnabled(false));
    QVERIFY(!RoamWidgetUtils::IsKeyframeEditingEnabled());
    QVERIFY(RoamWidgetUtils::GetUndoStack());
    QCOMPARE(RoamWidgetUtils::GetUndoStack()->parent(), fixture.panel);
}

void TestKeyframeEditing::withEditingOffCaptureReturnsFalseAndAddsNothing()
{
    Fixture fixture(ThreeSchemes, false);
    RoamWidgetUtils::SetTimeAndUpdate(3.0, false);

    fixture.Click("CaptureBtn");

    QVERIFY(!fixture.panel->CreateKeyFrame(3.0));
    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))), (QList<double>{1.0, 2.0}));
    QVERIFY(fixture.handler.calls.isEmpty());
    QCOMPARE(fixture.Stack()->count(), 0);
    VERIFY_PANEL_AGREES(*fixture.panel);
}

void TestKeyframeEditing::withEditingOffDragAndDeleteChangeNothingInTheStore()
{
    Fixture fixture(ThreeSchemes, false);
    CKeyframeWidget *marker = fixture.Marker(QStringLiteral("P"), 1.0);
    QVERIFY(marker);

    Drag(marker, PixelsTo(1.0, 1.6));
    marker->setFocus();
    QTest::keyClick(marker, Qt::Key_Delete);
    RoamWidgetUtils::SetTimeAndUpdate(2.0, false);
    fixture.Click("SnapBtn");

    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))), (QList<double>{1.0, 2.0}));
    QCOMPARE(fixture.Stack()->count(), 0);
    // With editing off the marker stays where it was dropped, its time unchanged.
    QCOMPARE(marker->GetTime(), 1.0);
    QCOMPARE(marker->x(), RoamWidgetUtils::GetTimeLocalPosition(1.6, 1.0f) - 9);
}

void TestKeyframeEditing::withEditingOffNothingIsBroadcastAndNoSpansAreSupplied()
{
    Fixture fixture(ThreeSchemes, false);
    RoamWidgetUtils::SetSpeedStripShown(false);

    QVERIFY(RoamWidgetUtils::SetTimeAndUpdate(2.0, true));
    fixture.MakeCurrent(1);
    CPlayerWidget *player = fixture.Page()->findChild<CPlayerWidget *>();
    emit player->PauseClicked();
    emit player->StopClicked();

    QVERIFY(fixture.handler.calls.isEmpty());
    std::vector<std::tuple<double, double, QColor>> spans{{0.0, 1.0, QColor(Qt::red)}};
    QVERIFY(
        !RoamWidgetUtils::GetKeyFrameTransactionTimeSpans(fixture.Row(QStringLiteral("P")), spans));
    QCOMPARE(spans.size(), std::size_t(1));
    QCOMPARE(fixture.Tree()->contextMenuPolicy(), Qt::DefaultContextMenu);
}

void TestKeyframeEditing::captureAtThePlayheadAddsTheKeyframeAndShowsItsMarker()
{
    Fixture fixture;
    RoamWidgetUtils::SetTimeAndUpdate(kTick12, false);

    fixture.Click("CaptureBtn");

    QCOMPARE(fixture.handler.lastCaptureTime, kTick12);
    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))), (QList<double>{1.0, kTick12, 2.0}));
    QVERIFY(fixture.Data(QStringLiteral("P")).at(kTick12) == fixture.handler.camera);
    QVERIFY(fixture.Marker(QStringLiteral("P"), kTick12));
    VERIFY_PANEL_AGREES(*fixture.panel);
    QCOMPARE(fixture.Stack()->count(), 1);
    VERIFY_UNDO_REDO_AGREE(fixture, (QList<double>{1.0, 2.0}), (QList<double>{1.0, kTick12, 2.0}),
                           QStringLiteral("P"));
    QVERIFY(fixture.panel->CreateKeyFrame(kTick12));
}

void TestKeyframeEditing::captureOntoAKeyframeReplacesItsCameraInOneStep()
{
    Fixture fixture;
    const CameraPositionParam before = fixture.Data(QStringLiteral("P")).at(2.0);
    RoamWidgetUtils::SetTimeAndUpdate(2.0, false);

    QVERIFY(fixture.panel->CreateKeyFrame(2.0));

    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))), (QList<double>{1.0, 2.0}));
    QVERIFY(fixture.Data(QStringLiteral("P")).at(2.0) == fixture.handler.camera);
    QCOMPARE(fixture.Stack()->count(), 1);
    VERIFY_PANEL_AGREES(*fixture.panel);
    fixture.Stack()->undo();
    QVERIFY(fixture.Data(QStringLiteral("P")).at(2.0) == before);
    VERIFY_PANEL_AGREES(*fixture.panel);
    fixture.Stack()->redo();
    QVERIFY(fixture.Data(QStringLiteral("P")).at(2.0) == fixture.handler.camera);
    VERIFY_PANEL_AGREES(*fixture.panel);
}

void TestKeyframeEditing::captureUndoAndRedoGiveBackTheWholeKeyframe_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<bool>("existed"); // a keyframe with attributes of its own was there

    QTest::newRow("replacing a keyframe") << 2.0 << true;
    QTest::newRow("a new keyframe") << 4.0 << false;
}

void TestKeyframeEditing::captureUndoAndRedoGiveBackTheWholeKeyframe()
{
    QFETCH(double, time);
    QFETCH(bool, existed);
    Fixture fixture;
    const QString name = QStringLiteral("P");
    KeyframeAttributes own;
    own.fieldOfView = 60.0;
    own.interpolation = KeyframeInterpolation::Linear;
    own.easeIn = 0.5;
    if (existed)
        QVERIFY(fixture.store.SetKeyframeAttributes(name, time, own));
    const std::optional<KeyframeRecord> before = fixture.store.Item(name)->GetKeyframeRecord(time);
    KeyframeAttributes hosts;
    hosts.fieldOfView = 30.0;
    fixture.handler.attributes = hosts;

    QVERIFY(fixture.panel->CreateKeyFrame(time));
    const std::optional<KeyframeRecord> after = fixture.store.Item(name)->GetKeyframeRecord(time);
    QVERIFY(after);
    QCOMPARE(after->GetAttributes().fieldOfView, 30.0);
    QCOMPARE(fixture.Stack()->count(), 1);

    fixture.Stack()->undo();
    QVERIFY(fixture.store.Item(name)->GetKeyframeRecord(time) == before);
    if (existed)
        QCOMPARE(fixture.store.Item(name)->GetKeyframeAttributes(time), own);
    VERIFY_PANEL_AGREES(*fixture.panel);
    fixture.Stack()->redo();
    QVERIFY(fixture.store.Item(name)->GetKeyframeRecord(time) == after);
    QCOMPARE(fixture.store.Item(name)->GetKeyframeAttributes(time).fieldOfView, 30.0);
    VERIFY_PANEL_AGREES(*fixture.panel);
}

void TestKeyframeEditing::captureThatTheHostDoesNotWriteReturnsFalse()
{
    Fixture fixture;
    fixture.handler.writes = false;

    QVERIFY(!fixture.panel->CreateKeyFrame(4.0));

    QCOMPARE(fixture.handler.Operations(), QStringList{"CreateKeyFrame"});
    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))), (QList<double>{1.0, 2.0}));
    QCOMPARE(fixture.Stack()->count(), 0);
    VERIFY_PANEL_AGREES(*fixture.panel);
}

void TestKeyframeEditing::captureBetweenKeyframesKeepsTheMarkersInTimeOrder()
{
    Fixture fixture;

    QVERIFY(fixture.panel->CreateKeyFrame(1.5));
    QVERIFY(fixture.panel->CreateKeyFrame(0.2));
    QVERIFY(fixture.panel->CreateKeyFrame(9.0));

    std::vector<double> times;
    for (CKeyframeWidget *marker : RoamWidgetUtils::GetAllKeyFrameWidget(fixture.Page()))
        times.push_back(marker->GetTime());
    QCOMPARE(times, (std::vector<double>{0.2, 1.0, 1.5, 2.0, 9.0, 0.5}));
    VERIFY_PANEL_AGREES(*fixture.panel);
}

void TestKeyframeEditing::deleteButtonDeletesTheKeyframeAtTheCurrentTime_data()
{
    QTest::addColumn<double>("currentTime");
    QTest::newRow("on the keyframe") << 2.0;
    QTest::newRow("just before it") << 1.991;
    QTest::newRow("just after it") << 2.009;
}

void TestKeyframeEditing::deleteButtonDeletesTheKeyframeAtTheCurrentTime()
{
    QFETCH(double, currentTime);
    Fixture fixture;
    RoamWidgetUtils::SetTimeAndUpdate(currentTime, false);

    fixture.Click("SnapBtn");

    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))), QList<double>{1.0});
    QVERIFY(!fixture.Marker(QStringLiteral("P"), 2.0));
    VERIFY_PANEL_AGREES(*fixture.panel);
    VERIFY_UNDO_REDO_AGREE(fixture, (QList<double>{1.0, 2.0}), QList<double>{1.0},
                           QStringLiteral("P"));
}

void TestKeyframeEditing::deleteButtonWithNothingThereSaysNothingWasDeleted()
{
    Fixture fixture;
    RoamWidgetUtils::SetTimeAndUpdate(2.02, false);
    MessageBoxDriver driver;

    fixture.Click("SnapBtn");

    QCOMPARE(driver.boxes.size(), 1);
    QCOMPARE(driver.boxes[0].title, QStringLiteral("提示"));
    QCOMPARE(driver.boxes[0].text, QStringLiteral("当前时间没有关键帧，未删除任何关键帧。"));
    QCOMPARE(driver.boxes[0].icon, QMessageBox::Information);
    QCOMPARE(driver.boxes[0].textFormat, Qt::PlainText);
    QCOMPARE(driver.boxes[0].parent, fixture.panel);
    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))), (QList<double>{1.0, 2.0}));
    QCOMPARE(fixture.Stack()->count(), 0);
}

void TestKeyframeEditing::deleteKeyDeletesTheFocusedMarkersKeyframe()
{
    Fixture fixture;
    CKeyframeWidget *marker = fixture.Marker(QStringLiteral("Q"), 0.5);
    // 0.5 s lies halfway between two ticks: the click sets the time to the upper
    // one but is no move.
    QTest::mouseClick(marker, Qt::LeftButton);
    QCOMPARE(Keys(fixture.Data(QStringLiteral("Q"))), QList<double>{0.5});
    QCOMPARE(fixture.Stack()->count(), 0);
    marker->setFocus();
    const QPointer<CKeyframeWidget> guard = marker;

    QTest::keyClick(marker, Qt::Key_Delete);

    // Done once the key event is over, the marker with its keyframe.
    QTRY_VERIFY(fixture.Data(QStringLiteral("Q")).empty());
    QVERIFY(!guard);
    VERIFY_PANEL_AGREES(*fixture.panel);
    VERIFY_UNDO_REDO_AGREE(fixture, QList<double>{0.5}, QList<double>{}, QStringLiteral("Q"));
}

void TestKeyframeEditing::dragOntoAFreeTickMovesTheKeyframe()
{
    Fixture fixture;
    CKeyframeWidget *marker = fixture.Marker(QStringLiteral("P"), 2.0);

    Drag(marker, PixelsTo(2.0, 3.0));

    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))), (QList<double>{1.0, kTick30}));
    QCOMPARE(marker->GetTime(), kTick30);
    QCOMPARE(fixture.Page()->GetCurrentTime(), kTick30);
    VERIFY_PANEL_AGREES(*fixture.panel);
    VERIFY_UNDO_REDO_AGREE(fixture, (QList<double>{1.0, 2.0}), (QList<double>{1.0, kTick30}),
                           QStringLiteral("P"));
}

void TestKeyframeEditing::dragOntoAnOccupiedTickIsRefused()
{
    Fixture fixture([](testsupport::ScopedStore &store) {
        store.AddScheme(QStringLiteral("P"), {1.0, kTick12});
    });
    CKeyframeWidget *marker = fixture.Marker(QStringLiteral("P"), 1.0);

    Drag(marker, PixelsTo(1.0, 1.2));

    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))), (QList<double>{1.0, kTick12}));
    QCOMPARE(marker->x(), RoamWidgetUtils::GetTimeLocalPosition(1.0, 1.0f) - 9);
    QCOMPARE(fixture.Stack()->count(), 0);
    VERIFY_PANEL_AGREES(*fixture.panel);
}

void TestKeyframeEditing::undoTextsSayWhatWasDone()
{
    Fixture fixture([](testsupport::ScopedStore &store) {
        store.AddScheme(QStringLiteral("P"), {1.0, 2.4});
    });

    Drag(fixture.Marker(QStringLiteral("P"), 2.4), PixelsTo(2.4, 3.0));
    fixture.panel->CreateKeyFrame(4.0);
    RoamWidgetUtils::SetTimeAndUpdate(1.0, false);
    fixture.Click("SnapBtn");

    QCOMPARE(fixture.Stack()->text(0), QStringLiteral("Move keyframe 2.4 s → 3.0 s"));
    QCOMPARE(fixture.Stack()->text(1), QStringLiteral("Capture keyframe at 4.0 s"));
    QCOMPARE(fixture.Stack()->text(2), QStringLiteral("Delete keyframe at 1.0 s"));
}

void TestKeyframeEditing::panelShortcutsUndoAndRedo()
{
    Fixture fixture;
    fixture.panel->CreateKeyFrame(4.0);
    fixture.panel->CreateKeyFrame(5.0);
    QApplication::setActiveWindow(&fixture.host.Window());
    QVERIFY(QTest::qWaitForWindowActive(&fixture.host.Window()));
    fixture.Tree()->setFocus();

    QTest::keyClick(fixture.Tree(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(fixture.Tree(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(fixture.Stack()->index(), 0);
    QTest::keyClick(fixture.Tree(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(fixture.Stack()->index(), 1);
    QTest::keyClick(fixture.Tree(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(fixture.Stack()->index(), 2);
    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))), (QList<double>{1.0, 2.0, 4.0, 5.0}));
    VERIFY_PANEL_AGREES(*fixture.panel);
}

void TestKeyframeEditing::undoKeysInThePanelWinOverTheHostsEditMenu()
{
    Fixture fixture;
    int hostUndos = 0;
    QAction *hostUndo = fixture.Stack()->createUndoAction(&fixture.host.Window());
    hostUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    fixture.host.Window().addAction(hostUndo);
    QObject::connect(hostUndo, &QAction::triggered, [&hostUndos] { ++hostUndos; });
    auto *outside = new QPushButton(QStringLiteral("outside"), &fixture.host.Window());
    fixture.host.Window().setMenuWidget(outside);
    fixture.panel->CreateKeyFrame(4.0);
    fixture.panel->CreateKeyFrame(5.0);
    QApplication::setActiveWindow(&fixture.host.Window());
    QVERIFY(QTest::qWaitForWindowActive(&fixture.host.Window()));
    CKeyframeWidget *marker = fixture.Marker(QStringLiteral("P"), 1.0);
    marker->setFocus();

    QTest::keyClick(marker, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(fixture.Stack()->index(), 1);
    QCOMPARE(hostUndos, 0);
    outside->setFocus();
    QTest::keyClick(outside, Qt::Key_Z, Qt::ControlModifier);

    QCOMPARE(hostUndos, 1);
    QCOMPARE(fixture.Stack()->index(), 0);
    VERIFY_PANEL_AGREES(*fixture.panel);
}

void TestKeyframeEditing::undoOfADeletedSchemeRestoresItsPlaceKeyframesAndMarkers()
{
    Fixture fixture;
    fixture.MakeCurrent(1);
    {
        MessageBoxDriver driver({QMessageBox::Yes});
        fixture.panel->OnDeleteScheme();
    }
    QCOMPARE(fixture.Names(), (QStringList{"P", "R"}));
    VERIFY_PANEL_AGREES(*fixture.panel);
    QCOMPARE(fixture.Stack()->text(0), QStringLiteral("Delete scheme \"Q\""));

    fixture.Stack()->undo();

    QCOMPARE(fixture.Names(), (QStringList{"P", "Q", "R"}));
    QCOMPARE(Keys(fixture.Data(QStringLiteral("Q"))), QList<double>{0.5});
    QCOMPARE(RoamWidgetUtils::GetCurrentSchemeName(), QStringLiteral("Q"));
    QVERIFY(fixture.Row(QStringLiteral("Q"))->HasFlags(GanttRowFlag::Highlighted));
    QVERIFY(!fixture.Row(QStringLiteral("P"))->HasFlags(GanttRowFlag::Highlighted));
    VERIFY_PANEL_AGREES(*fixture.panel);
    // Walks in creation order see the restored row in its place too.
    std::vector<double> times;
    for (CKeyframeWidget *marker : RoamWidgetUtils::GetAllKeyFrameWidget(fixture.Page()))
        times.push_back(marker->GetTime());
    QCOMPARE(times, (std::vector<double>{1.0, 2.0, 0.5}));

    fixture.Stack()->redo();
    QCOMPARE(fixture.Names(), (QStringList{"P", "R"}));
    QCOMPARE(RoamWidgetUtils::GetCurrentSchemeName(), QStringLiteral("P"));
    VERIFY_PANEL_AGREES(*fixture.panel);
}

void TestKeyframeEditing::hostPicksASchemeByNameAsAClickOnItsRowDoes_data()
{
    QTest::addColumn<bool>("editing");
    QTest::newRow("editing off") << false;
    QTest::newRow("editing on") << true;
}

void TestKeyframeEditing::hostPicksASchemeByNameAsAClickOnItsRowDoes()
{
    QFETCH(bool, editing);
    Fixture fixture(ThreeSchemes, editing);

    QVERIFY(RoamWidgetUtils::SetCurrentSchemeName(QStringLiteral("R")));
    QCOMPARE(RoamWidgetUtils::GetCurrentSchemeName(), QStringLiteral("R"));
    QCOMPARE(fixture.Tree()->currentIndex().row(), 2);
    QVERIFY(fixture.Row(QStringLiteral("R"))->HasFlags(GanttRowFlag::Highlighted));
    QVERIFY(!fixture.Row(QStringLiteral("P"))->HasFlags(GanttRowFlag::Highlighted));
    QVERIFY(!fixture.Row(QStringLiteral("Q"))->HasFlags(GanttRowFlag::Highlighted));
    QCOMPARE(fixture.handler.Operations().contains(QStringLiteral("OnCurrentSchemeChanged")),
             editing);

    // An unknown name changes nothing.
    QVERIFY(!RoamWidgetUtils::SetCurrentSchemeName(QStringLiteral("nobody")));
    QVERIFY(!RoamWidgetUtils::SetCurrentSchemeName(QString()));
    QCOMPARE(RoamWidgetUtils::GetCurrentSchemeName(), QStringLiteral("R"));
    VERIFY_PANEL_AGREES(*fixture.panel);
}

void TestKeyframeEditing::undoAndRedoOfAddAndRenameKeepTheRowsAgreeing()
{
    Fixture fixture;
    fixture.panel->OnAddScheme();
    const QString added = RoamWidgetUtils::GetCurrentSchemeName();
    QCOMPARE(fixture.Names().size(), 4);
    fixture.Model()->item(0)->setText(QStringLiteral("P2"));
    QCOMPARE(fixture.Names(), (QStringList{"P2", "Q", "R", added}));
    QCOMPARE(fixture.Stack()->count(), 2);
    QCOMPARE(fixture.Stack()->text(1), QStringLiteral("Rename scheme \"P\" to \"P2\""));
    VERIFY_PANEL_AGREES(*fixture.panel);

    fixture.Stack()->undo();
    QCOMPARE(fixture.Names(), (QStringList{"P", "Q", "R", added}));
    VERIFY_PANEL_AGREES(*fixture.panel);
    fixture.Stack()->undo();
    QCOMPARE(fixture.Names(), (QStringList{"P", "Q", "R"}));
    VERIFY_PANEL_AGREES(*fixture.panel);
    fixture.Stack()->redo();
    fixture.Stack()->redo();
    QCOMPARE(fixture.Names(), (QStringList{"P2", "Q", "R", added}));
    VERIFY_PANEL_AGREES(*fixture.panel);
}

void TestKeyframeEditing::redoWithARenameLeftOpenInTheEditorDropsTheTypedName()
{
    Fixture fixture;
    QVERIFY(fixture.exposed);
    fixture.panel->OnAddScheme();
    const QString added = RoamWidgetUtils::GetCurrentSchemeName();
    fixture.Stack()->undo();
    QCOMPARE(fixture.Names(), (QStringList{"P", "Q", "R"}));
    // The user starts renaming P and, the editor still open, takes Redo from the menu.
    const QModelIndex first = fixture.Model()->index(0, 0);
    fixture.Tree()->setCurrentIndex(first);
    fixture.Tree()->edit(first);
    auto *pEditor = qobject_cast<QLineEdit *>(fixture.Tree()->indexWidget(first));
    QVERIFY(pEditor);
    pEditor->setText(QStringLiteral("P2"));

    fixture.Stack()->redo();
    QCoreApplication::processEvents();

    QCOMPARE(fixture.Names(), (QStringList{"P", "Q", "R", added}));
    QCOMPARE(fixture.Stack()->count(), 1);
    QCOMPARE(fixture.Stack()->index(), 1);
    VERIFY_PANEL_AGREES(*fixture.panel);
    fixture.Stack()->undo();
    QCOMPARE(fixture.Names(), (QStringList{"P", "Q", "R"}));
    VERIFY_PANEL_AGREES(*fixture.panel);
}

void TestKeyframeEditing::saveAndReloadAfterEditsAndUndosGivesTheSameDocument()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    Fixture fixture([&path](testsupport::ScopedStore &store) {
        store.SetFilePath(path);
        ThreeSchemes(store);
        QVERIFY(store.Save());
    });
    fixture.panel->CreateKeyFrame(4.0);
    Drag(fixture.Marker(QStringLiteral("P"), 1.0), PixelsTo(1.0, 3.0));
    fixture.MakeCurrent(1);
    {
        MessageBoxDriver driver({QMessageBox::Yes});
        fixture.panel->OnDeleteScheme();
    }
    fixture.Stack()->undo();
    fixture.Stack()->undo();
    RoamWidgetUtils::AddSchemeWithKeyframes(QStringLiteral("S"), Times({0.0, 6.5}));

    QVERIFY(RoamWidgetUtils::SaveData());

    CRoamSchemeManager reloaded;
    reloaded.SetFilePath(path);
    QVERIFY(reloaded.Load());
    std::vector<std::shared_ptr<CRoamScheme>> schemes;
    reloaded.Items(schemes);
    QCOMPARE(int(schemes.size()), fixture.Names().size());
    for (const auto &pScheme : schemes) {
        QVERIFY(fixture.Data(pScheme->GetName()) == pScheme->GetSchemeData());
    }
    QCOMPARE(fixture.Names(), (QStringList{"P", "Q", "R", "S"}));
    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))), (QList<double>{1.0, 2.0, 4.0}));
}

void TestKeyframeEditing::aStoreLoadClearsTheUndoStack()
{
    testsupport::ScopedStore store;
    store.AddScheme(QStringLiteral("P"), {1.0});
    CRoamPanel panel(nullptr, nullptr);
    panel.Initialize();
    panel.SetKeyframeEditingEnabled(true);
    panel.GetUndoStack()->push(new QUndoCommand(QStringLiteral("step")));

    QVERIFY(panel.LoadData());

    QCOMPARE(panel.GetUndoStack()->count(), 0);
}

void TestKeyframeEditing::turningEditingOffClearsTheUndoStack()
{
    Fixture fixture;
    fixture.panel->CreateKeyFrame(4.0);

    RoamWidgetUtils::SetKeyframeEditingEnabled(false);

    QCOMPARE(fixture.Stack()->count(), 0);
    QCOMPARE(fixture.Tree()->contextMenuPolicy(), Qt::DefaultContextMenu);
}

void TestKeyframeEditing::editsWhilePlayingAreRefused()
{
    Fixture fixture;
    CKeyframeWidget *marker = fixture.Marker(QStringLiteral("P"), 2.0);
    fixture.panel->CreateKeyFrame(4.0);
    CPlayStatusManager::GetInstance()->SetPlaying();

    QVERIFY(!fixture.panel->CreateKeyFrame(5.0));
    RoamWidgetUtils::SetTimeAndUpdate(1.0, false);
    fixture.Click("SnapBtn");
    fixture.panel->OnKeyframeTimeChanged(marker, 3.0, false);
    fixture.panel->OnKeyframeDeletePressed(marker);
    QVERIFY(!RoamWidgetUtils::RetimeScheme(QStringLiteral("P"), 10.0));
    QVERIFY(!RoamWidgetUtils::AddSchemeWithKeyframes(QStringLiteral("S"), Times({1.0})));
    QTest::keyClick(fixture.Tree(), Qt::Key_Z, Qt::ControlModifier);

    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))), (QList<double>{1.0, 2.0, 4.0}));
    QCOMPARE(fixture.Names(), (QStringList{"P", "Q", "R"}));
    QCOMPARE(fixture.Stack()->index(), 1);
    VERIFY_PANEL_AGREES(*fixture.panel);
}

void TestKeyframeEditing::broadcastsComeAfterTheStoreChanged()
{
    Fixture fixture;
    fixture.handler.calls.clear();

    fixture.panel->OnAddScheme();
    const QString added = RoamWidgetUtils::GetCurrentSchemeName();
    fixture.Model()->item(0)->setText(QStringLiteral("P2"));
    {
        MessageBoxDriver driver({QMessageBox::Yes});
        fixture.panel->OnDeleteScheme();
    }

    QStringList operations;
    for (const Call &call : qAsConst(fixture.handler.calls)) {
        if (call.operation == QLatin1String("CreateRoamScheme")) {
            QCOMPARE(call.scheme, added);
            QVERIFY(call.storeHadIt);
        } else if (call.operation == QLatin1String("RenameRoamScheme")) {
            QCOMPARE(call.scheme, QStringLiteral("P2"));
            QVERIFY(call.storeHadIt);
        } else if (call.operation == QLatin1String("DeleteRoamScheme")) {
            QCOMPARE(call.scheme, added);
            QVERIFY(!call.storeHadIt);
        }
        if (call.operation != QLatin1String("OnCurrentSchemeChanged"))
            operations.append(call.operation);
    }
    QCOMPARE(operations, (QStringList{"CreateRoamScheme", "RenameRoamScheme", "DeleteRoamScheme"}));
    QCOMPARE(fixture.handler.renamedFrom, QStringLiteral("P"));
}

void TestKeyframeEditing::aRefusingHandlerStopsTheBroadcastNotTheCommand()
{
    Fixture fixture;
    HostHandler second;
    RoamWidgetUtils::GetRoamPanelEvent()->AddHandler(&second);
    fixture.handler.answer = false;

    fixture.panel->OnAddScheme();

    QCOMPARE(fixture.Names().size(), 4);
    QVERIFY(fixture.handler.Operations().contains(QStringLiteral("CreateRoamScheme")));
    QVERIFY(second.calls.isEmpty());
    VERIFY_PANEL_AGREES(*fixture.panel);
    RoamWidgetUtils::GetRoamPanelEvent()->RemoveHandler(&second);
}

void TestKeyframeEditing::timeAndPlayerChangesAreBroadcast()
{
    Fixture fixture;
    CPlayerWidget *player = fixture.Page()->findChild<CPlayerWidget *>();

    QVERIFY(RoamWidgetUtils::SetTimeAndUpdate(2.5, true));
    Drag(fixture.Marker(QStringLiteral("P"), 1.0), 0);
    emit player->PlayClicked();
    emit player->PauseClicked();
    emit player->StopClicked();
    fixture.handler.answer = false;
    const bool refused = RoamWidgetUtils::SetTimeAndUpdate(3.5, false);

    QVERIFY(!refused);
    // A click on a marker goes to its keyframe's own time, not to the tick nearest to it.
    QCOMPARE(fixture.handler.times,
             (QList<QPair<double, bool>>{{2.5, true}, {1.0, false}, {3.5, false}}));
    QStringList playback = fixture.handler.Operations().filter(QStringLiteral("Roam"));
    QCOMPARE(playback, (QStringList{"PlayRoam", "PauseRoam", "StopRoam"}));
    QCOMPARE(fixture.handler.calls[fixture.handler.Operations().indexOf(QStringLiteral("PlayRoam"))]
                 .scheme,
             QStringLiteral("P"));
}

void TestKeyframeEditing::currentSchemeChangesAreBroadcast()
{
    Fixture fixture;

    fixture.MakeCurrent(1);
    fixture.MakeCurrent(1);
    fixture.MakeCurrent(2);

    QStringList current;
    for (const Call &call : qAsConst(fixture.handler.calls)) {
        if (call.operation == QLatin1String("OnCurrentSchemeChanged"))
            current.append(call.scheme);
    }
    QCOMPARE(current, (QStringList{"Q", "R"}));
}

void TestKeyframeEditing::speedStripPaintsEachSpanInItsSpeedColour()
{
    // 8 m/s over 0..2 s, then 4 m/s over 2..5 s: no jump.
    Fixture fixture(
        SchemeP({{0.0, EyeAt(0.0)}, {2.0, EyeAt(16.0)}, {5.0, EyeAt(16.0, 12.0)}}, true));
    fixture.MakeCurrent(1); // P without the highlight

    QVERIFY(RoamWidgetUtils::SetSpeedStripShown(true));

    const QImage image = fixture.Grab(QStringLiteral("P"));
    const QColor fast = Over(SpeedStripColour(8.0), Qt::white);
    const QColor slow = Over(SpeedStripColour(4.0), Qt::white);
    const int y = 0;
    VERIFY_PIXEL_NEAR(image, RoamWidgetUtils::GetTimeLocalPosition(1.0, 1.0f), y, fast);
    VERIFY_PIXEL_NEAR(image, RoamWidgetUtils::GetTimeLocalPosition(1.9, 1.0f), y, fast);
    VERIFY_PIXEL_NEAR(image, RoamWidgetUtils::GetTimeLocalPosition(2.0, 1.0f) + 1, y, slow);
    VERIFY_PIXEL_NEAR(image, RoamWidgetUtils::GetTimeLocalPosition(5.0, 1.0f) - 10, y, slow);
    VERIFY_PIXEL_NEAR(image, RoamWidgetUtils::GetTimeLocalPosition(5.0, 1.0f) + 10, y,
                      QColor(Qt::white));
    // The marker stays on top, blue.
    VERIFY_PIXEL_NEAR(image, RoamWidgetUtils::GetTimeLocalPosition(2.0, 1.0f), 9,
                      QColor(82, 145, 221));
    QVERIFY(!SameColour(fast, slow));

    RoamWidgetUtils::SetSpeedStripShown(false);
    const QImage off = fixture.Grab(QStringLiteral("P"));
    VERIFY_PIXEL_NEAR(off, RoamWidgetUtils::GetTimeLocalPosition(1.0, 1.0f), y, QColor(Qt::white));
}

void TestKeyframeEditing::speedStripMarksASpeedJump()
{
    // 20 m/s, then 2 m/s: the boundary at 2 s is marked beside its marker.
    Fixture fixture(SchemeP({{0.0, EyeAt(0.0)}, {2.0, EyeAt(40.0)}, {4.0, EyeAt(44.0)}}, false));
    fixture.MakeCurrent(0);
    RoamWidgetUtils::SetSpeedStripShown(true);

    const QImage image = fixture.Grab(QStringLiteral("P"));
    const int x = RoamWidgetUtils::GetTimeLocalPosition(2.0, 1.0f);
    const QColor highlight = Over(QColor(204, 232, 255, 179), Qt::white);
    const QColor mark = Over(kSpeedJumpColor, Over(SpeedStripColour(2.0), highlight));
    VERIFY_PIXEL_NEAR(image, x + 10, 9, mark);
    VERIFY_PIXEL_NEAR(image, x - 10, 9,
                      Over(kSpeedJumpColor, Over(SpeedStripColour(20.0), highlight)));
    VERIFY_PIXEL_NEAR(image, x + 14, 9, Over(SpeedStripColour(2.0), highlight));
    VERIFY_PIXEL_NEAR(image, x, 9, QColor(82, 145, 221));
}

void TestKeyframeEditing::speedStripFollowsAMoveAndItsUndo()
{
    // 4 m/s throughout; moving the middle keyframe from 2 s to 3 s makes the
    // first leg 8/3 m/s and the second 8 m/s.
    Fixture fixture(SchemeP({{0.0, EyeAt(0.0)}, {2.0, EyeAt(8.0)}, {4.0, EyeAt(16.0)}}, true));
    fixture.MakeCurrent(1);
    RoamWidgetUtils::SetSpeedStripShown(true);
    const int x = RoamWidgetUtils::GetTimeLocalPosition(3.5, 1.0f);

    Drag(fixture.Marker(QStringLiteral("P"), 2.0), PixelsTo(2.0, 3.0));
    const double moved = fixture.Data(QStringLiteral("P")).rbegin()->first - kTick30;
    VERIFY_PIXEL_NEAR(fixture.Grab(QStringLiteral("P")), x, 0,
                      Over(SpeedStripColour(8.0 / moved), Qt::white));

    fixture.Stack()->undo();
    VERIFY_PIXEL_NEAR(fixture.Grab(QStringLiteral("P")), x, 0,
                      Over(SpeedStripColour(4.0), Qt::white));
    fixture.Page()->SetZoomLevel(2.0f);
    VERIFY_PIXEL_NEAR(fixture.Grab(QStringLiteral("P")),
                      RoamWidgetUtils::GetTimeLocalPosition(3.5, 2.0f), 0,
                      Over(SpeedStripColour(4.0), Qt::white));
}

void TestKeyframeEditing::retimeToADrivingSpeedGivesKnownTimes()
{
    Fixture fixture(
        SchemeP({{2.0, EyeAt(0.0)}, {2.5, EyeAt(150.0)}, {3.0, EyeAt(150.0, 200.0)}}, false));

    QVERIFY(RoamWidgetUtils::RetimeScheme(QStringLiteral("P"), 25.0));

    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))), (QList<double>{2.0, 8.0, 16.0}));
    QCOMPARE(fixture.Stack()->text(0), QStringLiteral("Retime \"P\" to 90.0 km/h"));
    VERIFY_PANEL_AGREES(*fixture.panel);
    // One colour along the whole strip.
    std::vector<std::tuple<double, double, QColor>> spans;
    RoamWidgetUtils::SetSpeedStripShown(true);
    QVERIFY(
        RoamWidgetUtils::GetKeyFrameTransactionTimeSpans(fixture.Row(QStringLiteral("P")), spans));
    QCOMPARE(spans.size(), std::size_t(2));
    QCOMPARE(std::get<2>(spans[0]), SpeedStripColour(25.0));
    QCOMPARE(std::get<2>(spans[1]), SpeedStripColour(25.0));
}

void TestKeyframeEditing::retimeIsOneUndoStepThatRestoresTheTimesExactly()
{
    Fixture fixture(SchemeP(
        {{0.1, EyeAt(0.0)}, {1.0 / 3.0, EyeAt(10.0)}, {kTick12, EyeAt(10.0)}, {7.7, EyeAt(50.0)}},
        false));
    const Keyframes before = fixture.Data(QStringLiteral("P"));

    QVERIFY(RoamWidgetUtils::RetimeScheme(QStringLiteral("P"), 60.0 / 3.6));
    QCOMPARE(fixture.Stack()->count(), 1);
    fixture.Stack()->undo();

    QVERIFY(fixture.Data(QStringLiteral("P")) == before);
    VERIFY_PANEL_AGREES(*fixture.panel);
    fixture.Stack()->redo();
    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))).size(), 4);
    QCOMPARE(Keys(fixture.Data(QStringLiteral("P")))[2],
             Keys(fixture.Data(QStringLiteral("P")))[1] + 0.1);
    VERIFY_PANEL_AGREES(*fixture.panel);
}

void TestKeyframeEditing::hostMovesAKeyframeAsOneUndoStep()
{
    Fixture fixture;
    const Keyframes before = fixture.Data(QStringLiteral("P"));

    QVERIFY(RoamWidgetUtils::MoveKeyframe(QStringLiteral("P"), 2.0, 3.25));

    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))), (QList<double>{1.0, 3.25}));
    QCOMPARE(fixture.Stack()->count(), 1);
    QVERIFY(fixture.Row(QStringLiteral("P"))->FindKeyframeWidget(3.25));
    VERIFY_PANEL_AGREES(*fixture.panel);
    fixture.Stack()->undo();
    QVERIFY(fixture.Data(QStringLiteral("P")) == before);
    VERIFY_PANEL_AGREES(*fixture.panel);
    // To where it already is: nothing to undo.
    QVERIFY(RoamWidgetUtils::MoveKeyframe(QStringLiteral("P"), 1.0, 1.0));
    QCOMPARE(fixture.Stack()->index(), 0);
}

void TestKeyframeEditing::hostKeyframeMoveRefuses_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<bool>("playing");
    QTest::newRow("onto another keyframe") << QStringLiteral("P") << 1.0 << 2.0 << false;
    QTest::newRow("no keyframe there") << QStringLiteral("P") << 1.5 << 3.0 << false;
    QTest::newRow("unknown scheme") << QStringLiteral("X") << 1.0 << 3.0 << false;
    QTest::newRow("negative time") << QStringLiteral("P") << 1.0 << -1.0 << false;
    QTest::newRow("NaN time") << QStringLiteral("P") << 1.0 << std::nan("") << false;
    QTest::newRow("while playing") << QStringLiteral("P") << 1.0 << 3.0 << true;
}

void TestKeyframeEditing::hostKeyframeMoveRefuses()
{
    QFETCH(QString, scheme);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(bool, playing);
    Fixture fixture;
    if (playing)
        CPlayStatusManager::GetInstance()->SetPlaying();

    QVERIFY(!RoamWidgetUtils::MoveKeyframe(scheme, from, to));

    QCOMPARE(fixture.Stack()->count(), 0);
    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))), (QList<double>{1.0, 2.0}));
}

void TestKeyframeEditing::retimeRefuses_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<double>("speed");
    QTest::newRow("one keyframe") << QStringLiteral("Q") << 10.0;
    QTest::newRow("no keyframes") << QStringLiteral("R") << 10.0;
    QTest::newRow("unknown scheme") << QStringLiteral("X") << 10.0;
    QTest::newRow("zero speed") << QStringLiteral("P") << 0.0;
    QTest::newRow("negative speed") << QStringLiteral("P") << -5.0;
    QTest::newRow("NaN speed") << QStringLiteral("P") << std::nan("");
    QTest::newRow("infinite speed")
        << QStringLiteral("P") << std::numeric_limits<double>::infinity();
}

void TestKeyframeEditing::retimeRefuses()
{
    QFETCH(QString, scheme);
    QFETCH(double, speed);
    Fixture fixture;

    QVERIFY(!RoamWidgetUtils::RetimeScheme(scheme, speed));

    QCOMPARE(fixture.Stack()->count(), 0);
    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))), (QList<double>{1.0, 2.0}));
}

void TestKeyframeEditing::retimeFromTheSchemeRowsContextMenu()
{
    Fixture fixture(SchemeP({{1.0, EyeAt(0.0)}, {2.0, EyeAt(100.0)}}, false));
    QString dialogLabel;
    double dialogDefault = 0.0;
    // Picks the menu's only entry, then answers the dialog with 72 km/h (20 m/s).
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            menu->setActiveAction(menu->actions().first());
            QTest::keyClick(menu, Qt::Key_Return);
        } else if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            dialogLabel = dialog->labelText();
            dialogDefault = dialog->doubleValue();
            dialog->setDoubleValue(72.0);
            dialog->accept();
        }
    });
    driver.start(10);
    const QRect rect = fixture.Tree()->visualRect(fixture.Model()->index(0, 0));

    emit fixture.Tree()->customContextMenuRequested(rect.center());

    QCOMPARE(dialogDefault, 60.0);
    QCOMPARE(dialogLabel, QStringLiteral("Driving speed (km/h):"));
    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))), (QList<double>{1.0, 6.0}));
}

void TestKeyframeEditing::retimeBoxShowsItsWholeTitle_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("a short name") << QStringLiteral("P");
    QTest::newRow("a generated drive's name") << QStringLiteral("主线 reverse 80 km/h (50 mph) 2");
}

void TestKeyframeEditing::retimeBoxShowsItsWholeTitle()
{
    QFETCH(QString, name);
    Fixture fixture([name](testsupport::ScopedStore &store) {
        store.Create(name);
        store.SetKeyframes(name, {{1.0, EyeAt(0.0)}, {2.0, EyeAt(100.0)}});
    });
    QString title;
    int width = 0;
    int titleWidth = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            menu->setActiveAction(menu->actions().first());
            QTest::keyClick(menu, Qt::Key_Return);
        } else if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            width = dialog->frameGeometry().width();
            titleWidth = dialog->fontMetrics().horizontalAdvance(title);
            dialog->reject();
        }
    });
    driver.start(10);
    const QRect rect = fixture.Tree()->visualRect(fixture.Model()->index(0, 0));

    emit fixture.Tree()->customContextMenuRequested(rect.center());

    QCOMPARE(title, QStringLiteral("Retime \"%1\"").arg(name));
    // The title's text, and room for a title bar's icon and its three buttons.
    QVERIFY2(
        width >= titleWidth + 120,
        qPrintable(QStringLiteral("%1 px wide for a title of %2 px").arg(width).arg(titleWidth)));
}

void TestKeyframeEditing::altArrowsMoveTheFocusedMarkersKeyframeByTicks_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QList<double>>("after"); // P's keyframes
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const Qt::KeyboardModifiers altShift = Qt::AltModifier | Qt::ShiftModifier;
    QTest::newRow("Alt+Right: a tick later")
        << 1.0 << int(Qt::Key_Right) << alt << QList<double>{kTick12, 2.0};
    QTest::newRow("Alt+Left: a tick earlier")
        << 1.0 << int(Qt::Key_Left) << alt << QList<double>{4 * double(0.2f), 2.0};
    QTest::newRow("Alt+Shift+Right: a long tick later")
        << 2.0 << int(Qt::Key_Right) << altShift << QList<double>{1.0, kTick30};
}

void TestKeyframeEditing::altArrowsMoveTheFocusedMarkersKeyframeByTicks()
{
    QFETCH(double, from);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QList<double>, after);
    Fixture fixture;
    CKeyframeWidget *marker = fixture.Marker(QStringLiteral("P"), from);
    marker->setFocus();

    QTest::keyClick(marker, Qt::Key(key), modifiers);

    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))), after);
    QCOMPARE(fixture.Stack()->count(), 1);
    // The same marker, still focused, stands on its keyframe's new time.
    QVERIFY(marker->hasFocus());
    QVERIFY(after.contains(marker->GetTime()));
    VERIFY_PANEL_AGREES(*fixture.panel);
    VERIFY_UNDO_REDO_AGREE(fixture, (QList<double>{1.0, 2.0}), after, QStringLiteral("P"));
}

void TestKeyframeEditing::altArrowOntoAKeyframeIsRefused()
{
    Fixture fixture(SchemeP({{1.0, EyeAt(0.0)}, {kTick12, EyeAt(10.0)}}, false));
    CKeyframeWidget *marker = fixture.Marker(QStringLiteral("P"), 1.0);
    marker->setFocus();

    QTest::keyClick(marker, Qt::Key_Right, Qt::AltModifier);

    QCOMPARE(Keys(fixture.Data(QStringLiteral("P"))), (QList<double>{1.0, kTick12}));
    QCOMPARE(fixture.Stack()->count(), 0);
    QCOMPARE(marker->GetTime(), 1.0);
    VERIFY_PANEL_AGREES(*fixture.panel);
}

void TestKeyframeEditing::enterOnAMarkerSetsTheTimeToItsKeyframe()
{
    Fixture fixture;
    // Off the ruler's ticks: the exact time, not the nearest tick.
    CKeyframeWidget *marker = fixture.Marker(QStringLiteral("Q"), 0.5);
    marker->setFocus();

    QTest::keyClick(marker, Qt::Key_Return);

    QCOMPARE(fixture.Page()->GetCurrentTime(), 0.5);
    QCOMPARE(fixture.Stack()->count(), 0);
}

void TestKeyframeEditing::withEditingOffMarkerKeysDoNothing()
{
    Fixture fixture(ThreeSchemes, false);
    CKeyframeWidget *marker = fixture.Marker(QStringLiteral("Q"), 0.5);
    marker->setFocus();
    const double time = fixture.Page()->GetCurrentTime();

    QTest::keyClick(marker, Qt::Key_Right, Qt::AltModifier);
    QTest::keyClick(marker, Qt::Key_Return);

    QCOMPARE(Keys(fixture.Data(QStringLiteral("Q"))), QList<double>{0.5});
    QCOMPARE(fixture.Page()->GetCurrentTime(), time);
}

void TestKeyframeEditing::keyboardOpensTheSchemeMenuAtTheCurrentRow_data()
{
    QTest::addColumn<int>("key"); // 0: the keyboard context-menu event a platform sends
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Menu key") << int(Qt::Key_Menu) << Qt::KeyboardModifiers();
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("platform's keyboard menu event") << 0 << Qt::KeyboardModifiers();
}

void TestKeyframeEditing::keyboardOpensTheSchemeMenuAtTheCurrentRow()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Fixture fixture;
    QTreeView *pTree = fixture.Tree();
    pTree->setCurrentIndex(fixture.Model()->index(1, 0));
    pTree->setFocus();
    QPoint menuAt;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *pMenu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            menuAt = pMenu->pos();
            pMenu->close();
        }
    });
    closer.start(10);

    if (key == 0) {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                pTree->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(pTree, &event);
    } else {
        QTest::keyClick(pTree, Qt::Key(key), modifiers);
    }

    // Opened on the row (the screen may nudge the menu in).
    const QRect row = pTree->visualRect(fixture.Model()->index(1, 0));
    const QPoint rowCentre = pTree->viewport()->mapToGlobal(row.center());
    QVERIFY2(!menuAt.isNull(), "no menu opened");
    QCOMPARE(menuAt.x(), rowCentre.x());
    QVERIFY2(
        std::abs(menuAt.y() - rowCentre.y()) <= row.height() / 2,
        qPrintable(
            QStringLiteral("menu at y %1, row centred at %2").arg(menuAt.y()).arg(rowCentre.y())));
}

void TestKeyframeEditing::schemeWithKeyframesShowsAtOnceAndBecomesCurrent()
{
    Fixture fixture;
    const Keyframes keyframes{{0.0, EyeAt(0.0)}, {2.5, EyeAt(10.0)}};

    QVERIFY(RoamWidgetUtils::AddSchemeWithKeyframes(QStringLiteral("Drive"), keyframes));

    QCOMPARE(fixture.Names(), (QStringList{"P", "Q", "R", "Drive"}));
    QVERIFY(fixture.Data(QStringLiteral("Drive")) == keyframes);
    QCOMPARE(RoamWidgetUtils::GetCurrentSchemeName(), QStringLiteral("Drive"));
    QVERIFY(fixture.Row(QStringLiteral("Drive"))->HasFlags(GanttRowFlag::Highlighted));
    QCOMPARE(fixture.Stack()->text(0), QStringLiteral("Add scheme \"Drive\" with 2 keyframe(s)"));
    VERIFY_PANEL_AGREES(*fixture.panel);
    fixture.Stack()->undo();
    QCOMPARE(fixture.Names(), (QStringList{"P", "Q", "R"}));
    VERIFY_PANEL_AGREES(*fixture.panel);
}

void TestKeyframeEditing::schemeWithKeyframesRefuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("time");
    QTest::addColumn<bool>("editing");
    QTest::newRow("empty name") << QString() << 1.0 << true;
    QTest::newRow("name taken") << QStringLiteral("Q") << 1.0 << true;
    QTest::newRow("negative time") << QStringLiteral("S") << -1.0 << true;
    QTest::newRow("NaN time") << QStringLiteral("S") << std::nan("") << true;
    QTest::newRow("infinite time")
        << QStringLiteral("S") << std::numeric_limits<double>::infinity() << true;
    QTest::newRow("editing off") << QStringLiteral("S") << 1.0 << false;
}

void TestKeyframeEditing::schemeWithKeyframesRefuses()
{
    QFETCH(QString, name);
    QFETCH(double, time);
    QFETCH(bool, editing);
    Fixture fixture(ThreeSchemes, editing);

    QVERIFY(!RoamWidgetUtils::AddSchemeWithKeyframes(name, {{time, EyeAt(1)}}));

    QCOMPARE(fixture.Names(), (QStringList{"P", "Q", "R"}));
    QCOMPARE(fixture.Stack()->count(), 0);
    VERIFY_PANEL_AGREES(*fixture.panel);
}

QTEST_MAIN(TestKeyframeEditing)
#include "tst_keyframeediting.moc"
