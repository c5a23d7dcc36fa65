// SPDX-License-Identifier: BSD-3-Clause
#include "Editing/KeyframeEdits.h"
#include "Inspector/InspectorValues.h"
#include "Inspector/KeyframeInspector.h"
#include "RoamWidgetUtils.h"
#include "Scene/RoadModel.h"
#include "TestSupport.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolTip>
#include <QUndoStack>
#include <QtTest>

#include <cmath>

using quilo::CameraPositionParam;
using quilo::KeyframeInterpolation;
using roamhost::KeyframeEdits;
using roamhost::KeyframeInspector;
using roamhost::KeyframeRef;
using roamhost::KeyframeState;

// QTest carries the CameraPositionParam column of typedValueIsOneUndoStep_data through Qt's
// meta-type system, so addColumn and QFETCH need the type declared here, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(CameraPositionParam)

namespace {

using Content = std::map<QString, std::map<double, quilo::KeyframeRecord>>;

// A straight road east along y = 0 from x = 0 to 1000, level at 100 m.
scene::RoadProject StraightRoad()
{
    scene::RoadProject project;
    scene::Road road;
    road.name = QStringLiteral("Main");
    road.centreline = {{0, 0}, {1000, 0}};
    // One profile point is enough for a level road: the round trip rows count on 100 m at x = 10,
    // 250 and 400 alike.
    road.profile = {{0.0, 100.0}};
    // BuildPlan has to run before push_back, because the project takes a copy of the road and
    // would not see anything worked out on the local one later.
    scene::BuildPlan(road);
    project.roads.push_back(road);
    return project;
}

// Scheme "A": eyes 3 m left of the road, 5 m above it, looking 60 m ahead.
struct Stage
{
    // The inspector is handed a pointer to edits. That member is declared before it, so it is
    // already constructed here and is destroyed after the inspector.
    Stage() : inspector(&edits)
    {
        store.AddScheme(QStringLiteral("A"));
        for (double time : {0.0, 4.0, 8.0}) {
            // Gives eyes at x = 100, 200 and 300 for the times 0, 4 and 8. The figures expected
            // throughout the tests follow from this line, for example eye x 200.000 and target x
            // 260.000 at 4 s.
            const double x = 100.0 + time * 25.0;
            store.SetKeyframe(QStringLiteral("A"), time,
                              {{x, 3, 105}, {x + 60, 3, 104}, {0, 0, 1}});
        }
        // Edits land on the stage's own stack, so a test can count its steps from zero. The lambda
        // captures this, which ties edits to this one Stage object.
        edits.SetStackSource([this] { return &stack; });
        inspector.SetRoadProject(&road);
        inspector.resize(300, 600);
    }
    Content Records() const
    {
        // A snapshot of the whole store, by scheme name and then by time. Tests compare two of
        // them with ==, so a change to a keyframe other than the edited one shows up as well.
        std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
        store.Items(schemes);
        Content content;
        for (const auto &pScheme : schemes)
            content[pScheme->GetName()] = pScheme->GetKeyframeRecords();
        return content;
    }
    QLineEdit *Field(const char *name) const
    {
        // Finds the field by its object name, whichever layout holds it. An unknown name gives
        // null, and apart from showsTheNumbersOfOneKeyframe the tests use the result unchecked, so
        // a renamed field must be renamed here too.
        return inspector.findChild<QLineEdit *>(QLatin1String(name));
    }
    // Types text into a field and leaves it, as Tab does.
    void Type(const char *name, const QString &text)
    {
        QLineEdit *pField = Field(name);
        pField->setText(text);
        // setText emits neither textEdited nor editingFinished, so the end of typing has to be
        // signalled by hand. The inspector takes the value on this signal.
        emit pField->editingFinished();
    }
    KeyframeState State(double time) const
    {
        // The result is dereferenced without a check, so time must be that of a keyframe that
        // exists; in this stage that means 0, 4 or 8 unless a test has moved one.
        return *KeyframeEdits::StateOf(QStringLiteral("A"), time);
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The store has to be there before the constructor fills it, and the inspector, which
    // points to road and edits, has to go first.
    testsupport::ScopedStore store;
    scene::RoadProject road = StraightRoad();
    QUndoStack stack;
    KeyframeEdits edits;
    KeyframeInspector inspector;
};

} // namespace

// The keyframe inspector: the numbers of one or several keyframes, typed values as undo steps.
class TestKeyframeInspector : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void roadPlaceRoundTrip_data();
    void roadPlaceRoundTrip();
    void showsTheNumbersOfOneKeyframe();
    void typedValueIsOneUndoStep_data();
    void typedValueIsOneUndoStep();
    void chainageOffsetAndHeightMoveTheCameraAlongTheRoad_data();
    void chainageOffsetAndHeightMoveTheCameraAlongTheRoad();
    void refusedValuesPutTheFieldBack_data();
    void refusedValuesPutTheFieldBack();
    void timePastTheReachIsRefusedWithTheReach();
    void severalKeyframesShowWhatTheyShareAndTakeOneValueForAll();
    void interpolationIsChosenForAll();
    void withoutKeyframesOrWhilePlayingNothingCanBeTyped();
};

void TestKeyframeInspector::cleanup()
{
    // Playing is state shared by the whole process, and the last test switches it on without
    // switching it off. Qt runs cleanup after each test function and data row, also when a check
    // has failed, so the next one starts with editing possible.
    quilo::RoamWidgetUtils::SetPlaying(false);
    VERIFY_NO_WINDOW_LEFT();
}

void TestKeyframeInspector::roadPlaceRoundTrip_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    QTest::addColumn<double>("chainage");
    QTest::addColumn<double>("offset"); // left positive
    QTest::addColumn<double>("height");
    // On this road the sums are easy: chainage equals x, offset equals y and height is z less 100.
    // The point (400, 3.5, 106) therefore lies at chainage 400, 3.5 m to the left and 6 m up.
    QTest::newRow("on the centreline") << 250.0 << 0.0 << 100.0 << 250.0 << 0.0 << 0.0;
    QTest::newRow("left and above") << 400.0 << 3.5 << 106.0 << 400.0 << 3.5 << 6.0;
    QTest::newRow("right and below") << 10.0 << -20.0 << 90.0 << 10.0 << -20.0 << -10.0;
}

void TestKeyframeInspector::roadPlaceRoundTrip()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);
    QFETCH(double, chainage);
    QFETCH(double, offset);
    QFETCH(double, height);
    const scene::RoadProject project = StraightRoad();
    const auto place = roamhost::RoadPlaceOf(project, {x, y, z});
    // A failed QVERIFY returns from the test, so place may be dereferenced from here on.
    QVERIFY(place);
    QCOMPARE(place->road, 0);
    QVERIFY(std::abs(place->chainage - chainage) < 1e-9);
    QVERIFY(std::abs(place->offset - offset) < 1e-9);
    QVERIFY(std::abs(place->height - height) < 1e-9);
    // The way back from chainage, offset and height must land on the starting point, or a camera
    // would creep a little with each edit made through the road fields.
    const auto back = roamhost::PointAt(project, *place);
    QVERIFY(back && roamhost::Distance(*back, {x, y, z}) < 1e-9);
    // Without a road there is no place to tell, and the result is empty rather than a place of
    // zeros.
    QVERIFY(!roamhost::RoadPlaceOf(scene::RoadProject(), {x, y, z}));
}

void TestKeyframeInspector::showsTheNumbersOfOneKeyframe()
{
    Stage stage;
    stage.inspector.SetKeyframes({{QStringLiteral("A"), 4.0}});
    QCOMPARE(stage.inspector.findChild<QLabel *>(QStringLiteral("inspectorHeading"))->text(),
             QStringLiteral("A at 4.000 s"));
    // Lengths and times show three decimals, the field of view one and the eases two. The height
    // is the eye's 105 less the road's 100. Stage sets no attributes, so 45.0, 0.00, 0.00 and
    // Smooth are the defaults.
    const std::pair<const char *, const char *> expected[] = {
        {"timeField", "4.000"},      {"eyeXField", "200.000"},     {"eyeYField", "3.000"},
        {"eyeZField", "105.000"},    {"targetXField", "260.000"},  {"targetYField", "3.000"},
        {"targetZField", "104.000"}, {"chainageField", "200.000"}, {"offsetField", "3.000"},
        {"heightField", "5.000"},    {"fieldOfViewField", "45.0"}, {"easeInField", "0.00"},
        {"easeOutField", "0.00"}};
    for (const auto &[name, text] : expected) {
        // Checked first so that a missing field fails with its name instead of crashing on text().
        QVERIFY2(stage.Field(name), name);
        QCOMPARE(stage.Field(name)->text(), QLatin1String(text));
        QVERIFY(!stage.Field(name)->isReadOnly());
    }
    QCOMPARE(
        stage.inspector.findChild<QComboBox *>(QStringLiteral("interpolationField"))->currentText(),
        QStringLiteral("Smooth"));
}

void TestKeyframeInspector::typedValueIsOneUndoStep_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<CameraPositionParam>("camera"); // of the keyframe at 4 s afterwards
    QTest::addColumn<double>("fieldOfView");
    QTest::addColumn<double>("easeIn");
    // What Stage stores at 4 s: x = 100 + 4 * 25 = 200, with the target 60 m further on. Each row
    // changes one number of it or one attribute, and the test checks the others too, so an edit
    // that spills over fails.
    const CameraPositionParam start{{200, 3, 105}, {260, 3, 104}, {0, 0, 1}};
    CameraPositionParam eyeZ = start;
    eyeZ.eye.z = 112.25;
    CameraPositionParam targetX = start;
    targetX.target.x = 255.5;
    QTest::newRow("eye z") << QStringLiteral("eyeZField") << QStringLiteral("112.25") << eyeZ
                           << 45.0 << 0.0;
    QTest::newRow("target x") << QStringLiteral("targetXField") << QStringLiteral("255.5")
                              << targetX << 45.0 << 0.0;
    QTest::newRow("field of view")
        << QStringLiteral("fieldOfViewField") << QStringLiteral("62.5") << start << 62.5 << 0.0;
    QTest::newRow("ease in") << QStringLiteral("easeInField") << QStringLiteral("1") << start
                             << 45.0 << 1.0;
}

void TestKeyframeInspector::typedValueIsOneUndoStep()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(CameraPositionParam, camera);
    QFETCH(double, fieldOfView);
    QFETCH(double, easeIn);
    Stage stage;
    stage.inspector.SetKeyframes({{QStringLiteral("A"), 4.0}});
    const Content before = stage.Records();

    stage.Type(field.toLatin1().constData(), text);

    QCOMPARE(stage.stack.count(), 1);
    const KeyframeState after = stage.State(4.0);
    // An exact comparison works because 112.25 and 255.5 have exact binary forms. Typed values
    // such as 0.1 would need more care where the expected value is computed.
    QVERIFY(after.camera == camera);
    QCOMPARE(after.attributes.fieldOfView, fieldOfView);
    QCOMPARE(after.attributes.easeIn, easeIn);
    const Content edited = stage.Records();
    stage.stack.undo();
    QVERIFY(stage.Records() == before);
    // Undo works on the store, so the inspector is told to read it again before the field is
    // checked. In the eye z row this takes the text from 112.25 back to 105.000.
    stage.inspector.Refresh();
    QCOMPARE(stage.Field("eyeZField")->text(), QStringLiteral("105.000"));
    stage.stack.redo();
    QVERIFY(stage.Records() == edited);
    // Leaving the field again without typing is no second step.
    emit stage.Field(field.toLatin1().constData())->editingFinished();
    QCOMPARE(stage.stack.count(), 1);
}

void TestKeyframeInspector::chainageOffsetAndHeightMoveTheCameraAlongTheRoad_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPointF>("shift"); // of eye and target together: (along x, across y)
    QTest::addColumn<double>("lift");
    // The shifts are the typed value less the one shown at 4 s: 350 - 200 = 150 along the road,
    // -1.75 - 3 = -4.75 across it and 1.2 - 5 = -3.8 in height.
    QTest::newRow("chainage") << QStringLiteral("chainageField") << QStringLiteral("350")
                              << QPointF(150, 0) << 0.0;
    QTest::newRow("offset") << QStringLiteral("offsetField") << QStringLiteral("-1.75")
                            << QPointF(0, -4.75) << 0.0;
    QTest::newRow("height") << QStringLiteral("heightField") << QStringLiteral("1.2")
                            << QPointF(0, 0) << -3.8;
}

void TestKeyframeInspector::chainageOffsetAndHeightMoveTheCameraAlongTheRoad()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QPointF, shift);
    QFETCH(double, lift);
    Stage stage;
    stage.inspector.SetKeyframes({{QStringLiteral("A"), 4.0}});
    const KeyframeState before = stage.State(4.0);

    stage.Type(field.toLatin1().constData(), text);

    const KeyframeState after = stage.State(4.0);
    // Eye and target must move by the same vector. Moving the eye alone would turn the camera as
    // well as shift it.
    const roamhost::Vec3 expectedShift(shift.x(), shift.y(), lift);
    QVERIFY(roamhost::Distance(roamhost::Vec3(after.camera.eye),
                               roamhost::Vec3(before.camera.eye) + expectedShift)
            < 1e-9);
    QVERIFY(roamhost::Distance(roamhost::Vec3(after.camera.target),
                               roamhost::Vec3(before.camera.target) + expectedShift)
            < 1e-9);
    QCOMPARE(stage.stack.count(), 1);
    // The field is rewritten with its three decimals after the edit, so "350" comes back as
    // 350.000 and "1.2" as 1.200 in the default locale.
    QCOMPARE(stage.Field(field.toLatin1().constData())->text(),
             QLocale().toString(text.toDouble(), 'f', 3));
}

void TestKeyframeInspector::refusedValuesPutTheFieldBack_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // afterwards
    // The bounds on both sides of a field are tried: 180 degrees is already too wide, and an ease
    // must lie from 0 to 1, where 1 itself is accepted by the "ease in" row of
    // typedValueIsOneUndoStep.
    QTest::newRow("field of view of 180")
        << QStringLiteral("fieldOfViewField") << QStringLiteral("180") << QStringLiteral("45.0");
    QTest::newRow("ease beyond 1")
        << QStringLiteral("easeOutField") << QStringLiteral("1.5") << QStringLiteral("0.00");
    QTest::newRow("negative ease")
        << QStringLiteral("easeInField") << QStringLiteral("-0.1") << QStringLiteral("0.00");
    QTest::newRow("not a number") << QStringLiteral("eyeXField") << QStringLiteral("abc")
                                  << QStringLiteral("200.000");
    QTest::newRow("far off any map")
        << QStringLiteral("eyeXField") << QStringLiteral("1e12") << QStringLiteral("200.000");
    // Stage has a keyframe at 8 s. Moving the one at 4 s there would put two on one time, which a
    // map keyed by time cannot hold.
    QTest::newRow("time of another keyframe")
        << QStringLiteral("timeField") << QStringLiteral("8") << QStringLiteral("4.000");
    QTest::newRow("negative time")
        << QStringLiteral("timeField") << QStringLiteral("-2") << QStringLiteral("4.000");
}

void TestKeyframeInspector::refusedValuesPutTheFieldBack()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    Stage stage;
    stage.inspector.SetKeyframes({{QStringLiteral("A"), 4.0}});
    const Content before = stage.Records();

    stage.Type(field.toLatin1().constData(), text);

    QCOMPARE(stage.Field(field.toLatin1().constData())->text(), shown);
    // A refusal must not leave an empty step behind either, or the user's next undo would seem to
    // do nothing.
    QCOMPARE(stage.stack.count(), 0);
    QVERIFY(stage.Records() == before);
}

void TestKeyframeInspector::timePastTheReachIsRefusedWithTheReach()
{
    Stage stage;
    stage.inspector.SetKeyframes({{QStringLiteral("A"), 4.0}});
    // The reason for the refusal is given in a tool tip, so the inspector has to be a real window
    // on screen before the value is typed.
    stage.inspector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stage.inspector));
    // QToolTip has one text for the whole application; one left over from elsewhere would spoil
    // the comparison below.
    QToolTip::hideText();
    const Content before = stage.Records();

    stage.Type("timeField", QStringLiteral("90000"));

    QCOMPARE(stage.Field("timeField")->text(), QStringLiteral("4.000"));
    QVERIFY(stage.Records() == before);
    // The tip need not be up when Type returns, so the check is repeated until it matches or times
    // out. The limit is asked from RoamWidgetUtils and not written out, and 90000 has to stay
    // beyond it.
    QTRY_COMPARE(QToolTip::text(),
                 QStringLiteral("The time must be from 0 to %1 s.")
                     .arg(QLocale().toString(quilo::RoamWidgetUtils::GetLatestTime(), 'f', 2)));
    QToolTip::hideText();
    // hideText takes the tip away after a short delay. Without the wait the last check could still
    // read the old text.
    QTRY_VERIFY(QToolTip::text().isEmpty());
    // Refused for another reason, it says nothing of the reach.
    stage.Type("timeField", QStringLiteral("8"));
    QCOMPARE(stage.Field("timeField")->text(), QStringLiteral("4.000"));
    QVERIFY(QToolTip::text().isEmpty());
}

void TestKeyframeInspector::severalKeyframesShowWhatTheyShareAndTakeOneValueForAll()
{
    Stage stage;
    stage.inspector.SetKeyframes({{QStringLiteral("A"), 0.0}, {QStringLiteral("A"), 8.0}});
    QCOMPARE(stage.inspector.findChild<QLabel *>(QStringLiteral("inspectorHeading"))->text(),
             QStringLiteral("2 keyframe(s)"));
    // The eyes are at x = 100 and 300, so eye x and chainage have no common value and stay empty.
    // Eye z and height are the same for both keyframes and are shown as for one.
    QCOMPARE(stage.Field("eyeXField")->text(), QString());
    QCOMPARE(stage.Field("eyeXField")->placeholderText(), QStringLiteral("mixed"));
    QCOMPARE(stage.Field("chainageField")->text(), QString());
    QCOMPARE(stage.Field("eyeZField")->text(), QStringLiteral("105.000"));
    QCOMPARE(stage.Field("heightField")->text(), QStringLiteral("5.000"));
    QVERIFY(stage.Field("timeField")->isReadOnly()); // two keyframes cannot share one time

    stage.Type("eyeXField", QStringLiteral("-7"));

    // Both keyframes change in a single step, and the one at 4 s, which is not selected, keeps its
    // 200.
    QCOMPARE(stage.stack.count(), 1);
    QCOMPARE(stage.State(0.0).camera.eye.x, -7.0);
    QCOMPARE(stage.State(8.0).camera.eye.x, -7.0);
    QCOMPARE(stage.State(4.0).camera.eye.x, 200.0);
    QCOMPARE(stage.Field("eyeXField")->text(), QStringLiteral("-7.000"));
    stage.stack.undo();
    // One undo gives each keyframe its own former value back, 100 and 300, not a common one.
    QCOMPARE(stage.State(0.0).camera.eye.x, 100.0);
    QCOMPARE(stage.State(8.0).camera.eye.x, 300.0);
}

void TestKeyframeInspector::interpolationIsChosenForAll()
{
    Stage stage;
    stage.inspector.SetKeyframes({{QStringLiteral("A"), 0.0}, {QStringLiteral("A"), 4.0}});
    auto *pBox = stage.inspector.findChild<QComboBox *>(QStringLiteral("interpolationField"));
    QCOMPARE(pBox->currentText(), QStringLiteral("Smooth"));
    pBox->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test sends it. Index 2 is Hold, as the checks below show.
    emit pBox->activated(2);
    QCOMPARE(stage.stack.count(), 1);
    QVERIFY(stage.State(0.0).attributes.interpolation == KeyframeInterpolation::Hold);
    QVERIFY(stage.State(4.0).attributes.interpolation == KeyframeInterpolation::Hold);
    QVERIFY(stage.State(8.0).attributes.interpolation == KeyframeInterpolation::Smooth);
    // Mixed: no choice shown.
    stage.inspector.SetKeyframes({{QStringLiteral("A"), 4.0}, {QStringLiteral("A"), 8.0}});
    // The keyframe at 4 s is now Hold and the one at 8 s still Smooth.
    QCOMPARE(pBox->currentIndex(), -1);
}

void TestKeyframeInspector::withoutKeyframesOrWhilePlayingNothingCanBeTyped()
{
    Stage stage;
    stage.inspector.SetEmptyText(QStringLiteral("Nothing here"));
    QCOMPARE(stage.inspector.findChild<QLabel *>(QStringLiteral("inspectorHeading"))->text(),
             QStringLiteral("Nothing here"));
    QVERIFY(!stage.inspector.isEnabled());
    QCOMPARE(stage.Field("eyeXField")->text(), QString());
    // A keyframe that is gone shows as none.
    stage.inspector.SetKeyframes({{QStringLiteral("A"), 5.0}});
    QVERIFY(!stage.inspector.isEnabled());

    // Playback is switched on before the keyframe is set, so the inspector fills its fields with
    // playing already in force.
    quilo::RoamWidgetUtils::SetPlaying(true);
    stage.inspector.SetKeyframes({{QStringLiteral("A"), 4.0}});
    QVERIFY(stage.Field("eyeXField")->isReadOnly());
    // setText gets through to a read-only field too, so this also shows that the edit itself is
    // refused, not just the keyboard input.
    stage.Type("eyeXField", QStringLiteral("1"));
    QCOMPARE(stage.stack.count(), 0);
    QCOMPARE(stage.State(4.0).camera.eye.x, 200.0);
}

QTEST_MAIN(TestKeyframeInspector)
#include "tst_keyframeinspector.moc"
