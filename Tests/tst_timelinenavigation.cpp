/*
 * Checks that the scheme list on the left and the Gantt rows beside it scroll as one and keep
 * their rows level. ShownPanel puts a filled panel in an active window, the tests move one side by
 * wheel, scroll bar drag, key or setValue, and then compare both scroll bars and call
 * Misalignment, which measures the rows in screen coordinates. Events are sent synchronously, so
 * the result can be compared right after them; only a newly added row needs a wait. A test must
 * verify ready and let the layout settle before it measures.
 */
#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "RoamPanel.h"
#include "RoamSchemeManagerPage.h"
#include "RoamTreeItem.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLayout>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionSlider>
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
    explicit ShownPanel(int schemeCount, const QFont &font = QFont())
        : m_previousFont(QApplication::font())
    {
        // The font is set before the panel exists, so its widgets are built and measured with it
        // from the start.
        QApplication::setFont(font);
        // Scheme 5 gets keyframes at 1.5 s and 3 s. For scheme 20 both times are 3 s, so a check
        // should not count on two distinct times in each row.
        for (int i = 0; i < schemeCount; ++i)
            store.AddScheme(QStringLiteral("方案%1").arg(i), {1.0 + i / 10.0, 3.0});
        host.Window().resize(1000, 420);
        host.Window().show();
        RoamWidgetUtils::ShowRoamPanel(&document);
        host.Window().activateWindow();
        // A constructor cannot fail a test, so the outcome is kept in ready. The accessors below
        // use Panel() without a null check and may be called only when ready is true.
        ready = QTest::qWaitForWindowActive(&host.Window()) && Panel();
        if (ready)
            QApplication::processEvents();
    }
    ~ShownPanel() { QApplication::setFont(m_previousFont); }

    CRoamPanel *Panel() const { return RoamWidgetUtils::GetRoamPanel(); }
    CKeyframeManagerPage *Page() const { return Panel()->findChild<CKeyframeManagerPage *>(); }
    QTreeView *Tree() const { return Panel()->findChild<CRoamSchemeManagerPage *>()->GetTreeView(); }
    QScrollBar *RowBar() const { return Page()->GetGanttChartScrollArea()->verticalScrollBar(); }

    // Gantt rows in layout order.
    QList<CGanttChartRowWidget *> Rows() const
    {
        QList<CGanttChartRowWidget *> rows;
        // The layout gives the order on screen, which findChildren would not promise. Items that
        // hold no row, such as spacers, fail the cast and are skipped.
        QLayout *pLayout = Page()->GetGanttChartWidget()->layout();
        for (int i = 0; i < pLayout->count(); ++i) {
            if (auto *pRow = qobject_cast<CGanttChartRowWidget *>(pLayout->itemAt(i)->widget()))
                rows.append(pRow);
        }
        return rows;
    }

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
    // Handling a layout request can post further events, so more than one pass is made.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Empty when every row shown on both sides has its name and its markers on one
// centre line (±1 px); otherwise what is off. At least one row must be shown.
QString Misalignment(const ShownPanel &panel)
{
    QTreeView *pTree = panel.Tree();
    // The two viewports have different parents, so their rectangles and those of the rows are
    // mapped to global coordinates before they are compared.
    const QRect listView(pTree->viewport()->mapToGlobal(QPoint(0, 0)), pTree->viewport()->size());
    QWidget *pRowViewport = panel.Page()->GetGanttChartScrollArea()->viewport();
    const QRect rowView(pRowViewport->mapToGlobal(QPoint(0, 0)), pRowViewport->size());
    const QList<CGanttChartRowWidget *> rows = panel.Rows();
    const int count = pTree->model()->rowCount();
    // Equal counts are also what makes rows[i] in the loop below a valid access.
    if (rows.size() != count)
        return QStringLiteral("%1 list rows, %2 Gantt rows").arg(count).arg(rows.size());
    int compared = 0;
    for (int i = 0; i < count; ++i) {
        const QRect name = pTree->visualRect(pTree->model()->index(i, 0));
        // A wrong height adds up down the list: one pixel too many per row puts row 10 ten pixels
        // off.
        if (name.height() != CGanttChartWidget::GetRowPitch())
            return QStringLiteral("list row %1 is %2 px tall").arg(i).arg(name.height());
        const QRect nameGlobal(pTree->viewport()->mapToGlobal(name.topLeft()), name.size());
        QList<CKeyframeWidget *> markers;
        rows[i]->GetKeyframeWidgets(markers);
        if (markers.isEmpty())
            return QStringLiteral("Gantt row %1 has no marker").arg(i);
        // The first marker stands for the whole row.
        const QRect marker(markers.first()->mapToGlobal(QPoint(0, 0)), markers.first()->size());
        // Rows scrolled out, or cut by an edge, on either side are left out, since both rectangles
        // must lie wholly inside their viewport.
        if (!listView.contains(nameGlobal) || !rowView.contains(marker))
            continue;
        // Dividing by 2.0 keeps the half pixel: a name at top 100 and 19 px high is centred at
        // 109.5. A marker at top 103 and 12 px high is centred at 109, which is 0.5 off and
        // passes.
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
        ++compared;
    }
    // Without the count, a panel whose rows were all skipped would pass as aligned.
    return compared > 0 ? QString() : QStringLiteral("no row shown on both sides");
}

void Wheel(QWidget *pTarget, const QPoint &pos, int delta, Qt::KeyboardModifiers modifiers = {})
{
    // The delta goes in as the angle, where 120 is one notch of a common wheel and a negative
    // value scrolls towards the end. The pixel delta stays empty.
    QWheelEvent event(QPointF(pos), QPointF(pTarget->mapToGlobal(pos)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pTarget, &event);
}

// Drags the list's vertical scroll bar handle by dy pixels.
void DragScrollBar(QScrollBar *pBar, int dy)
{
    // QScrollBar's own initStyleOption is protected, so the option is filled by hand. The style
    // needs the range, page step and position to work out where the handle is and how long.
    QStyleOptionSlider option;
    option.initFrom(pBar);
    option.orientation = pBar->orientation();
    option.minimum = pBar->minimum();
    option.maximum = pBar->maximum();
    option.sliderPosition = pBar->sliderPosition();
    option.sliderValue = pBar->value();
    option.singleStep = pBar->singleStep();
    option.pageStep = pBar->pageStep();
    const QRect handle =
        pBar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, pBar);
    const QPoint from = handle.center();
    // dy is a distance on the bar, not a scroll value. With a maximum of 300 and 150 px of free
    // travel for the handle, 25 px moves the value by about 50.
    const QPoint to = from + QPoint(0, dy);
    QMouseEvent press(QEvent::MouseButtonPress, from, pBar->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pBar, &press);
    // A move names no button of its own but must report the left one as held, or the scroll bar
    // ignores it.
    QMouseEvent move(QEvent::MouseMove, to, pBar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(pBar, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, pBar->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pBar, &release);
}

QFont SmallFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels does not depend on the screen's resolution, so the row height is tested
    // against the same text size on each machine.
    font.setPixelSize(9);
    return font;
}

QFont LargeFont()
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(17);
    return font;
}

} // namespace

class TestTimelineNavigation : public QObject
{
    Q_OBJECT

private slots:
    void rowsLineUp_data();
    void rowsLineUp();
    void bothSidesReachTheLastRow();
    void fittingRowsDoNotScroll();
};

void TestTimelineNavigation::rowsLineUp_data()
{
    // A small and a large font are used because text height would normally change the list's row
    // height, while the Gantt pitch takes no font.
    QTest::addColumn<QFont>("font");
    QTest::newRow("9 px sans") << SmallFont();
    QTest::newRow("17 px serif") << LargeFont();
}

void TestTimelineNavigation::rowsLineUp()
{
    QFETCH(QFont, font);
    ShownPanel panel(30, font);
    QVERIFY(panel.ready);
    Settle();
    QTreeView *pTree = panel.Tree();
    QScrollBar *pListBar = pTree->verticalScrollBar();
    // If the rows fitted, the bars could not move and the scrolling checks below would have
    // nothing to test.
    QVERIFY2(pListBar->maximum() > 0, "30 rows must not fit");
    // The values are compared one to one below, which works only with equal ranges: the side with
    // the smaller maximum would stop early.
    QCOMPARE(pListBar->maximum(), panel.RowBar()->maximum());
    QCOMPARE(Misalignment(panel), QString());

    // The first rows start level.
    const int listTop = pTree->viewport()->mapToGlobal(pTree->visualRect(pTree->model()->index(0, 0)).topLeft()).y();
    const int rowTop = panel.Rows().first()->mapToGlobal(QPoint(0, 0)).y();
    // This comparison is exact, while Misalignment lets centres differ by a pixel.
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
    // The drag starts from a position the wheel has already moved, so only a further increase
    // proves that it worked.
    DragScrollBar(pListBar, 25);
    QVERIFY(pListBar->value() > before);
    QCOMPARE(panel.RowBar()->value(), pListBar->value());
    QCOMPARE(Misalignment(panel), QString());

    // Keyboard: the current row goes to the end and back to the top.
    pTree->setFocus();
    QTest::keyClick(pTree, Qt::Key_End);
    // The view need not stop exactly at its maximum, only less than one row before it. With a
    // pitch of 19 and a maximum of 300, 282 passes and 281 does not.
    QVERIFY(pListBar->value() > pListBar->maximum() - CGanttChartWidget::GetRowPitch());
    QCOMPARE(panel.RowBar()->value(), pListBar->value());
    QCOMPARE(Misalignment(panel), QString());
    QTest::keyClick(pTree, Qt::Key_Home);
    QTest::keyClick(pTree, Qt::Key_Down);
    // Home, Down and Page Down leave the list at a position reached by paging, not at one of its
    // ends.
    QTest::keyClick(pTree, Qt::Key_PageDown);
    QCOMPARE(panel.RowBar()->value(), pListBar->value());
    QCOMPARE(Misalignment(panel), QString());

    // A new scheme's row becomes current at the end and both sides show it.
    panel.Panel()->OnAddScheme();
    const int newRow = pTree->model()->rowCount() - 1;
    // The first 30 schemes have indexes 0 to 29, so the added one is 30.
    QCOMPARE(newRow, 30);
    // Misalignment reports a row without a marker as an error, so the new row is given one at 2 s.
    panel.Rows().last()->AddKeyframeWidget(2.0, QUuid(), 1, false);
    // The new row is laid out later by queued events, so both the ranges and the scroll position
    // are polled until they agree.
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
    // The Gantt side is moved this time, and the list has to arrive at its own maximum, not just
    // near it.
    panel.RowBar()->setValue(panel.RowBar()->maximum());
    QCOMPARE(pListBar->value(), pListBar->maximum());
    // The last row is wholly shown on both sides.
    QTreeView *pTree = panel.Tree();
    const QRect last = pTree->visualRect(pTree->model()->index(29, 0));
    QVERIFY(pTree->viewport()->rect().contains(last));
    QWidget *pRowViewport = panel.Page()->GetGanttChartScrollArea()->viewport();
    // visualRect is already in the tree viewport's coordinates. The Gantt row is mapped into its
    // own viewport, so each side is checked against its own visible area.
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
    // A maximum of 0 means that the bar has no range at all.
    QCOMPARE(panel.Tree()->verticalScrollBar()->maximum(), 0);
    QCOMPARE(panel.RowBar()->maximum(), 0);
    QSignalSpy spy(panel.Page(), &CKeyframeManagerPage::OnKeyframeVerticalScrollBarValueChanged);
    // The wheel must have no effect here: the spy would catch a scroll signal that could push the
    // list away from the rows.
    Wheel(panel.Page()->GetGanttChartScrollArea()->viewport(), QPoint(100, 9), -120);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(Misalignment(panel), QString());
}

QTEST_MAIN(TestTimelineNavigation)
#include "tst_timelinenavigation.moc"
