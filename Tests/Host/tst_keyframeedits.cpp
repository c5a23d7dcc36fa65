// SPDX-License-Identifier: BSD-3-Clause
#include "Editing/KeyframeEdits.h"
#include "Editing/PlanEditing.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"
#include "View/PlanView.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include <cmath>

using quilo::CameraPositionParam;
using quilo::KeyframeAttributes;
using quilo::KeyframeInterpolation;
using roamhost::KeyframeChange;
using roamhost::KeyframeEdits;
using roamhost::KeyframeState;
using roamhost::PlanHandle;

// QTest columns keep their values in a QVariant, so both types must be declared as metatypes
// before draggedCamera_data can add them as columns.
Q_DECLARE_METATYPE(CameraPositionParam)
Q_DECLARE_METATYPE(PlanHandle)

namespace {

using Content = std::map<QString, std::map<double, quilo::KeyframeRecord>>;

// The target lies 60 m east of the eye and 1 m below it. Camera(200, 0) therefore has its eye at
// (200, 0, 150) and its target at (260, 0, 149), which keeps the two handles of a keyframe well
// apart on the plan.
CameraPositionParam Camera(double x, double y, double z = 150.0)
{
    return {{x, y, z}, {x + 60.0, y, z - 1.0}, {0, 0, 1}};
}

// Two schemes of three keyframes; the second keyframe of "A" has attributes of its own.
struct Stage
{
    // Both schemes get the same cameras, so on the plan every handle of "B" lies exactly under one
    // of "A". Tests that drag "A" and then look at "B" depend on this overlap. The arguments shift
    // the whole scene, for example to map coordinates far from zero.
    Stage(double x0 = 0.0, double y0 = 0.0)
    {
        for (const char *name : {"A", "B"}) {
            store.AddScheme(QLatin1String(name));
            // One second is 20 m of travel: with x0 = 0 the eyes stand at x = 0, 100 and 200.
            for (double time : {0.0, 5.0, 10.0})
                store.SetKeyframe(QLatin1String(name), time, Camera(x0 + time * 20.0, y0));
        }
        KeyframeAttributes attributes;
        attributes.fieldOfView = 30.0;
        attributes.interpolation = KeyframeInterpolation::Linear;
        // With values other than the defaults in one keyframe, a comparison of records also
        // notices when an undo restores the camera but loses the attributes.
        store.SetKeyframeAttributes(QStringLiteral("A"), 5.0, attributes);
        // The source is asked for the stack through a function, which lets a test replace it by
        // one that returns null. The lambda captures this, so a Stage must stay where it was built
        // and not be copied.
        edits.SetStackSource([this] { return &stack; });
    }
    // Takes a snapshot of the whole store, by scheme name and then by time. Tests take one before
    // an edit and compare it with a new one after undo, so a change to a keyframe that was not
    // meant to be touched shows up too.
    Content Records() const
    {
        std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
        store.Items(schemes);
        Content content;
        for (const auto &pScheme : schemes)
            content[pScheme->GetName()] = pScheme->GetKeyframeRecords();
        return content;
    }
    // The result of StateOf is dereferenced unchecked, so the scheme and the time must name an
    // existing keyframe. Tests of missing keyframes have to take their state from another one.
    KeyframeState State(const char *scheme, double time) const
    {
        return *KeyframeEdits::StateOf(QLatin1String(scheme), time);
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // edits go before the stack their source points to, and both go before the store.
    testsupport::ScopedStore store;
    QUndoStack stack;
    KeyframeEdits edits;
};

// Fixed notation with six decimals, because the default of six significant digits would print
// 300037.3 as 300037 and hide the very difference that a failed check is about.
QString Describe(const QPointF &p)
{
    return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'f', 6).arg(p.y(), 0, 'f', 6);
}

// Delivers the event directly, so the widget has handled it by the time this returns and the next
// line can check the store. The QTest mouse functions take whole pixels only, which is too coarse
// for the precision tests. For a move, button is NoButton and buttons holds what is pressed.
void Send(QWidget &widget, QEvent::Type type, const QPointF &pos, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Only the local position keeps its fraction; the global one is rounded to a whole pixel.
    QMouseEvent event(type, pos, widget.mapToGlobal(pos.toPoint()), button, buttons, modifiers);
    QCoreApplication::sendEvent(&widget, &event);
}

void Wheel(QWidget &widget, const QPointF &pos, int notches)
{
    // Qt counts 120 units of angle for one notch. All notches go in a single event, so -3 arrives
    // as one delta of -360 and the view has to scale by the size of the delta, not by the number
    // of events.
    QWheelEvent wheel(pos, QPointF(widget.mapToGlobal(pos.toPoint())), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(&widget, &wheel);
}

// A left drag with sub-pixel positions, as a tablet or a high-resolution mouse gives them.
void Drag(QWidget &widget, const QPointF &from, const QPointF &to,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Send(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
    // The stop halfway makes the view report at least two positions in one drag, so a test that
    // expects a single undo step also proves that the intermediate ones were merged.
    Send(widget, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, modifiers);
    Send(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
    // On release the left button is the one that changed, and none is held any more.
    Send(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
}

// The plan view showing the store's schemes, "A" current, as the host fills it.
void ShowSchemes(roamhost::PlanView &plan)
{
    std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
    // Reads the store through the singleton, so a Stage must be alive when this is called. Tests
    // call it again in the middle of a drag to mimic the host's refresh.
    quilo::CRoamSchemeManager::GetInstance()->Items(schemes);
    std::vector<roamhost::PlanPath> paths;
    for (const auto &pScheme : schemes) {
        roamhost::PlanPath path;
        path.scheme = pScheme->GetName();
        // The handles of both schemes coincide, and the drag tests expect the current scheme to be
        // the one that is grabbed.
        path.current = path.scheme == QStringLiteral("A");
        for (const auto &[time, camera] : pScheme->GetSchemeData()) {
            path.points.emplace_back(camera.eye.x, camera.eye.y);
            path.keyframes.push_back(
                {time, {camera.eye.x, camera.eye.y}, {camera.target.x, camera.target.y}});
        }
        paths.push_back(path);
    }
    // New paths may also refit the view. Tests that compare mappings therefore take the fitted one
    // after this call.
    plan.SetPaths(paths);
}

} // namespace

// The host's keyframe edits as undo steps, and the plan view's drags that make them.
class TestKeyframeEdits : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after each test function and after each data row, also when a check has
    // failed and the test returned early.
    void cleanup();
    void applyIsOneStepThatUndoesAndRedoesToIdenticalRecords();
    void applyRefuses_data();
    void applyRefuses();
    void unchangedKeyframesMakeNoStep();
    void previewedDragIsOneStepWhenCommittedAndNothingWhenCancelled();
    void draggedCamera_data();
    void draggedCamera();
    void planDragsMapBackWithinACentimetre_data();
    void planDragsMapBackWithinACentimetre();
    void wheelZoomKeepsThePointUnderTheCursor();
    void dragOffTheHandlesPansAndDoubleClickFitsAgain();
    void planDragMovesTheKeyframeAsOneStep_data();
    void planDragMovesTheKeyframeAsOneStep();
    void planShiftDragOfASelectedKeyframeMovesTheSelection_data();
    void planShiftDragOfASelectedKeyframeMovesTheSelection();
    void escapeDuringAPlanDragPutsTheKeyframeBack();
    void theMapHoldsStillUnderADraggedHandle();
    void notEditableThePlanViewOnlyPans();
};

void TestKeyframeEdits::cleanup()
{
    // The playing flag is global and applyRefuses sets it. Left on, it would make the edits of
    // later tests be refused.
    quilo::RoamWidgetUtils::SetPlaying(false);
    VERIFY_NO_WINDOW_LEFT();
}

void TestKeyframeEdits::applyIsOneStepThatUndoesAndRedoesToIdenticalRecords()
{
    Stage stage;
    const Content before = stage.Records();
    QSignalSpy changed(&stage.edits, &KeyframeEdits::Changed);
    KeyframeState a = stage.State("A", 5.0);
    // The first change touches the camera and the attributes together, the second only the
    // attributes of a keyframe in the other scheme, so a single step has to span both kinds of
    // data and both schemes.
    a.camera.eye.z += 3.0;
    a.attributes.easeIn = 1.0;
    KeyframeState b = stage.State("B", 10.0);
    b.attributes.fieldOfView = 70.0;

    // The third field of each change stays empty: the caller does not supply the earlier state,
    // yet the undo below must bring it back.
    QVERIFY(stage.edits.Apply(QStringLiteral("Edit two"), {{QStringLiteral("A"), 5.0, {}, a},
                                                           {QStringLiteral("B"), 10.0, {}, b}}));

    QCOMPARE(stage.stack.count(), 1);
    QCOMPARE(stage.stack.text(0), QStringLiteral("Edit two"));
    QVERIFY(stage.State("A", 5.0) == a);
    QVERIFY(stage.State("B", 10.0) == b);
    // One signal for the whole step, not one for each of the two keyframes.
    QCOMPARE(changed.count(), 1);
    const Content after = stage.Records();
    stage.stack.undo();
    QVERIFY(stage.Records() == before);
    stage.stack.redo();
    QVERIFY(stage.Records() == after);
    // One signal each from Apply, undo and redo.
    QCOMPARE(changed.count(), 3);
}

void TestKeyframeEdits::applyRefuses_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("fieldOfView");
    QTest::addColumn<bool>("withStack");
    QTest::addColumn<bool>("playing");
    // Each row breaks one condition and leaves the others valid, so a refusal can only come from
    // the condition the row names.
    QTest::newRow("no undo stack (editing off)")
        << QStringLiteral("A") << 5.0 << 50.0 << false << false;
    QTest::newRow("while playing") << QStringLiteral("A") << 5.0 << 50.0 << true << true;
    // The time lies between the keyframes at 0 and 5 and must not be matched to a neighbour.
    QTest::newRow("no keyframe at the time") << QStringLiteral("A") << 2.5 << 50.0 << true << false;
    QTest::newRow("unknown scheme") << QStringLiteral("X") << 5.0 << 50.0 << true << false;
    QTest::newRow("field of view the store refuses")
        << QStringLiteral("A") << 5.0 << 200.0 << true << false;
}

void TestKeyframeEdits::applyRefuses()
{
    QFETCH(QString, scheme);
    QFETCH(double, time);
    QFETCH(double, fieldOfView);
    QFETCH(bool, withStack);
    QFETCH(bool, playing);
    Stage stage;
    if (!withStack)
        stage.edits.SetStackSource([] { return nullptr; });
    quilo::RoamWidgetUtils::SetPlaying(playing);
    const Content before = stage.Records();
    // Taken from a keyframe that exists, not from the scheme and time of the row, since State must
    // not be asked for a missing one.
    KeyframeState state = stage.State("A", 5.0);
    state.camera.eye.x += 1.0; // written first, so a later refusal must undo it
    state.attributes.fieldOfView = fieldOfView;

    QVERIFY(!stage.edits.Apply(QStringLiteral("Edit"), {{scheme, time, {}, state}}));

    QCOMPARE(stage.stack.count(), 0);
    QVERIFY(stage.Records() == before);
}

void TestKeyframeEdits::unchangedKeyframesMakeNoStep()
{
    Stage stage;
    // The revision shows whether the store was written at all; equal records alone would not
    // reveal a write of the same values.
    const quint64 revision = stage.store.GetRevision();
    // Having nothing to change counts as success: Apply returns true, unlike in the refusals
    // above.
    QVERIFY(stage.edits.Apply(QStringLiteral("Edit"),
                              {{QStringLiteral("A"), 5.0, {}, stage.State("A", 5.0)}}));
    QCOMPARE(stage.stack.count(), 0);
    QCOMPARE(stage.store.GetRevision(), revision);
}

void TestKeyframeEdits::previewedDragIsOneStepWhenCommittedAndNothingWhenCancelled()
{
    Stage stage;
    const Content before = stage.Records();
    const KeyframeState start = stage.State("A", 0.0);
    // Each preview starts again from the original state, so the offsets replace one another: the
    // eye ends 3 m away, not 1 + 2 + 3 = 6.
    for (double dx : {1.0, 2.0, 3.0}) {
        KeyframeState moved = start;
        moved.camera.eye.x += dx;
        QVERIFY(stage.edits.Preview({{QStringLiteral("A"), 0.0, {}, moved}}));
        QCOMPARE(stage.State("A", 0.0).camera.eye.x, start.camera.eye.x + dx);
    }
    // The store already holds the previewed position, but the undo stack knows nothing of it until
    // Commit.
    QCOMPARE(stage.stack.count(), 0);
    QVERIFY(stage.edits.Commit(QStringLiteral("Drag")));
    QCOMPARE(stage.stack.count(), 1);
    QCOMPARE(stage.State("A", 0.0).camera.eye.x, start.camera.eye.x + 3.0);
    // The undo must go back to the state before the first preview, not to the one before the last.
    stage.stack.undo();
    QVERIFY(stage.Records() == before);

    // Cancelled: back as it was, no step.
    KeyframeState moved = start;
    moved.camera.target.y -= 7.0;
    QVERIFY(stage.edits.Preview({{QStringLiteral("A"), 0.0, {}, moved}}));
    stage.edits.Cancel();
    QVERIFY(stage.Records() == before);
    QCOMPARE(stage.stack.count(), 1); // the undone step, still there to redo
    // Cancel has dropped the pending preview, so there is nothing to commit and the result is
    // false.
    QVERIFY(!stage.edits.Commit(QStringLiteral("Nothing")));
}

void TestKeyframeEdits::draggedCamera_data()
{
    QTest::addColumn<PlanHandle>("handle");
    QTest::addColumn<bool>("whole");
    // The test drags by (3, -4) from eye (10, 20) and target (70, 20): a moved eye lands on (13,
    // 16) and a moved target on (73, 16), while the heights 5 and 4 stay.
    QTest::addColumn<CameraPositionParam>("expected"); // from DraggedCamera's start
    QTest::newRow("eye across the plan, height kept")
        << PlanHandle::Eye << false << CameraPositionParam{{13, 16, 5}, {70, 20, 4}, {0, 0, 1}};
    QTest::newRow("target across the plan, height kept")
        << PlanHandle::Target << false << CameraPositionParam{{10, 20, 5}, {73, 16, 4}, {0, 0, 1}};
    QTest::newRow("whole keyframe from the eye")
        << PlanHandle::Eye << true << CameraPositionParam{{13, 16, 5}, {73, 16, 4}, {0, 0, 1}};
    // The same result as in the row above: when the whole keyframe moves, it makes no difference
    // which handle was grabbed.
    QTest::newRow("whole keyframe from the target")
        << PlanHandle::Target << true << CameraPositionParam{{13, 16, 5}, {73, 16, 4}, {0, 0, 1}};
}

void TestKeyframeEdits::draggedCamera()
{
    QFETCH(PlanHandle, handle);
    QFETCH(bool, whole);
    QFETCH(CameraPositionParam, expected);
    const CameraPositionParam start{{10, 20, 5}, {70, 20, 4}, {0, 0, 1}};
    QVERIFY(roamhost::DraggedCamera(start, handle, whole, QPointF(3, -4)) == expected);
}

void TestKeyframeEdits::planDragsMapBackWithinACentimetre_data()
{
    QTest::addColumn<double>("origin"); // map coordinates of the scene, metres east and north
    QTest::addColumn<int>("notches");   // of the wheel, in (+) or out (-)
    // The far origin exposes precision lost on large coordinates, and the notches cover views from
    // coarser to much finer than the fitted one.
    for (double origin : {0.0, 300000.0}) {
        for (int notches : {-3, 0, 4, 12}) {
            QTest::addRow("%g km out, %d notches", origin / 1000, notches) << origin << notches;
        }
    }
}

void TestKeyframeEdits::planDragsMapBackWithinACentimetre()
{
    QFETCH(double, origin);
    QFETCH(int, notches);
    // North is negative here, so at the far origin the dragged eye is at (300100, -300000) and a
    // mixed-up sign or axis cannot pass unnoticed.
    Stage stage(origin, -origin);
    roamhost::PlanView plan;
    plan.resize(400, 300);
    // Without this the view pans instead of letting a handle be dragged.
    plan.SetEditable(true);
    ShowSchemes(plan);
    roamhost::PlanEditing editing(&plan, &stage.edits);
    const KeyframeState start = stage.State("A", 5.0);
    const QPointF eye(start.camera.eye.x, start.camera.eye.y);
    // Zoomed about the handle, so that it stays in the view.
    Wheel(plan, plan.MapToWidget(eye), notches);
    // Scale is in pixels per metre. Setting the goal in pixels gives a drag of the same length on
    // screen at every zoom, so it stays inside the view even at 12 notches.
    const double metresPerPixel = 1.0 / plan.Mapping().Scale();
    const QPointF goal = eye + QPointF(37.3, -12.9) * metresPerPixel;

    Drag(plan, plan.MapToWidget(eye), plan.MapToWidget(goal));

    const KeyframeState moved = stage.State("A", 5.0);
    const QPointF landed(moved.camera.eye.x, moved.camera.eye.y);
    // The fitted view shows at least 200 m in 400 pixels, so a pixel is half a metre or more.
    // Rounding the pointer to whole pixels anywhere on the way could cost some 25 cm and would
    // fail this check.
    QVERIFY2(std::hypot(landed.x() - goal.x(), landed.y() - goal.y()) < 0.01,
             qPrintable(Describe(landed) + QStringLiteral(" for ") + Describe(goal)));
    QCOMPARE(moved.camera.eye.z, start.camera.eye.z);
    QVERIFY(moved.camera.target == start.camera.target);
    // Widget to plan and back agrees as closely.
    const QPointF back = plan.MapToPlan(plan.MapToWidget(goal));
    // The mapping alone is held to a far tighter limit than the complete drag.
    QVERIFY2(std::hypot(back.x() - goal.x(), back.y() - goal.y()) < 1e-6,
             qPrintable(Describe(back)));
}

void TestKeyframeEdits::wheelZoomKeepsThePointUnderTheCursor()
{
    roamhost::PlanView plan;
    plan.resize(400, 300);
    roamhost::PlanPath path;
    path.points = {{300000, -300000}, {301000, -299500}};
    plan.SetPaths({path});
    // Away from the centre and off the pixel grid: at the very centre, a zoom that ignored the
    // cursor would pass as well.
    const QPointF cursor(123.25, 77.5);
    const QPointF under = plan.MapToPlan(cursor);
    const double scale = plan.Mapping().Scale();
    Wheel(plan, cursor, 2);
    // A notch multiplies the scale by 1.25, so two give a factor of 1.5625.
    QCOMPARE(plan.Mapping().Scale(), scale * 1.25 * 1.25);
    const QPointF still = plan.MapToPlan(cursor);
    QVERIFY2(std::hypot(still.x() - under.x(), still.y() - under.y()) < 1e-6,
             qPrintable(Describe(still)));
    // Zoomed, a change of the paths no longer refits the view.
    path.points.push_back({305000, -299000});
    // The new point lies 4 km further east, so a refit would have to reduce the scale clearly.
    plan.SetPaths({path});
    QCOMPARE(plan.Mapping().Scale(), scale * 1.25 * 1.25);
}

void TestKeyframeEdits::dragOffTheHandlesPansAndDoubleClickFitsAgain()
{
    Stage stage;
    roamhost::PlanView plan;
    plan.resize(400, 300);
    plan.SetEditable(true);
    ShowSchemes(plan);
    const roamhost::PlanMapping fitted = plan.Mapping();
    const QPointF from(20.5, 280.25); // an empty corner
    // Makes sure the premise holds: with a handle here the drag would grab it instead of panning.
    QVERIFY(!plan.HandleAt(from));
    const QPointF under = plan.MapToPlan(from);
    Drag(plan, from, from + QPointF(30, -10));
    // After a pan, the plan point that was under the pointer at the press must still be under it
    // at the release.
    const QPointF moved = plan.MapToPlan(from + QPointF(30, -10));
    QVERIFY2(std::hypot(moved.x() - under.x(), moved.y() - under.y()) < 1e-9,
             qPrintable(Describe(moved)));
    QCOMPARE(stage.stack.count(), 0);
    // The mapping must return to the fitted one exactly, in place as well as in scale, although
    // only the place was changed by the pan.
    QTest::mouseDClick(&plan, Qt::LeftButton, Qt::NoModifier, from.toPoint());
    QCOMPARE(plan.Mapping().Centre(), fitted.Centre());
    QCOMPARE(plan.Mapping().Scale(), fitted.Scale());
}

void TestKeyframeEdits::planDragMovesTheKeyframeAsOneStep_data()
{
    QTest::addColumn<int>("handleValue"); // PlanHandle
    QTest::addColumn<bool>("shift");
    QTest::newRow("eye") << int(PlanHandle::Eye) << false;
    QTest::newRow("target") << int(PlanHandle::Target) << false;
    QTest::newRow("Shift: the keyframe whole") << int(PlanHandle::Eye) << true;
}

void TestKeyframeEdits::planDragMovesTheKeyframeAsOneStep()
{
    QFETCH(int, handleValue);
    QFETCH(bool, shift);
    const auto handle = PlanHandle(handleValue);
    Stage stage;
    const Content before = stage.Records();
    roamhost::PlanView plan;
    plan.resize(400, 300);
    plan.SetEditable(true);
    ShowSchemes(plan);
    roamhost::PlanEditing editing(&plan, &stage.edits);
    const KeyframeState start = stage.State("A", 10.0);
    const pelta::Vector3d &grabbed =
        handle == PlanHandle::Eye ? start.camera.eye : start.camera.target;
    const QPointF from = plan.MapToWidget({grabbed.x, grabbed.y});
    // The plan distance of a 40 pixel drag downwards, measured before the drag while the fitted
    // mapping applies. It is the difference of two mapped points, so its y is negative: down on
    // the screen is south on the plan.
    const QPointF offset = plan.MapToPlan(from + QPointF(0, 40)) - plan.MapToPlan(from);

    Drag(plan, from, from + QPointF(0, 40), shift ? Qt::ShiftModifier : Qt::NoModifier);

    // The drag sends two moves, at 20 and at 40 pixels, but leaves one step.
    QCOMPARE(stage.stack.count(), 1);
    QVERIFY(stage.State("A", 10.0).camera
            == roamhost::DraggedCamera(start.camera, handle, shift, offset));
    QVERIFY(stage.State("A", 10.0).attributes == start.attributes);
    // This keyframe lies exactly under the dragged one, and must not have moved with it.
    QVERIFY((stage.State("B", 10.0) == KeyframeState{Camera(200.0, 0.0), {}}));
    stage.stack.undo();
    QVERIFY(stage.Records() == before);
}

void TestKeyframeEdits::planShiftDragOfASelectedKeyframeMovesTheSelection_data()
{
    QTest::addColumn<double>("dragged"); // the keyframe of "A" whose eye is dragged
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QStringList>("moved"); // "scheme@time" of the keyframes that move whole

    // The selection is A@5, A@10 and B@0, so dragging A@10 takes along another keyframe of its own
    // scheme and one of the other scheme.
    QTest::newRow("Shift on a selected keyframe: the whole selection")
        << 10.0 << true << QStringList{"A@5", "A@10", "B@0"};
    // A@0 is not selected, so it moves alone, and even B@0, selected and at the same spot, stays.
    QTest::newRow("Shift on a keyframe outside the selection: that one")
        << 0.0 << true << QStringList{"A@0"};
}

void TestKeyframeEdits::planShiftDragOfASelectedKeyframeMovesTheSelection()
{
    QFETCH(double, dragged);
    QFETCH(bool, shift);
    QFETCH(QStringList, moved);
    Stage stage;
    const Content before = stage.Records();
    roamhost::PlanView plan;
    plan.resize(400, 300);
    plan.SetEditable(true);
    ShowSchemes(plan);
    roamhost::PlanEditing editing(&plan, &stage.edits);
    // The selection reaches the editing through a function too, as scheme names with the times of
    // their keyframes.
    editing.SetSelectionSource([] {
        return roamhost::PlanEditing::Selection{{QStringLiteral("A"), {5.0, 10.0}},
                                                {QStringLiteral("B"), {0.0}}};
    });
    const KeyframeState start = stage.State("A", dragged);
    const QPointF from = plan.MapToWidget({start.camera.eye.x, start.camera.eye.y});
    const QPointF offset = plan.MapToPlan(from + QPointF(30, 40)) - plan.MapToPlan(from);

    Drag(plan, from, from + QPointF(30, 40), shift ? Qt::ShiftModifier : Qt::NoModifier);

    QCOMPARE(stage.stack.count(), 1);
    for (const auto &[scheme, records] : before) {
        for (const auto &[time, record] : records) {
            // A double formatted this way has no trailing zeros, so 5.0 becomes "A@5" and matches
            // the names in the data rows.
            const QString key = QStringLiteral("%1@%2").arg(scheme).arg(time);
            const KeyframeState now = stage.State(qPrintable(scheme), time);
            // Goes through all six keyframes, so the ones left out of the list are checked to have
            // stayed in place. The expected camera comes from the record taken before the drag.
            const CameraPositionParam expected =
                moved.contains(key)
                    ? roamhost::DraggedCamera(record.GetCamera(), PlanHandle::Eye, true, offset)
                    : record.GetCamera();
            QVERIFY2(now.camera == expected, qPrintable(key));
            QVERIFY2(now.attributes == record.GetAttributes(), qPrintable(key));
        }
    }
    const Content after = stage.Records();
    stage.stack.undo();
    QVERIFY(stage.Records() == before);
    stage.stack.redo();
    QVERIFY(stage.Records() == after);
}

void TestKeyframeEdits::escapeDuringAPlanDragPutsTheKeyframeBack()
{
    Stage stage;
    const Content before = stage.Records();
    roamhost::PlanView plan;
    plan.resize(400, 300);
    plan.SetEditable(true);
    ShowSchemes(plan);
    roamhost::PlanEditing editing(&plan, &stage.edits);
    const KeyframeState start = stage.State("A", 0.0);
    const QPointF from = plan.MapToWidget({start.camera.eye.x, start.camera.eye.y});
    Send(plan, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Send(plan, QEvent::MouseMove, from + QPointF(25, 25), Qt::NoButton, Qt::LeftButton);
    // The move has already been written to the store as a preview. This also proves that the drag
    // took hold, without which the checks after Escape would mean nothing.
    QVERIFY(stage.Records() != before); // the 3D view follows during the drag
    QTest::keyClick(&plan, Qt::Key_Escape);
    // The button comes up only after Escape, as it does in real use, and this late release must
    // not commit the cancelled drag.
    Send(plan, QEvent::MouseButtonRelease, from + QPointF(25, 25), Qt::LeftButton, Qt::NoButton);
    QVERIFY(stage.Records() == before);
    QCOMPARE(stage.stack.count(), 0);
}

void TestKeyframeEdits::theMapHoldsStillUnderADraggedHandle()
{
    Stage stage;
    roamhost::PlanView plan;
    plan.resize(400, 300);
    plan.SetEditable(true);
    ShowSchemes(plan);
    roamhost::PlanEditing editing(&plan, &stage.edits);
    const roamhost::PlanMapping fitted = plan.Mapping();
    const KeyframeState start = stage.State("A", 10.0);
    const QPointF from = plan.MapToWidget({start.camera.eye.x, start.camera.eye.y});
    // Up on the screen is north on the plan, so a negative y in pixels raises the y of the eye.
    const QPointF to = from + QPointF(0, -120); // far north, beyond what the map shows
    Send(plan, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Send(plan, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    // The host shows the moved path as the drag goes on; the map keeps its scale and place.
    ShowSchemes(plan);
    // A refit here would shift the map under a resting pointer, and the next move would then send
    // the handle somewhere else.
    QCOMPARE(plan.Mapping().Scale(), fitted.Scale());
    QCOMPARE(plan.Mapping().Centre(), fitted.Centre());
    // Worked out with the mapping from before the drag, so the expected position does not depend
    // on what the view did in between.
    const QPointF goal = fitted.ToPlan(to + QPointF(0, -10));
    // The drag has to go on after its paths were replaced, and a further move shows that it does.
    Send(plan, QEvent::MouseMove, to + QPointF(0, -10), Qt::NoButton, Qt::LeftButton);
    Send(plan, QEvent::MouseButtonRelease, to + QPointF(0, -10), Qt::LeftButton, Qt::NoButton);
    const KeyframeState moved = stage.State("A", 10.0);
    QVERIFY2(std::hypot(moved.camera.eye.x - goal.x(), moved.camera.eye.y - goal.y()) < 0.01,
             qPrintable(Describe({moved.camera.eye.x, moved.camera.eye.y})));
    // Dropped, it fits what it shows again.
    ShowSchemes(plan);
    // The eye now lies further north than any other point, so the refitted view must have its
    // centre further north as well.
    QVERIFY(plan.Mapping().Centre().y() > fitted.Centre().y());
}

void TestKeyframeEdits::notEditableThePlanViewOnlyPans()
{
    Stage stage;
    const Content before = stage.Records();
    roamhost::PlanView plan;
    plan.resize(400, 300);
    ShowSchemes(plan);
    // The editing is connected although the view is not editable, so the unchanged records show
    // that the view itself holds back the drag.
    roamhost::PlanEditing editing(&plan, &stage.edits);
    const KeyframeState start = stage.State("A", 0.0);
    const QPointF from = plan.MapToWidget({start.camera.eye.x, start.camera.eye.y});
    const QPointF under = plan.MapToPlan(from);
    // Starts right on an eye handle, where an editable view would move the keyframe.
    Drag(plan, from, from + QPointF(25, 0));
    QVERIFY(stage.Records() == before);
    const QPointF moved = plan.MapToPlan(from + QPointF(25, 0));
    QVERIFY(std::hypot(moved.x() - under.x(), moved.y() - under.y()) < 1e-9);
}

// The plan view is a widget and needs a QApplication, which this macro creates.
QTEST_MAIN(TestKeyframeEdits)
#include "tst_keyframeedits.moc"
