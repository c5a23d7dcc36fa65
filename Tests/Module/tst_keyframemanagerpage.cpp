// SPDX-License-Identifier: BSD-3-Clause
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeToolsWidget.h"
#include "PlayStatusManager.h"
#include "PlayerWidget.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"
#include "TimeIndicatorWidget.h"
#include "TimeRulerWidget.h"
#include "TimelineWidget.h"

#include <pelta/DebugMessageMgr.h>

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <limits>
#include <memory>

using quilo::CGanttChartWidget;
using quilo::CKeyframeManagerPage;
using quilo::CKeyframeToolsWidget;
using quilo::ContainerScrollBar;
using quilo::CPlayerWidget;
using quilo::CPlayStatusManager;
using quilo::CTimeIndicatorWidget;
using quilo::CTimelineWidget;
using quilo::CTimeRulerWidget;
using quilo::RoamWidgetUtils;
using quilo::TimeRulerConfiguration;

namespace {

using testsupport::Indicator;
using testsupport::IndicatorContentPosition;

// Two scroll areas live in the page, so the type alone would not tell them apart and the lookup
// goes by object name. Renaming either area in the page makes findChild return null here, and the
// tests then dereference it.
QScrollArea *GanttArea(const CKeyframeManagerPage &page)
{
    return page.findChild<QScrollArea *>(QStringLiteral("GanttChartScrollArea"));
}

QScrollArea *TimelineArea(const CKeyframeManagerPage &page)
{
    return page.findChild<QScrollArea *>(QStringLiteral("TimelineScrollArea"));
}

// Found by type alone, unlike the scroll areas, so it does not depend on an object name.
CTimelineWidget *Strip(const CKeyframeManagerPage &page)
{
    return page.findChild<CTimelineWidget *>();
}

// Pixels between two long ticks at a zoom: ticks per long interval times pixels per tick. It is
// taken from the ruler's own configuration so the edge tests follow the ruler. At zoom 1 the
// left-edge rows below correspond to 80 pixels.
int LongTickSpan(float zoom)
{
    TimeRulerConfiguration config;
    RoamWidgetUtils::GetTimeRulerConfiguration(zoom, config);
    return config.longTickInterval * config.tickSpacing;
}

// Delivers a move straight to the widget, without the real cursor. The target is given in global
// coordinates because the indicator moves under the drag: its local position has to be worked out
// afresh at each call, or an offset measured earlier would be wrong by the distance already moved.
void SendMove(QWidget *widget, const QPoint &globalPos)
{
    // Qt reports a move with no causing button and lists the held one in the button state, so
    // NoButton comes first and LeftButton second.
    QMouseEvent move(QEvent::MouseMove, widget->mapFromGlobal(globalPos), globalPos, Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Sends one vertical wheel step; 120 is one notch of a common wheel. A negative angle scrolls
// down, towards larger bar values, and a positive one back up.
void SendWheel(QWidget *widget, int angle)
{
    const QPoint pos(10, 10);
    QWheelEvent wheel(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// How many vertical box layouts a page creates up to and including its own:
// the children's own layouts come first.
int PageLayoutCreationIndex()
{
    // Counts on a page that was built in full, so this has to run before any creation failure is
    // armed. Because the page's own layout is made last, the total equals its creation number:
    // with n layouts found, failing the n-th hits exactly that one.
    CKeyframeManagerPage page(nullptr);
    page.Initialize();
    return page.findChildren<QVBoxLayout *>().size();
}

} // namespace

// Qt Test runs the slots in the order declared, and a slot with a _data partner once per row.
// Tests that need a page build their own, so widths, scroll and time start fresh; the play status
// is a singleton that outlives them and is reset in cleanup. Most checks tie three things
// together: the Gantt area's horizontal bar, the ruler strip's hidden bar that follows it, and the
// indicator, whose place in the content must match the current time whatever the scroll.
class TestKeyframeManagerPage : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void initializeStacksTheRegionsWithTheIndicatorOnTop();
    void initializeReportsTheChildThatCouldNotBeMade_data();
    void initializeReportsTheChildThatCouldNotBeMade();
    void indicatorSpansRulerStripAndGanttView();
    void zoomingInWidensStripAndChart_data();
    void zoomingInWidensStripAndChart();
    void zoomingBackOutKeepsTheWidth();
    void zoomingMovesTheIndicatorOverTheCurrentTime_data();
    void zoomingMovesTheIndicatorOverTheCurrentTime();
    void zoomOutsideTheRangeIsIgnored_data();
    void zoomOutsideTheRangeIsIgnored();
    void timeNearTheRightEdgeKeepsOneLongTickInView_data();
    void timeNearTheRightEdgeKeepsOneLongTickInView();
    void timeNearTheLeftEdgeScrollsBackOneLongTick_data();
    void timeNearTheLeftEdgeScrollsBackOneLongTick();
    void timeChangeShowsInThePlayerBarAndMovesTheIndicator();
    void timeThatIsNotFiniteIsIgnored_data();
    void timeThatIsNotFiniteIsIgnored();
    void timeBeyondTheWidestTimelineStopsAtItsEnd();
    void timeFarBeforeTheStartScrollsToTheStart_data();
    void timeFarBeforeTheStartScrollsToTheStart();
    void timeSetWhileHiddenIsInViewWhenShownAgain();
    void widenedTimelineFillsTheViewItIsShownIn_data();
    void widenedTimelineFillsTheViewItIsShownIn();
    void stripAndChartScrollTogether();
    void stripDoesNotScrollOnItsOwn();
    void wheelOverFittingRowsEmitsNoVerticalScroll();
    void wheelOverTallRowsReportsTheVerticalScroll();
    void indicatorPressWhilePlayingMovesNothing_data();
    void indicatorPressWhilePlayingMovesNothing();
    void indicatorPressWhenStoppedStartsADrag();
    void pageIsFoundFromItselfAndItsChildren();
    void zoomQueriesOutsideAPageWarn();
};

// Runs after every test and every data row, also when a failed check has returned early. That is
// why resetting is done here and not at the end of the test that starts playing.
void TestKeyframeManagerPage::cleanup()
{
    // The status is shared by the whole process. Left on playing, it would make the indicator
    // refuse the press in the drag test that follows.
    if (CPlayStatusManager *status = CPlayStatusManager::GetInstance())
        status->SetStopped();
    VERIFY_NO_WINDOW_LEFT();
}

void TestKeyframeManagerPage::initializeStacksTheRegionsWithTheIndicatorOnTop()
{
    auto page = testsupport::ShownKeyframeManagerPage();
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("KeyframeManagerPage"));

    auto *layout = qobject_cast<QVBoxLayout *>(page->layout());
    QVERIFY(layout);
    // Four items exactly: the indicator is a child of the page but must not be counted among them.
    QCOMPARE(layout->count(), 4);
    QVERIFY(qobject_cast<CPlayerWidget *>(layout->itemAt(0)->widget()));
    QCOMPARE(layout->itemAt(1)->widget(), TimelineArea(*page));
    QCOMPARE(layout->itemAt(2)->widget(), GanttArea(*page));
    QCOMPARE(layout->itemAt(3)->widget(), page->GetKeyframeToolsWidget());
    QCOMPARE(layout->spacing(), 0);
    QCOMPARE(layout->contentsMargins(), QMargins());

    QScrollArea *timelineArea = TimelineArea(*page);
    // The strip's area has a fixed height and no visible bars, so its scroll position can only be
    // seen through the bar objects, which exist even when hidden.
    QCOMPARE(timelineArea->height(), 24);
    QCOMPARE(timelineArea->widget(), Strip(*page));
    QCOMPARE(timelineArea->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(timelineArea->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(Strip(*page)->findChild<CTimeRulerWidget *>());

    QScrollArea *ganttArea = GanttArea(*page);
    QCOMPARE(ganttArea->widget(), page->GetGanttChartWidget());
    QVERIFY(qobject_cast<ContainerScrollBar *>(ganttArea->horizontalScrollBar()));
    QVERIFY(qobject_cast<ContainerScrollBar *>(ganttArea->verticalScrollBar()));
    QCOMPARE(ganttArea->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(ganttArea->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    CTimeIndicatorWidget *indicator = Indicator(*page);
    QVERIFY(indicator);
    QCOMPARE(indicator->parentWidget(), page.get());
    // An index of -1 means the layout does not manage the indicator. It floats over the regions
    // and the page has to place it itself, which the span and scroll tests check.
    QCOMPARE(layout->indexOf(indicator), -1);
    // Over the ruler and over the Gantt area alike, the indicator is on top.
    const QPoint onRuler = indicator->geometry().center();
    const QPoint onGantt(onRuler.x(), ganttArea->geometry().center().y());
    // childAt returns the topmost visible child at a point, so getting the indicator back proves
    // the stacking order. One probe is 5 pixels below its top, over the ruler, and the other at
    // half the height of the Gantt area.
    QCOMPARE(page->childAt(QPoint(onRuler.x(), indicator->y() + 5)), indicator);
    QCOMPARE(page->childAt(onGantt), indicator);
    QCOMPARE(IndicatorContentPosition(*page), 0);
}

// Each row names a class and which creation of it fails, so the numbers encode the order in which
// Initialize builds its children. QScrollArea 1 is the strip's area and 2 the Gantt area;
// ContainerScrollBar 1 is the vertical bar and 2 the horizontal one. Swapping two creations in the
// page means swapping the numbers here.
void TestKeyframeManagerPage::initializeReportsTheChildThatCouldNotBeMade_data()
{
    QTest::addColumn<QByteArray>("className"); // meta-object class name of the failing child
    QTest::addColumn<int>("nth");              // which creation of that class fails
    QTest::addColumn<QString>("warning");

    QTest::newRow("player bar") << QByteArray("quilo::CPlayerWidget") << 1
                                << QStringLiteral("m_pPlayerWidget为空");
    QTest::newRow("ruler strip area")
        << QByteArray("QScrollArea") << 1 << QStringLiteral("m_pTimelineScrollArea为空");
    QTest::newRow("ruler strip") << QByteArray("quilo::CTimelineWidget") << 1
                                 << QStringLiteral("m_pTimelineWidget为空");
    QTest::newRow("Gantt area") << QByteArray("QScrollArea") << 2
                                << QStringLiteral("m_pGanttChartScrollArea为空");
    QTest::newRow("vertical bar") << QByteArray("quilo::ContainerScrollBar") << 1
                                  << QStringLiteral("pVerticalScrollBar为空");
    QTest::newRow("horizontal bar") << QByteArray("quilo::ContainerScrollBar") << 2
                                    << QStringLiteral("pHorizontalScrollBar为空");
    QTest::newRow("Gantt chart") << QByteArray("quilo::CGanttChartWidget") << 1
                                 << QStringLiteral("m_pGanttChartWidget为空");
    QTest::newRow("keyframe tools") << QByteArray("quilo::CKeyframeToolsWidget") << 1
                                    << QStringLiteral("m_pKeyframeToolsWidget为空");
    // The number is measured, not written down, since it depends on how many box layouts the
    // children make for themselves. Adding one to a child then needs no change here.
    QTest::newRow("page layout") << QByteArray("QVBoxLayout") << PageLayoutCreationIndex()
                                 << QStringLiteral("pVBoxLayout为空");
    QTest::newRow("indicator") << QByteArray("quilo::CTimeIndicatorWidget") << 1
                               << QStringLiteral("m_pTimeIndicatorWidget为空");
}

void TestKeyframeManagerPage::initializeReportsTheChildThatCouldNotBeMade()
{
    QFETCH(QByteArray, className);
    QFETCH(int, nth);
    QFETCH(QString, warning);

    CKeyframeManagerPage page(nullptr);
    // Armed after the page itself is constructed and before Initialize, so only creations inside
    // Initialize are counted. The scope guard also has to live until Initialize has returned.
    testsupport::ScopedCreationFailure failure(className, nth);
    pelta::DebugWarningCapture warnings;
    QVERIFY(!page.Initialize());
    // Comparing the whole list checks more than the presence of the text: after the failed child
    // nothing else may be reported, so Initialize has to stop there and return false.
    QCOMPARE(warnings.Texts(), QStringList({QStringLiteral("parent cannot be null"), warning}));
}

void TestKeyframeManagerPage::indicatorSpansRulerStripAndGanttView()
{
    auto page = testsupport::ShownKeyframeManagerPage(600, 300);
    QVERIFY(page);
    CTimeIndicatorWidget *indicator = Indicator(*page);
    QScrollArea *ganttArea = GanttArea(*page);
    QWidget *viewport = ganttArea->viewport();

    // A lambda, so the same check runs before and after the resize. It returns nothing because
    // QCOMPARE leaves its function with a plain return on failure.
    const auto checkSpan = [&] {
        const int top = Strip(*page)->mapTo(page.get(), QPoint(0, 0)).y();
        // Maps the point just below the last viewport row, which matches y plus height.
        // QRect::bottom() would give one less. The viewport is used and not the area, so a
        // horizontal bar below it is left out of the span.
        const int bottom = viewport->mapTo(page.get(), QPoint(0, viewport->height())).y();
        QCOMPARE(indicator->y(), top);
        QCOMPARE(indicator->y() + indicator->height(), bottom);
    };
    checkSpan();
    page->resize(600, 420);
    // The resize of a shown window may take effect only after events have run, so the height is
    // polled before the span is checked again.
    QTRY_COMPARE(page->height(), 420);
    checkSpan();
}

// The page is 600 wide and the target is 600 times the zoom: 1200 at 2, 2400 at 4, 4800 at 8. The
// rows at 1197 and 1198 pin the threshold: a width 3 pixels short of 1200 is widened, one 2 pixels
// short is left alone.
void TestKeyframeManagerPage::zoomingInWidensStripAndChart_data()
{
    QTest::addColumn<int>("startWidth"); // of strip and chart before zooming
    QTest::addColumn<float>("zoom");
    QTest::addColumn<int>("width"); // of both afterwards

    QTest::newRow("500 at zoom 2 widens to 1200") << 500 << 2.0f << 1200;
    QTest::newRow("1197 at zoom 2 widens to 1200") << 1197 << 2.0f << 1200;
    QTest::newRow("1198 at zoom 2 is wide enough") << 1198 << 2.0f << 1198;
    QTest::newRow("500 at zoom 4 widens to 2400") << 500 << 4.0f << 2400;
    QTest::newRow("500 at zoom 8 widens to 4800") << 500 << 8.0f << 4800;
}

void TestKeyframeManagerPage::zoomingInWidensStripAndChart()
{
    QFETCH(int, startWidth);
    QFETCH(float, zoom);
    QFETCH(int, width);

    auto page = testsupport::ShownKeyframeManagerPage(600);
    QVERIFY(page);
    // The expected widths are multiples of 600, so a page that came up in another size would fail
    // below for a misleading reason.
    QCOMPARE(page->width(), 600);
    // Strip and chart are given the same start width by hand, because their width in a freshly
    // shown page depends on the view and would not reach the threshold rows.
    Strip(*page)->setFixedWidth(startWidth);
    page->GetGanttChartWidget()->setFixedWidth(startWidth);

    page->SetZoomLevel(zoom);
    QCOMPARE(page->GetZoomLevel(), zoom);
    QCOMPARE(Strip(*page)->width(), width);
    QCOMPARE(page->GetGanttChartWidget()->width(), width);
}

// Widening goes one way. Zoom 2 takes 500 to 1200, and going back to 1 leaves 1200, so content
// that was scrollable stays so.
void TestKeyframeManagerPage::zoomingBackOutKeepsTheWidth()
{
    auto page = testsupport::ShownKeyframeManagerPage(600);
    QVERIFY(page);
    Strip(*page)->setFixedWidth(500);
    page->GetGanttChartWidget()->setFixedWidth(500);
    page->SetZoomLevel(2.0f);
    page->SetZoomLevel(1.0f);
    QCOMPARE(page->GetZoomLevel(), 1.0f);
    QCOMPARE(Strip(*page)->width(), 1200);
    QCOMPARE(page->GetGanttChartWidget()->width(), 1200);
}

void TestKeyframeManagerPage::zoomingMovesTheIndicatorOverTheCurrentTime_data()
{
    QTest::addColumn<float>("zoom");

    QTest::newRow("in to 2") << 2.0f;
    QTest::newRow("in to 4") << 4.0f;
    QTest::newRow("out to 0.5") << 0.5f;
    QTest::newRow("out to 0.125") << 0.125f;
}

void TestKeyframeManagerPage::zoomingMovesTheIndicatorOverTheCurrentTime()
{
    QFETCH(float, zoom);

    auto page = testsupport::ShownKeyframeManagerPage(600);
    QVERIFY(page);
    // The time is set before zooming, so it is the zoom change alone that has to move the
    // indicator. The time itself must stay at 3.0 while its pixel changes.
    page->SetCurrentTime(3.0);
    QCOMPARE(IndicatorContentPosition(*page), RoamWidgetUtils::GetTimeLocalPosition(3.0, 1.0f));

    page->SetZoomLevel(zoom);
    QCOMPARE(page->GetCurrentTime(), 3.0);
    QCOMPARE(IndicatorContentPosition(*page), RoamWidgetUtils::GetTimeLocalPosition(3.0, zoom));
}

// The accepted range is 0.125 to 8. NaN needs its own row because it compares false with both
// limits: a check written as "below the minimum or above the maximum" would let it through.
void TestKeyframeManagerPage::zoomOutsideTheRangeIsIgnored_data()
{
    QTest::addColumn<float>("zoom");

    QTest::newRow("below 0.125") << 0.1f;
    QTest::newRow("above 8") << 8.5f;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN();
}

void TestKeyframeManagerPage::zoomOutsideTheRangeIsIgnored()
{
    QFETCH(float, zoom);

    auto page = testsupport::ShownKeyframeManagerPage(600);
    QVERIFY(page);
    const int width = Strip(*page)->width();
    page->SetZoomLevel(zoom);
    QCOMPARE(page->GetZoomLevel(), 1.0f);
    QCOMPARE(Strip(*page)->width(), width);
}

// The rule: the time's pixel plus one long tick must fit in the view. At zoom 1, time 7.0 is pixel
// 560, still inside 600, but 560 + 80 = 640 does not fit, so the view scrolls by 40. Time 30.0 is
// pixel 2400 and needs a scroll of 1880, which is possible only after the timeline has been
// widened.
void TestKeyframeManagerPage::timeNearTheRightEdgeKeepsOneLongTickInView_data()
{
    QTest::addColumn<float>("zoom");
    QTest::addColumn<double>("time");

    QTest::newRow("just inside the edge at zoom 1") << 1.0f << 7.0;
    QTest::newRow("beyond the edge at zoom 1, widening") << 1.0f << 30.0;
    QTest::newRow("beyond the edge at zoom 4") << 4.0f << 1.0;
    QTest::newRow("beyond the edge at zoom 0.125") << 0.125f << 300.0;
}

void TestKeyframeManagerPage::timeNearTheRightEdgeKeepsOneLongTickInView()
{
    QFETCH(float, zoom);
    QFETCH(double, time);

    auto page = testsupport::ShownKeyframeManagerPage(600);
    QVERIFY(page);
    page->SetZoomLevel(zoom);
    QScrollArea *area = GanttArea(*page);
    QScrollBar *bar = area->horizontalScrollBar();
    // The view has to start unscrolled, since the precondition two lines down compares the pixel
    // with the bare width of the area.
    QCOMPARE(bar->value(), 0);
    const int x = RoamWidgetUtils::GetTimeLocalPosition(time, zoom);
    // Guards the row itself: if the time already fitted with its long tick, nothing would scroll
    // and the equation below would not describe the case.
    QVERIFY(x + LongTickSpan(zoom) > area->width());

    page->SetCurrentTime(time);
    QCOMPARE(page->GetCurrentTime(), time);
    // An equality and not a bound: the view scrolls just far enough for one long tick to the right
    // of the time, and no further.
    QCOMPARE(x + LongTickSpan(zoom), area->width() + bar->value());
    QVERIFY(bar->value() <= bar->maximum());
    QCOMPARE(Strip(*page)->width(), page->GetGanttChartWidget()->width());
    QCOMPARE(TimelineArea(*page)->horizontalScrollBar()->value(), bar->value());
    QCOMPARE(IndicatorContentPosition(*page), x);
}

// The mirror rule: the scroll becomes the time's pixel minus one long tick of 80 when the time is
// closer than that to the left edge. So 900 gives 820, 1040 gives 960, and 1080 leaves 1000 as it
// is. Pixel 40 would give -40, which stops at 0.
void TestKeyframeManagerPage::timeNearTheLeftEdgeScrollsBackOneLongTick_data()
{
    QTest::addColumn<int>("scroll");   // before setting the time
    QTest::addColumn<int>("position"); // of the time at zoom 1
    QTest::addColumn<int>("expected"); // scroll afterwards

    QTest::newRow("left of the view") << 1000 << 900 << 820;
    QTest::newRow("just inside the left edge") << 1000 << 1040 << 960;
    QTest::newRow("one long tick in already") << 1000 << 1080 << 1000;
    QTest::newRow("near the start stops at the minimum") << 50 << 40 << 0;
    QTest::newRow("view at the start does not scroll") << 0 << 40 << 0;
}

void TestKeyframeManagerPage::timeNearTheLeftEdgeScrollsBackOneLongTick()
{
    QFETCH(int, scroll);
    QFETCH(int, position);
    QFETCH(int, expected);

    auto page = testsupport::ShownKeyframeManagerPage(600);
    QVERIFY(page);
    // A width of 3000 in a 600 wide view makes scroll values up to about 2400 possible. Without it
    // the bar would clamp the start value of 1000 and the test would begin in the wrong place.
    page->ExtendTimelineWidth(3000);
    QScrollBar *bar = GanttArea(*page)->horizontalScrollBar();
    bar->setValue(scroll);
    QCOMPARE(bar->value(), scroll);
    // The positions used divide by 80 without rounding in binary, such as 900 / 80 = 11.25, so
    // turning the time back into a pixel gives the same number.
    const double time = position / 80.0; // zoom 1: 80 pixels per second
    QCOMPARE(RoamWidgetUtils::GetTimeLocalPosition(time, 1.0f), position);

    page->SetCurrentTime(time);
    QCOMPARE(bar->value(), expected);
    QCOMPARE(TimelineArea(*page)->horizontalScrollBar()->value(), expected);
    QCOMPARE(IndicatorContentPosition(*page), position);
    // SetCurrentTime has already scrolled as far as needed, so asking again finds nothing to do.
    // This also shows that the rule settles after one step and does not creep.
    QVERIFY(!page->EnsureCurrentTimeVisible());
}

void TestKeyframeManagerPage::timeChangeShowsInThePlayerBarAndMovesTheIndicator()
{
    auto page = testsupport::ShownKeyframeManagerPage(600);
    QVERIFY(page);
    page->SetCurrentTime(3.4);
    auto *clock = page->findChild<QTimeEdit *>(QStringLiteral("TimeEdit"));
    QVERIFY(clock);
    // The fraction has to survive into the clock: 3.4 seconds is 3 seconds and 400 milliseconds.
    QCOMPARE(clock->time(), QTime(0, 0, 3, 400));
    QCOMPARE(IndicatorContentPosition(*page), RoamWidgetUtils::GetTimeLocalPosition(3.4, 1.0f));
}

void TestKeyframeManagerPage::timeThatIsNotFiniteIsIgnored_data()
{
    QTest::addColumn<double>("time");

    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
}

void TestKeyframeManagerPage::timeThatIsNotFiniteIsIgnored()
{
    QFETCH(double, time);

    auto page = testsupport::ShownKeyframeManagerPage(600);
    QVERIFY(page);
    // A valid time other than 0 is set first, so that keeping the old value can be told apart from
    // falling back to the start.
    page->SetCurrentTime(3.4);
    const int width = Strip(*page)->width();
    const int scroll = GanttArea(*page)->horizontalScrollBar()->value();

    page->SetCurrentTime(time);
    QCOMPARE(page->GetCurrentTime(), 3.4);
    QCOMPARE(page->findChild<QTimeEdit *>(QStringLiteral("TimeEdit"))->time(), QTime(0, 0, 3, 400));
    QCOMPARE(IndicatorContentPosition(*page), RoamWidgetUtils::GetTimeLocalPosition(3.4, 1.0f));
    QCOMPARE(Strip(*page)->width(), width);
    QCOMPARE(GanttArea(*page)->horizontalScrollBar()->value(), scroll);
}

void TestKeyframeManagerPage::timeBeyondTheWidestTimelineStopsAtItsEnd()
{
    auto page = testsupport::ShownKeyframeManagerPage(600);
    QVERIFY(page);
    page->SetZoomLevel(4.0f);
    page->SetCurrentTime(86399.99);

    // The timeline cannot grow past Qt's limit: view and indicator stop at its end.
    constexpr int widest = QWIDGETSIZE_MAX - 1;
    // The last pixel of that width is 16777213; integer division rounds it down to a multiple of
    // 80: 209715 * 80 = 16777200.
    constexpr int lastTick = (widest - 1) / 80 * 80;
    QCOMPARE(Strip(*page)->width(), widest);
    QCOMPARE(page->GetGanttChartWidget()->width(), widest);
    QScrollBar *bar = GanttArea(*page)->horizontalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(TimelineArea(*page)->horizontalScrollBar()->value(), bar->value());
    QCOMPARE(IndicatorContentPosition(*page), lastTick);
    CTimeIndicatorWidget *indicator = Indicator(*page);
    // right() is x plus width minus 1, so staying below the page width means the whole indicator
    // is in view, not just its left edge.
    QVERIFY2(
        indicator->x() >= 0 && indicator->geometry().right() < page->width(),
        qPrintable(QStringLiteral("indicator at page x %1 is off the view").arg(indicator->x())));
    // Only the view and the indicator are clamped; the page keeps the time it was given. From here
    // on the indicator stands on an earlier time than GetCurrentTime returns.
    QCOMPARE(page->GetCurrentTime(), 86399.99);
    // The 992 milliseconds match 86399.99 rounded to single precision, 86399.9921875, whereas the
    // page returns the double unchanged.
    QCOMPARE(page->findChild<QTimeEdit *>(QStringLiteral("TimeEdit"))->time(),
             QTime(23, 59, 59, 992));

    // Setting it again changes nothing.
    page->SetCurrentTime(86399.99);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(IndicatorContentPosition(*page), lastTick);

    // A drag from there starts at the time the indicator stands on.
    const QPoint line(indicator->width() / 2, 40);
    // Taken as a global point before the press, because the indicator moves during the drag and
    // its local coordinates move with it.
    const QPoint press = indicator->mapToGlobal(line);
    QTest::mousePress(indicator, Qt::LeftButton, Qt::NoModifier, line);
    SendMove(indicator, press - QPoint(80, 0));
    // The release is sent at the original press point, 80 pixels right of where the move ended.
    // The checks after it therefore also show that letting go does not set a new time.
    QTest::mouseRelease(indicator, Qt::LeftButton, Qt::NoModifier, indicator->mapFromGlobal(press));
    // The result is counted from the indicator's pixel, 16777200 - 80 = 16777120, and not from
    // 86399.99, whose own pixel lies beyond the end.
    QCOMPARE(page->GetCurrentTime(), RoamWidgetUtils::GetLocalPositionTime(lastTick - 80, 4.0f));
    QCOMPARE(IndicatorContentPosition(*page), lastTick - 80);
}

// These times are finite, so they are accepted, but their pixels do not fit an int: -1e9 seconds
// at 80 pixels per second is -8e10. Going one long tick further left from the lowest int must not
// overflow, or the view could jump to the far end.
void TestKeyframeManagerPage::timeFarBeforeTheStartScrollsToTheStart_data()
{
    QTest::addColumn<float>("zoom");
    QTest::addColumn<double>("time"); // whose pixel saturates at the int range

    QTest::newRow("a thousand million seconds before at zoom 1") << 1.0f << -1e9;
    QTest::newRow("-1e308 at zoom 4") << 4.0f << -1e308;
    QTest::newRow("the lowest double at zoom 0.125")
        << 0.125f << std::numeric_limits<double>::lowest();
}

void TestKeyframeManagerPage::timeFarBeforeTheStartScrollsToTheStart()
{
    QFETCH(float, zoom);
    QFETCH(double, time);

    auto page = testsupport::ShownKeyframeManagerPage(600);
    QVERIFY(page);
    page->SetZoomLevel(zoom);
    page->ExtendTimelineWidth(3000);
    QScrollBar *bar = GanttArea(*page)->horizontalScrollBar();
    // Starting away from 0 makes the scroll back visible; the bar would otherwise pass without
    // having moved.
    bar->setValue(1000);
    QCOMPARE(bar->value(), 1000);

    page->SetCurrentTime(time);
    QCOMPARE(page->GetCurrentTime(), time);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(TimelineArea(*page)->horizontalScrollBar()->value(), 0);
    QVERIFY(Indicator(*page)->geometry().right() < 0);
    // False although the time lies left of the view: the bar is at its minimum and cannot go
    // further. The return value tells whether the view scrolled, not whether the time can be seen.
    QVERIFY(!page->EnsureCurrentTimeVisible());
}

void TestKeyframeManagerPage::timeSetWhileHiddenIsInViewWhenShownAgain()
{
    // The page in a container, as in a dock the host hides and shows again.
    QWidget dock;
    // The container owns the page and deletes it. It has no layout, so the page has to be sized by
    // hand along with it.
    auto *page = new CKeyframeManagerPage(&dock);
    page->Initialize();
    page->resize(600, 300);
    dock.resize(600, 300);
    dock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dock));
    dock.hide();

    // At zoom 1 this is pixel 2400, so the timeline must widen and scroll while hidden. Qt can put
    // off layout work for hidden widgets, and the bar's range may then lag behind the new width;
    // the scroll has to be right once the page is shown.
    page->SetCurrentTime(30.0);
    dock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dock));

    QScrollArea *area = GanttArea(*page);
    QScrollBar *bar = area->horizontalScrollBar();
    const int x = RoamWidgetUtils::GetTimeLocalPosition(30.0, 1.0f);
    QCOMPARE(x + LongTickSpan(1.0f), area->width() + bar->value());
    QCOMPARE(TimelineArea(*page)->horizontalScrollBar()->value(), bar->value());
    QCOMPARE(IndicatorContentPosition(*page), x);
}

// In the first row the page has not yet been given its real width when the time is set; in the
// second the view grows from 600 to 1200 afterwards. Both check that a width chosen for one view
// does not stay too narrow for a later, larger one.
void TestKeyframeManagerPage::widenedTimelineFillsTheViewItIsShownIn_data()
{
    QTest::addColumn<int>("firstWidth"); // of the panel when the time is set; 0: never shown yet
    QTest::addColumn<int>("width");      // of the panel afterwards

    QTest::newRow("time set before the panel was first laid out") << 0 << 900;
    QTest::newRow("panel grown after the time widened it") << 600 << 1200;
}

void TestKeyframeManagerPage::widenedTimelineFillsTheViewItIsShownIn()
{
    QFETCH(int, firstWidth);
    QFETCH(int, width);

    // The page in a container, as in the host's dock, which lays it out only when shown.
    QWidget panel;
    auto *page = new CKeyframeManagerPage(&panel);
    page->Initialize();
    auto *pLayout = new QVBoxLayout(&panel);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(page);
    // With a first width of 0 the panel is left unshown, so the layout has not placed the page
    // when the time arrives.
    if (firstWidth > 0) {
        panel.resize(firstWidth, 300);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
    }
    // Far enough right to widen the timeline at the first width.
    page->SetCurrentTime(8.0);
    QCOMPARE(Strip(*page)->width(), page->GetGanttChartWidget()->width());
    panel.resize(width, 300);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QScrollArea *area = GanttArea(*page);
    QWidget *view = area->viewport();
    QTRY_COMPARE(page->width(), width);
    QCOMPARE(Strip(*page)->width(), page->GetGanttChartWidget()->width());
    // At least as wide, not equal: a timeline may be wider than its view and scroll, but a
    // narrower one would leave a bare stripe on the right.
    QVERIFY2(page->GetGanttChartWidget()->width() >= view->width(),
             qPrintable(QStringLiteral("chart %1 wide in a view %2 wide")
                            .arg(page->GetGanttChartWidget()->width())
                            .arg(view->width())));
    QCOMPARE(TimelineArea(*page)->horizontalScrollBar()->value(),
             area->horizontalScrollBar()->value());
    const int x = RoamWidgetUtils::GetTimeLocalPosition(8.0, 1.0f);
    QCOMPARE(IndicatorContentPosition(*page), x);
    QVERIFY(x + LongTickSpan(1.0f) <= area->width() + area->horizontalScrollBar()->value());

    // The chart's white reaches the view's right edge.
    const QImage shot = view->grab().toImage();
    // Measured on the image and not on the widget, because a grab on a scaled screen has more
    // pixels than the view's logical width.
    const QPoint edge(shot.width() - 1, shot.height() / 2);
    QCOMPARE(shot.pixelColor(edge), QColor(Qt::white));
}

void TestKeyframeManagerPage::stripAndChartScrollTogether()
{
    auto page = testsupport::ShownKeyframeManagerPage(600);
    QVERIFY(page);
    page->SetCurrentTime(5.0);
    page->ExtendTimelineWidth(2000);
    QScrollBar *bar = GanttArea(*page)->horizontalScrollBar();
    // Read after the time is set and before the scroll. Pixel 400 plus 80 fits in 600, so the view
    // is still at 0 here and the indicator must later shift by exactly the scroll value.
    const int before = Indicator(*page)->x();

    bar->setValue(333);
    QCOMPARE(TimelineArea(*page)->horizontalScrollBar()->value(), 333);
    // Equal bar values alone would not prove alignment if the two areas had different ranges or
    // offsets, so the left edges of both contents are compared in page coordinates.
    QCOMPARE(Strip(*page)->mapTo(page.get(), QPoint(0, 0)).x(),
             page->GetGanttChartWidget()->mapTo(page.get(), QPoint(0, 0)).x());
    QCOMPARE(Indicator(*page)->x(), before - 333);
    QCOMPARE(IndicatorContentPosition(*page), RoamWidgetUtils::GetTimeLocalPosition(5.0, 1.0f));
}

// The strip's bar is hidden but still a working bar, and a scroll area handles arrow keys and
// wheel by itself. If it took them, the ruler would slide away from the chart below it.
void TestKeyframeManagerPage::stripDoesNotScrollOnItsOwn()
{
    auto page = testsupport::ShownKeyframeManagerPage(600);
    QVERIFY(page);
    page->ExtendTimelineWidth(3000);
    page->SetCurrentTime(10.0);
    QScrollBar *bar = GanttArea(*page)->horizontalScrollBar();
    // Set after the time, since SetCurrentTime(10.0) scrolls on its own: pixel 800 plus 80 less
    // 600 gives 280. At 500 the strip has room to move both ways, so an unwanted scroll would
    // show.
    bar->setValue(500);
    QScrollArea *stripArea = TimelineArea(*page);
    QScrollBar *stripBar = stripArea->horizontalScrollBar();
    QCOMPARE(stripBar->value(), 500);
    const int indicatorPosition = IndicatorContentPosition(*page);

    // Keys on the focused strip and a sideways wheel over it, as a user gives them.
    stripArea->setFocus();
    QTest::keyClick(stripArea, Qt::Key_Right);
    QTest::keyClick(stripArea, Qt::Key_End);
    const QPoint pos(10, 10);
    QWheelEvent wheel(pos, stripArea->viewport()->mapToGlobal(pos), QPoint(), QPoint(-120, 0),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to the viewport, where a wheel over the strip arrives; the scroll area passes it on to
    // its bars from there.
    QApplication::sendEvent(stripArea->viewport(), &wheel);

    QCOMPARE(stripBar->value(), 500);
    QCOMPARE(bar->value(), 500);
    QCOMPARE(IndicatorContentPosition(*page), indicatorPosition);
    QCOMPARE(IndicatorContentPosition(*page), RoamWidgetUtils::GetTimeLocalPosition(10.0, 1.0f));
}

void TestKeyframeManagerPage::wheelOverFittingRowsEmitsNoVerticalScroll()
{
    auto page = testsupport::ShownKeyframeManagerPage(600, 300);
    QVERIFY(page);
    QScrollBar *bar = GanttArea(*page)->verticalScrollBar();
    // Confirms the case: with an empty range the bar has nowhere to go, and the wheel must then
    // stay silent in both directions.
    QCOMPARE(bar->maximum() - bar->minimum(), 0);
    QSignalSpy spy(page.get(), &CKeyframeManagerPage::OnKeyframeVerticalScrollBarValueChanged);
    SendWheel(GanttArea(*page)->viewport(), -120);
    SendWheel(GanttArea(*page)->viewport(), 120);
    QCOMPARE(spy.count(), 0);
}

void TestKeyframeManagerPage::wheelOverTallRowsReportsTheVerticalScroll()
{
    auto page = testsupport::ShownKeyframeManagerPage(600, 300);
    QVERIFY(page);
    page->GetGanttChartWidget()->setMinimumHeight(1000);
    QScrollBar *bar = GanttArea(*page)->verticalScrollBar();
    // The minimum height takes effect through a posted layout request, so the range is polled. The
    // spy is made only afterwards, which keeps signals caused by the layout out of the count.
    QTRY_VERIFY(bar->maximum() > 0);
    QSignalSpy spy(page.get(), &CKeyframeManagerPage::OnKeyframeVerticalScrollBarValueChanged);

    SendWheel(GanttArea(*page)->viewport(), -120);
    QCOMPARE(spy.count(), 1);
    QVERIFY(bar->value() > 0);
    // The signal carries the range first and the offset second, both counted from the bar's
    // minimum, so a receiver can work out the relative position without knowing the bar.
    QCOMPARE(spy.at(0).at(0).toInt(), bar->maximum() - bar->minimum());
    QCOMPARE(spy.at(0).at(1).toInt(), bar->value() - bar->minimum());
}

// A double click has its own event handler, which by default forwards to the press handler. Both
// ways in have to respect the playing state.
void TestKeyframeManagerPage::indicatorPressWhilePlayingMovesNothing_data()
{
    QTest::addColumn<bool>("doubleClick"); // a double click instead of a single press

    QTest::newRow("press and drag") << false;
    QTest::newRow("double click and drag") << true;
}

void TestKeyframeManagerPage::indicatorPressWhilePlayingMovesNothing()
{
    QFETCH(bool, doubleClick);

    auto page = testsupport::ShownKeyframeManagerPage(600);
    QVERIFY(page);
    CTimeIndicatorWidget *indicator = Indicator(*page);
    const QPoint line(indicator->width() / 2, 40);
    const QPoint press = indicator->mapToGlobal(line);
    const QPoint start = indicator->pos();
    QSignalSpy timeChanged(indicator, &CTimeIndicatorWidget::TimeChanged);
    // Set after the page is shown and the start values are read, but before the press, as the
    // press is what has to be refused. cleanup sets it back to stopped.
    CPlayStatusManager::GetInstance()->SetPlaying();

    if (doubleClick)
        QTest::mouseDClick(indicator, Qt::LeftButton, Qt::NoModifier, line);
    else
        QTest::mousePress(indicator, Qt::LeftButton, Qt::NoModifier, line);
    // Qt's implicit grab still sends the moves of the held button here.
    SendMove(indicator, press + QPoint(48, 0));
    SendMove(indicator, press + QPoint(96, 0));

    // Mouse tracking is the sign of a running drag; the next test checks that an accepted press
    // turns it on. Here it must stay off even after the moves.
    QVERIFY(!indicator->hasMouseTracking());
    QCOMPARE(page->GetCurrentTime(), 0.0);
    QCOMPARE(indicator->pos(), start);
    QCOMPARE(timeChanged.count(), 0);
}

// Relies on the status being stopped, which cleanup restores after each earlier test. The
// indicator starts at content position 0 in an unscrolled view, so a move of 48 pixels equals
// content position 48.
void TestKeyframeManagerPage::indicatorPressWhenStoppedStartsADrag()
{
    auto page = testsupport::ShownKeyframeManagerPage(600);
    QVERIFY(page);
    CTimeIndicatorWidget *indicator = Indicator(*page);
    const QPoint line(indicator->width() / 2, 40);
    const QPoint press = indicator->mapToGlobal(line);

    QTest::mousePress(indicator, Qt::LeftButton, Qt::NoModifier, line);
    QVERIFY(indicator->hasMouseTracking());
    SendMove(indicator, press + QPoint(48, 0));
    // Checked before the release: the time follows the move at once and does not wait for the
    // button to come up.
    QCOMPARE(page->GetCurrentTime(), RoamWidgetUtils::GetLocalPositionTime(48, 1.0f));
    QTest::mouseRelease(indicator, Qt::LeftButton, Qt::NoModifier, indicator->mapFromGlobal(press));
    QVERIFY(!indicator->hasMouseTracking());
}

void TestKeyframeManagerPage::pageIsFoundFromItselfAndItsChildren()
{
    CKeyframeManagerPage page(nullptr);
    page.Initialize();
    // The lookup starts with the widget itself and goes up through its parents, so the page finds
    // itself; a null widget gives null.
    QCOMPARE(RoamWidgetUtils::GetKeyframeManagerPage(&page), &page);
    QCOMPARE(RoamWidgetUtils::GetKeyframeManagerPage(page.findChild<CTimeRulerWidget *>()), &page);
    QCOMPARE(RoamWidgetUtils::GetKeyframeManagerPage(nullptr), nullptr);

    float zoom = 0.0f;
    // Set through the player bar and read through the ruler, so both must arrive at the same page.
    // The variable starts at 0, which is no valid zoom, so a call that left it untouched would
    // show.
    QVERIFY(RoamWidgetUtils::SetZoomLevel(page.findChild<CPlayerWidget *>(), 2.0f));
    QVERIFY(RoamWidgetUtils::GetZoomLevel(page.findChild<CTimeRulerWidget *>(), zoom));
    QCOMPARE(zoom, 2.0f);
    // Out of range: the page ignores it, the call still succeeds.
    QVERIFY(RoamWidgetUtils::SetZoomLevel(&page, 9.0f));
    QCOMPARE(page.GetZoomLevel(), 2.0f);
}

void TestKeyframeManagerPage::zoomQueriesOutsideAPageWarn()
{
    QWidget outside;
    float zoom = 0.5f;
    pelta::DebugWarningCapture warnings;
    QVERIFY(!RoamWidgetUtils::GetZoomLevel(&outside, zoom));
    QVERIFY(!RoamWidgetUtils::SetZoomLevel(&outside, 2.0f));
    // On failure the output argument keeps the caller's value, so a default put in beforehand
    // survives.
    QCOMPARE(zoom, 0.5f);
    QCOMPARE(warnings.Texts(), QStringList({QStringLiteral("pKeyframeManagerPage为空"),
                                            QStringLiteral("pKeyframeManagerPage为空")}));
    // Without clearing, the two warnings from above would still be in the list. A null widget is
    // treated differently from one outside a page: the call fails, but quietly.
    warnings.Clear();
    QVERIFY(!RoamWidgetUtils::GetZoomLevel(nullptr, zoom));
    QVERIFY(!RoamWidgetUtils::SetZoomLevel(nullptr, 2.0f));
    QVERIFY(warnings.Texts().isEmpty());
}

// Supplies main with a QApplication, which the widgets need. As the test class with its Q_OBJECT
// is defined in this source file, the moc output has to be included after it.
QTEST_MAIN(TestKeyframeManagerPage)
#include "tst_keyframemanagerpage.moc"
