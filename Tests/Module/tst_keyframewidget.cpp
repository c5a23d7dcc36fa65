// SPDX-License-Identifier: BSD-3-Clause
#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "PlayStatusManager.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"

#include <pelta/DebugMessageMgr.h>

#include <QLineEdit>
#include <QMouseEvent>
#include <QSplitter>
#include <QtTest>

#include <memory>

using namespace quilo;

namespace {

// The zoom that LeftFor() assumes. The literal pixel values in the tests hold only at this level,
// where one second spans 80 pixels: time 1.0 lies at 80 and time 2.5 at 200.
constexpr float kZoom = 1.0f;
const QColor kMarkerBlue(82, 145, 221);

// A shown keyframe manager page with one Gantt row, inside a stand-in for the
// panel that records the markers' hooks, and a line edit that can take the
// focus away from a marker.
struct Fixture
{
    // Holds the hooks widget as well as the page, so it has to live as long as the raw pointers
    // below are used.
    testsupport::HookedPage hooked;
    CKeyframeManagerPage *page = nullptr;
    CGanttChartRowWidget *row = nullptr;
    QLineEdit *focusThief = nullptr;
    const std::vector<testsupport::PanelHooks::TimeChange> &TimeHookCalls() const
    {
        return hooked.hooks->timeChanges;
    }
    // The cast lets QCOMPARE take a plain int literal as the expected value, since it wants both
    // sides to have the same type.
    int DeleteHookCalls() const { return int(hooked.hooks->deletePresses.size()); }
};

std::unique_ptr<Fixture> MakeFixture()
{
    auto fixture = std::make_unique<Fixture>();
    fixture->hooked = testsupport::HookedKeyframeManagerPage(600, 300);
    fixture->page = fixture->hooked.page;
    fixture->row = fixture->page->GetGanttChartWidget()->AddRowWidget();
    // The page is the parent and deletes the line edit, so the fixture keeps only a plain pointer
    // to it.
    fixture->focusThief = new QLineEdit(fixture->page);
    fixture->focusThief->show();
    return fixture;
}

CKeyframeWidget *AddMarker(CGanttChartRowWidget *row, double time)
{
    return row->AddKeyframeWidget(time, QUuid::createUuid(), 1, false);
}

// Gives the expected x() of a marker. A marker is 18 pixels wide and centred on its time, so its
// left edge lies 9 pixels before the time's position: 80 - 9 = 71 for time 1.0.
int LeftFor(double time)
{
    return RoamWidgetUtils::GetTimeLocalPosition(time, kZoom) - 9;
}

// Sends a mouse event to widget as if the cursor stood at the global point.
void SendMouse(QWidget *widget, QEvent::Type type, const QPoint &global, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    // The local position is worked out afresh for each event. The marker moves during a drag, so a
    // local point computed before the move would no longer match the global one.
    QMouseEvent event(type, widget->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Presses at the marker's centre, drags dx pixels with button held, releases.
void Drag(CKeyframeWidget *marker, int dx, Qt::MouseButton button = Qt::LeftButton)
{
    // Both end points are fixed in global coordinates before the press, which keeps the release at
    // the same spot on the screen however far the marker has moved by then.
    const QPoint start = marker->mapToGlobal(marker->rect().center());
    const QPoint end = start + QPoint(dx, 0);
    QTest::mousePress(marker, button, Qt::NoModifier, marker->rect().center());
    SendMouse(marker, QEvent::MouseMove, end, Qt::NoButton, button);
    SendMouse(marker, QEvent::MouseButtonRelease, end, button, Qt::NoButton);
}

// Counts the key presses that reach the watched object.
class KeyPressCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++count;
        // Returning false lets the event go on to the watched object, so counting does not change
        // how keys are handled.
        return false;
    }
};

} // namespace

class TestKeyframeWidget : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void markerIsAnEighteenPixelSquareCentredOnItsTime();
    void normalMarkerIsAFilledBlueDiamond();
    void selectedMarkerIsWhiteInsideABlueOutline();
    void selectedMarkerTurnsBlueAgainWhenItLosesTheFocus();

    void dragOfTwentyPixelsSetsTheTickTimeAndLeavesTheMarkerThere();
    void markerDroppedOffItsTimeReturnsAfterAZoomChange();
    void dragOfFivePixelsSnapsBackOntoTheStoredTime();
    void pressAndReleaseHalfwayBetweenTicksGoesToTheUpperTick();
    void rightButtonDragDoesNotMoveTheMarkerButSelectsIt();
    void dragLeftStopsWithTheCentreOnTimeZero();
    void markerFollowsTheMousePixelByPixel();

    void whilePlayingTheMarkerRefusesMouseInput();
    void whilePlayingDeleteDoesNothing();
    void deleteKeyCallsTheDeleteHookOnce();
    void otherKeysCallNothingAndStayWithTheMarker_data();
    void otherKeysCallNothingAndStayWithTheMarker();

    void markerUnderAStyleSheetStaysOutOfTheStyleSheetEngine();
    void markerOutsideAPageIsNotPlaced();
    void releaseOutsideAPageSetsNoTime();
};

void TestKeyframeWidget::cleanup()
{
    CPlayStatusManager::GetInstance()->SetStopped();
    VERIFY_NO_WINDOW_LEFT();
}

void TestKeyframeWidget::markerIsAnEighteenPixelSquareCentredOnItsTime()
{
    auto fixture = MakeFixture();

    CKeyframeWidget *marker = AddMarker(fixture->row, 2.5);

    QCOMPARE(marker->geometry(), QRect(LeftFor(2.5), 0, 18, 18));
    QCOMPARE(marker->x(), 191);
    QCOMPARE(marker->objectName(), QStringLiteral("KeyframeWidget"));
    QCOMPARE(marker->focusPolicy(), Qt::ClickFocus);
    QCOMPARE(marker->cursor().shape(), Qt::PointingHandCursor);
    // Equal minimum and maximum sizes mean that the size is fixed and a layout cannot stretch the
    // marker.
    QCOMPARE(marker->minimumSize(), marker->maximumSize());
}

void TestKeyframeWidget::normalMarkerIsAFilledBlueDiamond()
{
    auto fixture = MakeFixture();
    CKeyframeWidget *marker = AddMarker(fixture->row, 1.0);

    const QImage image = marker->grab().toImage();

    VERIFY_PIXEL(image, 9, 9, kMarkerBlue);
    VERIFY_PIXEL(image, 9, 4, kMarkerBlue);
    VERIFY_PIXEL(image, 5, 5, kMarkerBlue); // on the outline
    QVERIFY2(image.pixelColor(0, 0) != kMarkerBlue, "corner (0, 0) is painted blue");
    QVERIFY2(image.pixelColor(17, 17) != kMarkerBlue, "corner (17, 17) is painted blue");
}

// The press alone selects the marker; no release is needed. The points (9, 9) and (9, 4) are blue
// on a normal marker and must be white here, while (5, 5) and (13, 13) lie on the outline and stay
// blue.
void TestKeyframeWidget::selectedMarkerIsWhiteInsideABlueOutline()
{
    auto fixture = MakeFixture();
    CKeyframeWidget *marker = AddMarker(fixture->row, 1.0);

    QTest::mousePress(marker, Qt::LeftButton);
    const QImage image = marker->grab().toImage();

    VERIFY_PIXEL(image, 9, 9, QColor(Qt::white));
    VERIFY_PIXEL(image, 9, 4, QColor(Qt::white));
    VERIFY_PIXEL(image, 5, 5, kMarkerBlue);
    VERIFY_PIXEL(image, 13, 13, kMarkerBlue);
}

void TestKeyframeWidget::selectedMarkerTurnsBlueAgainWhenItLosesTheFocus()
{
    auto fixture = MakeFixture();
    // A widget can only get the keyboard focus in an active window. Without this wait the
    // hasFocus() checks below could time out.
    QApplication::setActiveWindow(fixture->hooked.hooks.get());
    QVERIFY(QTest::qWaitForWindowActive(fixture->hooked.hooks.get()));
    CKeyframeWidget *marker = AddMarker(fixture->row, 1.0);
    QTRY_VERIFY(marker->isVisible());

    QTest::mousePress(marker, Qt::LeftButton);
    QTest::mouseRelease(marker, Qt::LeftButton);
    QTRY_VERIFY(marker->hasFocus());
    VERIFY_PIXEL(marker->grab().toImage(), 9, 9, QColor(Qt::white));

    fixture->focusThief->setFocus();
    QTRY_VERIFY(!marker->hasFocus());

    VERIFY_PIXEL(marker->grab().toImage(), 9, 9, kMarkerBlue);
}

// The centre goes from 80 to 100 pixels, which is 1.25 s, and the nearest tick is 1.2 s. The
// marker stays where it was dropped, at 91, and is not moved to the tick's position. Its stored
// time also stays 1.0: the marker reports the new time through the hook and does not store it
// itself.
void TestKeyframeWidget::dragOfTwentyPixelsSetsTheTickTimeAndLeavesTheMarkerThere()
{
    auto fixture = MakeFixture();
    CKeyframeWidget *marker = AddMarker(fixture->row, 1.0);
    QCOMPARE(marker->x(), 71);

    Drag(marker, 20);

    QCOMPARE(marker->x(), LeftFor(1.0) + 20);
    QCOMPARE(marker->x(), 91);
    QCOMPARE(fixture->TimeHookCalls().size(), std::size_t(1));
    QCOMPARE(fixture->TimeHookCalls()[0].marker, marker);
    // The value is six ticks of the float 0.2f, widened to double. QCOMPARE allows a relative
    // difference of only about 1e-12 for doubles, so a plain 1.2 would fail here.
    QCOMPARE(fixture->TimeHookCalls()[0].time, 1.2000000178813934);
    QCOMPARE(fixture->TimeHookCalls()[0].flag, false);
    QCOMPARE(fixture->page->GetCurrentTime(), 1.2000000178813934);
    QCOMPARE(marker->GetTime(), 1.0);
}

void TestKeyframeWidget::markerDroppedOffItsTimeReturnsAfterAZoomChange()
{
    auto fixture = MakeFixture();
    CKeyframeWidget *marker = AddMarker(fixture->row, 1.0);
    Drag(marker, 20);
    QCOMPARE(marker->x(), 91);

    // A zoom change places the marker by its stored time again, which discards the dropped
    // position. Going to 2.0 and back to 1.0 allows the final x() to be compared at the starting
    // scale.
    RoamWidgetUtils::SetZoomLevel(marker, 2.0f);
    QCOMPARE(marker->x(), RoamWidgetUtils::GetTimeLocalPosition(1.0, 2.0f) - 9);
    RoamWidgetUtils::SetZoomLevel(marker, 1.0f);

    QCOMPARE(marker->x(), LeftFor(1.0));
}

// The centre is dropped at 85 pixels, or 1.0625 s, whose nearest tick is that of the stored time,
// so the marker returns to 71. The hook receives the stored 1.0 exactly, whereas the page's
// current time is the tick value, five times 0.2f.
void TestKeyframeWidget::dragOfFivePixelsSnapsBackOntoTheStoredTime()
{
    auto fixture = MakeFixture();
    CKeyframeWidget *marker = AddMarker(fixture->row, 1.0);

    Drag(marker, 5);

    QCOMPARE(marker->x(), 71);
    QCOMPARE(fixture->TimeHookCalls().size(), std::size_t(1));
    QCOMPARE(fixture->TimeHookCalls()[0].time, 1.0);
    QCOMPARE(fixture->page->GetCurrentTime(), 1.0000000149011612);
}

// Time 1.1 lies at 88 pixels, exactly midway between the ticks at 80 (1.0 s) and 96 (1.2 s), and
// the tie goes up. Even without any movement the release sets the current time and calls the hook,
// but the marker keeps its place.
void TestKeyframeWidget::pressAndReleaseHalfwayBetweenTicksGoesToTheUpperTick()
{
    auto fixture = MakeFixture();
    CKeyframeWidget *marker = AddMarker(fixture->row, 1.1);
    QCOMPARE(marker->x() + 9, 88);

    Drag(marker, 0);

    QCOMPARE(fixture->page->GetCurrentTime(), 1.2000000178813934);
    QCOMPARE(fixture->TimeHookCalls().size(), std::size_t(1));
    QCOMPARE(fixture->TimeHookCalls()[0].time, 1.2000000178813934);
    QCOMPARE(marker->x(), LeftFor(1.1));
}

void TestKeyframeWidget::rightButtonDragDoesNotMoveTheMarkerButSelectsIt()
{
    auto fixture = MakeFixture();
    CKeyframeWidget *marker = AddMarker(fixture->row, 1.0);
    const QPoint start = marker->mapToGlobal(marker->rect().center());

    QTest::mousePress(marker, Qt::RightButton, Qt::NoModifier, marker->rect().center());
    SendMouse(marker, QEvent::MouseMove, start + QPoint(30, 0), Qt::NoButton, Qt::RightButton);

    QCOMPARE(marker->x(), 71);
    VERIFY_PIXEL(marker->grab().toImage(), 9, 9, QColor(Qt::white));
}

void TestKeyframeWidget::dragLeftStopsWithTheCentreOnTimeZero()
{
    auto fixture = MakeFixture();
    CKeyframeWidget *marker = AddMarker(fixture->row, 1.0);

    Drag(marker, -200);

    // Unlimited, the marker would land at 71 - 200 = -129. The limit is -9, where the centre is on
    // position 0, so the time cannot become negative.
    QCOMPARE(marker->x(), -9);
    QCOMPARE(fixture->page->GetCurrentTime(), 0.0);
    QCOMPARE(fixture->TimeHookCalls().size(), std::size_t(1));
    QCOMPARE(fixture->TimeHookCalls()[0].time, 0.0);
}

// Each position follows from the offset to the press point and not from the previous move: 71 + 3
// = 74, 71 + 10 = 81, 71 - 2 = 69. The vertical offset of 4 in the second move is ignored, because
// a marker stays at y = 0 in its row.
void TestKeyframeWidget::markerFollowsTheMousePixelByPixel()
{
    auto fixture = MakeFixture();
    CKeyframeWidget *marker = AddMarker(fixture->row, 1.0);
    const QPoint start = marker->mapToGlobal(marker->rect().center());

    QTest::mousePress(marker, Qt::LeftButton, Qt::NoModifier, marker->rect().center());
    SendMouse(marker, QEvent::MouseMove, start + QPoint(3, 0), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(marker->x(), 74);
    SendMouse(marker, QEvent::MouseMove, start + QPoint(10, 4), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(marker->pos(), QPoint(81, 0));
    SendMouse(marker, QEvent::MouseMove, start + QPoint(-2, 0), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(marker->x(), 69);

    // Moving changes neither the stored nor the current time.
    QCOMPARE(marker->GetTime(), 1.0);
    QCOMPARE(fixture->page->GetCurrentTime(), 0.0);
    QVERIFY(fixture->TimeHookCalls().empty());
}

void TestKeyframeWidget::whilePlayingTheMarkerRefusesMouseInput()
{
    auto fixture = MakeFixture();
    CKeyframeWidget *marker = AddMarker(fixture->row, 1.0);
    // Set after the marker is in place, so the test covers input to an existing marker. The blue
    // centre checked at the end shows that the press did not even select it.
    CPlayStatusManager::GetInstance()->SetPlaying();

    Drag(marker, 20);

    QCOMPARE(marker->x(), 71);
    QCOMPARE(fixture->page->GetCurrentTime(), 0.0);
    QVERIFY(fixture->TimeHookCalls().empty());
    VERIFY_PIXEL(marker->grab().toImage(), 9, 9, kMarkerBlue);
}

void TestKeyframeWidget::whilePlayingDeleteDoesNothing()
{
    auto fixture = MakeFixture();
    CKeyframeWidget *marker = AddMarker(fixture->row, 1.0);
    CPlayStatusManager::GetInstance()->SetPlaying();

    QTest::keyClick(marker, Qt::Key_Delete);

    QCOMPARE(fixture->DeleteHookCalls(), 0);
}

void TestKeyframeWidget::deleteKeyCallsTheDeleteHookOnce()
{
    auto fixture = MakeFixture();
    CKeyframeWidget *marker = AddMarker(fixture->row, 1.0);

    // keyClick sends a press and a release, so a count of 1 also shows that the release does not
    // trigger the hook again.
    QTest::keyClick(marker, Qt::Key_Delete);

    QCOMPARE(fixture->DeleteHookCalls(), 1);
    QVERIFY(fixture->TimeHookCalls().empty());
}

void TestKeyframeWidget::otherKeysCallNothingAndStayWithTheMarker_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("backspace") << int(Qt::Key_Backspace);
    QTest::newRow("a letter") << int(Qt::Key_A);
    QTest::newRow("an arrow") << int(Qt::Key_Left);
}

void TestKeyframeWidget::otherKeysCallNothingAndStayWithTheMarker()
{
    QFETCH(int, key);
    auto fixture = MakeFixture();
    CKeyframeWidget *marker = AddMarker(fixture->row, 1.0);
    KeyPressCounter keysReachingTheRow;
    // Qt passes a key press that a widget ignores on to its parent. A count of 0 on the row
    // therefore means that the marker accepted the key, although it did nothing with it.
    fixture->row->installEventFilter(&keysReachingTheRow);

    QTest::keyClick(marker, Qt::Key(key));

    QCOMPARE(fixture->DeleteHookCalls(), 0);
    QCOMPARE(keysReachingTheRow.count, 0);
}

void TestKeyframeWidget::markerUnderAStyleSheetStaysOutOfTheStyleSheetEngine()
{
    // Like the roam panel's splitter, whose style sheet covers every marker.
    QSplitter splitter;
    splitter.setStyleSheet(
        QStringLiteral("QSplitter::handle { background-color: rgb(230, 230, 230) }"));
    auto *page = new CKeyframeManagerPage(&splitter);
    page->Initialize();
    splitter.resize(600, 300);
    splitter.show();
    CKeyframeWidget *marker = AddMarker(page->GetGanttChartWidget()->AddRowWidget(), 1.0);

    QTRY_VERIFY(marker->isVisible());
    QCoreApplication::sendPostedEvents();

    // This check gives the next one its meaning: the splitter's style sheet did reach the page, so
    // the marker would be covered too if it did not stay out.
    QVERIFY(page->testAttribute(Qt::WA_StyleSheet));
    QVERIFY(!marker->testAttribute(Qt::WA_StyleSheet));
    VERIFY_PIXEL(marker->grab().toImage(), 9, 9, kMarkerBlue);
}

void TestKeyframeWidget::markerOutsideAPageIsNotPlaced()
{
    QWidget host;
    // Declared after its parent, the row is destroyed first and removes itself from the host. In
    // the reverse order the host would delete a child that lives on the stack.
    CGanttChartRowWidget row(&host);
    pelta::DebugWarningCapture warnings;

    // Without a page there is no zoom level to compute a position from. The marker is still
    // created and returned, but it stays at (0, 0) and two warnings are posted.
    CKeyframeWidget *marker = AddMarker(&row, 1.0);

    QVERIFY(marker);
    QCOMPARE(marker->pos(), QPoint(0, 0));
    QCOMPARE(warnings.Texts(), (QStringList{"pKeyframeManagerPage为空", "GetZoomLevel失败"}));
}

void TestKeyframeWidget::releaseOutsideAPageSetsNoTime()
{
    testsupport::PanelHooks host;
    CGanttChartRowWidget row(&host);
    CKeyframeWidget *marker = AddMarker(&row, 1.0);
    // Capturing starts after the marker is added, because adding it outside a page posts warnings
    // of its own. The single warning expected below comes from the drag.
    pelta::DebugWarningCapture warnings;

    Drag(marker, 20);

    QCOMPARE(warnings.Texts(), QStringList{"pKeyframeManagerPage为空"});
    QVERIFY(host.timeChanges.empty());
    // Even when the release finds no page, it must leave mouse tracking off, or the marker would
    // go on receiving moves with no button held.
    QVERIFY(!marker->hasMouseTracking());
}

// Creates the QApplication and runs the slots of the class. The generated moc code is included
// after it, since the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestKeyframeWidget)
#include "tst_keyframewidget.moc"
