// SPDX-License-Identifier: BSD-3-Clause
#include "KeyframeManagerPage.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"
#include "TimeIndicatorWidget.h"

#include <pelta/DebugMessageMgr.h>

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using quilo::CKeyframeManagerPage;
using quilo::CTimeIndicatorWidget;
using quilo::RoamWidgetUtils;

namespace {

using testsupport::Indicator;
using testsupport::IndicatorContentPosition;

// Fully opaque, so painted pixels can be compared for equality without blending or tolerance.
const QColor kTeal(26, 181, 155);

// Looks the scroll area up by object name and uses the result at once, so the name must match the
// one set on the page.
QScrollBar *GanttBar(const CKeyframeManagerPage &page)
{
    return page.findChild<QScrollArea *>(QStringLiteral("GanttChartScrollArea"))
        ->horizontalScrollBar();
}

// Drives a drag of the indicator by global cursor positions. Moves are sent
// straight to the indicator, as Qt's implicit grab does while a button is held.
class IndicatorDrag
{
public:
    // Constructing the object already presses the button, at the middle of the indicator's width
    // and 40 pixels down. Anything that must be in place before the press, such as a signal spy or
    // the starting time, has to be set up earlier.
    explicit IndicatorDrag(CTimeIndicatorWidget *indicator)
        : m_indicator(indicator),
          m_start(indicator->mapToGlobal(QPoint(indicator->width() / 2, 40)))
    {
        QTest::mousePress(m_indicator, Qt::LeftButton, Qt::NoModifier,
                          m_indicator->mapFromGlobal(m_start));
    }

    // Moves the cursor to dx pixels right of the press point.
    void MoveBy(int dx)
    {
        // Distances count from the press point, not from the previous move: MoveBy(16) followed by
        // MoveBy(52) ends 52 pixels to the right, not 68. The indicator shifts under the cursor
        // during a drag, so the local position is worked out again from the global one for every
        // event.
        m_cursor = m_start + QPoint(dx, 0);
        QMouseEvent move(QEvent::MouseMove, m_indicator->mapFromGlobal(m_cursor), m_cursor,
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers synchronously, so the tests can read the page's time and the signal
        // count straight after a move.
        QApplication::sendEvent(m_indicator, &move);
    }

    // Releases where the cursor last was, or at the press point if there was no move. There is no
    // destructor doing this, so a test has to end its drag itself.
    void Release()
    {
        QTest::mouseRelease(m_indicator, Qt::LeftButton, Qt::NoModifier,
                            m_indicator->mapFromGlobal(m_cursor));
    }

private:
    // The declaration order matters: m_cursor takes its initial value from m_start, and members
    // are initialised in the order they are declared.
    CTimeIndicatorWidget *m_indicator;
    QPoint m_start;
    QPoint m_cursor = m_start;
};

} // namespace

// Most tests follow one pattern: show a page, set a time, attach a spy to TimeChanged, then drag
// and compare the page's time, the indicator's position and the number of signals. The last ones
// use a bare indicator to look at the signal's return value, the painting and the behaviour
// without a page.
class TestTimeIndicator : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and every data row. The page pointers are local
    // to the tests, so they are gone by then, even when a failed check returned early.
    void cleanup();
    void dragMovesInWholeTickSteps_data();
    void dragMovesInWholeTickSteps();
    void dragOfLessThanHalfATickChangesNothing_data();
    void dragOfLessThanHalfATickChangesNothing();
    void offTickTimeSnapsToTheNearestTickOnTheFirstMove();
    void dragLeftStopsAtThePageLeftEdge();
    void dragLeftInAScrolledViewScrollsLeft();
    void dragStopsAtTheLatestTime();
    void pressTakesTheFocusAndReleaseEndsTheDrag();
    void timeChangedReturnsFalseWithNothingConnected();
    void timeChangedReturnsWhatTheReceiverReturns();
    void paintsTealTriangleAndLine_data();
    void paintsTealTriangleAndLine();
    void hitTestAndDragOutsideAPageWarn();
};

void TestTimeIndicator::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestTimeIndicator::dragMovesInWholeTickSteps_data()
{
    QTest::addColumn<float>("zoom");
    QTest::addColumn<int>("step"); // pixels of one tick

    QTest::newRow("zoom 1 in 16-pixel steps of 0.2 s") << 1.0f << 16;
    QTest::newRow("zoom 4 in 80-pixel steps of 0.1 s") << 4.0f << 80;
}

// Checks position, time and signal together, since a drag has to keep all three in step. The
// expected time comes from the same pixel-to-time function at the same zoom, so the comparison can
// be exact.
void TestTimeIndicator::dragMovesInWholeTickSteps()
{
    QFETCH(float, zoom);
    QFETCH(int, step);

    auto page = testsupport::ShownKeyframeManagerPage();
    QVERIFY(page);
    page->SetZoomLevel(zoom);
    CTimeIndicatorWidget *indicator = Indicator(*page);
    QSignalSpy timeChanged(indicator, &CTimeIndicatorWidget::TimeChanged);

    IndicatorDrag drag(indicator);
    drag.MoveBy(step);
    QCOMPARE(IndicatorContentPosition(*page), step);
    QCOMPARE(page->GetCurrentTime(), RoamWidgetUtils::GetLocalPositionTime(step, zoom));
    QCOMPARE(timeChanged.count(), 1);
    QCOMPARE(timeChanged.at(0).at(0).toDouble(), page->GetCurrentTime());
    // The signal's second argument must stay false when the change comes from a drag.
    QCOMPARE(timeChanged.at(0).at(1).toBool(), false);

    // Three tick spacings right of the press: the indicator follows the cursor.
    drag.MoveBy(3 * step + step / 4);
    QCOMPARE(IndicatorContentPosition(*page), 3 * step);
    QCOMPARE(page->GetCurrentTime(), RoamWidgetUtils::GetLocalPositionTime(3 * step, zoom));
    QCOMPARE(timeChanged.count(), 2);
    drag.Release();
}

// Half a tick at zoom 1 is 8 pixels, so 7 is the largest whole movement that must still round back
// to the starting tick.
void TestTimeIndicator::dragOfLessThanHalfATickChangesNothing_data()
{
    QTest::addColumn<int>("dx"); // cursor movement in pixels at zoom 1 (16 per tick)

    QTest::newRow("7 pixels right") << 7;
    QTest::newRow("7 pixels left") << -7;
}

void TestTimeIndicator::dragOfLessThanHalfATickChangesNothing()
{
    QFETCH(int, dx);

    auto page = testsupport::ShownKeyframeManagerPage();
    QVERIFY(page);
    // Pixel 160 is the tenth tick, 2 s. Starting there leaves room on the left, so the row with -7
    // tests rounding (153 goes back to 160) and not the stop at time zero.
    const double onTick = RoamWidgetUtils::GetLocalPositionTime(160, 1.0f);
    page->SetCurrentTime(onTick);
    CTimeIndicatorWidget *indicator = Indicator(*page);
    const QPoint start = indicator->pos();
    QSignalSpy timeChanged(indicator, &CTimeIndicatorWidget::TimeChanged);

    IndicatorDrag drag(indicator);
    drag.MoveBy(dx);
    drag.Release();
    QCOMPARE(page->GetCurrentTime(), onTick);
    QCOMPARE(indicator->pos(), start);
    QCOMPARE(timeChanged.count(), 0);
}

// A time set directly keeps its exact value, and snapping begins with the first move. At zoom 1 a
// second is 80 pixels, so 12.34 s sits at pixel 987; one pixel further is 988, or 61.75 ticks,
// which rounds to tick 62: pixel 992 and 12.4 s.
void TestTimeIndicator::offTickTimeSnapsToTheNearestTickOnTheFirstMove()
{
    auto page = testsupport::ShownKeyframeManagerPage();
    QVERIFY(page);
    page->SetCurrentTime(12.34);
    const int typed = RoamWidgetUtils::GetTimeLocalPosition(12.34, 1.0f);
    QCOMPARE(IndicatorContentPosition(*page), typed);
    CTimeIndicatorWidget *indicator = Indicator(*page);
    QSignalSpy timeChanged(indicator, &CTimeIndicatorWidget::TimeChanged);

    IndicatorDrag drag(indicator);
    drag.MoveBy(1);
    QCOMPARE(timeChanged.count(), 1);
    QCOMPARE(page->GetCurrentTime(), RoamWidgetUtils::GetLocalPositionTime(typed + 1, 1.0f));
    // Compared with a tolerance because the tick time is a computed floating-point value that need
    // not equal the literal 12.4 bit for bit.
    QVERIFY(qAbs(page->GetCurrentTime() - 12.4) < 1e-6);
    QCOMPARE(IndicatorContentPosition(*page), RoamWidgetUtils::GetTimeLocalPosition(12.4, 1.0f));
    drag.Release();
}

void TestTimeIndicator::dragLeftStopsAtThePageLeftEdge()
{
    auto page = testsupport::ShownKeyframeManagerPage();
    QVERIFY(page);
    // Pixel 64 is 0.8 s, so a pull of 500 pixels goes far beyond the start and must stop at
    // exactly 0 instead of giving a negative time.
    page->SetCurrentTime(RoamWidgetUtils::GetLocalPositionTime(64, 1.0f));
    CTimeIndicatorWidget *indicator = Indicator(*page);
    QSignalSpy timeChanged(indicator, &CTimeIndicatorWidget::TimeChanged);

    IndicatorDrag drag(indicator);
    drag.MoveBy(-500);
    QCOMPARE(page->GetCurrentTime(), 0.0);
    QCOMPARE(IndicatorContentPosition(*page), 0);
    QCOMPARE(timeChanged.count(), 1);
    drag.MoveBy(-900);
    QCOMPARE(page->GetCurrentTime(), 0.0);
    // The cursor moved on, but the time was already 0. TimeChanged reports changes of time, not
    // mouse moves, so the count stays at 1.
    QCOMPARE(timeChanged.count(), 1);
    drag.Release();
}

void TestTimeIndicator::dragLeftInAScrolledViewScrollsLeft()
{
    auto page = testsupport::ShownKeyframeManagerPage();
    QVERIFY(page);
    page->SetCurrentTime(20.0); // far right: the view scrolls to it
    QScrollBar *bar = GanttBar(*page);
    const int scrolled = bar->value();
    // Guards the setup: 20 s is pixel 1600, and if the view had not scrolled there, the drag would
    // have nothing to scroll back.
    QVERIFY(scrolled > 0);
    CTimeIndicatorWidget *indicator = Indicator(*page);

    // Pull the centre line to the page's left edge: the time there lies
    // within one long tick (80 pixels) of the view's left edge.
    IndicatorDrag drag(indicator);
    // The bracket is the distance from the parent's left edge to the centre line, so this move
    // takes the cursor to that edge and 300 pixels beyond it.
    drag.MoveBy(-(indicator->x() + indicator->width() / 2) - 300);
    const int position = RoamWidgetUtils::GetTimeLocalPosition(page->GetCurrentTime(), 1.0f);
    QVERIFY(bar->value() < scrolled);
    // Both values are content pixels, so their difference is how far the indicator stands from the
    // visible left edge. It stays 80 pixels inside and the view scrolls instead of the indicator
    // leaving it.
    QCOMPARE(position - bar->value(), 80);
    QCOMPARE(IndicatorContentPosition(*page), position);
    drag.Release();
}

void TestTimeIndicator::dragStopsAtTheLatestTime()
{
    auto page = testsupport::ShownKeyframeManagerPage();
    QVERIFY(page);
    // The last tick at zoom 1 before 86399.99 s; the next one lies past it.
    const int lastTick = 431999 * 16;
    const double latest = RoamWidgetUtils::GetLocalPositionTime(lastTick, 1.0f);
    QVERIFY(latest < 86399.99
            && RoamWidgetUtils::GetLocalPositionTime(lastTick + 16, 1.0f) > 86400.0);
    page->SetCurrentTime(latest);
    CTimeIndicatorWidget *indicator = Indicator(*page);
    const QPoint start = indicator->pos();
    QSignalSpy timeChanged(indicator, &CTimeIndicatorWidget::TimeChanged);

    IndicatorDrag drag(indicator);
    drag.MoveBy(16);
    QCOMPARE(page->GetCurrentTime(), latest);
    QCOMPARE(indicator->pos(), start);
    QCOMPARE(timeChanged.count(), 0);
    // Counted from the original press, this is one tick left of the latest time. The refused move
    // to the right must leave no offset behind, or the drag would land on another tick.
    drag.MoveBy(-16);
    QCOMPARE(page->GetCurrentTime(), RoamWidgetUtils::GetLocalPositionTime(lastTick - 16, 1.0f));
    QCOMPARE(timeChanged.count(), 1);
    drag.Release();
}

void TestTimeIndicator::pressTakesTheFocusAndReleaseEndsTheDrag()
{
    auto page = testsupport::ShownKeyframeManagerPage();
    QVERIFY(page);
    CTimeIndicatorWidget *indicator = Indicator(*page);
    // A widget has focus only inside the active window, so the window is activated and waited for
    // first. Focus then goes to the line edit, so that finding it on the indicator later proves
    // the press moved it.
    page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(page.get()));
    page->findChild<QLineEdit *>(QStringLiteral("TimeEditTemp"))->setFocus();

    IndicatorDrag drag(indicator);
    QVERIFY(indicator->hasMouseTracking());
    QVERIFY(indicator->hasFocus());
    drag.MoveBy(32);
    drag.Release();
    QVERIFY(!indicator->hasMouseTracking());
    // Remembered after the release, so the hover below is measured against the finished drag. Its
    // global position lies 80 pixels right of its local one, enough to move the time if a drag
    // were still running.
    const double time = page->GetCurrentTime();

    // Without a press, moves of the cursor over the indicator drag nothing.
    QMouseEvent hover(QEvent::MouseMove, QPoint(10, 40), indicator->mapToGlobal(QPoint(90, 40)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(indicator, &hover);
    QCOMPARE(page->GetCurrentTime(), time);
}

// TimeChanged is a signal with a return value. With no receiver Qt hands back the default of the
// type, false for bool, so a caller reads silence as a refusal.
void TestTimeIndicator::timeChangedReturnsFalseWithNothingConnected()
{
    CTimeIndicatorWidget indicator(nullptr);
    QCOMPARE(indicator.TimeChanged(1.5), false);
    QCOMPARE(indicator.TimeChanged(1.5, true), false);
}

// In a direct connection the slot's return value travels back through the signal call. The sender
// is also the context object, in the same thread, so the lambda runs before TimeChanged returns.
void TestTimeIndicator::timeChangedReturnsWhatTheReceiverReturns()
{
    CTimeIndicatorWidget indicator(nullptr);
    double received = -1.0;
    connect(&indicator, &CTimeIndicatorWidget::TimeChanged, &indicator,
            [&received](double time, bool) {
                received = time;
                return true;
            });
    QCOMPARE(indicator.TimeChanged(2.5), true);
    QCOMPARE(received, 2.5);
}

// The points outline the shape: a triangle along the top edge narrowing to its tip near (10, 10),
// a gap, then a line two pixels wide in columns 9 and 10 down to the last row. The false rows sit
// clear of the edges.
void TestTimeIndicator::paintsTealTriangleAndLine_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<bool>("teal"); // expected to carry the indicator's colour

    QTest::newRow("triangle near the top left corner") << QPoint(1, 0) << true;
    QTest::newRow("triangle centre") << QPoint(10, 5) << true;
    QTest::newRow("triangle tip") << QPoint(10, 10) << true;
    QTest::newRow("outside the triangle's left edge") << QPoint(2, 8) << false;
    QTest::newRow("gap under the triangle") << QPoint(10, 18) << false;
    QTest::newRow("line left column") << QPoint(9, 30) << true;
    QTest::newRow("line right column") << QPoint(10, 30) << true;
    QTest::newRow("line at the bottom") << QPoint(10, 99) << true;
    QTest::newRow("left of the line") << QPoint(7, 50) << false;
    QTest::newRow("right of the line") << QPoint(12, 50) << false;
}

void TestTimeIndicator::paintsTealTriangleAndLine()
{
    QFETCH(QPoint, pixel);
    QFETCH(bool, teal);

    CTimeIndicatorWidget indicator(nullptr);
    // Only the height is set here; the width of 20 checked below comes from the widget itself.
    // Height 100 makes y 99 the last row, so the line must reach the very bottom.
    indicator.setFixedHeight(100);
    const QImage image = indicator.grab().toImage();
    QCOMPARE(image.size(), QSize(20, 100));
    const QColor color = image.pixelColor(pixel);
    // The test is for exact equality, so a row expecting false accepts any colour except this
    // teal.
    QVERIFY2((color == kTeal) == teal, qPrintable(QStringLiteral("pixel (%1, %2) is %3")
                                                      .arg(pixel.x())
                                                      .arg(pixel.y())
                                                      .arg(testsupport::DescribeColour(color))));
}

void TestTimeIndicator::hitTestAndDragOutsideAPageWarn()
{
    QWidget outside;
    // Its parent is a plain widget, so there is no page above it to find. The parent owns the
    // indicator and deletes it, so there is no delete here.
    auto *indicator = new CTimeIndicatorWidget(&outside);
    indicator->setFixedHeight(100);
    pelta::DebugWarningCapture warnings;
    QCOMPARE(indicator->GetKeyFrameWidget(indicator->mapToGlobal(QPoint(10, 40))), nullptr);
    QCOMPARE(warnings.Texts(), QStringList(QStringLiteral("pKeyframeManagerPage为空")));

    // Drops the hit test's warning so that the next comparison counts the drag alone: press, move
    // and release together must give exactly two warnings, and no time change.
    warnings.Clear();
    QSignalSpy timeChanged(indicator, &CTimeIndicatorWidget::TimeChanged);
    IndicatorDrag drag(indicator);
    drag.MoveBy(32);
    drag.Release();
    QCOMPARE(warnings.Texts(), QStringList({QStringLiteral("pKeyframeManagerPage为空"),
                                            QStringLiteral("pKeyframeManagerPage为空")}));
    QCOMPARE(timeChanged.count(), 0);
}

QTEST_MAIN(TestTimeIndicator)
#include "tst_timeindicator.moc"
