// SPDX-License-Identifier: BSD-3-Clause
#include "RoamSchemeEditor.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"

#include <QuiloRoam/RoamScheme.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <utility>

using namespace quilo;

namespace {

// The two schemes of the fixture, in store order: the main line at index 0 and the ramp at index
// 1. Tests that insert a third scheme therefore use row 2.
const QString kMain = QStringLiteral("主线");
const QString kRamp = QStringLiteral("匝道A");

// A camera 1.2 above the ground that looks along the x axis. Cameras made here differ in x alone,
// so the distance between two eyes is the difference of their x values: Camera(10.0) and
// Camera(40.0) are 30 apart.
CameraPositionParam Camera(double x)
{
    CameraPositionParam camera;
    camera.eye = pelta::Vector3d(x, 0.0, 1.2);
    camera.target = pelta::Vector3d(x + 100.0, 0.0, 1.2);
    camera.up = pelta::Vector3d(0.0, 0.0, 1.0);
    return camera;
}

// The times in the order the scheme keeps them. The tests compare them as exact doubles, so a move
// to 1.6 has to store the very value it was given.
QList<double> Times(const CRoamScheme &scheme)
{
    QList<double> times;
    for (const auto &keyframe : scheme.GetSchemeData())
        times << keyframe.first;
    return times;
}

// An editor on a store holding two schemes, with editing on; every signal it sends
// is written down in order.
struct EditorFixture
{
    // Sets up the schemes before the signals are connected, so told starts out empty. The handlers
    // hold this; the fixture contains a QObject and cannot be copied, so that pointer stays good
    // as long as the fixture lives.
    EditorFixture()
    {
        store.AddScheme(kMain, {0.0, 1.0, 2.0});
        store.AddScheme(kRamp, {0.0});
        // Editing is off in a new editor, and moves, deletes and retiming are refused until it is
        // turned on.
        editor.SetEditingEnabled(true);
        QObject::connect(&editor, &RoamSchemeEditor::KeyframeSet,
                         [this](const QString &s, double t) {
                             // arg writes a double in its shortest usual form, so 1.0 is noted as
                             // "1" and 2.4 as "2.4". The expected strings in the tests are written
                             // to match.
                             told << QStringLiteral("set %1 %2").arg(s).arg(t);
                         });
        QObject::connect(&editor, &RoamSchemeEditor::KeyframeRemoved,
                         [this](const QString &s, double t) {
                             told << QStringLiteral("removed %1 %2").arg(s).arg(t);
                         });
        QObject::connect(&editor, &RoamSchemeEditor::KeyframeMoved,
                         [this](const QString &s, double from, double to) {
                             told << QStringLiteral("moved %1 %2 %3").arg(s).arg(from).arg(to);
                         });
        QObject::connect(&editor, &RoamSchemeEditor::KeyframesReplaced, [this](const QString &s) {
            told << QStringLiteral("replaced %1").arg(s);
        });
        QObject::connect(&editor, &RoamSchemeEditor::SchemeInserted,
                         [this](const QString &s, int n) {
                             told << QStringLiteral("inserted %1 %2").arg(s).arg(n);
                         });
        // Uses the same first word as a removed keyframe. The two are told apart by what follows:
        // a time for a keyframe, as in "removed 主线 2", and the scheme's own name here, as in
        // "removed 主线 主线".
        QObject::connect(
            &editor, &RoamSchemeEditor::SchemeRemoved, [this](const QString &s, CRoamScheme *p) {
                // The scheme is out of the store but still alive.
                told << QStringLiteral("removed %1 %2").arg(s, p ? p->GetName() : QString());
            });
        QObject::connect(&editor, &RoamSchemeEditor::SchemeRenamed,
                         [this](const QString &from, const QString &to) {
                             told << QStringLiteral("renamed %1 %2").arg(from, to);
                         });
    }

    // The scheme must be in the store. The shared pointer from Item is gone when this returns, so
    // the reference is good only while the store keeps the scheme; use it at once and not across a
    // removal.
    CRoamScheme &Scheme(const QString &name) { return *store.Item(name); }
    QUndoStack &Stack() { return *editor.GetUndoStack(); }
    // Hands over the notes and leaves the list empty, so the next check sees just the signals sent
    // since this one.
    QStringList Take() { return std::exchange(told, QStringList()); }

    // Declared before the editor, so it is there when the editor is built and is destroyed after
    // it.
    testsupport::ScopedStore store;
    RoamSchemeEditor editor{nullptr};
    QStringList told;
};

// Writes the camera the way a host's capture handler does.
std::function<void(CRoamScheme *)> Writes(testsupport::ScopedStore &store, double time,
                                          const CameraPositionParam &camera)
{
    // Keeps the store by reference and the camera by value, so it must not outlive the store. It
    // writes at its own time, which has to equal the one given to CaptureKeyframe, and it uses
    // pScheme without a check, so it must not be called with null.
    return [&store, time, camera](CRoamScheme *pScheme) {
        store.SetKeyframe(pScheme->GetName(), time, camera);
    };
}

// What an edit of the editor does; whether it was done.
using EditorEdit = std::function<bool(RoamSchemeEditor &)>;

// The main line as another program left it: attributes and members this program does not read
// on the keyframes at 5 s and 6 s, in that program's order.
const QByteArray kShapedFile = R"({"format": "QuiloRoamSchemes", "version": 1, "schemes": [
    {"name": "主线", "keyframes": [
        {"time": 0, "camera": {"eye": [0, 0, 1.2], "target": [100, 0, 1.2], "up": [0, 0, 1]}},
        {"interpolation": "hold", "time": 5, "tag": 1, "fieldOfView": 30, "camera": {"eye": [10, 0, 1.2],
         "target": [110, 0, 1.2], "up": [0, 0, 1], "lens": "wide"}},
        {"time": 6, "easeIn": 0.5, "camera": {"eye": [40, 0, 1.2], "target": [140, 0, 1.2],
         "up": [0, 0, 1]}, "note": "x"}]}]})";

// The saved line of the keyframe that was at 5 s, now at time.
QByteArray TaggedLine(const QByteArray &time)
{
    // The save puts time and camera first and the remaining members after them in alphabetical
    // order: fieldOfView, interpolation, tag, although the file began with interpolation. The time
    // is passed as text because the number must appear as the save writes it, 5.5 or 5.
    return R"({ "time": )" + time
           + R"(, "camera": { "eye": [10, 0, 1.2], "target": [110, 0, 1.2], "up": [0, 0, 1], )"
             R"("lens": "wide" }, "fieldOfView": 30, "interpolation": "hold", "tag": 1 })";
}

// The saved line of the keyframe that was at 6 s, now at time.
QByteArray EasedLine(const QByteArray &time)
{
    // In the file easeIn stands before the camera and note after it; the save places both behind
    // the camera.
    return R"({ "time": )" + time
           + R"(, "camera": { "eye": [40, 0, 1.2], "target": [140, 0, 1.2], "up": [0, 0, 1] }, )"
             R"("easeIn": 0.5, "note": "x" })";
}

// An unreadable file gives an empty array. The contains checks on the first save would fail on
// that, so two failed reads cannot pass as equal contents.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Lets a std::function travel as a test data column. Each row can then carry its own edit, while
// one test body does the saving, undoing and comparing.
Q_DECLARE_METATYPE(EditorEdit)

class TestSchemeEditor : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void editingIsOffUntilTurnedOnAndTurningItOffEmptiesTheStack();
    void nothingIsEditedWhileAnAnimationPlays();

    void aCaptureIsOneStepThatUndoRemovesAndRedoRestores();
    void aReplacedKeyframeGetsItsCameraBackOnUndo();
    void aCaptureThatChangesNothingRecordsNoStep();
    void aCaptureTheHostDidNotWriteFails();

    void aMoveIsRefusedOntoAHeldTimeOrFromAnEmptyOne_data();
    void aMoveIsRefusedOntoAHeldTimeOrFromAnEmptyOne();
    void aMoveUndoesBackToItsTime();
    void aDeletedKeyframeComesBackWithItsCamera();

    void retimingReplacesTheKeyframesAsOneStep();
    void editsAndTheirUndoKeepEachKeyframeWhole_data();
    void editsAndTheirUndoKeepEachKeyframeWhole();
    void retimingRefusesWhatCannotBeRetimed_data();
    void retimingRefusesWhatCannotBeRetimed();

    void anAddedSchemeWithKeyframesIsInsertedAtItsRowAndUndoRemovesIt();
    void aRemovedSchemeComesBackAtItsPlaceInTheStore();
    void anInsertedSchemeIsRecordedOnlyWhileEditing();
    void renamingRecordsAStepAndRefusesATakenName();
    void aRenameWithEditingOffRecordsNothing();

    void aLoadDropsTheSteps();
};

// The playing state is not part of an editor, so it outlasts the fixture. A test that fails while
// it is on would otherwise leave editing blocked for the tests after it.
void TestSchemeEditor::cleanup()
{
    RoamWidgetUtils::SetPlaying(false);
}

void TestSchemeEditor::editingIsOffUntilTurnedOnAndTurningItOffEmptiesTheStack()
{
    testsupport::ScopedStore store;
    store.AddScheme(kMain, {0.0, 1.0});
    RoamSchemeEditor editor(nullptr);
    QVERIFY(!editor.IsEditingEnabled());
    QVERIFY(!editor.CanEdit());
    // Both edits would be valid on these keyframes, so it is the switch alone that refuses them.
    // The times checked below show that nothing was written either.
    QVERIFY(!editor.MoveKeyframe(kMain, 1.0, 3.0));
    QVERIFY(!editor.DeleteKeyframe(kMain, 1.0));
    QCOMPARE(editor.GetUndoStack()->count(), 0);
    QCOMPARE(Times(*store.Item(kMain)), (QList<double>{0.0, 1.0}));

    editor.SetEditingEnabled(true);
    QVERIFY(editor.CanEdit());
    QVERIFY(editor.MoveKeyframe(kMain, 1.0, 3.0));
    QCOMPARE(editor.GetUndoStack()->count(), 1);
    editor.SetEditingEnabled(false);
    // Turning editing off throws the steps away without undoing them.
    QCOMPARE(editor.GetUndoStack()->count(), 0);
    // The edit itself stays.
    QCOMPARE(Times(*store.Item(kMain)), (QList<double>{0.0, 3.0}));
}

void TestSchemeEditor::nothingIsEditedWhileAnAnimationPlays()
{
    EditorFixture fixture;
    // Puts one step on the stack before the animation starts, so that the Undo during playing has
    // something it could take back.
    QVERIFY(fixture.editor.MoveKeyframe(kMain, 2.0, 4.0));
    RoamWidgetUtils::SetPlaying(true);
    QVERIFY(!fixture.editor.CanEdit());
    QVERIFY(!fixture.editor.DeleteKeyframe(kMain, 1.0));
    QVERIFY(!fixture.editor.RetimeScheme(kMain, 10.0));
    // Does nothing while playing, and keeps the step too: the same call after the animation has
    // ended brings 4.0 back to 2.0.
    fixture.editor.Undo();
    QCOMPARE(Times(fixture.Scheme(kMain)), (QList<double>{0.0, 1.0, 4.0}));
    RoamWidgetUtils::SetPlaying(false);
    fixture.editor.Undo();
    QCOMPARE(Times(fixture.Scheme(kMain)), (QList<double>{0.0, 1.0, 2.0}));
}

void TestSchemeEditor::aCaptureIsOneStepThatUndoRemovesAndRedoRestores()
{
    EditorFixture fixture;
    QVERIFY(fixture.editor.CaptureKeyframe(fixture.store.Item(kMain), 2.4,
                                           Writes(fixture.store, 2.4, Camera(7.0))));
    // The host has already written the keyframe when the step is pushed, and QUndoStack runs redo
    // on a push. Even so, the rows must be told exactly once.
    QCOMPARE(fixture.Take(), QStringList{QStringLiteral("set 主线 2.4")});
    QCOMPARE(fixture.Stack().count(), 1);
    QCOMPARE(fixture.Stack().text(0), QStringLiteral("Capture keyframe at 2.4 s"));

    // The time was empty before the capture, so undo removes the keyframe. Where a keyframe was
    // replaced, undo sets the earlier one again.
    fixture.editor.Undo();
    QCOMPARE(fixture.Take(), QStringList{QStringLiteral("removed 主线 2.4")});
    QCOMPARE(Times(fixture.Scheme(kMain)), (QList<double>{0.0, 1.0, 2.0}));
    fixture.editor.Redo();
    QCOMPARE(fixture.Take(), QStringList{QStringLiteral("set 主线 2.4")});
    QVERIFY(fixture.Scheme(kMain).GetSchemeData().at(2.4) == Camera(7.0));
}

void TestSchemeEditor::aReplacedKeyframeGetsItsCameraBackOnUndo()
{
    EditorFixture fixture;
    // Written through the store and not the editor, so this gives the keyframe a known camera
    // without leaving a step or a signal behind.
    fixture.store.SetKeyframe(kMain, 1.0, Camera(3.0));
    QVERIFY(fixture.editor.CaptureKeyframe(fixture.store.Item(kMain), 1.0,
                                           Writes(fixture.store, 1.0, Camera(9.0))));
    QCOMPARE(fixture.Stack().text(0), QStringLiteral("Replace keyframe at 1.0 s"));
    fixture.editor.Undo();
    QVERIFY(fixture.Scheme(kMain).GetSchemeData().at(1.0) == Camera(3.0));
    // Both the capture and its undo are told as "set", because the time holds a keyframe before
    // and after each of them.
    QCOMPARE(fixture.Take(),
             (QStringList{QStringLiteral("set 主线 1"), QStringLiteral("set 主线 1")}));
}

void TestSchemeEditor::aCaptureThatChangesNothingRecordsNoStep()
{
    EditorFixture fixture;
    fixture.store.SetKeyframe(kMain, 1.0, Camera(3.0));
    // The host writes the camera that is already there. Such a capture counts as done and returns
    // true, but a step for it would make the next undo appear to do nothing.
    QVERIFY(fixture.editor.CaptureKeyframe(fixture.store.Item(kMain), 1.0,
                                           Writes(fixture.store, 1.0, Camera(3.0))));
    QCOMPARE(fixture.Stack().count(), 0);
    // Told all the same: the rows show the keyframe whether or not it is new.
    QCOMPARE(fixture.Take(), QStringList{QStringLiteral("set 主线 1")});
}

void TestSchemeEditor::aCaptureTheHostDidNotWriteFails()
{
    EditorFixture fixture;
    // A handler that writes nothing leaves no keyframe at 5.0, so there is nothing to record and
    // the capture fails.
    QVERIFY(!fixture.editor.CaptureKeyframe(fixture.store.Item(kMain), 5.0, [](CRoamScheme *) {}));
    // The handler uses the scheme pointer unchecked, so the null scheme has to be turned down
    // before the handler is called.
    QVERIFY(!fixture.editor.CaptureKeyframe(nullptr, 5.0, Writes(fixture.store, 5.0, Camera(1.0))));
    QCOMPARE(fixture.Stack().count(), 0);
    QVERIFY(fixture.Take().isEmpty());
}

void TestSchemeEditor::aMoveIsRefusedOntoAHeldTimeOrFromAnEmptyOne_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    // The main line holds 0, 1 and 2, so moving 1 onto 2 would cost one of the two keyframes.
    QTest::newRow("onto a held time") << kMain << 1.0 << 2.0;
    // No keyframe sits at 1.5, and the one at 1 or 2 must not be taken in its place.
    QTest::newRow("from a time without a keyframe") << kMain << 1.5 << 3.0;
    QTest::newRow("in a scheme the store lacks") << QStringLiteral("无") << 1.0 << 3.0;
}

void TestSchemeEditor::aMoveIsRefusedOntoAHeldTimeOrFromAnEmptyOne()
{
    QFETCH(QString, scheme);
    QFETCH(double, from);
    QFETCH(double, to);
    EditorFixture fixture;
    QVERIFY(!fixture.editor.MoveKeyframe(scheme, from, to));
    QCOMPARE(fixture.Stack().count(), 0);
    QCOMPARE(Times(fixture.Scheme(kMain)), (QList<double>{0.0, 1.0, 2.0}));
    QVERIFY(fixture.Take().isEmpty());
}

void TestSchemeEditor::aMoveUndoesBackToItsTime()
{
    EditorFixture fixture;
    fixture.store.SetKeyframe(kMain, 1.0, Camera(3.0));
    QVERIFY(fixture.editor.MoveKeyframe(kMain, 1.0, 1.6));
    QCOMPARE(fixture.Stack().text(0), QStringLiteral("Move keyframe 1.0 s \u2192 1.6 s"));
    QVERIFY(fixture.Scheme(kMain).GetSchemeData().at(1.6) == Camera(3.0));
    fixture.editor.Undo();
    QCOMPARE(Times(fixture.Scheme(kMain)), (QList<double>{0.0, 1.0, 2.0}));
    QVERIFY(fixture.Scheme(kMain).GetSchemeData().at(1.0) == Camera(3.0));
    // Undo is told as a move with the two times swapped, not as a removal followed by a new
    // keyframe.
    QCOMPARE(fixture.Take(),
             (QStringList{QStringLiteral("moved 主线 1 1.6"), QStringLiteral("moved 主线 1.6 1")}));
}

void TestSchemeEditor::aDeletedKeyframeComesBackWithItsCamera()
{
    EditorFixture fixture;
    fixture.store.SetKeyframe(kMain, 2.0, Camera(5.0));
    // A time one thousandth off finds no keyframe, so a delete cannot hit a neighbour that is
    // merely close.
    QVERIFY(!fixture.editor.DeleteKeyframe(kMain, 2.001));
    QVERIFY(fixture.editor.DeleteKeyframe(kMain, 2.0));
    QCOMPARE(Times(fixture.Scheme(kMain)), (QList<double>{0.0, 1.0}));
    fixture.editor.Undo();
    QVERIFY(fixture.Scheme(kMain).GetSchemeData().at(2.0) == Camera(5.0));
    QCOMPARE(fixture.Take(),
             (QStringList{QStringLiteral("removed 主线 2"), QStringLiteral("set 主线 2")}));
}

void TestSchemeEditor::retimingReplacesTheKeyframesAsOneStep()
{
    EditorFixture fixture;
    // 10 m and then 30 m between the eyes: 1 s and 3 s at 10 m/s.
    fixture.store.SetKeyframes(kMain,
                               {{0.0, Camera(0.0)}, {5.0, Camera(10.0)}, {6.0, Camera(40.0)}});
    QVERIFY(fixture.editor.RetimeScheme(kMain, 10.0));
    QCOMPARE(Times(fixture.Scheme(kMain)), (QList<double>{0.0, 1.0, 4.0}));
    // The label gives the speed in km/h while the call takes metres per second: 10 * 3.6 = 36.0.
    QCOMPARE(fixture.Stack().text(0), QStringLiteral("Retime \"主线\" to 36.0 km/h"));
    fixture.editor.Undo();
    QCOMPARE(Times(fixture.Scheme(kMain)), (QList<double>{0.0, 5.0, 6.0}));
    // Retiming changes several times at once, yet one signal covers the whole scheme, both for the
    // edit and for its undo.
    QCOMPARE(fixture.Take(),
             (QStringList{QStringLiteral("replaced 主线"), QStringLiteral("replaced 主线")}));
}

void TestSchemeEditor::editsAndTheirUndoKeepEachKeyframeWhole_data()
{
    QTest::addColumn<EditorEdit>("edit");      // on the main line of kShapedFile
    QTest::addColumn<QByteArrayList>("saved"); // lines the save holds after it
    QTest::addColumn<QByteArrayList>("gone");  // and what it no longer holds

    // Members that belong to the keyframe at 5 s alone must leave the file together with it, while
    // the keyframe at 6 s keeps its own.
    QTest::newRow("delete") << EditorEdit([](RoamSchemeEditor &editor) {
        return editor.DeleteKeyframe(kMain, 5.0);
    }) << QByteArrayList{EasedLine("6")}
                            << QByteArrayList{R"("tag")", R"("lens")", "fieldOfView"};
    // The comma in the text that must be gone matters: "time": 5 without it would also match the
    // new "time": 5.5.
    QTest::newRow("move") << EditorEdit([](RoamSchemeEditor &editor) {
        return editor.MoveKeyframe(kMain, 5.0, 5.5);
    }) << QByteArrayList{TaggedLine("5.5"), EasedLine("6")}
                          << QByteArrayList{R"("time": 5,)"};
    // 10 m and then 30 m between the eyes at 10 m/s: 1 s and 4 s, where no keyframe was.
    QTest::newRow("retime") << EditorEdit([](RoamSchemeEditor &editor) {
        return editor.RetimeScheme(kMain, 10.0);
    }) << QByteArrayList{TaggedLine("1"), EasedLine("4")}
                            << QByteArrayList{R"("time": 5,)", R"("time": 6,)"};
}

void TestSchemeEditor::editsAndTheirUndoKeepEachKeyframeWhole()
{
    QFETCH(EditorEdit, edit);
    QFETCH(QByteArrayList, saved);
    QFETCH(QByteArrayList, gone);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shaped.json"));
    {
        // The inner block closes the file, and so writes it out in full, before the store loads
        // it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(kShapedFile) == kShapedFile.size());
    }
    EditorFixture fixture;
    fixture.store.SetFilePath(path);
    QVERIFY(fixture.store.Load());
    // Saved once before the edit, because the store lays the text out in its own way. Later saves
    // are compared with this one byte for byte; comparing them with the file as first written
    // would fail on layout and member order alone.
    QVERIFY(fixture.store.Save());
    const QByteArray original = ReadBytes(path);
    // Makes sure that the unknown members survive a plain load and save, so that a loss found
    // later is due to the edit or its undo.
    QVERIFY(original.contains(TaggedLine("5")));
    QVERIFY(original.contains(EasedLine("6")));

    QVERIFY(edit(fixture.editor));
    QVERIFY(fixture.store.Save());
    const QByteArray edited = ReadBytes(path);
    for (const QByteArray &line : saved)
        QVERIFY2(edited.contains(line), edited.constData());
    for (const QByteArray &text : gone)
        QVERIFY2(!edited.contains(text), text.constData());

    fixture.editor.Undo();
    QVERIFY(fixture.store.Save());
    QCOMPARE(ReadBytes(path), original);
    // Redo must give the same bytes as the first edit, and a second undo the same as the first. A
    // step that lost the extra members on its way back and forth would show up here.
    fixture.editor.Redo();
    QVERIFY(fixture.store.Save());
    QCOMPARE(ReadBytes(path), edited);
    fixture.editor.Undo();
    QVERIFY(fixture.store.Save());
    QCOMPARE(ReadBytes(path), original);
}

void TestSchemeEditor::retimingRefusesWhatCannotBeRetimed_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<double>("metresPerSecond");
    // The ramp holds one keyframe, so there is no stretch between two of them to work out a time
    // for.
    QTest::newRow("a single keyframe") << kRamp << 10.0;
    // The time of a stretch is its distance divided by the speed, which gives no usable time at 0.
    QTest::newRow("no speed") << kMain << 0.0;
    // Comparisons with NaN are false, so a test such as speed <= 0 would not catch this value by
    // itself.
    QTest::newRow("a speed that is no number") << kMain << qQNaN();
    QTest::newRow("a scheme the store lacks") << QStringLiteral("无") << 10.0;
}

void TestSchemeEditor::retimingRefusesWhatCannotBeRetimed()
{
    QFETCH(QString, scheme);
    QFETCH(double, metresPerSecond);
    EditorFixture fixture;
    QVERIFY(!fixture.editor.RetimeScheme(scheme, metresPerSecond));
    QCOMPARE(fixture.Stack().count(), 0);
    QVERIFY(fixture.Take().isEmpty());
}

void TestSchemeEditor::anAddedSchemeWithKeyframesIsInsertedAtItsRowAndUndoRemovesIt()
{
    EditorFixture fixture;
    const std::map<double, CameraPositionParam> keyframes = {{0.0, Camera(0.0)},
                                                             {4.0, Camera(50.0)}};
    // The name is taken by the fixture's second scheme.
    QVERIFY(!fixture.editor.AddSchemeWithKeyframes(kRamp, keyframes, 2));
    // A negative time is refused. The check below that the store has no such scheme shows that it
    // is not first created and then left without keyframes.
    QVERIFY(!fixture.editor.AddSchemeWithKeyframes(QStringLiteral("负"), {{-1.0, Camera(0.0)}}, 2));
    QVERIFY(fixture.Take().isEmpty());
    QVERIFY(!fixture.store.Item(QStringLiteral("负")));

    QVERIFY(fixture.editor.AddSchemeWithKeyframes(QStringLiteral("驾驶"), keyframes, 2));
    QCOMPARE(fixture.Take(), QStringList{QStringLiteral("inserted 驾驶 2")});
    QCOMPARE(fixture.Stack().text(0), QStringLiteral("Add scheme \"驾驶\" with 2 keyframe(s)"));
    fixture.editor.Undo();
    QVERIFY(!fixture.store.Item(QStringLiteral("驾驶")));
    fixture.editor.Redo();
    // Redo has to bring back the scheme's place as well as its keyframes: index 2, behind the two
    // of the fixture.
    QCOMPARE(fixture.store.IndexOf(QStringLiteral("驾驶")), 2);
    QCOMPARE(Times(fixture.Scheme(QStringLiteral("驾驶"))), (QList<double>{0.0, 4.0}));
    QCOMPARE(fixture.Take(),
             (QStringList{QStringLiteral("removed 驾驶 驾驶"), QStringLiteral("inserted 驾驶 2")}));
}

void TestSchemeEditor::aRemovedSchemeComesBackAtItsPlaceInTheStore()
{
    EditorFixture fixture;
    // Held from before the removal, to compare with what the store returns after the undo.
    const std::shared_ptr<CRoamScheme> pMain = fixture.store.Item(kMain);
    QVERIFY(!fixture.editor.RemoveScheme(QStringLiteral("无"), 0));
    QVERIFY(fixture.editor.RemoveScheme(kMain, 0));
    QCOMPARE(fixture.store.IndexOf(kMain), -1);
    QCOMPARE(fixture.Stack().text(0), QStringLiteral("Delete scheme \"主线\""));
    fixture.editor.Undo();
    QCOMPARE(fixture.store.IndexOf(kMain), 0);
    // The same scheme, not a copy: what a host holds of it stays valid.
    QCOMPARE(fixture.store.Item(kMain), pMain);
    QCOMPARE(fixture.Take(),
             (QStringList{QStringLiteral("removed 主线 主线"), QStringLiteral("inserted 主线 0")}));
}

void TestSchemeEditor::anInsertedSchemeIsRecordedOnlyWhileEditing()
{
    EditorFixture fixture;
    // CreateScheme already puts the scheme at the end of the store, index 2, but records no step.
    // InsertScheme is the call that makes the addition undoable.
    const std::shared_ptr<CRoamScheme> pNew = fixture.editor.CreateScheme();
    QVERIFY(pNew);
    QCOMPARE(fixture.store.IndexOf(pNew->GetName()), 2);
    QVERIFY(fixture.editor.InsertScheme(pNew, 2));
    // Already in the store: recording it tells nothing.
    QVERIFY(fixture.Take().isEmpty());
    // Undoing the recorded insertion takes the scheme out of the store, although it was
    // CreateScheme that had put it there.
    fixture.editor.Undo();
    QVERIFY(!fixture.store.Item(pNew->GetName()));

    fixture.editor.SetEditingEnabled(false);
    // Creating still works with editing off. It is the recording that is refused, so the scheme
    // stays in the store with no step that could remove it.
    const std::shared_ptr<CRoamScheme> pOther = fixture.editor.CreateScheme();
    QVERIFY(!fixture.editor.InsertScheme(pOther, 2));
    QCOMPARE(fixture.Stack().count(), 0);
    // Removes at once and without a step, so it also works while editing is off.
    fixture.editor.RemoveSchemeNow(pOther->GetName());
    QVERIFY(!fixture.store.Item(pOther->GetName()));
}

void TestSchemeEditor::renamingRecordsAStepAndRefusesATakenName()
{
    EditorFixture fixture;
    // The two failures have different results: a name another scheme holds is refused, while a
    // scheme the store does not know is reported as missing even though the new name is free.
    // Neither sends a signal.
    QCOMPARE(fixture.editor.RenameScheme(kMain, kRamp),
             RoamSchemeEditor::RenameResult::NameRefused);
    QCOMPARE(fixture.editor.RenameScheme(QStringLiteral("无"), QStringLiteral("新")),
             RoamSchemeEditor::RenameResult::NoScheme);
    QVERIFY(fixture.Take().isEmpty());
    QCOMPARE(fixture.editor.RenameScheme(kMain, QStringLiteral("主线二")),
             RoamSchemeEditor::RenameResult::Renamed);
    QCOMPARE(fixture.Stack().text(0), QStringLiteral("Rename scheme \"主线\" to \"主线二\""));
    fixture.editor.Undo();
    QVERIFY(fixture.store.Item(kMain));
    QCOMPARE(fixture.Take(), (QStringList{QStringLiteral("renamed 主线 主线二"),
                                          QStringLiteral("renamed 主线二 主线")}));
}

void TestSchemeEditor::aRenameWithEditingOffRecordsNothing()
{
    EditorFixture fixture;
    fixture.editor.SetEditingEnabled(false);
    // Unlike moving or deleting a keyframe, a rename is carried out with editing off. The signal
    // is sent all the same, so listeners can follow the name; just the undo step is left out.
    QCOMPARE(fixture.editor.RenameScheme(kMain, QStringLiteral("主线二")),
             RoamSchemeEditor::RenameResult::Renamed);
    QCOMPARE(fixture.Stack().count(), 0);
    QCOMPARE(fixture.Take(), QStringList{QStringLiteral("renamed 主线 主线二")});
}

void TestSchemeEditor::aLoadDropsTheSteps()
{
    EditorFixture fixture;
    QVERIFY(fixture.editor.MoveKeyframe(kMain, 2.0, 4.0));
    // Makes the next load fail. The schemes are then still the ones the steps were recorded on, so
    // the steps have to stay.
    fixture.store.loadResult = false;
    QVERIFY(!fixture.editor.Load());
    QCOMPARE(fixture.Stack().count(), 1);
    fixture.store.loadResult = true;
    QVERIFY(fixture.editor.Load());
    // After a successful load the steps would describe keyframes as they were before it, so
    // undoing them could write old data over what was loaded.
    QCOMPARE(fixture.Stack().count(), 0);
}

// Runs on a plain QCoreApplication, so tests added here must not create widgets.
QTEST_GUILESS_MAIN(TestSchemeEditor)
#include "tst_schemeeditor.moc"
