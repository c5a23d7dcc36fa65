// SPDX-License-Identifier: BSD-3-Clause
#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "PlayStatusManager.h"
#include "PlayerWidget.h"
#include "RoamPanel.h"
#include "RoamSchemeManagerPage.h"
#include "RoamTreeItem.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"
#include "TimeIndicatorWidget.h"
#include "TimelineWidget.h"

#include <pelta/DebugMessageMgr.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace quilo;

namespace {

// A roam panel in a shown, active host window, filled from a store of
// schemeCount schemes; scheme i has keyframes at 1 + i/10 s and 3 s.
class ShownPanel
{
public:
    // Delegates to the Fill constructor below. The lambda uses the member store through this,
    // which works because it is called in that constructor's body, after the members have been
    // built.
    explicit ShownPanel(int schemeCount, const QFont &font = QFont())
        : ShownPanel(font, [this, schemeCount] {
              // Scheme 12, for example, gets keyframes at 2.2 s and 3 s, so its row has markers
              // for Misalignment to measure. The first times differ from row to row.
              for (int i = 0; i < schemeCount; ++i)
                  store.AddScheme(QStringLiteral("方案%1").arg(i), {1.0 + i / 10.0, 3.0});
          })
    {}
    // A panel on one scheme with these keyframe times, and a second scheme.
    explicit ShownPanel(const QList<double> &times)
        : ShownPanel(QApplication::font(), [this, times] {
              // An empty list of times leaves this scheme without keyframes, which
              // zoomToFitIsRefused relies on.
              auto pScheme = store.AddScheme(QStringLiteral("A"));
              for (double time : times)
                  pScheme->SetKeyframe(time, CameraPositionParam());
              // Gives the tests a second list row with a keyframe of its own to switch to,
              // whatever times the first scheme has.
              store.AddScheme(QStringLiteral("B"), {7.0});
          })
    {}
    // The other constructors end here. Fill puts the schemes into the store before the panel is
    // shown. The old font is read in the initializer list, before the body replaces it.
    template <typename Fill>
    ShownPanel(const QFont &font, Fill fill) : m_previousFont(QApplication::font())
    {
        // Set before any widget is shown, so that the panel takes its row heights and text sizes
        // from the font under test.
        QApplication::setFont(font);
        fill();
        host.Window().resize(1000, 420);
        host.Window().show();
        // Shown into a host window that already has its size, so the panel is laid out for 1000 by
        // 420 pixels from the start.
        RoamWidgetUtils::ShowRoamPanel(&document);
        host.Window().activateWindow();
        // Keyboard focus works only in an active window, so a window that never becomes active
        // leaves ready false. Tests must check ready before they call the accessors below, which
        // use Panel() without a null check.
        ready = QTest::qWaitForWindowActive(&host.Window()) && Panel();
        if (ready)
            QApplication::processEvents();
    }
    // Runs before the members are destroyed. It also runs when a failed check returns early from a
    // test, so the test font does not leak into the next one.
    ~ShownPanel() { QApplication::setFont(m_previousFont); }

    // Asks for the docked panel on each call instead of keeping a pointer. A panel made outside
    // the dock has to be searched directly, as keysMoveTheirOwnPanelsPlayheadNotTheDockedOnes
    // does.
    CRoamPanel *Panel() const { return RoamWidgetUtils::GetRoamPanel(); }
    CKeyframeManagerPage *Page() const { return Panel()->findChild<CKeyframeManagerPage *>(); }
    QTreeView *Tree() const
    {
        return Panel()->findChild<CRoamSchemeManagerPage *>()->GetTreeView();
    }
    // Both bars belong to the Gantt scroll area: this one moves through the rows, TimeBar through
    // time. The list has a vertical bar of its own, which has to keep the same value as this one.
    QScrollBar *RowBar() const { return Page()->GetGanttChartScrollArea()->verticalScrollBar(); }
    QScrollBar *TimeBar() const { return Page()->GetGanttChartScrollArea()->horizontalScrollBar(); }
    QSlider *Slider() const { return Page()->GetPlayerWidget()->GetZoomSlider(); }
    CGanttChartWidget *Chart() const { return Page()->GetGanttChartWidget(); }

    // Gantt rows in layout order.
    QList<CGanttChartRowWidget *> Rows() const
    {
        QList<CGanttChartRowWidget *> rows;
        QLayout *pLayout = Page()->GetGanttChartWidget()->layout();
        // Layout items that are not rows, such as spacers, fail the cast and are skipped. The
        // index in the result can therefore be matched with the row number in the list's model.
        for (int i = 0; i < pLayout->count(); ++i) {
            if (auto *pRow = qobject_cast<CGanttChartRowWidget *>(pLayout->itemAt(i)->widget()))
                rows.append(pRow);
        }
        return rows;
    }

    // Members are destroyed in reverse order: the document first, then the store, then the window.
    // Keep this order when adding a member that depends on another.
    testsupport::ScopedHostWindow host;
    testsupport::ScopedStore store;
    testsupport::OpenUiDocument document;
    bool ready = false;

private:
    QFont m_previousFont;
};

// Lets queued layout work settle.
void Settle()
{
    // Handling one event can post another, for example a resize that asks for a new layout, so a
    // single round may not be enough.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Empty when every row shown on both sides has its name and its markers on one
// centre line (±1 px); otherwise what is off. At least one row must be shown.
QString Misalignment(const ShownPanel &panel)
{
    QTreeView *pTree = panel.Tree();
    const QRect listView(pTree->viewport()->mapToGlobal(QPoint(0, 0)), pTree->viewport()->size());
    QWidget *pRowViewport = panel.Page()->GetGanttChartScrollArea()->viewport();
    const QRect rowView(pRowViewport->mapToGlobal(QPoint(0, 0)), pRowViewport->size());
    const QList<CGanttChartRowWidget *> rows = panel.Rows();
    const int count = pTree->model()->rowCount();
    // Checked first because the loop uses the model's row number as an index into rows.
    if (rows.size() != count)
        return QStringLiteral("%1 list rows, %2 Gantt rows").arg(count).arg(rows.size());
    int compared = 0;
    for (int i = 0; i < count; ++i) {
        const QRect name = pTree->visualRect(pTree->model()->index(i, 0));
        // Height and marker are checked before the visibility test, so rows that are scrolled out
        // of view have to meet these two rules as well.
        if (name.height() != CGanttChartWidget::GetRowPitch())
            return QStringLiteral("list row %1 is %2 px tall").arg(i).arg(name.height());
        const QRect nameGlobal(pTree->viewport()->mapToGlobal(name.topLeft()), name.size());
        QList<CKeyframeWidget *> markers;
        rows[i]->GetKeyframeWidgets(markers);
        // A row without a marker gives nothing to measure and counts as an error. A test that adds
        // an empty scheme has to add a marker first.
        if (markers.isEmpty())
            return QStringLiteral("Gantt row %1 has no marker").arg(i);
        const QRect marker(markers.first()->mapToGlobal(QPoint(0, 0)), markers.first()->size());
        // Partly hidden rows are left out of the comparison. Both the name and the marker must lie
        // wholly inside their own viewport.
        if (!listView.contains(nameGlobal) || !rowView.contains(marker))
            continue;
        // Dividing by 2.0 keeps half pixels. A name 25 px tall at top 100 is centred at 112.5, and
        // a marker 18 px tall at top 103 is centred at 112, which is within the tolerance.
        const double nameCentre = nameGlobal.top() + nameGlobal.height() / 2.0;
        const double markerCentre = marker.top() + marker.height() / 2.0;
        if (std::fabs(nameCentre - markerCentre) > 1.0) {
            return QStringLiteral("row %1: name centred at %2, markers at %3 (list offset %4, "
                                  "Gantt offset %5)")
                .arg(i)
                .arg(nameCentre)
                .arg(markerCentre)
                .arg(pTree->verticalScrollBar()->value())
                .arg(panel.RowBar()->value());
        }
        // Counts the rows really measured, so that a panel showing none of them cannot pass by
        // default.
        ++compared;
    }
    return compared > 0 ? QString() : QStringLiteral("no row shown on both sides");
}

// Sends the event straight to the widget and returns once it has been handled, so a test can check
// the effect on the next line. A delta of 120 is one notch; negative values scroll down or, with
// Ctrl, zoom out.
void Wheel(QWidget *pTarget, const QPoint &pos, int delta, Qt::KeyboardModifiers modifiers = {})
{
    // The pixel delta stays empty, as with an ordinary mouse wheel, so the receiver has to work
    // from the angle delta alone.
    QWheelEvent event(QPointF(pos), QPointF(pTarget->mapToGlobal(pos)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pTarget, &event);
}

// Collects the rows that are drawn.
class RowPaintCounter : public QObject
{
public:
    QSet<QObject *> rows;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            rows.insert(watched);
        // Returning false lets the event go on to the row, so watching does not stop it from being
        // drawn.
        return false;
    }
};

// Drags the list's vertical scroll bar handle by dy pixels.
void DragScrollBar(QScrollBar *pBar, int dy)
{
    // The style needs the bar's range, value and page step to say where the handle is.
    // QScrollBar's own function for filling this option is protected, so the fields are copied by
    // hand.
    QStyleOptionSlider option;
    option.initFrom(pBar);
    option.orientation = pBar->orientation();
    option.minimum = pBar->minimum();
    option.maximum = pBar->maximum();
    option.sliderPosition = pBar->sliderPosition();
    option.sliderValue = pBar->value();
    option.singleStep = pBar->singleStep();
    option.pageStep = pBar->pageStep();
    const QRect handle = pBar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                       QStyle::SC_ScrollBarSlider, pBar);
    // Pressing the middle of the handle starts a drag. A press outside it would land on the groove
    // and page or jump instead.
    const QPoint from = handle.center();
    const QPoint to = from + QPoint(0, dy);
    QMouseEvent press(QEvent::MouseButtonPress, from, pBar->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pBar, &press);
    // During a move no button changes, so button is NoButton, while buttons still holds the left
    // one. Without that the bar would not take the move as a drag.
    QMouseEvent move(QEvent::MouseMove, to, pBar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(pBar, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, pBar->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pBar, &release);
}

// The two fonts differ in family and size, so rows that get their height from the text would
// differ between the two runs. Pixel sizes do not depend on the screen's resolution.
QFont SmallFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9);
    return font;
}

QFont LargeFont()
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(17);
    return font;
}

// At zoom 1 a tick is 16 px wide and lasts 0.2 s, which gives about 80 px per second.
double PixelsPerSecond(float zoomLevel)
{
    TimeRulerConfiguration config;
    RoamWidgetUtils::GetTimeRulerConfiguration(zoomLevel, config);
    return config.tickSpacing / double(config.tickDuration);
}

// Serves as the tolerance when times under the cursor are compared, so it grows and shrinks with
// the zoom level.
double TickDuration(float zoomLevel)
{
    TimeRulerConfiguration config;
    RoamWidgetUtils::GetTimeRulerConfiguration(zoomLevel, config);
    return double(config.tickDuration);
}

// The time under a global point, on the ruler's scale.
double TimeAt(const ShownPanel &panel, const QPoint &globalPos)
{
    // The ruler itself is moved when the view scrolls, so its local x already includes the scroll
    // offset. At zoom 1, x = 192 gives 2.4 s.
    const int x = panel.Page()->GetTimelineWidget()->mapFromGlobal(globalPos).x();
    return x / PixelsPerSecond(panel.Page()->GetZoomLevel());
}

// Whether the marker of a time on the current scheme's row lies wholly in the view.
bool TimeIsInView(const ShownPanel &panel, double time)
{
    QWidget *pViewport = panel.Page()->GetGanttChartScrollArea()->viewport();
    const int x = RoamWidgetUtils::GetTimeLocalPosition(time, panel.Page()->GetZoomLevel());
    // A marker is 18 px wide and centred on its time. At zoom 1 a keyframe at 2.5 s stands at x =
    // 200 and covers 191 to 209. A marker at time 0 starts at -9, so it can never count as wholly
    // in view.
    const int left = panel.Chart()->mapTo(pViewport, QPoint(x - 9, 0)).x();
    return left >= 0 && left + 18 <= pViewport->width();
}

// The text of the tool tip on screen, or an empty string. Read from the label
// itself: QToolTip::text() loses track of a tip shown while an old one is deleted.
QString ShownToolTip()
{
    // Top-level widgets include hidden ones, and a tip that is going away can still be among them,
    // so visibility is checked along with the name.
    for (QWidget *pWidget : QApplication::topLevelWidgets()) {
        auto *pLabel = qobject_cast<QLabel *>(pWidget);
        if (pLabel && pLabel->objectName() == QLatin1String("qtooltip_label")
            && pLabel->isVisible())
            return pLabel->text();
    }
    return QString();
}

// The play state sits in one shared instance and outlives a test. Stopping in the destructor also
// covers a failed check that returns early. Declare it after the panel, so that playing stops
// while the panel still exists.
class ScopedPlaying
{
public:
    ScopedPlaying() { CPlayStatusManager::GetInstance()->SetPlaying(); }
    ~ScopedPlaying() { CPlayStatusManager::GetInstance()->SetStopped(); }
};

void Key(QWidget *pWidget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(pWidget, key, modifiers);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the test of the same name, which then runs once for each row, with cleanup() after
// each run. The class has no fields: each test builds its own panel and leaves shared state, such
// as the font, play state and fine zoom, as it found it.
class TestTimelineNavigation : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void rowsLineUp_data();
    void rowsLineUp();
    void bothSidesReachTheLastRow();
    void fittingRowsDoNotScroll();

    void ctrlWheelZoomsAroundTheCursor_data();
    void ctrlWheelZoomsAroundTheCursor();
    void ctrlWheelIsRefusedWhilePlaying();
    void plainWheelStillScrollsTheRows();
    void wheelStepDrawsOnlyTheRowsScrolledIntoView();

    void zoomToFitShowsTheCurrentScheme_data();
    void zoomToFitShowsTheCurrentScheme();
    void zoomToFitWithFineZoomFillsTheView_data();
    void zoomToFitWithFineZoomFillsTheView();
    void wheelFromAFineZoomStepsToTheSlidersLevels();
    void zoomToFitIsRefused();

    void keysStepThroughTheKeyframes_data();
    void keysStepThroughTheKeyframes();
    void arrowKeysMoveThePlayheadByTicks_data();
    void arrowKeysMoveThePlayheadByTicks();
    void keysAreRefusedWhilePlaying();
    void keysMoveTheirOwnPanelsPlayheadNotTheDockedOnes();
    void clickingTheRulerOrTheIndicatorFocusesTheTimeline();

    void tabGoesFromListToPlayerBarToTimeline();
    void tabAndBacktabPassThroughThePanelAndLeaveIt();
    void keyboardFocusIsFramedOnFlatButtons_data();
    void keyboardFocusIsFramedOnFlatButtons();

    void controlsHaveAccessibleNames_data();
    void controlsHaveAccessibleNames();
    void markersAreReadWithTheirTime_data();
    void markersAreReadWithTheirTime();
    void markerShowsItsTimeInAToolTipWhenHoveredAndDragged();
    void accessibleTreeNamesAndValuesThePanel();
    void markersArePressedAndHiddenForAssistiveTools();
};

void TestTimelineNavigation::cleanup()
{
    // By now the test's local panel has been destroyed, also after a failure, so a window still
    // open here was left behind by the test.
    VERIFY_NO_WINDOW_LEFT();
}

void TestTimelineNavigation::rowsLineUp_data()
{
    QTest::addColumn<QFont>("font");
    QTest::newRow("9 px sans") << SmallFont();
    QTest::newRow("17 px serif") << LargeFont();
}

// Scrolls by each route in turn: wheel on either side, scroll bar, keys on either side and a new
// row. After each one the two bars must hold the same value and the rows must still line up. The
// steps build on each other's scroll position, so their order matters.
void TestTimelineNavigation::rowsLineUp()
{
    QFETCH(QFont, font);
    ShownPanel panel(30, font);
    QVERIFY(panel.ready);
    Settle();
    QTreeView *pTree = panel.Tree();
    QScrollBar *pListBar = pTree->verticalScrollBar();
    // Without a scroll range the steps below would change nothing, and the comparisons would hold
    // without proving anything.
    QVERIFY2(pListBar->maximum() > 0, "30 rows must not fit");
    // The bars are kept at equal values, so unequal ranges would leave one side unable to follow
    // the other to the end.
    QCOMPARE(pListBar->maximum(), panel.RowBar()->maximum());
    QCOMPARE(Misalignment(panel), QString());

    // The first rows start level.
    const int listTop = pTree->viewport()
                            ->mapToGlobal(pTree->visualRect(pTree->model()->index(0, 0)).topLeft())
                            .y();
    const int rowTop = panel.Rows().first()->mapToGlobal(QPoint(0, 0)).y();
    // Exact, unlike Misalignment, which allows a pixel. This has to come before the first scroll,
    // while row 0 is still at the top on both sides.
    QCOMPARE(listTop, rowTop);

    // Wheel over the Gantt rows scrolls the list along.
    Wheel(panel.Page()->GetGanttChartScrollArea()->viewport(), QPoint(300, 30), -120);
    QVERIFY(panel.RowBar()->value() > 0);
    QCOMPARE(pListBar->value(), panel.RowBar()->value());
    QCOMPARE(Misalignment(panel), QString());

    // Wheel over the list scrolls the Gantt rows along.
    Wheel(pTree->viewport(), QPoint(20, 20), -240);
    QCOMPARE(panel.RowBar()->value(), pListBar->value());
    QCOMPARE(Misalignment(panel), QString());

    // Dragging the list's scroll bar.
    const int before = pListBar->value();
    // The distance only has to be enough to move the bar. Where it lands depends on the style's
    // handle size, so just the direction is checked.
    DragScrollBar(pListBar, 25);
    QVERIFY(pListBar->value() > before);
    QCOMPARE(panel.RowBar()->value(), pListBar->value());
    QCOMPARE(Misalignment(panel), QString());

    // Keyboard: the current row goes to the end and back to the top.
    pTree->setFocus();
    QTest::keyClick(pTree, Qt::Key_End);
    // Being within one row of the end is accepted, because making the last row current need not
    // push the bar to its exact maximum.
    QVERIFY(pListBar->value() > pListBar->maximum() - CGanttChartWidget::GetRowPitch());
    QCOMPARE(panel.RowBar()->value(), pListBar->value());
    QCOMPARE(Misalignment(panel), QString());
    // Brings the list back from the end to somewhere further up. The exact place does not matter,
    // but there must be room below it for the Down key that follows on the timeline.
    QTest::keyClick(pTree, Qt::Key_Home);
    QTest::keyClick(pTree, Qt::Key_Down);
    QTest::keyClick(pTree, Qt::Key_PageDown);
    QCOMPARE(panel.RowBar()->value(), pListBar->value());
    QCOMPARE(Misalignment(panel), QString());
    // Keys on the focused timeline scroll its rows, and the list along.
    panel.Page()->GetGanttChartWidget()->setFocus();
    // Taken after the focus change, so that any scrolling caused by the focus itself is not
    // mistaken for the effect of the key.
    const int listBefore = pListBar->value();
    QTest::keyClick(panel.Page()->GetGanttChartWidget(), Qt::Key_Down);
    QVERIFY(pListBar->value() > listBefore);
    QCOMPARE(panel.RowBar()->value(), pListBar->value());
    QCOMPARE(Misalignment(panel), QString());

    // A new scheme's row becomes current at the end and both sides show it.
    panel.Panel()->OnAddScheme();
    const int newRow = pTree->model()->rowCount() - 1;
    // The 30 schemes fill rows 0 to 29, so the added one is row 30.
    QCOMPARE(newRow, 30);
    // Misalignment reports a row without a marker, so the new row gets one at 2 s. It is added to
    // the row widget directly.
    panel.Rows().last()->AddKeyframeWidget(2.0, QUuid(), 1, false);
    // The new row enlarges both ranges through queued layout work, so these two checks keep
    // handling events until they hold or time out.
    QTRY_COMPARE(pListBar->maximum(), panel.RowBar()->maximum());
    QTRY_VERIFY(pListBar->value() > pListBar->maximum() - CGanttChartWidget::GetRowPitch());
    QCOMPARE(panel.RowBar()->value(), pListBar->value());
    QCOMPARE(Misalignment(panel), QString());
}

void TestTimelineNavigation::bothSidesReachTheLastRow()
{
    ShownPanel panel(30);
    QVERIFY(panel.ready);
    Settle();
    QScrollBar *pListBar = panel.Tree()->verticalScrollBar();
    // Driven from the Gantt side here. If the list's range were longer, the list would stop short
    // of its own end and the next check would fail.
    panel.RowBar()->setValue(panel.RowBar()->maximum());
    QCOMPARE(pListBar->value(), pListBar->maximum());
    // The last row is wholly shown on both sides.
    QTreeView *pTree = panel.Tree();
    const QRect last = pTree->visualRect(pTree->model()->index(29, 0));
    QVERIFY(pTree->viewport()->rect().contains(last));
    QWidget *pRowViewport = panel.Page()->GetGanttChartScrollArea()->viewport();
    // The row is mapped into the viewport's coordinates, so contains() fails if even one pixel of
    // it is cut off at the bottom.
    const QRect lastRow(panel.Rows().last()->mapTo(pRowViewport, QPoint(0, 0)),
                        panel.Rows().last()->size());
    QVERIFY(pRowViewport->rect().contains(lastRow));
    QCOMPARE(Misalignment(panel), QString());
}

void TestTimelineNavigation::fittingRowsDoNotScroll()
{
    ShownPanel panel(3);
    QVERIFY(panel.ready);
    Settle();
    // A maximum of 0 means there is nothing to scroll. Both sides have to agree on this, or one
    // could move without the other.
    QCOMPARE(panel.Tree()->verticalScrollBar()->maximum(), 0);
    QCOMPARE(panel.RowBar()->maximum(), 0);
    // Watches the page's own signal, so a scroll that is reported and then undone would be noticed
    // too, not just a changed end value.
    QSignalSpy spy(panel.Page(), &CKeyframeManagerPage::OnKeyframeVerticalScrollBarValueChanged);
    Wheel(panel.Page()->GetGanttChartScrollArea()->viewport(), QPoint(100, 9), -120);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(Misalignment(panel), QString());
}

void TestTimelineNavigation::ctrlWheelZoomsAroundTheCursor_data()
{
    QTest::addColumn<bool>("overRuler"); // else over the Gantt rows
    QTest::newRow("over the Gantt rows") << false;
    QTest::newRow("over the ruler") << true;
}

// Keeps one screen point fixed and zooms through the levels. The time under that point has to stay
// the same to within one tick of the current level.
void TestTimelineNavigation::ctrlWheelZoomsAroundTheCursor()
{
    QFETCH(bool, overRuler);
    ShownPanel panel(5);
    QVERIFY(panel.ready);
    QWidget *pTarget = overRuler ? static_cast<QWidget *>(panel.Page()->GetTimelineWidget())
                                 : panel.Page()->GetGanttChartScrollArea()->viewport();
    panel.Slider()->setValue(1);
    // Far from the start, the view has room to shift both ways. Near 0 s the bar would stop at its
    // lower end when zooming out, and the time under the cursor could not be held.
    QVERIFY(RoamWidgetUtils::SetTimeAndUpdate(900.0, false));
    QVERIFY(panel.TimeBar()->value() > 0);
    const QPoint globalPos =
        panel.Page()->GetGanttChartScrollArea()->viewport()->mapToGlobal(QPoint(300, 10));
    // Taken once and compared after each step, so small errors that add up over several levels
    // would show as well.
    const double anchor = TimeAt(panel, globalPos);
    // The ruler scrolls with the view, so the same screen point moves on it.
    const auto pos = [pTarget, globalPos] { return pTarget->mapFromGlobal(globalPos); };

    // In through every level and out again.
    for (int value : {2, 3, 4, 5, 6, 6, 5, 4, 3, 2, 1}) {
        // Zooms in when the wanted level is above the present one. At level 6 with 6 wanted again,
        // the second condition still gives 120, which tests the upper stop; the remaining values
        // give -120.
        const int delta = value > panel.Slider()->value() || value == 6 ? 120 : -120;
        Wheel(pTarget, pos(), delta, Qt::ControlModifier);
        QCOMPARE(panel.Slider()->value(), value);
        const float zoom = CPlayerWidget::GetZoomStepLevel(value);
        QCOMPARE(panel.Page()->GetZoomLevel(), zoom);
        const double time = TimeAt(panel, globalPos);
        QVERIFY2(std::fabs(time - anchor) <= TickDuration(zoom),
                 qPrintable(QStringLiteral("zoom %1: %2 s under the cursor, was %3 s")
                                .arg(zoom)
                                .arg(time)
                                .arg(anchor)));
    }
    QCOMPARE(panel.RowBar()->value(), 0);

    // Half notches of a fine wheel add up to a step.
    Wheel(pTarget, pos(), 60, Qt::ControlModifier);
    QCOMPARE(panel.Slider()->value(), 1);
    Wheel(pTarget, pos(), 60, Qt::ControlModifier);
    QCOMPARE(panel.Slider()->value(), 2);
}

void TestTimelineNavigation::ctrlWheelIsRefusedWhilePlaying()
{
    // With 30 rows the view can scroll. A refused zoom that was passed on as a plain scroll would
    // therefore show in RowBar.
    ShownPanel panel(30);
    QVERIFY(panel.ready);
    Settle();
    ScopedPlaying playing;
    QWidget *pViewport = panel.Page()->GetGanttChartScrollArea()->viewport();
    Wheel(pViewport, QPoint(100, 10), 120, Qt::ControlModifier);
    Wheel(panel.Page()->GetTimelineWidget(), QPoint(100, 10), -120, Qt::ControlModifier);
    // Step 4 is the slider's starting place and stands for zoom 1, so these values mean that
    // nothing has changed.
    QCOMPARE(panel.Slider()->value(), 4);
    QCOMPARE(panel.Page()->GetZoomLevel(), 1.0f);
    QCOMPARE(panel.TimeBar()->value(), 0);
    QCOMPARE(panel.RowBar()->value(), 0);
}

// The counterpart of the Ctrl tests: the same event without the modifier moves the rows and leaves
// the zoom alone.
void TestTimelineNavigation::plainWheelStillScrollsTheRows()
{
    ShownPanel panel(30);
    QVERIFY(panel.ready);
    Settle();
    Wheel(panel.Page()->GetGanttChartScrollArea()->viewport(), QPoint(100, 10), -120);
    QVERIFY(panel.RowBar()->value() > 0);
    QCOMPARE(panel.Page()->GetZoomLevel(), 1.0f);
    QCOMPARE(panel.Slider()->value(), 4);
}

// Counts the rows painted during each wheel step, then compares the screen with a full redraw. The
// first part catches needless drawing, the second catches drawing that was left out.
void TestTimelineNavigation::wheelStepDrawsOnlyTheRowsScrolledIntoView()
{
    ShownPanel panel(40);
    QVERIFY(panel.ready);
    // The indicator stands over the rows, where it used to force every row to be redrawn.
    RoamWidgetUtils::SetTimeAndUpdate(2.0, true);
    Settle();
    QWidget *pViewport = panel.Page()->GetGanttChartScrollArea()->viewport();
    const QWidget *pIndicator = testsupport::Indicator(*panel.Page());
    // The indicator and the viewport are both mapped to the page they share, and the difference
    // gives the indicator's place in viewport coordinates.
    const QRect indicator(pIndicator->mapTo(panel.Page(), QPoint(0, 0))
                              - pViewport->mapTo(panel.Page(), QPoint(0, 0)),
                          pIndicator->size());
    QVERIFY2(indicator.intersects(pViewport->rect()), "the indicator must stand over the rows");

    int shownRows = 0;
    // Rows wholly outside the view have an empty visible region. The count is taken before the
    // steps and is the measure for all of them.
    for (CGanttChartRowWidget *pRow : panel.Rows())
        shownRows += pRow->visibleRegion().isEmpty() ? 0 : 1;
    RowPaintCounter counter;
    for (CGanttChartRowWidget *pRow : panel.Rows())
        pRow->installEventFilter(&counter);

    QScreen *pScreen = panel.host.Window().screen();
    const QRect area(pViewport->mapTo(&panel.host.Window(), QPoint(0, 0)), pViewport->size());
    // Starts downwards because the view is at the top, then changes direction to cover rows coming
    // in at either edge. The four steps down and two up leave it two notches down, so the bar ends
    // above 0.
    for (int delta : {-120, -120, 120, -120, 120, -120}) {
        counter.rows.clear();
        Wheel(pViewport, QPoint(300, 30), delta);
        // Painting is queued after a scroll, so the events have to be handled before the counter
        // is read.
        Settle();
        // Fewer than a third of the shown rows may be painted. With 12 shown, 3 pass since 9 < 12,
        // and 4 fail since 12 is not less than 12. With no shown rows the check fails as well.
        QVERIFY2(counter.rows.size() * 3 < shownRows,
                 qPrintable(QStringLiteral("%1 of %2 shown rows drawn again")
                                .arg(counter.rows.size())
                                .arg(shownRows)));
    }
    QVERIFY(panel.RowBar()->value() > 0);

    // What the steps left on screen is what drawing the whole window afresh draws.
    const QImage afterSteps = pScreen
                                  ->grabWindow(panel.host.Window().winId(), area.x(), area.y(),
                                               area.width(), area.height())
                                  .toImage();
    panel.host.Window().repaint();
    const QImage afresh = pScreen
                              ->grabWindow(panel.host.Window().winId(), area.x(), area.y(),
                                           area.width(), area.height())
                              .toImage();
    // Two null images would compare equal, so a platform that cannot grab the screen has to fail
    // here.
    QVERIFY(!afresh.isNull());
    QCOMPARE(afterSteps, afresh);
}

void TestTimelineNavigation::zoomToFitShowsTheCurrentScheme_data()
{
    QTest::addColumn<QList<double>>("times");
    // The step is a fixed number where the answer is the highest or lowest level, and 0 where it
    // depends on the width of the view. The test then works out the limit itself.
    QTest::addColumn<int>("step"); // the slider's step; 0: the largest that fits

    QTest::newRow("single keyframe") << QList<double>{50.0} << 6;
    QTest::newRow("short scheme") << QList<double>{1.0, 1.4, 1.6} << 6;
    QTest::newRow("a minute") << QList<double>{10.0, 40.0, 70.0} << 0;
    QTest::newRow("far into the day") << QList<double>{30000.0, 30100.0} << 0;
    // A span of 20000 s is wider than the view even at the lowest level, so step 1 is expected
    // with just part of the scheme showing.
    QTest::newRow("too long for any level") << QList<double>{0.0, 20000.0} << 1;
}

void TestTimelineNavigation::zoomToFitShowsTheCurrentScheme()
{
    QFETCH(QList<double>, times);
    QFETCH(int, step);
    ShownPanel panel(times);
    QVERIFY(panel.ready);

    QVERIFY(RoamWidgetUtils::ZoomToFit());
    const int chosen = panel.Slider()->value();
    const float zoom = CPlayerWidget::GetZoomStepLevel(chosen);
    QCOMPARE(panel.Page()->GetZoomLevel(), zoom);
    const int width = panel.Page()->GetGanttChartScrollArea()->viewport()->width();
    // The width in pixels from the first keyframe to the last. It takes times to be in ascending
    // order, and a single keyframe gives 0.
    const auto span = [&times](float zoomLevel) {
        return RoamWidgetUtils::GetTimeLocalPosition(times.last(), zoomLevel)
               - RoamWidgetUtils::GetTimeLocalPosition(times.first(), zoomLevel);
    };
    if (step != 0) {
        QCOMPARE(chosen, step);
    } else {
        // The 36 px are room for an 18 px marker at either end of the span.
        QVERIFY(span(zoom) + 36 <= width);
        // Shows that the level is the largest that fits: one step further in must be too wide.
        // Step 6 has no level above it, so it is tested first and the lookup is skipped.
        QVERIFY(chosen == 6 || span(CPlayerWidget::GetZoomStepLevel(chosen + 1)) + 36 > width);
    }
    if (span(zoom) + 36 <= width) {
        for (double time : times)
            QVERIFY2(TimeIsInView(panel, time), qPrintable(QString::number(time)));
    } else {
        // If the whole span cannot be shown, its middle must be: 10000 s for the scheme from 0 to
        // 20000 s.
        QVERIFY(TimeIsInView(panel, (times.first() + times.last()) / 2));
    }
    // The ruler shows the same stretch.
    QCOMPARE(panel.Page()->GetTimelineWidget()->mapTo(panel.Page(), QPoint(0, 0)).x(),
             panel.Chart()->mapTo(panel.Page(), QPoint(0, 0)).x());
}

void TestTimelineNavigation::zoomToFitWithFineZoomFillsTheView_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<QList<double>>("times");

    // This row and the next use the same times at two window widths, so a zoom that ignored the
    // width of the view could not pass both.
    QTest::newRow("20 s in a wide window") << 1400 << QList<double>{0.0, 20.0};
    QTest::newRow("20 s in a narrow window") << 700 << QList<double>{0.0, 20.0};
    QTest::newRow("20 s from a minute on") << 1000 << QList<double>{60.0, 70.0, 80.0};
    QTest::newRow("7 s") << 1000 << QList<double>{2.0, 9.0};
    QTest::newRow("two and a half minutes") << 1200 << QList<double>{0.0, 75.0, 150.0};
    QTest::newRow("a second and a half") << 1400 << QList<double>{1.0, 2.5};
}

// Fits the scheme twice, first with the slider's levels and then with fine zoom, and checks how
// much of the view the second fit uses.
void TestTimelineNavigation::zoomToFitWithFineZoomFillsTheView()
{
    QFETCH(int, windowWidth);
    QFETCH(QList<double>, times);
    ShownPanel panel(times);
    QVERIFY(panel.ready);
    // The panel was shown at 1000 px. The new width reaches the viewport through layout work, so
    // it has to settle before the width is read.
    panel.host.Window().resize(windowWidth, 420);
    Settle();
    const int width = panel.Page()->GetGanttChartScrollArea()->viewport()->width();
    const auto span = [&times](float zoomLevel) {
        return RoamWidgetUtils::GetTimeLocalPosition(times.last(), zoomLevel)
               - RoamWidgetUtils::GetTimeLocalPosition(times.first(), zoomLevel);
    };

    // Off, the slider's levels only: the keyframes fill little of the view.
    QVERIFY(RoamWidgetUtils::ZoomToFit());
    const float stepZoom = panel.Page()->GetZoomLevel();
    QCOMPARE(stepZoom, CPlayerWidget::GetZoomStepLevel(panel.Slider()->value()));

    // Appears just in the failure message, to show how much the fine fit gained over the slider's
    // level.
    const int stepSpan = span(stepZoom);
    // From here until it is turned off again, values are only collected. A failed check returns
    // from the test at once and would leave fine zoom on for the tests that follow.
    RoamWidgetUtils::SetFineZoom(true);
    const bool fitted = RoamWidgetUtils::ZoomToFit();
    const float zoom = panel.Page()->GetZoomLevel();
    const int slider = panel.Slider()->value();
    const int fineSpan = span(zoom);
    // A marker at time 0 stands half before the timeline's start, wherever the view is.
    bool allInView = true;
    // Time 0 is passed over because its marker starts at x = -9 and would fail TimeIsInView in any
    // view.
    for (double time : times)
        allInView = allInView && (time == 0.0 || TimeIsInView(panel, time));
    RoamWidgetUtils::SetFineZoom(false);
    QVERIFY(allInView);
    QVERIFY(fitted);
    // Every keyframe with a marker's room at both ends, and most of the view used.
    const int usable = width - 36;
    QVERIFY2(fineSpan <= usable,
             qPrintable(QStringLiteral("%1 px of %2").arg(fineSpan).arg(usable)));
    // With a view 800 px wide, 764 px are usable and the span must fill at least 649.4 of them.
    // Together with the upper limit above, this leaves a narrow band for the zoom.
    QVERIFY2(fineSpan >= 0.85 * usable,
             qPrintable(QStringLiteral("%1 px of %2 at zoom %3 (the slider's level: %4 px)")
                            .arg(fineSpan)
                            .arg(usable)
                            .arg(zoom)
                            .arg(stepSpan)));
    // The slider's level fitted as well, so a fine fit below it would waste space.
    QVERIFY(zoom >= stepZoom);
    // The slider stands on the level below.
    QCOMPARE(slider, panel.Slider()->value());
    QVERIFY(CPlayerWidget::GetZoomStepLevel(slider) <= zoom);
    // Turned off, the page is back on the slider's level.
    QCOMPARE(panel.Page()->GetZoomLevel(), CPlayerWidget::GetZoomStepLevel(slider));
}

void TestTimelineNavigation::wheelFromAFineZoomStepsToTheSlidersLevels()
{
    ShownPanel panel(QList<double>{0.0, 20.0});
    QVERIFY(panel.ready);
    RoamWidgetUtils::SetFineZoom(true);
    QVERIFY(RoamWidgetUtils::ZoomToFit());
    const int slider = panel.Slider()->value();
    const float fitted = panel.Page()->GetZoomLevel();
    // The fit must lie strictly above the slider's level. If the two were equal, a notch down
    // would lead to the level below the slider's, and the expected value would be wrong.
    QVERIFY(fitted > CPlayerWidget::GetZoomStepLevel(slider));
    QWidget *pViewport = panel.Page()->GetGanttChartScrollArea()->viewport();
    const QPoint centre = pViewport->rect().center();
    const auto wheel = [&](int delta) { Wheel(pViewport, centre, delta, Qt::ControlModifier); };
    // One notch down: the slider's level under the fit; from the fit up: the level above.
    wheel(-120);
    const float down = panel.Page()->GetZoomLevel();
    // The first notch left the fitted zoom, so it is set again and both directions start from the
    // same place.
    QVERIFY(RoamWidgetUtils::ZoomToFit());
    wheel(120);
    const float up = panel.Page()->GetZoomLevel();
    // Turned off before the comparisons, so that a failure cannot leave it on.
    RoamWidgetUtils::SetFineZoom(false);
    QCOMPARE(down, CPlayerWidget::GetZoomStepLevel(slider));
    QCOMPARE(up, CPlayerWidget::GetZoomStepLevel(slider + 1));
}

// Each block removes one thing the fit needs and leaves the others in place, so that a refusal can
// be put down to that one cause.
void TestTimelineNavigation::zoomToFitIsRefused()
{
    {
        // Confined to this block so that it takes in just the messages of this call. The exact
        // list also fails on a second warning.
        pelta::DebugWarningCapture capture;
        QVERIFY(!RoamWidgetUtils::ZoomToFit()); // no panel
        QCOMPARE(capture.Texts(), QStringList{QStringLiteral("pUiManager为空。")});
    }
    ShownPanel panel(QList<double>{});
    QVERIFY(panel.ready);
    QVERIFY(!RoamWidgetUtils::ZoomToFit()); // no keyframes
    // Row 1 is the scheme with a keyframe at 7 s. With it current, playing is the one reason left
    // to refuse.
    panel.Tree()->setCurrentIndex(panel.Tree()->model()->index(1, 0));
    {
        // The block ends playing before the next case, which would otherwise be refused for the
        // wrong reason.
        ScopedPlaying playing;
        QVERIFY(!RoamWidgetUtils::ZoomToFit());
        QCOMPARE(panel.Slider()->value(), 4);
    }
    panel.Tree()->setCurrentIndex(QModelIndex());
    QVERIFY(!RoamWidgetUtils::ZoomToFit()); // no current scheme
    QCOMPARE(panel.Slider()->value(), 4);
}

void TestTimelineNavigation::keysStepThroughTheKeyframes_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<double>("to");

    // Held as int because Qt Test requires the streamed values to have the exact type given to
    // addColumn. The keys are cast for the same reason.
    const int ctrl = Qt::ControlModifier;
    const int none = Qt::NoModifier;
    // The keyframes are at 1, 2.5 and 40 s. Next and previous look for one strictly after or
    // before the present time, so a playhead standing on a keyframe moves on to its neighbour.
    QTest::newRow("before the first: next") << 0.0 << int(Qt::Key_Right) << ctrl << 1.0;
    QTest::newRow("before the first: previous") << 0.0 << int(Qt::Key_Left) << ctrl << 0.0;
    QTest::newRow("before the first: first") << 0.0 << int(Qt::Key_Home) << none << 1.0;
    QTest::newRow("before the first: last") << 0.0 << int(Qt::Key_End) << none << 40.0;
    QTest::newRow("between: next") << 2.0 << int(Qt::Key_Right) << ctrl << 2.5;
    QTest::newRow("between: previous") << 2.0 << int(Qt::Key_Left) << ctrl << 1.0;
    QTest::newRow("at one: next") << 2.5 << int(Qt::Key_Right) << ctrl << 40.0;
    QTest::newRow("at one: previous") << 2.5 << int(Qt::Key_Left) << ctrl << 1.0;
    QTest::newRow("at the last: next") << 40.0 << int(Qt::Key_Right) << ctrl << 40.0;
    // With no keyframe further on, the time stays at 50 s and does not go back to the last one at
    // 40 s.
    QTest::newRow("after the last: next") << 50.0 << int(Qt::Key_Right) << ctrl << 50.0;
    QTest::newRow("after the last: previous") << 50.0 << int(Qt::Key_Left) << ctrl << 40.0;
    QTest::newRow("after the last: first") << 50.0 << int(Qt::Key_Home) << none << 1.0;
}

void TestTimelineNavigation::keysStepThroughTheKeyframes()
{
    QFETCH(double, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(double, to);
    ShownPanel panel(QList<double>{1.0, 2.5, 40.0});
    QVERIFY(panel.ready);
    // Sets the starting time before the key press. The same call is used elsewhere as the ordinary
    // way to move the playhead.
    QVERIFY(RoamWidgetUtils::SetTimeAndUpdate(from, false));
    panel.Chart()->setFocus();
    QVERIFY(panel.Chart()->hasFocus());

    Key(panel.Chart(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(panel.Page()->GetCurrentTime(), to);
    // Shown as a typed time is, and kept in view.
    QCOMPARE(panel.Page()->findChild<QLineEdit *>(QStringLiteral("TimeEditTemp"))->text(),
             QString::number(to, 'f', 2));
    // A marker at time 0 stands half left of the start.
    QVERIFY(to == 0.0 || TimeIsInView(panel, to));
}

void TestTimelineNavigation::arrowKeysMoveThePlayheadByTicks_data()
{
    QTest::addColumn<int>("step"); // the slider's step
    QTest::addColumn<double>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Given as a tick number, so the table does not depend on how precisely a tick's duration is
    // stored.
    QTest::addColumn<int>("ticks"); // the expected time in ticks of the level

    const int right = Qt::Key_Right;
    const int left = Qt::Key_Left;
    const int shift = Qt::ShiftModifier;
    const int none = Qt::NoModifier;
    // At step 4 a tick is 0.2 s and a long tick is five of them, 1 s. Starting at 2 s, which is
    // tick 10, Shift+Left therefore ends on tick 5.
    QTest::newRow("right one tick") << 4 << 0.0 << right << none << 1;
    QTest::newRow("left at zero stays") << 4 << 0.0 << left << none << 0;
    QTest::newRow("shift+right one long tick") << 4 << 0.0 << right << shift << 5;
    QTest::newRow("shift+left one long tick") << 4 << 2.0 << left << shift << 5;
    // 12.34 s divided by 0.2 s is 61.7, so Right goes to tick 62 and Left to tick 61. A playhead
    // between ticks moves to the nearest one in that direction, not by a full tick.
    QTest::newRow("off a tick, right: the next tick") << 4 << 12.34 << right << none << 62;
    QTest::newRow("off a tick, left: the tick before") << 4 << 12.34 << left << none << 61;
    QTest::newRow("zoom 4: right one tick") << 6 << 1.0 << right << none << 11;
    QTest::newRow("zoom 4: shift+right a long tick") << 6 << 1.0 << right << shift << 11;
    QTest::newRow("zoom 1/8: right one tick") << 1 << 10.0 << right << none << 6;
}

void TestTimelineNavigation::arrowKeysMoveThePlayheadByTicks()
{
    QFETCH(int, step);
    QFETCH(double, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, ticks);
    ShownPanel panel(3);
    QVERIFY(panel.ready);
    // The level is set before the time, since it decides which ticks the key counts in.
    panel.Slider()->setValue(step);
    QVERIFY(RoamWidgetUtils::SetTimeAndUpdate(from, false));
    panel.Chart()->setFocus();

    Key(panel.Chart(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    const float zoom = CPlayerWidget::GetZoomStepLevel(step);
    // The tick times a drag of the indicator gives, so the two agree exactly.
    TimeRulerConfiguration config;
    RoamWidgetUtils::GetTimeRulerConfiguration(zoom, config);
    // The expected time is found by converting a pixel position back. Tick 62 at zoom 1 is 62 * 16
    // = 992 px, or 12.4 s.
    QCOMPARE(panel.Page()->GetCurrentTime(),
             RoamWidgetUtils::GetLocalPositionTime(ticks * config.tickSpacing, zoom));
}

void TestTimelineNavigation::keysMoveTheirOwnPanelsPlayheadNotTheDockedOnes()
{
    ShownPanel panel(QList<double>{1.0, 2.5});
    QVERIFY(panel.ready);
    // A second panel, outside the dock.
    const std::unique_ptr<CRoamPanel> other = testsupport::MakeShownPanel(&panel.document);
    auto *page = other->findChild<CKeyframeManagerPage *>();
    other->activateWindow();
    // The new window has to become active first, because a widget in an inactive window does not
    // get the keyboard focus.
    QVERIFY(QTest::qWaitForWindowActive(other.get()));
    page->GetGanttChartWidget()->setFocus();

    Key(page->GetGanttChartWidget(), Qt::Key_End);
    QCOMPARE(page->GetCurrentTime(), 2.5);
    Key(page->GetGanttChartWidget(), Qt::Key_Left);
    // One tick of 0.2 s back from 2.5 s lands on the tick at 2.4 s.
    QCOMPARE(page->GetCurrentTime(), RoamWidgetUtils::GetLocalPositionTime(12 * 16, 1.0f));
    // The docked panel must still be at 0. A key handler that looked up the docked panel, and not
    // its own, would have moved this one.
    QCOMPARE(panel.Page()->GetCurrentTime(), 0.0);
}

void TestTimelineNavigation::keysAreRefusedWhilePlaying()
{
    ShownPanel panel(QList<double>{1.0, 2.5});
    QVERIFY(panel.ready);
    panel.Chart()->setFocus();
    ScopedPlaying playing;
    // The scheme has keyframes and the chart has the focus, so these keys are refused because of
    // playing and not for want of a target.
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_End, Qt::Key_F})
        Key(panel.Chart(), key);
    Key(panel.Chart(), Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(panel.Page()->GetCurrentTime(), 0.0);
    QCOMPARE(panel.Slider()->value(), 4);
}

void TestTimelineNavigation::clickingTheRulerOrTheIndicatorFocusesTheTimeline()
{
    ShownPanel panel(3);
    QVERIFY(panel.ready);
    panel.Tree()->setFocus();
    QTest::mouseClick(panel.Page()->GetTimelineWidget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(300, 10));
    QVERIFY(panel.Chart()->hasFocus());
    // Sent to whichever widget has the focus, as a real key press would be. The time then ends on
    // tick 1, 0.2 s, which also shows that the click at x = 300 did not move the playhead; that
    // place would be 3.75 s.
    Key(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(panel.Page()->GetCurrentTime(), RoamWidgetUtils::GetLocalPositionTime(16, 1.0f));

    panel.Tree()->setFocus();
    auto *pIndicator = panel.Page()->findChild<QWidget *>(QStringLiteral("TimeIndicatorWidget"));
    QVERIFY(pIndicator);
    QTest::mouseClick(pIndicator, Qt::LeftButton, Qt::NoModifier, QPoint(10, 30));
    // hasFocus() follows a focus proxy, so the indicator and the chart can both report focus. The
    // indicator passes it on, and key presses reach the chart.
    QVERIFY(pIndicator->hasFocus());
    QVERIFY(panel.Chart()->hasFocus());
}

void TestTimelineNavigation::tabGoesFromListToPlayerBarToTimeline()
{
    ShownPanel panel(3);
    QVERIFY(panel.ready);
    CRoamPanel *pPanel = panel.Panel();
    const auto named = [pPanel](const char *name) {
        return pPanel->findChild<QWidget *>(QString::fromLatin1(name));
    };
    const QList<QWidget *> expected = {
        panel.Tree(),          named("AddAnimationBtn"), named("RemoveAnimationBtn"),
        named("TimeEditTemp"), named("PlayBtn"),         named("PauseBtn"),
        named("StopBtn"),      panel.Slider(),           panel.Chart(),
        named("CaptureBtn"),   named("SnapBtn")};
    // A name that matches no widget gives a null entry. It is caught here, before the list is
    // compared and its entries are used.
    QVERIFY(!expected.contains(nullptr));
    panel.Tree()->setFocus();
    QList<QWidget *> reached = {QApplication::focusWidget()};
    // Starts at 1 because the list already has the focus and is the first entry of reached.
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.append(QApplication::focusWidget());
    }
    QCOMPARE(reached, expected);
    // In screen order: within each page top to bottom, left to right.
    for (int i = 1; i < 8; ++i) {
        const QPoint a = expected[i - 1]->mapToGlobal(QPoint(0, 0));
        const QPoint b = expected[i]->mapToGlobal(QPoint(0, 0));
        // At i = 3 the focus goes from the list's page to the next one, so positions are not
        // compared. Otherwise the next control is lower, or further right and at most 20 px
        // higher, which allows for controls of unequal height in one line.
        QVERIFY2(i == 3 || a.y() < b.y() || (a.y() <= b.y() + 20 && a.x() < b.x()),
                 qPrintable(expected[i]->objectName()));
    }
}

void TestTimelineNavigation::tabAndBacktabPassThroughThePanelAndLeaveIt()
{
    ShownPanel panel(3);
    QVERIFY(panel.ready);
    // A control of the host's own, outside the panel.
    auto *pOutside = new QLineEdit(&panel.host.Window());
    // The window takes ownership of the field, so it is not deleted here.
    panel.host.Window().setCentralWidget(pOutside);
    Settle();
    CRoamPanel *pPanel = panel.Panel();
    const auto named = [pPanel](const char *name) {
        return pPanel->findChild<QWidget *>(QString::fromLatin1(name));
    };
    const QList<QWidget *> inPanel = {
        panel.Tree(),          named("AddAnimationBtn"), named("RemoveAnimationBtn"),
        named("TimeEditTemp"), named("PlayBtn"),         named("PauseBtn"),
        named("StopBtn"),      panel.Slider(),           panel.Chart(),
        named("CaptureBtn"),   named("SnapBtn")};
    QVERIFY(!inPanel.contains(nullptr));
    // Returns the widgets reached after each key press, without the starting one. The key goes to
    // whatever has the focus at that moment, so a control that kept the focus would show up as a
    // repeated entry.
    const auto walk = [](QWidget *pFrom, Qt::Key key, int steps) {
        pFrom->setFocus();
        QList<QWidget *> reached;
        for (int i = 0; i < steps; ++i) {
            // Backtab is sent with Shift, as a keyboard produces it.
            QTest::keyClick(QApplication::focusWidget(), key,
                            key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            reached.append(QApplication::focusWidget());
        }
        return reached;
    };
    // Eleven controls and then the outside field make twelve steps. Ending on the field shows that
    // Tab does not get caught in the panel.
    QList<QWidget *> forward = inPanel;
    forward.append(pOutside);
    QCOMPARE(walk(pOutside, Qt::Key_Tab, forward.size()), forward);
    // The same controls in reverse. Coming in from behind has to start at the last control and
    // leave from the list.
    QList<QWidget *> backward(inPanel.crbegin(), inPanel.crend());
    backward.append(pOutside);
    QCOMPARE(walk(pOutside, Qt::Key_Backtab, backward.size()), backward);
}

void TestTimelineNavigation::keyboardFocusIsFramedOnFlatButtons_data()
{
    QTest::addColumn<QString>("style");
    QTest::newRow("Fusion") << QStringLiteral("Fusion");
    QTest::newRow("Windows") << QStringLiteral("Windows");
}

void TestTimelineNavigation::keyboardFocusIsFramedOnFlatButtons()
{
    QFETCH(QString, style);
    // setStyle() does not take ownership, so the test keeps the style alive. It is declared before
    // the panel so that it outlives the buttons even when a check fails and returns early.
    const std::unique_ptr<QStyle> pStyle(QStyleFactory::create(style));
    QVERIFY(pStyle);
    ShownPanel panel(3);
    QVERIFY(panel.ready);
    CRoamPanel *pPanel = panel.Panel();
    QList<QWidget *> buttons;
    for (const char *name : {"AddAnimationBtn", "PlayBtn", "PauseBtn", "StopBtn", "CaptureBtn"}) {
        buttons.append(pPanel->findChild<QWidget *>(QString::fromLatin1(name)));
        QVERIFY2(buttons.last(), name);
        buttons.last()->setStyle(pStyle.get());
    }
    // Moves the focus away from the buttons, so that the first picture of the first button shows
    // it without focus.
    pPanel->findChild<QWidget *>(QStringLiteral("TimeEditTemp"))->setFocus();
    for (QWidget *pButton : buttons) {
        const QImage unfocused = pButton->grab().toImage();
        // Reached from the keyboard, as a user tabs to it.
        QWidget *pBefore = pButton->previousInFocusChain();
        // Finds the widget from which one Tab leads to the button, passing over those that are
        // hidden or do not accept Tab.
        while (!(pBefore->focusPolicy() & Qt::TabFocus) || !pBefore->isVisible())
            pBefore = pBefore->previousInFocusChain();
        pBefore->setFocus();
        QTest::keyClick(pBefore, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), pButton);
        // Compares pictures and not a property, so it passes only if something visible changes on
        // the button.
        QVERIFY2(pButton->grab().toImage() != unfocused,
                 qPrintable(pButton->objectName() + QStringLiteral(" shows no focus")));
    }
    // Puts the buttons back on the application's style before the local style is destroyed.
    for (QWidget *pButton : buttons)
        pButton->setStyle(nullptr);
}

void TestTimelineNavigation::controlsHaveAccessibleNames_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("iconButton"); // icon-only buttons keep no tool tip

    // Qt Test stores plain string literals as QString, so they match the columns declared above.
    QTest::newRow("play") << "PlayBtn"
                          << "播放" << true;
    QTest::newRow("pause") << "PauseBtn"
                           << "暂停" << true;
    QTest::newRow("stop") << "StopBtn"
                          << "停止" << true;
    QTest::newRow("add scheme") << "AddAnimationBtn"
                                << "添加方案" << true;
    QTest::newRow("remove scheme") << "RemoveAnimationBtn"
                                   << "删除方案" << true;
    QTest::newRow("capture keyframe") << "CaptureBtn"
                                      << "添加关键帧" << true;
    QTest::newRow("snap button") << "SnapBtn"
                                 << "删除关键帧" << true;
    QTest::newRow("ruler") << "TimeRulerWidget"
                           << "时间标尺" << false;
    QTest::newRow("Gantt chart") << "GanttChartWidget"
                                 << "关键帧甘特图" << false;
    QTest::newRow("scheme list") << "RoamSchemeManagerPageTreeView"
                                 << "漫游方案" << false;
    QTest::newRow("seconds field") << "TimeEditTemp"
                                   << "跳转到时间（秒）" << false;
    QTest::newRow("clock") << "TimeEdit"
                           << "当前时间" << false;
}

void TestTimelineNavigation::controlsHaveAccessibleNames()
{
    QFETCH(QString, objectName);
    QFETCH(QString, name);
    QFETCH(bool, iconButton);
    ShownPanel panel(2);
    QVERIFY(panel.ready);
    QWidget *pWidget = panel.Panel()->findChild<QWidget *>(objectName);
    QVERIFY(pWidget);
    QAccessibleInterface *pInterface = QAccessible::queryAccessibleInterface(pWidget);
    QVERIFY(pInterface);
    QCOMPARE(pInterface->text(QAccessible::Name), name);
    if (iconButton) {
        // These buttons show neither text nor a tool tip, so the name checked above cannot come
        // from either and has to be set as the accessible name.
        QCOMPARE(pInterface->role(), QAccessible::Button);
        QCOMPARE(pWidget->toolTip(), QString());
        // The cast is valid because the table sets iconButton for push buttons alone. A row for
        // another kind of widget must leave it false.
        QCOMPARE(static_cast<QPushButton *>(pWidget)->text(), QString());
    }
}

void TestTimelineNavigation::markersAreReadWithTheirTime_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<QString>("name");
    QTest::newRow("one decimal") << 12.4 << "关键帧 12.4 s";
    QTest::newRow("whole seconds") << 3.0 << "关键帧 3 s";
    QTest::newRow("two decimals") << 0.25 << "关键帧 0.25 s";
    // Six ticks of 0.2 s in single precision come to 1.2000000178813934. The name must round this
    // to 1.2 and, as the rows above show, leave out trailing zeros.
    QTest::newRow("a dragged tick") << 1.2000000178813934 << "关键帧 1.2 s";
}

void TestTimelineNavigation::markersAreReadWithTheirTime()
{
    QFETCH(double, time);
    QFETCH(QString, name);
    ShownPanel panel(QList<double>{time});
    QVERIFY(panel.ready);
    QList<CKeyframeWidget *> markers;
    panel.Rows().first()->GetKeyframeWidgets(markers);
    QCOMPARE(markers.size(), 1);
    QAccessibleInterface *pInterface = QAccessible::queryAccessibleInterface(markers.first());
    QVERIFY(pInterface);
    QCOMPARE(pInterface->text(QAccessible::Name), name);
    QCOMPARE(pInterface->role(), QAccessible::Button);
    // The chart lists its rows, and a row its markers, to assistive tools.
    QAccessibleInterface *pChart = QAccessible::queryAccessibleInterface(panel.Chart());
    QVERIFY(pChart->childCount() >= 1);
}

// Every interface below root, depth first.
QList<QAccessibleInterface *> AccessibleTree(QAccessibleInterface *pRoot)
{
    QList<QAccessibleInterface *> all;
    for (int i = 0; pRoot && i < pRoot->childCount(); ++i) {
        QAccessibleInterface *pChild = pRoot->child(i);
        all.append(pChild);
        all.append(AccessibleTree(pChild));
    }
    return all;
}

// Repeated calls for one object give the same cached interface, which is why contains() can
// compare plain pointers in the test below.
QAccessibleInterface *AccessibleOf(QObject *pObject)
{
    return QAccessible::queryAccessibleInterface(pObject);
}

void TestTimelineNavigation::accessibleTreeNamesAndValuesThePanel()
{
    ShownPanel panel(3);
    QVERIFY(panel.ready);
    const QList<QAccessibleInterface *> all = AccessibleTree(AccessibleOf(panel.Panel()));

    // The list's hidden header reads as what the list holds, not as a column number.
    bool headerFound = false;
    for (QAccessibleInterface *pInterface : all) {
        if (pInterface->role() == QAccessible::ColumnHeader) {
            headerFound = true;
            QCOMPARE(pInterface->text(QAccessible::Name), QStringLiteral("漫游方案"));
        }
    }
    QVERIFY(headerFound);

    // Each Gantt row is read by its scheme's name, also after a rename.
    const QList<CGanttChartRowWidget *> rows = panel.Rows();
    QCOMPARE(rows.size(), 3);
    for (int i = 0; i < rows.size(); ++i) {
        QAccessibleInterface *pRow = AccessibleOf(rows[i]);
        // A row can have an interface of its own and still be missing from the tree that assistive
        // tools walk through, so its presence there is checked separately.
        QVERIFY(all.contains(pRow));
        QCOMPARE(pRow->role(), QAccessible::Row);
        QCOMPARE(pRow->text(QAccessible::Name), QStringLiteral("方案%1").arg(i));
    }
    // Renamed through the model, as an edit in the list would do. The row widgets are not fetched
    // again, so the name has to change on the existing row.
    panel.Tree()->model()->setData(panel.Tree()->model()->index(1, 0), QStringLiteral("匝道"));
    QCOMPARE(AccessibleOf(rows[1])->text(QAccessible::Name), QStringLiteral("匝道"));

    // The chart and the playhead hold the current time. (Qt hands the change events to no
    // one while no assistive tool listens, so here they cannot be seen.)
    QAccessibleInterface *pChart = AccessibleOf(panel.Chart());
    QAccessibleInterface *pPlayhead = AccessibleOf(testsupport::Indicator(*panel.Page()));
    QVERIFY(all.contains(pChart) && all.contains(pPlayhead));
    QCOMPARE(pPlayhead->text(QAccessible::Name), QStringLiteral("当前时间"));
    // Both are checked for null before currentValue() is called on them below.
    QVERIFY(pChart->valueInterface() && pPlayhead->valueInterface());
    QVERIFY(RoamWidgetUtils::SetTimeAndUpdate(2.4, true));
    QCOMPARE(pChart->valueInterface()->currentValue().toDouble(), 2.4);
    QCOMPARE(pPlayhead->valueInterface()->currentValue().toDouble(), 2.4);
    // The value is also read out as text, with two decimals like the seconds field.
    QCOMPARE(pPlayhead->text(QAccessible::Value), QStringLiteral("2.40"));
}

void TestTimelineNavigation::markersArePressedAndHiddenForAssistiveTools()
{
    // At zoom 1, 900 s lies 72000 px from the start, far beyond a window 1000 px wide. 1.3 s is
    // 6.5 ticks, so it falls between two ticks.
    ShownPanel panel(QList<double>{1.3, 900.0});
    QVERIFY(panel.ready);
    QList<CKeyframeWidget *> markers;
    panel.Rows().first()->GetKeyframeWidgets(markers);
    QCOMPARE(markers.size(), 2);
    QAccessibleInterface *pNear = AccessibleOf(markers[0]);
    QAccessibleInterface *pFar = AccessibleOf(markers[1]);

    // 900 s lies far past the view: not showing; 1.3 s is.
    QVERIFY(!pNear->state().invisible);
    QVERIFY(pFar->state().invisible);

    // Pressed, a marker sets the time to its keyframe's, off the ruler's ticks as it is.
    QAccessibleActionInterface *pActions = pNear->actionInterface();
    QVERIFY(pActions);
    QVERIFY(pActions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    pActions->doAction(QAccessibleActionInterface::pressAction());
    // A press that snapped to the ruler would give 1.2 or 1.4 s.
    QCOMPARE(panel.Page()->GetCurrentTime(), 1.3);
}

void TestTimelineNavigation::markerShowsItsTimeInAToolTipWhenHoveredAndDragged()
{
    ShownPanel panel(QList<double>{12.4});
    QVERIFY(panel.ready);
    QList<CKeyframeWidget *> markers;
    panel.Rows().first()->GetKeyframeWidgets(markers);
    CKeyframeWidget *pMarker = markers.first();
    // The tip does not come from the widget's toolTip property, so the text seen below must be
    // supplied when the tip is asked for.
    QCOMPARE(pMarker->toolTip(), QString());

    const QPoint centre(9, 9);
    // Sends the request that Qt would make after the mouse has rested on the marker, which saves
    // waiting for the hover delay.
    QHelpEvent hover(QEvent::ToolTip, centre, pMarker->mapToGlobal(centre));
    QApplication::sendEvent(pMarker, &hover);
    QTRY_COMPARE(ShownToolTip(), QStringLiteral("关键帧 12.4 s"));

    // Dragged three ticks (48 px) right at zoom 1: the tick 0.6 s later.
    QTest::mousePress(pMarker, Qt::LeftButton, Qt::NoModifier, centre);
    const QPoint to = centre + QPoint(48, 0);
    // The global position is taken from where the marker stands before the move, since the drag
    // shifts the marker itself. 12.4 s is tick 62, and 48 px are 3 ticks, so it ends on tick 65,
    // which is 13 s.
    QMouseEvent move(QEvent::MouseMove, to, pMarker->mapToGlobal(centre) + QPoint(48, 0),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pMarker, &move);
    QTRY_COMPARE(ShownToolTip(), QStringLiteral("关键帧 13 s"));
    QTest::mouseRelease(pMarker, Qt::LeftButton, Qt::NoModifier, to);
    // Letting go of the marker has to take the tip away, which can need a few rounds of events.
    QTRY_COMPARE(ShownToolTip(), QString());
}

// Starts a QApplication and runs the class above. The moc file is included at the end because the
// Q_OBJECT class is defined in this source file and must be known before the generated code is
// compiled.
QTEST_MAIN(TestTimelineNavigation)
#include "tst_timelinenavigation.moc"
