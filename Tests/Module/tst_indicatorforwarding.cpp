// SPDX-License-Identifier: BSD-3-Clause
#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "PlayStatusManager.h"
#include "RoamWidgetUtils.h"
#include "TestSupportWindows.h"
#include "TimeIndicatorWidget.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using namespace quilo;

namespace {

// Checks how the time indicator passes input to a keyframe marker lying beneath it. A test builds
// a page through MakeFixture, sends mouse or context menu events straight to the indicator, then
// reads the outcome from the marker's position, the page's current time or an EventCounter on the
// marker. GetKeyFrameWidget is also tested alone, and is compared point by point with a plain walk
// over the markers while these are moved, hidden, reparented or deleted. The play state is the one
// thing shared between tests, so cleanup resets it after each of them.
const QColor kMarkerBlue(82, 145, 221);

// A shown, active keyframe manager page with one Gantt row holding a marker
// at 1.0 s, and the current time on that marker so the indicator covers it.
struct Fixture
{
    // Owns the whole widget tree. The two raw pointers below refer to widgets inside it and must
    // not be used once the page is gone.
    std::unique_ptr<CKeyframeManagerPage> page;
    CKeyframeWidget *marker = nullptr;
    CTimeIndicatorWidget *indicator = nullptr;
};

// Returns null when the window does not become active in time, so a test has to check the result
// before using it. The row and marker are added before the page is shown, and so appear together
// with it.
std::unique_ptr<Fixture> MakeFixture()
{
    auto fixture = std::make_unique<Fixture>();
    fixture->page = std::make_unique<CKeyframeManagerPage>(nullptr);
    CKeyframeManagerPage *page = fixture->page.get();
    page->Initialize();
    CGanttChartRowWidget *row = page->GetGanttChartWidget()->AddRowWidget();
    fixture->marker = row->AddKeyframeWidget(1.0, QUuid::createUuid(), 1, false);
    fixture->indicator = page->findChild<CTimeIndicatorWidget *>();
    page->resize(600, 300);
    page->show();
    // Keyboard focus is only given inside an active window, and one test waits for the marker to
    // gain it.
    QApplication::setActiveWindow(page);
    if (!QTest::qWaitForWindowActive(page))
        return nullptr;
    // Puts the indicator over the marker; without this the forwarding tests would have nothing
    // beneath the line.
    page->SetCurrentTime(1.0);
    return fixture;
}

// The marker's centre, where the indicator's line lies over it.
QPoint MarkerCentre(const Fixture &fixture)
{
    // Follows the marker's present position, so a test that drags the marker takes the point once
    // beforehand and measures its offsets from that.
    return fixture.marker->mapToGlobal(fixture.marker->rect().center());
}

// Sends a mouse event to the indicator as if the cursor stood at the global point.
void SendToIndicator(const Fixture &fixture, QEvent::Type type, const QPoint &global,
                     Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // For a move, button is NoButton and buttons holds what is still down; for a release, button
    // names the released one and buttons no longer contains it. The real cursor stays where it is.
    QMouseEvent event(type, fixture.indicator->mapFromGlobal(global), global, button, buttons,
                      Qt::NoModifier);
    // Delivered synchronously and directly to the indicator, without Qt choosing the widget under
    // the point. Whatever reaches the marker has therefore been passed on by the indicator.
    QApplication::sendEvent(fixture.indicator, &event);
}

// Presses the left button on the indicator at the global point, moves 16 pixels to the
// right and releases there.
void DragIndicator(const Fixture &fixture, const QPoint &global)
{
    // At 100 pixels per second, 16 pixels from 1.0 s is 1.16 s, which lies between ticks; the
    // tests expect it to end on 1.2 s.
    const QPoint end = global + QPoint(16, 0);
    QTest::mousePress(fixture.indicator, Qt::LeftButton, Qt::NoModifier,
                      fixture.indicator->mapFromGlobal(global));
    SendToIndicator(fixture, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    SendToIndicator(fixture, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
}

void SendContextMenu(const Fixture &fixture, QContextMenuEvent::Reason reason, const QPoint &global)
{
    QContextMenuEvent event(reason, fixture.indicator->mapFromGlobal(global), global);
    QApplication::sendEvent(fixture.indicator, &event);
}

// Counts the events of one type that reach the watched object.
class EventCounter : public QObject
{
public:
    explicit EventCounter(QEvent::Type type) : m_type(type) {}
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++count;
        // Returning false lets the event go on to the marker, so counting does not change the
        // behaviour under test. It also lets two counters on one marker both see the same events.
        return false;
    }

private:
    QEvent::Type m_type;
};

// The first marker under the point in GetAllKeyFrameWidget's order, each mapped on its own.
CKeyframeWidget *WalkEveryMarker(CKeyframeManagerPage *page, const QPoint &global)
{
    // Serves as the reference for the indexed lookup, so it keeps nothing between calls. Where
    // markers overlap, the first in the list wins, and the lookup has to pick the same one.
    for (CKeyframeWidget *marker : RoamWidgetUtils::GetAllKeyFrameWidget(page)) {
        const QPoint local = marker->mapFromGlobal(global);
        // The comparison with width and height is inclusive, unlike QRect::contains on the
        // widget's rect. A marker of width w accepts x from 0 to w, which is w + 1 columns.
        if (local.x() >= 0 && local.y() >= 0 && local.x() <= marker->width()
            && local.y() <= marker->height())
            return marker;
    }
    return nullptr;
}

enum class RowChange {
    None,
    MarkersStacked,
    FirstOfStackRaised,
    MovedByHand,
    MovedWhileHidden,
    Hidden,
    Resized,
    PutInAContainer,
    ContainerGainsAMarker,
    Deleted,
    RowHiddenAndMoved,
};

} // namespace

// Needed to carry the enum through addColumn and QFETCH. It has to stand outside the namespace,
// and before the first use of the type as a column.
Q_DECLARE_METATYPE(RowChange)

class TestIndicatorForwarding : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void indicatorLiesOverTheMarkerAtTheCurrentTime();
    void hitTestIncludesThePixelPastTheRightAndBottomEdges();
    void hitTestAgreesWithAWalkOverEveryMarker_data();
    void hitTestAgreesWithAWalkOverEveryMarker();
    void pressMovesAndReleaseReachTheMarkerWhichEndsWithTheFocus();
    void pressAndReleaseOnTheMarkerSetsItsTickTime();
    void pressBesideTheMarkerDragsTheIndicatorItself();
    void markerScrolledOutOfTheGanttViewIsNotHit();
    void whilePlayingAPressOverTheMarkerIsSwallowed();
    void rightClickHandsTheRequestToTheMarker();
    void keyboardContextMenuDoesNothing();
};

void TestIndicatorForwarding::cleanup()
{
    // Runs even when a test has returned early from a failed check, so the playing state cannot
    // leak into the next test through the singleton.
    CPlayStatusManager::GetInstance()->SetStopped();
    // The fixture is a local of the test function and is already destroyed here, its page
    // included.
    VERIFY_NO_WINDOW_LEFT();
}

void TestIndicatorForwarding::indicatorLiesOverTheMarkerAtTheCurrentTime()
{
    auto fixture = MakeFixture();
    QVERIFY(fixture);

    const QRect indicatorRect(fixture->indicator->mapToGlobal(QPoint(0, 0)),
                              fixture->indicator->size());
    QVERIFY(indicatorRect.contains(MarkerCentre(*fixture)));
    QCOMPARE(fixture->indicator->GetKeyFrameWidget(MarkerCentre(*fixture)), fixture->marker);
}

void TestIndicatorForwarding::hitTestIncludesThePixelPastTheRightAndBottomEdges()
{
    auto fixture = MakeFixture();
    QVERIFY(fixture);
    CKeyframeWidget *marker = fixture->marker;
    const auto hitAt = [&](int x, int y) {
        return fixture->indicator->GetKeyFrameWidget(marker->mapToGlobal(QPoint(x, y)));
    };

    QCOMPARE(hitAt(0, 0), marker);
    QCOMPARE(hitAt(marker->width(), marker->height()), marker);
    // The 9 is a coordinate well inside the marker, so only the other axis can cause the miss.
    QCOMPARE(hitAt(marker->width() + 1, 9), nullptr);
    QCOMPARE(hitAt(9, marker->height() + 1), nullptr);
    QCOMPARE(hitAt(-1, 9), nullptr);
}

void TestIndicatorForwarding::hitTestAgreesWithAWalkOverEveryMarker_data()
{
    QTest::addColumn<RowChange>("change");
    QTest::newRow("as built") << RowChange::None;
    QTest::newRow("two markers on one place") << RowChange::MarkersStacked;
    QTest::newRow("the first of them raised") << RowChange::FirstOfStackRaised;
    QTest::newRow("moved by hand") << RowChange::MovedByHand;
    QTest::newRow("moved while hidden") << RowChange::MovedWhileHidden;
    QTest::newRow("hidden") << RowChange::Hidden;
    QTest::newRow("resized") << RowChange::Resized;
    QTest::newRow("put in a container") << RowChange::PutInAContainer;
    QTest::newRow("a childless child given a marker") << RowChange::ContainerGainsAMarker;
    QTest::newRow("deleted") << RowChange::Deleted;
    QTest::newRow("the row hidden, a marker moved") << RowChange::RowHiddenAndMoved;
}

// The press finds markers from each row's index; whatever happens to the markers after the
// index was built, it finds what a walk over every marker finds.
void TestIndicatorForwarding::hitTestAgreesWithAWalkOverEveryMarker()
{
    QFETCH(RowChange, change);
    auto fixture = MakeFixture();
    QVERIFY(fixture);
    CKeyframeManagerPage *page = fixture->page.get();
    CGanttChartRowWidget *first =
        fixture->marker->parentWidget()
            ? qobject_cast<CGanttChartRowWidget *>(fixture->marker->parentWidget())
            : nullptr;
    QVERIFY(first);
    CGanttChartRowWidget *second = page->GetGanttChartWidget()->AddRowWidget();
    // A child added to a parent that is already visible stays hidden until it is shown; the same
    // holds for the markers below.
    second->show();
    QList<CKeyframeWidget *> markers{fixture->marker};
    // Marker x is 71 at 1.0 s and grows by 100 per second, so these stand at 171, 271 and 281. The
    // last two are close together to exercise neighbouring markers.
    for (double time : {2.0, 3.0, 3.1})
        markers << first->AddKeyframeWidget(time, QUuid::createUuid(), 1, false);
    for (double time : {0.5, 2.0})
        markers << second->AddKeyframeWidget(time, QUuid::createUuid(), 1, false);
    for (CKeyframeWidget *marker : markers)
        marker->show();
    QApplication::processEvents();

    QWidget *view = page->GetGanttChartWidget()->parentWidget();
    const QRect area(view->mapToGlobal(QPoint(0, 0)), QSize(400, view->height()));
    // Returns a bool instead of using QVERIFY inside, because that macro returns without a value
    // and could not end the test from within a lambda. Every column is tried but only each third
    // row, which keeps the many walks affordable.
    const auto compareEverywhere = [&] {
        for (int y = area.top(); y <= area.bottom(); y += 3) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QPoint point(x, y);
                if (fixture->indicator->GetKeyFrameWidget(point) != WalkEveryMarker(page, point))
                    return false;
            }
        }
        return true;
    };
    // Builds the indexes.
    QVERIFY(compareEverywhere());

    // The marker at 2.0 s in the first row. It is not fixture->marker, so the Deleted case leaves
    // the fixture's pointer valid.
    CKeyframeWidget *moved = markers[1];
    switch (change) {
    case RowChange::None:
        break;
    case RowChange::MarkersStacked:
        markers[2]->move(moved->pos());
        break;
    case RowChange::FirstOfStackRaised:
        markers[2]->move(moved->pos());
        // Comparing between two steps makes the lookup run in the intermediate state, so the next
        // step has to be noticed on its own.
        QVERIFY(compareEverywhere());
        // Changes only the order among siblings, no position or size, yet it can change which of
        // two stacked markers is found first.
        moved->raise();
        break;
    case RowChange::MovedByHand:
        moved->move(moved->pos() + QPoint(37, 0));
        break;
    case RowChange::MovedWhileHidden:
        moved->hide();
        QVERIFY(compareEverywhere());
        // Qt holds back the move event of a hidden widget until it is shown, so the new position
        // cannot be learned from that event at this point.
        moved->move(moved->pos() + QPoint(-53, 0));
        QVERIFY(compareEverywhere());
        moved->show();
        break;
    case RowChange::Hidden:
        moved->hide();
        break;
    case RowChange::Resized:
        // Starting at 171 and now 120 wide, it reaches 291 and overlaps the markers at 271 and
        // 281.
        moved->resize(120, moved->height());
        break;
    case RowChange::PutInAContainer: {
        auto *container = new QWidget(first);
        container->setGeometry(150, 0, 200, first->height());
        container->show();
        // Reparenting hides the widget, hence the show below. At x 10 in a container at 150 it
        // stands at 160 in the row, as a grandchild of the row.
        moved->setParent(container);
        moved->move(10, 0);
        moved->show();
        break;
    }
    case RowChange::ContainerGainsAMarker: {
        auto *container = new QWidget(first);
        container->setGeometry(150, 0, 200, first->height());
        container->show();
        QVERIFY(compareEverywhere());
        // The row's own list of children does not change here; only the container, seen empty by
        // the comparison above, gains one.
        auto *inside = new CKeyframeWidget(container, QUuid::createUuid(), 1, false);
        inside->move(20, 0);
        inside->show();
        break;
    }
    case RowChange::Deleted:
        delete moved;
        break;
    case RowChange::RowHiddenAndMoved:
        first->hide();
        QVERIFY(compareEverywhere());
        moved->move(moved->pos() + QPoint(41, 0));
        QVERIFY(compareEverywhere());
        first->show();
        break;
    }
    // Lets posted events, such as layout requests, take effect before the final comparison.
    QApplication::processEvents();

    QVERIFY(compareEverywhere());
}

void TestIndicatorForwarding::pressMovesAndReleaseReachTheMarkerWhichEndsWithTheFocus()
{
    auto fixture = MakeFixture();
    QVERIFY(fixture);
    const QPoint start = MarkerCentre(*fixture);
    QVERIFY(!fixture->marker->hasFocus());

    QTest::mousePress(fixture->indicator, Qt::LeftButton, Qt::NoModifier,
                      fixture->indicator->mapFromGlobal(start));
    // Selected by the forwarded press.
    QCOMPARE(fixture->marker->grab().toImage().pixelColor(9, 9), QColor(Qt::white));
    SendToIndicator(*fixture, QEvent::MouseMove, start + QPoint(10, 0), Qt::NoButton,
                    Qt::LeftButton);
    SendToIndicator(*fixture, QEvent::MouseMove, start + QPoint(20, 0), Qt::NoButton,
                    Qt::LeftButton);
    // 71 + 20: the offset counts from the press point, so the two moves do not add up to 30.
    QCOMPARE(fixture->marker->x(), 91);
    SendToIndicator(*fixture, QEvent::MouseButtonRelease, start + QPoint(20, 0), Qt::LeftButton,
                    Qt::NoButton);

    QCOMPARE(fixture->marker->x(), 91);
    // This is 12 times the float value of 0.1 widened to double. QCOMPARE's tolerance for doubles
    // is far smaller than the difference from 1.2, so the plain literal would not match.
    QCOMPARE(fixture->page->GetCurrentTime(), 1.2000000178813934);
    QTRY_VERIFY(fixture->marker->hasFocus());
    QVERIFY(!fixture->marker->hasMouseTracking());
}

void TestIndicatorForwarding::pressAndReleaseOnTheMarkerSetsItsTickTime()
{
    auto fixture = MakeFixture();
    QVERIFY(fixture);
    fixture->page->SetCurrentTime(1.1); // the indicator still covers the marker at 1.0 s
    const QPoint point = MarkerCentre(*fixture) + QPoint(3, 0);

    QTest::mousePress(fixture->indicator, Qt::LeftButton, Qt::NoModifier,
                      fixture->indicator->mapFromGlobal(point));
    SendToIndicator(*fixture, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);

    // The marker's own tick, not the indicator's: it snaps back onto 1.0 s.
    QCOMPARE(fixture->page->GetCurrentTime(), 1.0000000149011612);
    QCOMPARE(fixture->marker->x(), 71);
}

void TestIndicatorForwarding::pressBesideTheMarkerDragsTheIndicatorItself()
{
    auto fixture = MakeFixture();
    QVERIFY(fixture);
    // Down the indicator's line, below the row and so off the marker.
    const QPoint below = MarkerCentre(*fixture) + QPoint(0, 40);
    QVERIFY(!fixture->indicator->GetKeyFrameWidget(below));
    EventCounter markerPresses(QEvent::MouseButtonPress);
    fixture->marker->installEventFilter(&markerPresses);

    DragIndicator(*fixture, below);

    QCOMPARE(markerPresses.count, 0);
    QCOMPARE(fixture->marker->x(), 71);
    QCOMPARE(fixture->page->GetCurrentTime(), 1.2000000178813934);
}

void TestIndicatorForwarding::markerScrolledOutOfTheGanttViewIsNotHit()
{
    auto fixture = MakeFixture();
    QVERIFY(fixture);
    CGanttChartWidget *chart = fixture->page->GetGanttChartWidget();
    for (int i = 0; i < 30; ++i)
        chart->AddRowWidget();
    QWidget *view = chart->parentWidget();
    auto *area = qobject_cast<QScrollArea *>(view->parentWidget());
    QVERIFY(area);
    // Scrolled just past the marker's row: it lies above the view, under the ruler strip.
    QTRY_VERIFY(chart->height() > view->height());
    const int pastFirstRow = fixture->marker->parentWidget()->geometry().bottom() + 1;
    area->verticalScrollBar()->setValue(pastFirstRow);
    // A scroll bar clamps its value to its range, so this confirms that the first row really is
    // scrolled out completely.
    QCOMPARE(area->verticalScrollBar()->value(), pastFirstRow);
    const QPoint hidden = MarkerCentre(*fixture);
    QVERIFY(view->mapFromGlobal(hidden).y() < 0);
    const QRect indicatorRect(fixture->indicator->mapToGlobal(QPoint(0, 0)),
                              fixture->indicator->size());
    // The indicator must still cover the hidden point, otherwise the press below would prove
    // nothing about the marker.
    QVERIFY(indicatorRect.contains(hidden));
    EventCounter markerPresses(QEvent::MouseButtonPress);
    fixture->marker->installEventFilter(&markerPresses);

    QCOMPARE(fixture->indicator->GetKeyFrameWidget(hidden), nullptr);
    DragIndicator(*fixture, hidden);

    // The indicator is dragged, not the marker nobody can see.
    QCOMPARE(markerPresses.count, 0);
    QCOMPARE(fixture->marker->x(), 71);
    QCOMPARE(fixture->page->GetCurrentTime(), 1.2000000178813934);
}

void TestIndicatorForwarding::whilePlayingAPressOverTheMarkerIsSwallowed()
{
    auto fixture = MakeFixture();
    QVERIFY(fixture);
    CPlayStatusManager::GetInstance()->SetPlaying();
    EventCounter markerPresses(QEvent::MouseButtonPress);
    fixture->marker->installEventFilter(&markerPresses);

    QTest::mousePress(fixture->indicator, Qt::LeftButton, Qt::NoModifier,
                      fixture->indicator->mapFromGlobal(MarkerCentre(*fixture)));

    QCOMPARE(markerPresses.count, 0);
    // No press arrived and the marker is still in its unselected colour, so it was not selected by
    // another route either.
    QCOMPARE(fixture->marker->grab().toImage().pixelColor(9, 9), kMarkerBlue);
}

void TestIndicatorForwarding::rightClickHandsTheRequestToTheMarker()
{
    auto fixture = MakeFixture();
    QVERIFY(fixture);
    EventCounter markerMenus(QEvent::ContextMenu);
    EventCounter markerMoves(QEvent::MouseMove);
    fixture->marker->installEventFilter(&markerMenus);
    fixture->marker->installEventFilter(&markerMoves);

    SendContextMenu(*fixture, QContextMenuEvent::Mouse, MarkerCentre(*fixture));

    QCOMPARE(markerMenus.count, 1);
    // The request is handed over and forgotten: later moves stay with the indicator.
    SendToIndicator(*fixture, QEvent::MouseMove, MarkerCentre(*fixture) + QPoint(20, 0),
                    Qt::NoButton, Qt::LeftButton);
    QCOMPARE(markerMoves.count, 0);
    QCOMPARE(fixture->marker->x(), 71);
}

void TestIndicatorForwarding::keyboardContextMenuDoesNothing()
{
    auto fixture = MakeFixture();
    QVERIFY(fixture);
    EventCounter markerMenus(QEvent::ContextMenu);
    fixture->marker->installEventFilter(&markerMenus);

    // Same point over the marker as in the right-click test; only the reason differs, so the
    // reason alone decides the outcome.
    SendContextMenu(*fixture, QContextMenuEvent::Keyboard, MarkerCentre(*fixture));

    QCOMPARE(markerMenus.count, 0);
    QCOMPARE(fixture->marker->x(), 71);
    // Exactly the value set by MakeFixture. A time snapped to a tick would read 1.0000000149011612
    // and fail, so this also shows that the time was not set again.
    QCOMPARE(fixture->page->GetCurrentTime(), 1.0);
}

QTEST_MAIN(TestIndicatorForwarding)
#include "tst_indicatorforwarding.moc"
