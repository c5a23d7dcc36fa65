// SPDX-License-Identifier: BSD-3-Clause
#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "RoamPanel.h"
#include "RoamPanelEvent.h"
#include "RoamSchemeManagerPage.h"
#include "RoamTreeItem.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"

#include <QuiloRoam/RoamSchemeManager.h>
#include <pelta/DebugMessageMgr.h>

#include <QFile>
#include <QPushButton>
#include <QRubberBand>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUndoStack>
#include <QtTest>

#include <functional>

using namespace quilo;

namespace {

using Selection = std::map<QString, std::vector<double>>;

// Fixture::Row reads this role to find a scheme's item. It must stay the role under which the tree
// items keep their scheme name, or Row finds nothing and Marker returns null.
constexpr int kSchemeNameRole = Qt::UserRole + 1;
// The look of a selected marker, inside its outline.
constexpr QColor kSelectedFill(255, 170, 0);
// The expected centre colour of a marker that is not selected.
constexpr QColor kMarkerBlue(82, 145, 221);

// Counts the selection broadcasts and what the selection was at each.
class SelectionHandler : public RoamPanelEventHandlerBase
{
public:
    // Writes the keyframe a capture asks for, as a host writes its view's camera.
    bool CreateKeyFrame(CRoamScheme *pRoamScheme, double time) override
    {
        // The capture stores a default camera, because the tests that capture look only at the
        // keyframe's time. The store's own result is passed back, so a refused write is reported
        // as refused.
        return CRoamSchemeManager::GetInstance()->SetKeyframe(pRoamScheme->GetName(), time,
                                                              CameraPositionParam());
    }
    // Reads the selection from inside the broadcast, so a change has to be in place before it is
    // announced. A broadcast sent too early would record the old selection here.
    bool OnKeyframeSelectionChanged() override
    {
        // Appends without comparing with the entry before, so a broadcast sent twice for one
        // change shows up as two entries.
        seen.push_back(RoamWidgetUtils::GetSelectedKeyframes());
        return true;
    }
    // One entry for each broadcast, oldest first. The size is the number of broadcasts and back()
    // is the selection last announced; back() needs at least one broadcast before it.
    std::vector<Selection> seen;
};

// P with keyframes at 1, 2, 3 and 7.5 s, Q at 0.5, 1.1 and 2 s, R without keyframes: a host window
// with the roam panel, editing on unless asked otherwise, P current.
class Fixture
{
public:
    // The store is filled before the panel opens, so the panel starts with all three schemes. With
    // editing false the setting is left as it is found, so those tests also rely on editing being
    // off at the start.
    explicit Fixture(bool editing = true)
    {
        store.AddScheme(QStringLiteral("P"), {1.0, 2.0, 3.0, 7.5});
        store.AddScheme(QStringLiteral("Q"), {0.5, 1.1, 2.0});
        store.AddScheme(QStringLiteral("R"));
        // A fixed size, because the tests work in pixels of the laid-out chart.
        host.Window().resize(1000, 400);
        host.Window().show();
        RoamWidgetUtils::ShowRoamPanel(&document);
        panel = RoamWidgetUtils::GetRoamPanel();
        if (editing)
            RoamWidgetUtils::SetKeyframeEditingEnabled(true);
        // The handler is added after the panel is open and editing is set, so nothing broadcast
        // during the set-up gets into seen. A test that counts entries counts its own changes
        // only.
        RoamWidgetUtils::GetRoamPanelEvent()->AddHandler(&handler);
        // Kept in a member instead of checked here: a failing QVERIFY only returns from the
        // function it stands in, so in a constructor the test would carry on.
        exposed = QTest::qWaitForWindowExposed(&host.Window());
    }

    CKeyframeManagerPage *Page() const { return panel->findChild<CKeyframeManagerPage *>(); }
    QStandardItemModel *Model() const
    {
        return panel->findChild<CRoamSchemeManagerPage *>()->GetTreeModel();
    }
    // Walks the top-level items and compares the stored scheme name. An item of another class
    // fails the cast and is passed over; the result is null when no item has the name.
    CGanttChartRowWidget *Row(const QString &name) const
    {
        for (int i = 0; i < Model()->rowCount(); ++i) {
            auto *pItem = dynamic_cast<CRoamTreeItem *>(Model()->item(i));
            if (pItem && pItem->data(kSchemeNameRole).toString() == name)
                return pItem->GetGanttChartRowWidget();
        }
        return nullptr;
    }
    // Looks the marker up anew at each call, by the time the keyframe has now. After a move the
    // old time no longer finds it, and null is returned.
    CKeyframeWidget *Marker(const QString &name, double time) const
    {
        CGanttChartRowWidget *pRow = Row(name);
        return pRow ? pRow->FindKeyframeWidget(time) : nullptr;
    }
    // The chart as it shows, the markers on their rows.
    QImage Grab() const { return Page()->GetGanttChartWidget()->grab().toImage(); }
    // The centre of a marker in the chart's coordinates.
    QPoint Centre(const QString &name, double time) const
    {
        // The keyframe must exist, as the marker is used without a null check. Going through mapTo
        // gives the position that matches the image from Grab, however deep the marker is nested
        // below the chart.
        CKeyframeWidget *pMarker = Marker(name, time);
        return pMarker->mapTo(Page()->GetGanttChartWidget(), pMarker->rect().center());
    }
    QUndoStack *Stack() const { return RoamWidgetUtils::GetUndoStack(); }
    CGanttChartWidget *Chart() const { return Page()->GetGanttChartWidget(); }
    // A point of the chart: x at time, y in the middle of the scheme's row.
    QPoint At(double time, const QString &name) const
    {
        // Works at zoom 1.0, so the chart must be at that zoom for the point to match what it
        // shows. The scheme must have a row.
        return QPoint(RoamWidgetUtils::GetTimeLocalPosition(time, 1.0f),
                      Row(name)->geometry().center().y());
    }
    // Every keyframe the store holds, by scheme.
    Selection Keyframes() const
    {
        std::vector<std::shared_ptr<CRoamScheme>> schemes;
        store.Items(schemes);
        // An entry is made only when a keyframe is added, so a scheme without keyframes does not
        // appear. That is why R is absent from the expected values. The times keep the order in
        // which the scheme holds them.
        Selection keyframes;
        for (const auto &pScheme : schemes) {
            for (const auto &keyframe : pScheme->GetSchemeData())
                keyframes[pScheme->GetName()].push_back(keyframe.first);
        }
        return keyframes;
    }
    // The store's document as Save writes it.
    QByteArray Json() const
    {
        // The directory is deleted with this object when the method returns, so the file is read
        // before then and the store must not go on pointing into it.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("schemes.json"));
        // The path is set just for this one save and reset straight after, so that no later save
        // goes to the temporary file.
        store.SetFilePath(path);
        store.Save();
        store.SetFilePath(QString());
        QFile file(path);
        // An empty array when the file cannot be opened.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Members are built in this order and destroyed in reverse: the host window exists before the
    // store and the document, and outlives both.
    testsupport::ScopedHostWindow host;
    // Mutable because Keyframes and Json are const for their callers, yet Json has to set the path
    // and save.
    mutable testsupport::ScopedStore store;
    testsupport::OpenUiDocument document;
    SelectionHandler handler;
    // Looked up after ShowRoamPanel has run. The fixture only points to it and does not delete it.
    CRoamPanel *panel = nullptr;
    // Whether the window came up in time. A test that depends on real pixels or on the layout of
    // the rows checks it first.
    bool exposed = false;
};

const QString P = QStringLiteral("P");
const QString Q = QStringLiteral("Q");
const QString R = QStringLiteral("R");

using Edit = std::function<void(Fixture &)>;

// A tick time at zoom 1.0 as a marker's release computes it (float widened).
double Tick(int n)
{
    // 0.2f widened to double is about 0.200000003, so Tick(7) is about 1.40000002 and not 1.4.
    // Selections are compared with ==, which is exact for doubles, so an expected time must come
    // from the same arithmetic and not from a rounded literal.
    return n * double(0.2f);
}

// Pixels to the right of time at zoom 1.0.
int PixelsTo(double from, double to)
{
    // A difference of two positions, so any offset of time zero from the left edge cancels out. It
    // is negative when to lies before from, which gives a drag to the left.
    return RoamWidgetUtils::GetTimeLocalPosition(to, 1.0f)
           - RoamWidgetUtils::GetTimeLocalPosition(from, 1.0f);
}

// One step of a click sequence: the marker, named by its scheme and time, and the keys held during
// the click.
struct Click
{
    QString scheme;
    double time;
    Qt::KeyboardModifiers modifiers;
};
using Clicks = QList<Click>;

void ClickOn(CKeyframeWidget *marker, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Press and release fall on the same point, so this is a click without any drag. The marker
    // must not be null.
    QTest::mouseClick(marker, Qt::LeftButton, modifiers, marker->rect().center());
}

void Send(QWidget *widget, QEvent::Type type, const QPoint &globalPos, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers modifiers)
{
    // Qt's convention: a move is caused by no button, while buttons holds the state after the
    // event. A release of the only button therefore passes NoButton in buttons.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // The local position is worked out from the global one at each call. It stays right when an
    // earlier move has shifted the widget under the pointer.
    QMouseEvent event(type, widget->mapFromGlobal(globalPos), globalPos, button, buttons,
                      modifiers);
    // Delivers the event directly and returns once the widget has handled it, so the effect can be
    // checked on the next line.
    QApplication::sendEvent(widget, &event);
}

// Presses the left button on the marker, moves it dx pixels; the release is left to the caller.
void PressAndMove(CKeyframeWidget *marker, int dx)
{
    // Both events count from this global point, so dx is the distance the pointer travels,
    // whatever the marker does meanwhile.
    const QPoint start = marker->mapToGlobal(marker->rect().center());
    Send(marker, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::NoModifier);
    Send(marker, QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton, Qt::NoModifier);
}

// Drags a marker dx pixels with the left button and drops it.
void Drag(CKeyframeWidget *marker, int dx)
{
    // Taken before the move. The marker may follow the pointer, and its centre afterwards would
    // already include dx, so the release would land at twice the distance.
    const QPoint end = marker->mapToGlobal(marker->rect().center()) + QPoint(dx, 0);
    PressAndMove(marker, dx);
    Send(marker, QEvent::MouseButtonRelease, end, Qt::NoButton, Qt::NoModifier);
}

// Presses at from (chart coordinates) on the row or chart there, moves through the middle to
// to and releases there.
void DragBox(const Fixture &f, const QPoint &from, const QPoint &to,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The deepest child at the press point, as a real press would find it. On bare chart there is
    // none, and the chart itself takes the events.
    QWidget *target = f.Chart()->childAt(from);
    if (!target)
        target = f.Chart();
    const QPoint start = f.Chart()->mapToGlobal(from);
    const QPoint end = f.Chart()->mapToGlobal(to);
    // All events go to the widget that took the press, even when the pointer has left it, just as
    // Qt keeps the mouse with the pressed widget until the release.
    Send(target, QEvent::MouseButtonPress, start, Qt::LeftButton, modifiers);
    // With equal points no move is sent, which leaves a bare press and release. The row about a
    // press and release in one place relies on this.
    if (end != start) {
        // The stop halfway gives the box an intermediate size, so it has to be resized at least
        // once before the release.
        Send(target, QEvent::MouseMove, (start + end) / 2, Qt::LeftButton, modifiers);
        Send(target, QEvent::MouseMove, end, Qt::LeftButton, modifiers);
    }
    Send(target, QEvent::MouseButtonRelease, end, Qt::NoButton, modifiers);
}

} // namespace

// These types are columns of the data tables, and addColumn and QFETCH need them known to the
// meta-type system. The macro specialises a Qt template, so it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Selection)
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Clicks)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class TestKeyframeSelection : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared here. A slot whose name ends in _data
    // is no test of its own: it fills the table for the slot it is named after, which then runs
    // once per row with a new Fixture.
    void withoutAPanelNothingIsSelectedAndSettingIsRefused();
    void withEditingOffNothingIsSelectedAndSettingIsRefused();
    void settingSkipsUnknownKeyframes_data();
    void settingSkipsUnknownKeyframes();
    void everyChangeIsBroadcastOnceAndNoChangeNotAtAll();
    void selectionFollowsEdits_data();
    void selectionFollowsEdits();
    void turningEditingOffEmptiesTheSelectionAndSaysSo();
    void selectedMarkersAreDrawnApart();

    void clicksSelect_data();
    void clicksSelect();
    void aClickGoesToTheKeyframesOwnTimeAndScheme_data();
    void aClickGoesToTheKeyframesOwnTimeAndScheme();
    void aBoxOverTheRowsSelectsTheMarkersInIt_data();
    void aBoxOverTheRowsSelectsTheMarkersInIt();
    void ctrlASelectsTheCurrentSchemesKeyframes();
    void selectedMarkersFollowADrag();
    void editsOfTheSelectionAreOneStepUndoneAndRedoneExactly_data();
    void editsOfTheSelectionAreOneStepUndoneAndRedoneExactly();
    void withEditingOffClicksBoxesAndKeysSelectAndEditNothing();
};

// Uses the host window alone, since a Fixture would open the panel. Without a panel, reading gives
// an empty selection and setting returns false.
void TestKeyframeSelection::withoutAPanelNothingIsSelectedAndSettingIsRefused()
{
    testsupport::ScopedHostWindow host;
    QVERIFY(RoamWidgetUtils::GetSelectedKeyframes().empty());
    QVERIFY(!RoamWidgetUtils::SetSelectedKeyframes({{P, {1.0}}}));
}

// The panel is open and P has a keyframe at 1 s, so the only ground for refusing is that editing
// is off. A refused call must not be broadcast either.
void TestKeyframeSelection::withEditingOffNothingIsSelectedAndSettingIsRefused()
{
    Fixture fixture(false);
    QVERIFY(!RoamWidgetUtils::SetSelectedKeyframes({{P, {1.0}}}));
    QVERIFY(RoamWidgetUtils::GetSelectedKeyframes().empty());
    QVERIFY(fixture.handler.seen.empty());
}

void TestKeyframeSelection::settingSkipsUnknownKeyframes_data()
{
    QTest::addColumn<Selection>("given");
    QTest::addColumn<Selection>("selected");

    QTest::newRow("times come back ascending")
        << Selection{{P, {3.0, 1.0}}} << Selection{{P, {1.0, 3.0}}};
    QTest::newRow("a time without a keyframe is skipped")
        << Selection{{P, {1.0, 1.5}}, {Q, {0.5}}} << Selection{{P, {1.0}}, {Q, {0.5}}};
    // The store holds P, Q and R, so X is dropped as a whole while the entry for Q still counts.
    QTest::newRow("an unknown scheme is skipped")
        << Selection{{QStringLiteral("X"), {1.0}}, {Q, {2.0}}} << Selection{{Q, {2.0}}};
    QTest::newRow("a time given twice is selected once")
        << Selection{{P, {2.0, 2.0}}} << Selection{{P, {2.0}}};
    // Both ways of matching nothing: P has no keyframe at 0 s, and R is a known scheme without any
    // keyframe. Neither may leave an empty entry behind, because an entry with no times would
    // differ from an empty Selection.
    QTest::newRow("nothing known, nothing selected")
        << Selection{{P, {0.0}}, {QStringLiteral("R"), {1.0}}} << Selection{};
}

void TestKeyframeSelection::settingSkipsUnknownKeyframes()
{
    QFETCH(Selection, given);
    QFETCH(Selection, selected);
    Fixture fixture;

    // Has to return true for every row, also when all that was given is skipped. The result tells
    // whether a selection may be set at all, not whether anything ended up selected.
    QVERIFY(RoamWidgetUtils::SetSelectedKeyframes(given));

    QCOMPARE(RoamWidgetUtils::GetSelectedKeyframes(), selected);
}

// Five calls, three changes. The second call gives the same times in another order and the fifth
// empties an empty selection, so neither is broadcast.
void TestKeyframeSelection::everyChangeIsBroadcastOnceAndNoChangeNotAtAll()
{
    Fixture fixture;

    RoamWidgetUtils::SetSelectedKeyframes({{P, {1.0, 2.0}}, {Q, {0.5}}});
    RoamWidgetUtils::SetSelectedKeyframes({{P, {2.0, 1.0}}, {Q, {0.5}}});
    RoamWidgetUtils::SetSelectedKeyframes({{P, {1.0}}});
    RoamWidgetUtils::SetSelectedKeyframes({});
    RoamWidgetUtils::SetSelectedKeyframes({});

    QCOMPARE(int(fixture.handler.seen.size()), 3);
    QCOMPARE(fixture.handler.seen[0], (Selection{{P, {1.0, 2.0}}, {Q, {0.5}}}));
    QCOMPARE(fixture.handler.seen[1], (Selection{{P, {1.0}}}));
    QCOMPARE(fixture.handler.seen[2], Selection{});
}

// Each edit is a function that gets the new fixture after the starting selection is set. Together
// the rows cover moving, deleting, undoing and renaming, each of which can leave the selection
// naming a keyframe that is gone.
void TestKeyframeSelection::selectionFollowsEdits_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Selection>("selected");

    // Each starts from P 1 and 3 s and Q 2 s selected.
    QTest::newRow("a moved keyframe stays selected at its new time")
        << Edit([](Fixture &) { RoamWidgetUtils::MoveKeyframe(P, 3.0, 4.5); })
        << Selection{{P, {1.0, 4.5}}, {Q, {2.0}}};
    // The undo takes the keyframe from 0.25 back to 1.0 s, and the selection has to follow it in
    // both directions.
    QTest::newRow("an undone move takes it back") << Edit([](Fixture &f) {
        RoamWidgetUtils::MoveKeyframe(P, 1.0, 0.25);
        f.Stack()->undo();
    }) << Selection{{P, {1.0, 3.0}}, {Q, {2.0}}};
    QTest::newRow("a keyframe not selected moving changes nothing")
        << Edit([](Fixture &) { RoamWidgetUtils::MoveKeyframe(P, 2.0, 2.5); })
        << Selection{{P, {1.0, 3.0}}, {Q, {2.0}}};
    // Puts the current time on the keyframe at 3 s of the current scheme P, where the button
    // deletes. Only that keyframe goes: the one at 1 s is selected too, but stays.
    QTest::newRow("a deleted keyframe leaves it") << Edit([](Fixture &f) {
        RoamWidgetUtils::SetTimeAndUpdate(3.0, false);
        QTest::mouseClick(testsupport::Button(f.Page(), "SnapBtn"), Qt::LeftButton);
    }) << Selection{{P, {1.0}}, {Q, {2.0}}};
    // The capture goes through the handler, which writes the keyframe at 8.5 s. Setting the
    // selection then replaces the starting one, so once the undo removes the keyframe nothing is
    // left; the earlier selection does not come back.
    QTest::newRow("undoing the capture of a selected keyframe leaves it") << Edit([](Fixture &f) {
        f.panel->CreateKeyFrame(8.5);
        RoamWidgetUtils::SetSelectedKeyframes({{P, {8.5}}});
        f.Stack()->undo();
    }) << Selection{};
    // Item 0 is P, the first scheme added. The selection is keyed by scheme name, so its entry has
    // to move to the new name.
    QTest::newRow("a renamed scheme keeps its keyframes selected")
        << Edit([](Fixture &f) { f.Model()->item(0)->setText(QStringLiteral("P2")); })
        << Selection{{QStringLiteral("P2"), {1.0, 3.0}}, {Q, {2.0}}};
    // The driver has to exist before the deletion asks for confirmation, which it answers with
    // Yes. Q is made current first because OnDeleteScheme takes no name and works on the current
    // scheme.
    QTest::newRow("a deleted scheme leaves it") << Edit([](Fixture &f) {
        testsupport::MessageBoxDriver driver({QMessageBox::Yes});
        RoamWidgetUtils::SetCurrentSchemeName(Q);
        f.panel->OnDeleteScheme();
    }) << Selection{{P, {1.0, 3.0}}};
}

void TestKeyframeSelection::selectionFollowsEdits()
{
    QFETCH(Edit, edit);
    QFETCH(Selection, selected);
    Fixture fixture;
    RoamWidgetUtils::SetSelectedKeyframes({{P, {1.0, 3.0}}, {Q, {2.0}}});

    edit(fixture);

    QCOMPARE(RoamWidgetUtils::GetSelectedKeyframes(), selected);
    // Setting the start selection has already been broadcast, so back() is valid even when the
    // edit announces nothing. For the row that changes nothing it is still that first entry.
    QCOMPARE(fixture.handler.seen.back(), selected);
}

// Two broadcasts are expected: the selection being set and its loss when editing goes off. Turning
// editing on again neither restores the selection nor announces anything.
void TestKeyframeSelection::turningEditingOffEmptiesTheSelectionAndSaysSo()
{
    Fixture fixture;
    RoamWidgetUtils::SetSelectedKeyframes({{P, {1.0}}});

    RoamWidgetUtils::SetKeyframeEditingEnabled(false);
    RoamWidgetUtils::SetKeyframeEditingEnabled(true);

    QVERIFY(RoamWidgetUtils::GetSelectedKeyframes().empty());
    QCOMPARE(int(fixture.handler.seen.size()), 2);
    QCOMPARE(fixture.handler.seen.back(), Selection{});
}

// Selects one marker in each of two rows and reads the colour at the centres. The markers left
// blue sit in the same rows, so painting a whole row as selected would fail.
void TestKeyframeSelection::selectedMarkersAreDrawnApart()
{
    Fixture fixture;
    QVERIFY(fixture.exposed);
    RoamWidgetUtils::SetSelectedKeyframes({{P, {2.0}}, {Q, {0.5}}});

    const QImage image = fixture.Grab();

    const QPoint chosen[] = {fixture.Centre(P, 2.0), fixture.Centre(Q, 0.5)};
    for (const QPoint &centre : chosen)
        VERIFY_PIXEL_NEAR(image, centre.x(), centre.y(), kSelectedFill);
    const QPoint others[] = {fixture.Centre(P, 1.0), fixture.Centre(P, 3.0),
                             fixture.Centre(Q, 2.0)};
    for (const QPoint &centre : others)
        VERIFY_PIXEL_NEAR(image, centre.x(), centre.y(), kMarkerBlue);
}

// The clicks of a row are played in order after before has been set. Where before is empty, the
// first plain click sets the point from which a Shift range is counted.
void TestKeyframeSelection::clicksSelect_data()
{
    QTest::addColumn<Selection>("before");
    QTest::addColumn<Clicks>("clicks");
    QTest::addColumn<Selection>("selected");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    QTest::newRow("a click selects the marker alone")
        << Selection{{P, {1.0, 2.0}}} << Clicks{{P, 3.0, none}} << Selection{{P, {3.0}}};
    QTest::newRow("a click on a selected marker leaves it alone selected")
        << Selection{{P, {1.0, 2.0}}, {Q, {0.5}}} << Clicks{{P, 1.0, none}}
        << Selection{{P, {1.0}}};
    QTest::newRow("Ctrl+click adds a marker")
        << Selection{} << Clicks{{P, 1.0, none}, {P, 3.0, ctrl}} << Selection{{P, {1.0, 3.0}}};
    QTest::newRow("Ctrl+click takes a selected marker out")
        << Selection{{P, {1.0, 2.0}}} << Clicks{{P, 2.0, ctrl}} << Selection{{P, {1.0}}};
    QTest::newRow("Ctrl+click adds across rows")
        << Selection{} << Clicks{{P, 1.0, none}, {Q, 0.5, ctrl}}
        << Selection{{P, {1.0}}, {Q, {0.5}}};
    // The range runs from 1 to 3 s and takes in the keyframe at 2 s that was never clicked; 7.5 s
    // lies beyond it.
    QTest::newRow("Shift+click adds the row's range from the last click")
        << Selection{} << Clicks{{P, 1.0, none}, {P, 3.0, shift}}
        << Selection{{P, {1.0, 2.0, 3.0}}};
    // Counted backwards from 7.5 to 2 s, so 3 s is included and 1 s stays out.
    QTest::newRow("Shift+click towards earlier keyframes")
        << Selection{} << Clicks{{P, 7.5, none}, {P, 2.0, shift}}
        << Selection{{P, {2.0, 3.0, 7.5}}};
    // The range starts at P 1 s, so a Ctrl+click also counts as the last click. Q 0.5 s survives
    // because the range is added to the selection.
    QTest::newRow("Shift+click keeps what Ctrl added")
        << Selection{} << Clicks{{Q, 0.5, none}, {P, 1.0, ctrl}, {P, 3.0, shift}}
        << Selection{{P, {1.0, 2.0, 3.0}}, {Q, {0.5}}};
    // No range spans two rows. The last click was in P, so only Q 2 s is selected: not Q 0.5 or
    // 1.1 s, and P 1 s is dropped.
    QTest::newRow("Shift+click in another row than the last click selects it alone")
        << Selection{} << Clicks{{P, 1.0, none}, {Q, 2.0, shift}} << Selection{{Q, {2.0}}};
}

void TestKeyframeSelection::clicksSelect()
{
    QFETCH(Selection, before);
    QFETCH(Clicks, clicks);
    QFETCH(Selection, selected);
    Fixture fixture;
    RoamWidgetUtils::SetSelectedKeyframes(before);

    // Each marker is looked up just before its click. qAsConst keeps the loop from detaching the
    // shared list.
    for (const Click &click : qAsConst(clicks))
        ClickOn(fixture.Marker(click.scheme, click.time), click.modifiers);

    QCOMPARE(RoamWidgetUtils::GetSelectedKeyframes(), selected);
    // Selecting is not an undoable step, and a click must not be taken for a move of no distance.
    QCOMPARE(fixture.Stack()->count(), 0);
    VERIFY_PANEL_AGREES(*fixture.panel);
}

void TestKeyframeSelection::aClickGoesToTheKeyframesOwnTimeAndScheme_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<double>("time");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<double>("currentTime");
    QTest::addColumn<QString>("currentScheme");

    // 7.5 s lies between the ticks at 7.4 and 7.6 s, so a click that snapped to a tick would miss
    // the keyframe.
    QTest::newRow("7.5 s stays 7.5 s") << P << 7.5 << true << 7.5 << P;
    QTest::newRow("between two ticks, the keyframe's time; its scheme current")
        << Q << 1.1 << true << 1.1 << Q;
    // 1.1 s lies midway between ticks 5 and 6, and the upper one, about 1.2 s, is expected. With
    // editing off a click on Q's marker leaves P current.
    QTest::newRow("editing off: the nearest tick, the current scheme kept")
        << Q << 1.1 << false << Tick(6) << P;
}

void TestKeyframeSelection::aClickGoesToTheKeyframesOwnTimeAndScheme()
{
    QFETCH(QString, scheme);
    QFETCH(double, time);
    QFETCH(bool, editing);
    QFETCH(double, currentTime);
    QFETCH(QString, currentScheme);
    Fixture fixture(editing);

    ClickOn(fixture.Marker(scheme, time));

    QCOMPARE(fixture.Page()->GetCurrentTime(), currentTime);
    QCOMPARE(RoamWidgetUtils::GetCurrentSchemeName(), currentScheme);
    // The marker's left edge sits 9 pixels left of its time's position. The check shows that the
    // click did not shift the marker.
    QCOMPARE(fixture.Marker(scheme, time)->x(),
             RoamWidgetUtils::GetTimeLocalPosition(time, 1.0f) - 9);
}

void TestKeyframeSelection::aBoxOverTheRowsSelectsTheMarkersInIt_data()
{
    QTest::addColumn<Selection>("before");
    QTest::addColumn<double>("fromTime");
    QTest::addColumn<QString>("fromRow");
    QTest::addColumn<double>("toTime");
    QTest::addColumn<QString>("toRow");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Selection>("selected");

    // From 0.7 to 2.4 s over P and Q: P's 1 and 2 s and Q's 1.1 and 2 s are inside, while P's 3 s
    // and Q's 0.5 s are not.
    const Selection inBox{{P, {1.0, 2.0}}, {Q, {1.1, 2.0}}};
    QTest::newRow("a box over two rows selects the markers it touches")
        << Selection{} << 0.7 << P << 2.4 << Q << Qt::KeyboardModifiers() << inBox;
    QTest::newRow("drawn up and to the left, the same")
        << Selection{} << 2.4 << Q << 0.7 << P << Qt::KeyboardModifiers() << inBox;
    QTest::newRow("a box replaces the selection")
        << Selection{{P, {7.5}}} << 0.7 << P << 2.4 << Q << Qt::KeyboardModifiers() << inBox;
    QTest::newRow("with Ctrl it adds to the selection")
        << Selection{{P, {7.5}}} << 0.7 << P << 2.4 << Q
        << Qt::KeyboardModifiers(Qt::ControlModifier)
        << Selection{{P, {1.0, 2.0, 7.5}}, {Q, {1.1, 2.0}}};
    QTest::newRow("with Shift too")
        << Selection{{Q, {0.5}}} << 0.7 << P << 2.4 << Q << Qt::KeyboardModifiers(Qt::ShiftModifier)
        << Selection{{P, {1.0, 2.0}}, {Q, {0.5, 1.1, 2.0}}};
    // Between 4 and 6 s none of the three rows has a marker: P jumps from 3 to 7.5 s, Q ends at 2
    // s and R is empty.
    QTest::newRow("a box over no marker empties the selection")
        << Selection{{P, {7.5}}} << 4.0 << P << 6.0 << R << Qt::KeyboardModifiers() << Selection{};
    // Equal corners make DragBox send no move, so no box is drawn and the selection stays, unlike
    // the empty box in the row before.
    QTest::newRow("a press and release in one place is no box")
        << Selection{{P, {7.5}}} << 4.0 << P << 4.0 << P << Qt::KeyboardModifiers()
        << Selection{{P, {7.5}}};
}

void TestKeyframeSelection::aBoxOverTheRowsSelectsTheMarkersInIt()
{
    QFETCH(Selection, before);
    QFETCH(double, fromTime);
    QFETCH(QString, fromRow);
    QFETCH(double, toTime);
    QFETCH(QString, toRow);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Selection, selected);
    Fixture fixture;
    QVERIFY(fixture.exposed);
    RoamWidgetUtils::SetSelectedKeyframes(before);

    DragBox(fixture, fixture.At(fromTime, fromRow), fixture.At(toTime, toRow), modifiers);

    QCOMPARE(RoamWidgetUtils::GetSelectedKeyframes(), selected);
    // The box is gone with the release.
    const QRubberBand *band = fixture.Chart()->findChild<QRubberBand *>();
    // Either is accepted, a rubber band that was deleted or one that is kept hidden for the next
    // box.
    QVERIFY(!band || !band->isVisible());
}

void TestKeyframeSelection::ctrlASelectsTheCurrentSchemesKeyframes()
{
    Fixture fixture;
    RoamWidgetUtils::SetCurrentSchemeName(Q);
    fixture.Chart()->setFocus();

    // Q was made current above, so its three keyframes are selected and none of P's.
    QTest::keyClick(fixture.Chart(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(RoamWidgetUtils::GetSelectedKeyframes(), (Selection{{Q, {0.5, 1.1, 2.0}}}));

    // On a marker: the click makes its scheme current first.
    CKeyframeWidget *marker = fixture.Marker(P, 2.0);
    // The plain click selects P 2 s alone and makes P current. The key is then sent to the marker,
    // so the shortcut has to work from there as well as from the chart.
    ClickOn(marker);
    QTest::keyClick(marker, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(RoamWidgetUtils::GetSelectedKeyframes(), (Selection{{P, {1.0, 2.0, 3.0, 7.5}}}));
}

void TestKeyframeSelection::selectedMarkersFollowADrag()
{
    Fixture fixture;
    RoamWidgetUtils::SetSelectedKeyframes({{P, {1.0}}, {Q, {0.5, 2.0}}});
    // Positions are read before the press, so that each can be compared with itself after the
    // move.
    const int q05 = fixture.Marker(Q, 0.5)->x();
    const int q20 = fixture.Marker(Q, 2.0)->x();
    const int q11 = fixture.Marker(Q, 1.1)->x();

    // The button stays down, so this is the state in mid-drag. A press on a selected marker must
    // keep the whole selection for now, or the markers in Q would not follow; a completed plain
    // click narrows it to one, as clicksSelect shows.
    PressAndMove(fixture.Marker(P, 1.0), 30);

    QCOMPARE(fixture.Marker(Q, 0.5)->x(), q05 + 30);
    QCOMPARE(fixture.Marker(Q, 2.0)->x(), q20 + 30);
    // In the same row as two markers that moved, but not selected, so it stays where it was.
    QCOMPARE(fixture.Marker(Q, 1.1)->x(), q11);
}

// Each row gives the start selection, the edit, and the keyframes and selection expected after it.
// An accepted edit names its undo step in text; a refused one leaves text empty and names its
// warning instead.
void TestKeyframeSelection::editsOfTheSelectionAreOneStepUndoneAndRedoneExactly_data()
{
    QTest::addColumn<Selection>("before");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Selection>("keyframes");
    QTest::addColumn<Selection>("selected");
    QTest::addColumn<QString>("text");    // of the undo step; empty when refused
    QTest::addColumn<QString>("warning"); // when refused

    QTest::newRow("Delete on a selected marker deletes the selection")
        << Selection{{P, {1.0, 3.0}}, {Q, {0.5}}} << Edit([](Fixture &f) {
               QTest::keyClick(f.Marker(P, 1.0), Qt::Key_Delete);
               // Runs whatever the key press left queued before the results are checked.
               QCoreApplication::processEvents();
           })
        << Selection{{P, {2.0, 7.5}}, {Q, {1.1, 2.0}}} << Selection{}
        << QStringLiteral("Delete 3 keyframe(s)") << QString();
    QTest::newRow("Delete in the chart deletes the selection")
        << Selection{{P, {1.0, 3.0}}, {Q, {0.5}}} << Edit([](Fixture &f) {
               f.Chart()->setFocus();
               QTest::keyClick(f.Chart(), Qt::Key_Delete);
           })
        << Selection{{P, {2.0, 7.5}}, {Q, {1.1, 2.0}}} << Selection{}
        << QStringLiteral("Delete 3 keyframe(s)") << QString();
    // Q 0.5 s is not selected, so the key deletes that one keyframe, and the selected ones in P
    // are neither deleted nor deselected.
    QTest::newRow("Delete on a marker outside the selection deletes its keyframe")
        << Selection{{P, {1.0, 3.0}}} << Edit([](Fixture &f) {
               QTest::keyClick(f.Marker(Q, 0.5), Qt::Key_Delete);
               QCoreApplication::processEvents();
           })
        << Selection{{P, {1.0, 2.0, 3.0, 7.5}}, {Q, {1.1, 2.0}}} << Selection{{P, {1.0, 3.0}}}
        << QStringLiteral("Delete keyframe at 0.5 s") << QString();

    // The drop at 1.4 s snaps to tick 7, so the shift is about 0.40000002 s. The others move by
    // exactly this shift and do not snap themselves: Q goes from 0.5 to about 0.9 s, which is no
    // tick.
    const double d = Tick(7) - 1.0;
    QTest::newRow("dragging a selected marker moves the selection by the same time")
        << Selection{{P, {1.0, 2.0}}, {Q, {0.5}}}
        << Edit([](Fixture &f) { Drag(f.Marker(P, 1.0), PixelsTo(1.0, 1.4)); })
        << Selection{{P, {Tick(7), 2.0 + d, 3.0, 7.5}}, {Q, {0.5 + d, 1.1, 2.0}}}
        << Selection{{P, {Tick(7), 2.0 + d}}, {Q, {0.5 + d}}}
        << QStringLiteral("Move 3 keyframe(s) by 0.4 s") << QString();
    // A shift of about 1.4 s takes P's 1 s past 2 s to 2.4 s, and Q's 0.5 s past 1.1 s to 1.9 s,
    // just short of 2 s.
    const double e = Tick(12) - 1.0;
    QTest::newRow("past other keyframes, the markers stay in time order")
        << Selection{{P, {1.0}}, {Q, {0.5}}}
        << Edit([](Fixture &f) { Drag(f.Marker(P, 1.0), PixelsTo(1.0, 2.4)); })
        << Selection{{P, {2.0, Tick(12), 3.0, 7.5}}, {Q, {1.1, 0.5 + e, 2.0}}}
        << Selection{{P, {Tick(12)}}, {Q, {0.5 + e}}}
        << QStringLiteral("Move 2 keyframe(s) by 1.4 s") << QString();
    // Starting a drag on an unselected marker selects it alone, so Q 0.5 s is dropped from the
    // selection and does not move. The step has the wording for a single keyframe.
    QTest::newRow("dragging a marker outside the selection moves it alone")
        << Selection{{Q, {0.5}}}
        << Edit([](Fixture &f) { Drag(f.Marker(P, 3.0), PixelsTo(3.0, 3.4)); })
        << Selection{{P, {1.0, 2.0, Tick(17), 7.5}}, {Q, {0.5, 1.1, 2.0}}}
        << Selection{{P, {Tick(17)}}} << QStringLiteral("Move keyframe 3.0 s \u2192 3.4 s")
        << QString();
    // The shift is about 1 s. Moving 1 s onto 2 s is no clash, since that keyframe moves too, but
    // 2 s would come down on 3 s, which stays. By the arithmetic of Tick it lands near 3.00000003
    // s, so the two times count as one without being equal to the last bit.
    QTest::newRow("refused when one would land on a keyframe that stays")
        << Selection{{P, {1.0, 2.0}}}
        << Edit([](Fixture &f) { Drag(f.Marker(P, 1.0), PixelsTo(1.0, 2.0)); })
        << Selection{{P, {1.0, 2.0, 3.0, 7.5}}, {Q, {0.5, 1.1, 2.0}}} << Selection{{P, {1.0, 2.0}}}
        << QString()
        << QStringLiteral("Cannot move the keyframes: \"P\" has a keyframe at 3.0 s already");
    // A shift of -0.8 s is fine for P, which would land on 0.2 s, but takes Q from 0.5 to -0.3 s.
    // One keyframe out of range refuses the move for all.
    QTest::newRow("refused when one would go before 0 s")
        << Selection{{P, {1.0}}, {Q, {0.5}}}
        << Edit([](Fixture &f) { Drag(f.Marker(P, 1.0), PixelsTo(1.0, 0.2)); })
        << Selection{{P, {1.0, 2.0, 3.0, 7.5}}, {Q, {0.5, 1.1, 2.0}}}
        << Selection{{P, {1.0}}, {Q, {0.5}}} << QString()
        << QStringLiteral("Cannot move the keyframes: -0.3 s lies outside the timeline");
}

void TestKeyframeSelection::editsOfTheSelectionAreOneStepUndoneAndRedoneExactly()
{
    QFETCH(Selection, before);
    QFETCH(Edit, edit);
    QFETCH(Selection, keyframes);
    QFETCH(Selection, selected);
    QFETCH(QString, text);
    QFETCH(QString, warning);
    Fixture fixture;
    RoamWidgetUtils::SetSelectedKeyframes(before);
    // The saved document is compared as bytes, so undo and redo must restore everything that Save
    // writes, not just the times.
    const QByteArray unedited = fixture.Json();
    // Capturing starts after the set-up, so a warning found later comes from the edit.
    pelta::DebugWarningCapture warnings;

    edit(fixture);

    QCOMPARE(fixture.Keyframes(), keyframes);
    QCOMPARE(RoamWidgetUtils::GetSelectedKeyframes(), selected);
    VERIFY_PANEL_AGREES(*fixture.panel);
    // A refused edit: no undo step, an unchanged document and the expected warning. The steps
    // below need something to undo, so the row ends here.
    if (text.isEmpty()) {
        QCOMPARE(fixture.Stack()->count(), 0);
        QCOMPARE(fixture.Json(), unedited);
        QVERIFY2(warnings.Contains(warning), qPrintable(warnings.Texts().join(QLatin1Char('\n'))));
        return;
    }
    // One step, however many keyframes and schemes the edit touched, so that a single undo takes
    // all of it back.
    QCOMPARE(fixture.Stack()->count(), 1);
    QCOMPARE(fixture.Stack()->text(0), text);
    const QByteArray edited = fixture.Json();
    fixture.Stack()->undo();
    QCOMPARE(fixture.Json(), unedited);
    VERIFY_PANEL_AGREES(*fixture.panel);
    fixture.Stack()->redo();
    QCOMPARE(fixture.Json(), edited);
    VERIFY_PANEL_AGREES(*fixture.panel);
}

// Tries clicks, a box, Ctrl+A and Delete in turn on one fixture and checks only at the end that
// none had an effect on the selection, the document or the current scheme.
void TestKeyframeSelection::withEditingOffClicksBoxesAndKeysSelectAndEditNothing()
{
    Fixture fixture(false);
    const QByteArray unedited = fixture.Json();

    ClickOn(fixture.Marker(P, 1.0));
    ClickOn(fixture.Marker(Q, 0.5), Qt::ControlModifier);
    DragBox(fixture, fixture.At(0.7, P), fixture.At(2.4, Q));
    fixture.Chart()->setFocus();
    QTest::keyClick(fixture.Chart(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(fixture.Chart(), Qt::Key_Delete);
    QTest::keyClick(fixture.Marker(Q, 0.5), Qt::Key_Delete);
    QCoreApplication::processEvents();

    QVERIFY(RoamWidgetUtils::GetSelectedKeyframes().empty());
    QVERIFY(fixture.handler.seen.empty());
    // Stricter than in the box test: with editing off the rubber band must not even have been
    // created.
    QVERIFY(!fixture.Chart()->findChild<QRubberBand *>());
    QCOMPARE(fixture.Json(), unedited);
    // Also after the clicks on Q's marker, the current scheme is still the one from the start.
    QCOMPARE(RoamWidgetUtils::GetCurrentSchemeName(), P);
}

QTEST_MAIN(TestKeyframeSelection)
#include "tst_keyframeselection.moc"
