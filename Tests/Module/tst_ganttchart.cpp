// SPDX-License-Identifier: BSD-3-Clause
#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "RoamTreeItem.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"

#include <pelta/DebugMessageMgr.h>

#include <QLayout>
#include <QPointer>
#include <QtTest>

#include <map>
#include <memory>
#include <utility>
#include <vector>

using namespace quilo;
using testsupport::DescribeColour;
using testsupport::Over;
using testsupport::SameColour;

namespace {

// Rows are separated by one more pixel, so their tops are 19 pixels apart.
constexpr int kRowHeight = 18;

// A keyframe manager page holding an empty Gantt chart, shown and laid out, inside
// a stand-in for the panel that hands its rows the spans a test sets.
testsupport::HookedPage MakePage()
{
    return testsupport::HookedKeyframeManagerPage(600, 300);
}

// The first marker among the row's children stored at exactly time.
CKeyframeWidget *LookThroughEveryChild(const CGanttChartRowWidget *row, double time)
{
    for (QObject *child : row->children()) {
        // A row may have children that are no markers; the cast gives null for those and the loop
        // passes over them.
        auto *marker = qobject_cast<CKeyframeWidget *>(child);
        if (marker && marker->GetTime() == time)
            return marker;
    }
    return nullptr;
}

// Each value names one thing done to a row's markers after the row was found to be in time order;
// the switch in findingAMarkerAgreesWithALookThroughEveryChild carries it out.
enum class OrderChange {
    None,
    AddedOutOfOrder,
    TimeChangedInPlace,
    Raised,
    NonMarkerChild,
    TwoOutOfOrderOnePlaced,
    AddedAndPlaced,
    OutOfOrderOneRemoved,
};

} // namespace

// The enum travels through a test table as a QVariant, which needs it declared to the meta-type
// system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(OrderChange)

class TestGanttChart : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and after each row of a table, when the test's
    // page has already been destroyed.
    void cleanup();
    void threeRowsStackOneBelowTheOther();
    void clearingTheMiddleRowMovesTheThirdUp();
    void clearingNoRowReturnsFalseSilently();
    void clearingAllRowsEmptiesTheChart();
    void insertedRowsStandAtTheirPlaceInLayoutAndCreationOrder();
    void insertingOutsideTheRowsIsRefused();
    void aMarkerKeptInTimeOrderMovesToItsPlaceAmongTheMarkers();
    void markersMovedTogetherEndInTimeOrderAtTheirPlaces_data();
    void markersMovedTogetherEndInTimeOrderAtTheirPlaces();
    void markersAreFoundInOneWalkWhateverTheChildOrder();
    // Qt Test pairs a table with its test by the suffix _data, not by position, so the two may
    // stand apart in this list.
    void findingAMarkerAgreesWithALookThroughEveryChild_data();
    void spansPaintAlikeInEveryExposedPart_data();
    void spansPaintAlikeInEveryExposedPart();
    void findingAMarkerAgreesWithALookThroughEveryChild();
    void rowsNeedTheLayoutOfInitialize();
    void aRowThatCannotBeCreatedIsReported();
    void anInvalidRowIsFlaggedInvalid();

    void hasFlagsNeedsEveryBit_data();
    void hasFlagsNeedsEveryBit();
    void addAndRemoveFlagsChangeOnlyTheirBits();

    void highlightedRowPaintsTheHighlightOverWhite();
    void removingTheHighlightShowsWhiteAgain();
    void invalidAndHighlightedRowPaintsOnlyLightGrey();
    void spanFromOneToTwoAndAHalfSecondsFillsItsPixels();
    void spanShorterThanAMicrosecondPaintsNothing();
    void noSpansAreSuppliedByDefault();
    void rowOutsideAPageWarnsOnEveryPaint();

    void markerIsCentredOnItsTime();
    void aMarkerThatCannotBeCreatedIsReported();
    void zoomChangeRepositionsTheMarkers();
    void zoomChangeShowsAHiddenMarkerAgain();
    void zoomChangeOfARowOutsideAPageWarnsForEveryMarker();
    void removeKeyFrameDeletesOnlyItsOwnMarker();
    void aNullTreeItemKeepsTheLinkedOne();

    void clearedRowLeavesItsTreeItemWithoutRow();
    void rowRemovedFromChartLeavesItsTreeItemWithoutRow();
    void clearingAllRowsLeavesEveryTreeItemWithoutRow();
    void deletedTreeItemLeavesItsRowWithoutItem();
};

void TestGanttChart::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestGanttChart::threeRowsStackOneBelowTheOther()
{
    // The page has to outlive the chart, row and marker pointers taken from it, so it is the first
    // local in the tests that use one.
    auto page = MakePage();
    CGanttChartWidget *chart = page->GetGanttChartWidget();
    CGanttChartRowWidget *rows[] = {chart->AddRowWidget(), chart->AddRowWidget(),
                                    chart->AddRowWidget()};

    // The first row starts one pixel down, and each further one adds 18 for the row and 1 for the
    // gap: 1, 20, 39.
    const int tops[] = {1, 20, 39};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(rows[i]);
        // Layouts are carried out by the event loop, so the position is waited for. The tests do
        // the same before taking a picture that depends on a row's place.
        QTRY_COMPARE(rows[i]->geometry().top(), tops[i]);
        QCOMPARE(rows[i]->height(), kRowHeight);
        QCOMPARE(rows[i]->x(), 0);
        QCOMPARE(rows[i]->width(), chart->width());
    }
}

void TestGanttChart::clearingTheMiddleRowMovesTheThirdUp()
{
    auto page = MakePage();
    CGanttChartWidget *chart = page->GetGanttChartWidget();
    CGanttChartRowWidget *first = chart->AddRowWidget();
    QPointer<CGanttChartRowWidget> middle = chart->AddRowWidget();
    CGanttChartRowWidget *third = chart->AddRowWidget();
    // The third row has to reach 39 first; otherwise the 20 expected after the removal would not
    // prove that it moved.
    QTRY_COMPARE(third->y(), 39);

    QVERIFY(chart->Clear(middle));

    // Clear deletes the row at once: the pointer is already null although no event has been
    // processed. A caller must not touch the row afterwards.
    QVERIFY(middle.isNull());
    QCOMPARE(chart->findChildren<CGanttChartRowWidget *>(),
             (QList<CGanttChartRowWidget *>{first, third}));
    QTRY_COMPARE(third->y(), 20);
    QCOMPARE(first->y(), 1);
}

void TestGanttChart::clearingNoRowReturnsFalseSilently()
{
    auto page = MakePage();
    CGanttChartWidget *chart = page->GetGanttChartWidget();
    chart->AddRowWidget();
    pelta::DebugWarningCapture warnings;

    // Passing a null row is not the same as calling Clear() without an argument, which empties the
    // chart.
    QVERIFY(!chart->Clear(nullptr));

    QCOMPARE(warnings.Texts(), QStringList());
    QCOMPARE(chart->findChildren<CGanttChartRowWidget *>().size(), 1);
}

void TestGanttChart::clearingAllRowsEmptiesTheChart()
{
    auto page = MakePage();
    CGanttChartWidget *chart = page->GetGanttChartWidget();
    // One row gets a marker so that the check below covers what hangs under a row, not just the
    // rows.
    chart->AddRowWidget()->AddKeyframeWidget(1.0, QUuid::createUuid(), 1, false);
    chart->AddRowWidget();

    QVERIFY(chart->Clear());

    QVERIFY(chart->findChildren<CGanttChartRowWidget *>().isEmpty());
    QVERIFY(chart->findChildren<CKeyframeWidget *>().isEmpty());
    // The layout must not keep items for the deleted rows, because a new row is expected at the
    // very top again.
    QCOMPARE(chart->layout()->count(), 0);
    // The chart stays usable: a new row goes to the top again.
    CGanttChartRowWidget *row = chart->AddRowWidget();
    QTRY_COMPARE(row->y(), 1);
}

void TestGanttChart::rowsNeedTheLayoutOfInitialize()
{
    // Initialize is not called on this chart, so it has no layout for rows to go into.
    CGanttChartWidget chart(nullptr);
    pelta::DebugWarningCapture warnings;

    // The row is created before the missing layout is noticed. The caller gets null, yet the chart
    // keeps the row as a child.
    QVERIFY(!chart.AddRowWidget());
    QVERIFY(!chart.Clear());
    auto *orphan = chart.findChild<CGanttChartRowWidget *>();
    // The orphan is refused with a warning and not deleted. Were it null, the call would be silent
    // and the list below one text short.
    QVERIFY(!chart.Clear(orphan));

    QCOMPARE(warnings.Texts(), (QStringList{"pLayout为空", "pLayout为空", "pLayout为空"}));
    // The row made before the layout was missed stays a child of the chart.
    QVERIFY(orphan);
    QCOMPARE(orphan->parent(), &chart);
}

void TestGanttChart::aRowThatCannotBeCreatedIsReported()
{
    auto page = MakePage();
    CGanttChartWidget *chart = page->GetGanttChartWidget();
    pelta::DebugWarningCapture warnings;
    {
        // The failure is confined to this block, so that the checks after it run with creation
        // working again.
        testsupport::ScopedCreationFailure failure("quilo::CGanttChartRowWidget");
        QVERIFY(!chart->AddInvalidRowWidget());
    }

    // One failure is reported three times on its way up. The last two texts differ in the final
    // full stop alone, and both are expected.
    QCOMPARE(warnings.Texts(), (QStringList{"parent cannot be null", "pRow为空", "pRow为空。"}));
    QVERIFY(chart->findChildren<CGanttChartRowWidget *>().isEmpty());
}

void TestGanttChart::anInvalidRowIsFlaggedInvalid()
{
    auto page = MakePage();
    CGanttChartRowWidget *row = page->GetGanttChartWidget()->AddInvalidRowWidget();

    QVERIFY(row);
    QVERIFY(row->HasFlags(GanttRowFlag::Invalid));
    QVERIFY(!row->HasFlags(GanttRowFlag::Highlighted));
}

void TestGanttChart::hasFlagsNeedsEveryBit_data()
{
    QTest::addColumn<quint32>("flags"); // the row's flags
    QTest::addColumn<quint32>("query"); // the bits asked for
    QTest::addColumn<bool>("expected");

    // Bit 1 is Invalid and bit 2 is Highlighted. A query holds when (flags & query) == query: 2 &
    // 3 is 2, not 3, so this row is false, while 0 & 0 == 0 makes an empty query true.
    QTest::newRow("highlighted row is not invalid and highlighted") << 2u << 3u << false;
    QTest::newRow("highlighted row is highlighted") << 2u << 2u << true;
    QTest::newRow("no bits asked for always holds") << 0u << 0u << true;
    QTest::newRow("both bits set holds for one of them") << 3u << 1u << true;
    QTest::newRow("a meaningless bit is kept like the others") << 8u << 8u << true;
}

void TestGanttChart::hasFlagsNeedsEveryBit()
{
    QFETCH(quint32, flags);
    QFETCH(quint32, query);
    QFETCH(bool, expected);
    // Flags need neither a page nor a parent, so a bare row on the stack will do.
    CGanttChartRowWidget row(nullptr, flags);

    QCOMPARE(row.HasFlags(query), expected);
}

void TestGanttChart::addAndRemoveFlagsChangeOnlyTheirBits()
{
    CGanttChartRowWidget row(nullptr);
    QVERIFY(!row.HasFlags(GanttRowFlag::Invalid));

    row.AddFlags(GanttRowFlag::Highlighted);
    // The second call must keep the first one's bit, which the combined query then asks for.
    row.AddFlags(GanttRowFlag::Invalid);
    QVERIFY(row.HasFlags(GanttRowFlag::Invalid | GanttRowFlag::Highlighted));

    row.RemoveFlags(GanttRowFlag::Invalid);
    QVERIFY(row.HasFlags(GanttRowFlag::Highlighted));
    QVERIFY(!row.HasFlags(GanttRowFlag::Invalid));

    // Unlike AddFlags, SetFlags replaces the whole value: the row goes from highlighted to
    // invalid, and the highlight is lost.
    row.SetFlags(GanttRowFlag::Invalid);
    QVERIFY(!row.HasFlags(GanttRowFlag::Highlighted));
}

void TestGanttChart::highlightedRowPaintsTheHighlightOverWhite()
{
    auto page = MakePage();
    CGanttChartWidget *chart = page->GetGanttChartWidget();
    CGanttChartRowWidget *plain = chart->AddRowWidget();
    CGanttChartRowWidget *highlighted = chart->AddRowWidget();
    highlighted->AddFlags(GanttRowFlag::Highlighted);
    QTRY_COMPARE(highlighted->y(), 20);

    const QImage image = chart->grab().toImage();

    // The highlight is translucent: with alpha 179 of 255 over white it comes out near (219, 239,
    // 255).
    const QColor expected = Over(QColor(204, 232, 255, 179), Qt::white);
    const QRect area = highlighted->geometry();
    VERIFY_PIXEL_NEAR(image, area.left(), area.top(), expected);
    VERIFY_PIXEL_NEAR(image, area.center().x(), area.center().y(), expected);
    // QRect's right() and bottom() are the last pixels inside the row, so this is the corner
    // opposite the first one and the fill has to reach it.
    VERIFY_PIXEL_NEAR(image, area.right(), area.bottom(), expected);
    VERIFY_PIXEL_NEAR(image, area.center().x(), plain->geometry().center().y(), QColor(Qt::white));
    // The spacing line between the rows stays white.
    VERIFY_PIXEL_NEAR(image, area.center().x(), area.top() - 1, QColor(Qt::white));
}

void TestGanttChart::removingTheHighlightShowsWhiteAgain()
{
    auto page = MakePage();
    CGanttChartRowWidget *row = page->GetGanttChartWidget()->AddRowWidget();
    row->SetFlags(GanttRowFlag::Highlighted);
    QTRY_COMPARE(row->y(), 1);

    row->RemoveFlags(GanttRowFlag::Highlighted);
    row->repaint();
    const QImage image = page->GetGanttChartWidget()->grab().toImage();

    // The row's geometry is in the chart's coordinates, which are those of the grabbed picture.
    const QPoint centre = row->geometry().center();
    VERIFY_PIXEL_NEAR(image, centre.x(), centre.y(), QColor(Qt::white));
}

void TestGanttChart::invalidAndHighlightedRowPaintsOnlyLightGrey()
{
    auto page = MakePage();
    CGanttChartRowWidget *row = page->GetGanttChartWidget()->AddRowWidget();
    // The row gets a highlight and a span as well, to show that Invalid overrides both.
    row->SetFlags(GanttRowFlag::Invalid | GanttRowFlag::Highlighted);
    page.hooks->spans = testsupport::PanelHooks::Spans{{1.0, 2.5, QColor(Qt::red)}};
    QTRY_COMPARE(row->y(), 1);

    const QImage image = page->GetGanttChartWidget()->grab().toImage();

    const QRect area = row->geometry();
    const QColor grey(Qt::lightGray);
    VERIFY_PIXEL_NEAR(image, area.left(), area.top(), grey);
    // Pixel 100 stands for 1.25 s at 80 pixels a second, where a valid row would show red.
    VERIFY_PIXEL_NEAR(image, 100, area.center().y(), grey); // inside the span's time
    VERIFY_PIXEL_NEAR(image, area.right(), area.bottom(), grey);
}

void TestGanttChart::spanFromOneToTwoAndAHalfSecondsFillsItsPixels()
{
    auto page = MakePage();
    CGanttChartRowWidget *row = page->GetGanttChartWidget()->AddRowWidget();
    page.hooks->spans = testsupport::PanelHooks::Spans{{1.0, 2.5, QColor(Qt::red)}};
    QTRY_COMPARE(row->y(), 1);

    const QImage image = page->GetGanttChartWidget()->grab().toImage();

    const int x1 = RoamWidgetUtils::GetTimeLocalPosition(1.0, 1.0f);
    const int x2 = RoamWidgetUtils::GetTimeLocalPosition(2.5, 1.0f);
    QCOMPARE(x1, 80);
    QCOMPARE(x2, 200);
    const QRect area = row->geometry();
    const QColor red(Qt::red);
    const QColor white(Qt::white);
    // Both end pixels belong to the span, so 80 to 200 are 121 columns. The neighbours at 79 and
    // 201 must stay white, over the full height of the row.
    for (int y : {area.top(), area.center().y(), area.bottom()}) {
        VERIFY_PIXEL_NEAR(image, x1 - 1, y, white);
        VERIFY_PIXEL_NEAR(image, x1, y, red);
        VERIFY_PIXEL_NEAR(image, x2, y, red);
        VERIFY_PIXEL_NEAR(image, x2 + 1, y, white);
    }
}

void TestGanttChart::spanShorterThanAMicrosecondPaintsNothing()
{
    auto page = MakePage();
    CGanttChartRowWidget *row = page->GetGanttChartWidget()->AddRowWidget();
    // Half a microsecond long. Both ends fall on pixel 80, so the rule that end pixels are
    // included would paint one column if such a short span were not left out.
    page.hooks->spans = testsupport::PanelHooks::Spans{{1.0, 1.0000005, QColor(Qt::red)}};
    QTRY_COMPARE(row->y(), 1);

    const QImage image = page->GetGanttChartWidget()->grab().toImage();

    VERIFY_PIXEL_NEAR(image, 80, row->geometry().center().y(), QColor(Qt::white));
}

void TestGanttChart::noSpansAreSuppliedByDefault()
{
    // The list starts with one entry so that the size check can show that a refusal leaves the
    // caller's list alone.
    std::vector<std::tuple<double, double, QColor>> spans{{0.0, 1.0, QColor(Qt::red)}};

    QVERIFY(!RoamWidgetUtils::GetKeyFrameTransactionTimeSpans(nullptr, spans));

    QCOMPARE(spans.size(), std::size_t(1));
}

void TestGanttChart::rowOutsideAPageWarnsOnEveryPaint()
{
    testsupport::PanelHooks host;
    // The host stands in for the panel, but there is no keyframe manager page between it and the
    // row. The host is the parent and deletes the row.
    auto *row = new CGanttChartRowWidget(&host);
    row->SetFlags(GanttRowFlag::Highlighted);
    // No layout manages this row, so its place and size are set by hand.
    row->setGeometry(0, 0, 300, kRowHeight);
    host.spans = testsupport::PanelHooks::Spans{{1.0, 2.5, QColor(Qt::red)}};
    pelta::DebugWarningCapture warnings;

    const QImage image = row->grab().toImage();

    // Without a page there is no zoom level, and without a zoom level a time has no pixel. The
    // single paint made by grab() reports both steps.
    QCOMPARE(warnings.Texts(), (QStringList{"pKeyframeManagerPage为空", "GetZoomLevel失败"}));
    // The flag fill is drawn over the host's background; the span is not.
    const QColor background = host.palette().color(QPalette::Window);
    VERIFY_PIXEL_NEAR(image, 100, 9, Over(QColor(204, 232, 255, 179), background));
}

void TestGanttChart::markerIsCentredOnItsTime()
{
    auto page = MakePage();
    CGanttChartRowWidget *row = page->GetGanttChartWidget()->AddRowWidget();

    CKeyframeWidget *marker = row->AddKeyframeWidget(1.0, QUuid::createUuid(), 1, false);

    QVERIFY(marker);
    QCOMPARE(marker->parent(), row);
    QCOMPARE(marker->GetTime(), 1.0);
    // The marker is 18 pixels wide and stands half of that left of its time: 80 - 9 = 71.
    QCOMPARE(marker->geometry(),
             QRect(RoamWidgetUtils::GetTimeLocalPosition(1.0, 1.0f) - 9, 0, 18, 18));
    QCOMPARE(marker->x(), 71);
    // A child added to a widget already on screen stays hidden until it is shown, so
    // AddKeyframeWidget has to show the marker itself.
    QVERIFY(!marker->isHidden());
}

void TestGanttChart::aMarkerThatCannotBeCreatedIsReported()
{
    auto page = MakePage();
    CGanttChartRowWidget *row = page->GetGanttChartWidget()->AddRowWidget();
    pelta::DebugWarningCapture warnings;
    // Declared outside the block so that the result can be checked once creation works again.
    CKeyframeWidget *marker = nullptr;
    {
        testsupport::ScopedCreationFailure failure("quilo::CKeyframeWidget");
        marker = row->AddKeyframeWidget(1.0, QUuid::createUuid(), 1, false);
    }

    QVERIFY(!marker);
    QCOMPARE(warnings.Texts(), (QStringList{"parent cannot be null", "pKeyframe为空"}));
    QList<CKeyframeWidget *> markers;
    row->GetKeyframeWidgets(markers);
    // The failed attempt must leave no half-made marker behind in the row.
    QVERIFY(markers.isEmpty());
}

void TestGanttChart::zoomChangeRepositionsTheMarkers()
{
    auto page = MakePage();
    CGanttChartWidget *chart = page->GetGanttChartWidget();
    CKeyframeWidget *first =
        chart->AddRowWidget()->AddKeyframeWidget(1.0, QUuid::createUuid(), 1, false);
    CKeyframeWidget *second =
        chart->AddRowWidget()->AddKeyframeWidget(2.5, QUuid::createUuid(), 1, false);

    // The zoom belongs to the page, so one call through the chart reaches the markers of both
    // rows.
    QVERIFY(RoamWidgetUtils::SetZoomLevel(chart, 2.0f));

    QCOMPARE(first->x(), RoamWidgetUtils::GetTimeLocalPosition(1.0, 2.0f) - 9);
    // At zoom 2 a second takes 160 pixels, and 160 - 9 = 151. The second marker goes to 400 - 9 =
    // 391.
    QCOMPARE(first->x(), 151);
    QCOMPARE(second->x(), RoamWidgetUtils::GetTimeLocalPosition(2.5, 2.0f) - 9);
    QCOMPARE(first->y(), 0);
}

void TestGanttChart::zoomChangeShowsAHiddenMarkerAgain()
{
    auto page = MakePage();
    CKeyframeWidget *marker = page->GetGanttChartWidget()->AddRowWidget()->AddKeyframeWidget(
        1.0, QUuid::createUuid(), 1, false);
    marker->hide();

    // The level can be set through any widget inside the page, here the hidden marker itself.
    QVERIFY(RoamWidgetUtils::SetZoomLevel(marker, 2.0f));

    QVERIFY(!marker->isHidden());
    QCOMPARE(marker->x(), RoamWidgetUtils::GetTimeLocalPosition(1.0, 2.0f) - 9);
}

void TestGanttChart::zoomChangeOfARowOutsideAPageWarnsForEveryMarker()
{
    QWidget host;
    auto *row = new CGanttChartRowWidget(&host);
    CKeyframeWidget *first = row->AddKeyframeWidget(1.0, QUuid::createUuid(), 1, false);
    CKeyframeWidget *second = row->AddKeyframeWidget(2.0, QUuid::createUuid(), 1, false);
    // Places that no zoom of 1 would give, where the two times mean 71 and 151, so a marker that
    // was repositioned would be noticed.
    first->move(40, 0);
    second->move(50, 0);
    // The capture starts once the markers exist, so the warnings counted are those of
    // OnZoomLevelChanged.
    pelta::DebugWarningCapture warnings;

    row->OnZoomLevelChanged();

    // Each marker looks for its page itself and stays where it was.
    QCOMPARE(warnings.Texts(), (QStringList{"pKeyframeManagerPage为空", "GetZoomLevel失败",
                                            "pKeyframeManagerPage为空", "GetZoomLevel失败"}));
    QCOMPARE(first->pos(), QPoint(40, 0));
    QCOMPARE(second->pos(), QPoint(50, 0));
}

void TestGanttChart::removeKeyFrameDeletesOnlyItsOwnMarker()
{
    auto page = MakePage();
    CGanttChartWidget *chart = page->GetGanttChartWidget();
    CGanttChartRowWidget *row = chart->AddRowWidget();
    CGanttChartRowWidget *otherRow = chart->AddRowWidget();
    QPointer<CKeyframeWidget> own = row->AddKeyframeWidget(1.0, QUuid::createUuid(), 1, false);
    QPointer<CKeyframeWidget> foreign =
        otherRow->AddKeyframeWidget(1.0, QUuid::createUuid(), 1, false);

    QVERIFY(!row->RemoveKeyFrame(nullptr));
    // A marker of another row is accepted with true but must survive, so the result does not say
    // whether anything was removed.
    QVERIFY(row->RemoveKeyFrame(foreign));
    QVERIFY(row->RemoveKeyFrame(own));
    QVERIFY(own); // deleted later, not at once

    // Waiting runs the event loop, which carries out deferred deletions. The check on foreign
    // comes after it, because a deletion wrongly scheduled for that marker would have happened by
    // then too.
    QTRY_VERIFY(own.isNull());
    QVERIFY(foreign);
    QList<CKeyframeWidget *> markers;
    otherRow->GetKeyframeWidgets(markers);
    QCOMPARE(markers, QList<CKeyframeWidget *>{foreign.data()});
}

void TestGanttChart::aNullTreeItemKeepsTheLinkedOne()
{
    CGanttChartRowWidget row(nullptr);
    CRoamTreeItem item(QStringLiteral("P"), nullptr);
    row.SetRoamTreeItem(&item);
    pelta::DebugWarningCapture warnings;

    // Null is refused with a warning, so this call cannot be used to undo a link.
    row.SetRoamTreeItem(nullptr);

    QCOMPARE(row.GetRoamTreeItem(), &item);
    QCOMPARE(warnings.Texts(), QStringList{"Invalid parameter"});
}

void TestGanttChart::clearedRowLeavesItsTreeItemWithoutRow()
{
    auto page = MakePage();
    CGanttChartRowWidget *row = page->GetGanttChartWidget()->AddRowWidget();
    CRoamTreeItem item(QStringLiteral("P"), nullptr);
    QVERIFY(!item.GetGanttChartRowWidget());
    // The link has two ends that are set separately: the item is told its row here, the row its
    // item on the next line.
    item.SetGanttChartRowWidget(row);
    row->SetRoamTreeItem(&item);

    page->GetGanttChartWidget()->Clear(row);

    // The row is already deleted, so the item has to answer null rather than return a dangling
    // pointer.
    QCOMPARE(item.GetGanttChartRowWidget(), nullptr);
}

void TestGanttChart::rowRemovedFromChartLeavesItsTreeItemWithoutRow()
{
    auto page = MakePage();
    QPointer<CGanttChartRowWidget> row = page->GetGanttChartWidget()->AddRowWidget();
    // The row is named to the item's constructor and SetRoamTreeItem is not called, yet the item
    // must still notice that the row has gone.
    CRoamTreeItem item(QStringLiteral("P"), row);

    // The row deletes itself during this call. The QPointer is what allows the test to look at it
    // afterwards.
    QVERIFY(row->RemoveFromChart());

    QVERIFY(row.isNull());
    QCOMPARE(item.GetGanttChartRowWidget(), nullptr);
}

void TestGanttChart::clearingAllRowsLeavesEveryTreeItemWithoutRow()
{
    auto page = MakePage();
    CGanttChartWidget *chart = page->GetGanttChartWidget();
    CRoamTreeItem first(QStringLiteral("P"), chart->AddRowWidget());
    // Two items on two rows, so that clearing the chart has to cut every link and not just the
    // first or last.
    CRoamTreeItem second(QStringLiteral("Q"), chart->AddRowWidget());

    chart->Clear();

    QCOMPARE(first.GetGanttChartRowWidget(), nullptr);
    QCOMPARE(second.GetGanttChartRowWidget(), nullptr);
}

void TestGanttChart::deletedTreeItemLeavesItsRowWithoutItem()
{
    auto page = MakePage();
    CGanttChartRowWidget *row = page->GetGanttChartWidget()->AddRowWidget();
    // Held by a unique_ptr so that the item can be destroyed in the middle of the test while its
    // row lives on.
    auto item = std::make_unique<CRoamTreeItem>(QStringLiteral("P"), row);
    row->SetRoamTreeItem(item.get());

    item.reset();

    QCOMPARE(row->GetRoamTreeItem(), nullptr);
}

void TestGanttChart::insertedRowsStandAtTheirPlaceInLayoutAndCreationOrder()
{
    auto page = MakePage();
    CGanttChartWidget *chart = page->GetGanttChartWidget();
    CGanttChartRowWidget *a = chart->AddRowWidget();
    CGanttChartRowWidget *b = chart->AddRowWidget();

    CGanttChartRowWidget *middle = chart->InsertRowWidget(1);
    CGanttChartRowWidget *first = chart->InsertRowWidget(0);
    // Index 4 equals the number of rows by now and appends. The order grows from a, b to a,
    // middle, b, then first, a, middle, b, and then last joins the end.
    CGanttChartRowWidget *last = chart->InsertRowWidget(4);

    const QList<CGanttChartRowWidget *> expected{first, a, middle, b, last};
    // findChildren follows the order of the child list. An insertion therefore has to reorder the
    // children too, not just the layout.
    QCOMPARE(chart->findChildren<CGanttChartRowWidget *>(), expected);
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(chart->layout()->itemAt(i)->widget(), expected[i]);
        // The tops expected are 1, 20, 39, 58 and 77.
        QTRY_COMPARE(expected[i]->geometry().top(), 1 + 19 * i);
    }
    QList<CKeyframeWidget *> none;
    middle->GetKeyframeWidgets(none);
    QVERIFY(none.isEmpty());
}

void TestGanttChart::insertingOutsideTheRowsIsRefused()
{
    auto page = MakePage();
    CGanttChartWidget *chart = page->GetGanttChartWidget();
    chart->AddRowWidget();
    pelta::DebugWarningCapture warnings;

    QVERIFY(!chart->InsertRowWidget(-1));
    // With one row the valid places are 0, before it, and 1, after it; 2 would leave a gap.
    QVERIFY(!chart->InsertRowWidget(2));

    QCOMPARE(warnings.Texts(), (QStringList{"Invalid parameter", "Invalid parameter"}));
    QCOMPARE(chart->findChildren<CGanttChartRowWidget *>().size(), 1);
}

void TestGanttChart::aMarkerKeptInTimeOrderMovesToItsPlaceAmongTheMarkers()
{
    auto page = MakePage();
    CGanttChartRowWidget *row = page->GetGanttChartWidget()->AddRowWidget();
    CKeyframeWidget *one = row->AddKeyframeWidget(1.0, QUuid::createUuid(), 1, false);
    CKeyframeWidget *three = row->AddKeyframeWidget(3.0, QUuid::createUuid(), 1, false);
    // Added last, so it stands behind three in the child list until KeepInTimeOrder moves it
    // between the other two.
    CKeyframeWidget *two = row->AddKeyframeWidget(2.0, QUuid::createUuid(), 1, false);

    row->KeepInTimeOrder(two);
    QList<CKeyframeWidget *> markers;
    row->GetKeyframeWidgets(markers);
    QCOMPARE(markers, (QList<CKeyframeWidget *>{one, two, three}));

    one->SetTime(4.0);
    // After a marker's time has changed, this call is what brings the child order back in line
    // with the times.
    row->KeepInTimeOrder(one);
    // The list still holds the three markers of the first call and is expected to hold three
    // again, so GetKeyframeWidgets replaces its content rather than adding to it.
    row->GetKeyframeWidgets(markers);
    QCOMPARE(markers, (QList<CKeyframeWidget *>{two, three, one}));
    QCOMPARE(row->FindKeyframeWidget(3.0), three);
    QVERIFY(!row->FindKeyframeWidget(1.0));
}

using Times = std::vector<double>;
using Moves = std::vector<std::pair<double, double>>;

void TestGanttChart::markersMovedTogetherEndInTimeOrderAtTheirPlaces_data()
{
    QTest::addColumn<Times>("added"); // the markers' times, in the order they are added
    // Each pair is the marker's present time followed by its new one.
    QTest::addColumn<Moves>("moves");
    QTest::addColumn<Times>("after"); // the markers' times in child order

    const Times inOrder{1.0, 2.0, 3.0, 4.0, 5.0};
    QTest::newRow("a group between its neighbours")
        << inOrder << Moves{{2.0, 2.5}, {3.0, 3.5}} << Times{1.0, 2.5, 3.5, 4.0, 5.0};
    QTest::newRow("one past its neighbours")
        << inOrder << Moves{{1.0, 4.5}} << Times{2.0, 3.0, 4.0, 4.5, 5.0};
    // The moves need not be sorted, and a marker may jump over all the others.
    QTest::newRow("out of order, past each other and the ends")
        << inOrder << Moves{{5.0, 0.5}, {1.0, 5.5}} << Times{0.5, 2.0, 3.0, 4.0, 5.5};
    // The markers must be looked up by their old times before any of them changes. Moved one by
    // one, the marker sent from 1.0 to 2.0 would be met again by the move that starts at 2.0.
    QTest::newRow("onto the times others leave")
        << inOrder << Moves{{1.0, 2.0}, {2.0, 3.0}, {3.0, 3.25}} << Times{2.0, 3.0, 3.25, 4.0, 5.0};
    // A move whose old time matches no marker is passed over without disturbing the rest.
    QTest::newRow("a time without a marker") << inOrder << Moves{{9.0, 0.5}} << inOrder;
    // The row is sorted as a whole: 2.0 and 3.0 also end in order although no move names them.
    QTest::newRow("markers added out of order")
        << Times{3.0, 1.0, 2.0} << Moves{{1.0, 1.5}} << Times{1.5, 2.0, 3.0};
}

void TestGanttChart::markersMovedTogetherEndInTimeOrderAtTheirPlaces()
{
    QFETCH(Times, added);
    QFETCH(Moves, moves);
    QFETCH(Times, after);
    auto page = MakePage();
    CGanttChartRowWidget *row = page->GetGanttChartWidget()->AddRowWidget();
    for (double time : added)
        row->AddKeyframeWidget(time, QUuid::createUuid(), 1, false);

    row->MoveKeyframeWidgets(moves);

    QList<CKeyframeWidget *> markers;
    row->GetKeyframeWidgets(markers);
    Times times;
    for (const CKeyframeWidget *marker : qAsConst(markers)) {
        times.push_back(marker->GetTime());
        // Moving has to shift the marker on screen as well as in the child list: one moved to 2.5
        // s stands at 200 - 9 = 191.
        QCOMPARE(marker->x(), RoamWidgetUtils::GetTimeLocalPosition(marker->GetTime(), 1.0f) - 9);
        QVERIFY(!marker->isHidden());
    }
    QCOMPARE(times, after);
}

void TestGanttChart::markersAreFoundInOneWalkWhateverTheChildOrder()
{
    auto page = MakePage();
    CGanttChartRowWidget *row = page->GetGanttChartWidget()->AddRowWidget();
    std::map<double, CKeyframeWidget *> byTime;
    for (double time : {1.0, 2.0, 3.0, 5.0, 8.0, 13.0})
        byTime[time] = row->AddKeyframeWidget(time, QUuid::createUuid(), 1, false);

    // The answer has one entry for each time asked, in the same order, with null where no marker
    // stands. The times are given in ascending order.
    QCOMPARE(
        row->FindKeyframeWidgets({1.0, 2.5, 3.0, 13.0, 20.0}),
        (std::vector<CKeyframeWidget *>{byTime[1.0], nullptr, byTime[3.0], byTime[13.0], nullptr}));
    QCOMPARE(row->FindKeyframeWidgets({}), std::vector<CKeyframeWidget *>());

    // Put out of time order by hand: each is still found.
    byTime[1.0]->raise();
    // raise() puts a widget at the end of its parent's child list and lower() at the front, so the
    // markers now run 8, 2, 3, 5, 13, 1.
    byTime[8.0]->lower();
    QCOMPARE(row->FindKeyframeWidgets({1.0, 3.0, 8.0, 13.0}),
             (std::vector<CKeyframeWidget *>{byTime[1.0], byTime[3.0], byTime[8.0], byTime[13.0]}));
}

void TestGanttChart::findingAMarkerAgreesWithALookThroughEveryChild_data()
{
    QTest::addColumn<OrderChange>("change");
    QTest::newRow("in order") << OrderChange::None;
    QTest::newRow("one added out of order") << OrderChange::AddedOutOfOrder;
    QTest::newRow("a time changed in place") << OrderChange::TimeChangedInPlace;
    QTest::newRow("the first raised") << OrderChange::Raised;
    QTest::newRow("another child") << OrderChange::NonMarkerChild;
    QTest::newRow("two out of order, one placed") << OrderChange::TwoOutOfOrderOnePlaced;
    QTest::newRow("one added and placed") << OrderChange::AddedAndPlaced;
    QTest::newRow("one out of order removed") << OrderChange::OutOfOrderOneRemoved;
}

// A miss in a row known to be in time order ends the search at once; whatever happened to
// the children, the answer is that of a look through all of them.
void TestGanttChart::findingAMarkerAgreesWithALookThroughEveryChild()
{
    QFETCH(OrderChange, change);
    auto page = MakePage();
    CGanttChartRowWidget *row = page->GetGanttChartWidget()->AddRowWidget();
    const auto add = [row](double time) {
        return row->AddKeyframeWidget(time, QUuid::createUuid(), 1, false);
    };
    CKeyframeWidget *one = add(1.0);
    CKeyframeWidget *two = add(2.0);
    CKeyframeWidget *three = add(3.0);
    const auto agree = [row] {
        // Steps of one half are exact in binary, so the sums hit the markers' times exactly. The
        // 21 probes mix hits with misses before, between and after the markers.
        for (double time = 0.0; time <= 10.0; time += 0.5) {
            if (row->FindKeyframeWidget(time) != LookThroughEveryChild(row, time))
                return false;
        }
        return true;
    };
    // The first misses look at every child and find them in order.
    QVERIFY(agree());

    switch (change) {
    case OrderChange::None:
        break;
    case OrderChange::AddedOutOfOrder:
        // At a new marker's own time: only its arrival tells.
        add(0.0);
        break;
    case OrderChange::TimeChangedInPlace:
        // The children now read 1, 2, 0.5. The row must forget that it was in order although no
        // child came, went or moved.
        three->SetTime(0.5);
        break;
    case OrderChange::Raised:
        // The times stay as they are but the child order becomes 2, 3, 1, so a change of stacking
        // has to count too.
        one->raise();
        break;
    case OrderChange::NonMarkerChild:
        // The plain object is no marker and leaves the markers in order. The time change after it
        // checks that this order, confirmed once more, is dropped again.
        new QObject(row);
        QVERIFY(agree());
        two->SetTime(4.5);
        break;
    case OrderChange::TwoOutOfOrderOnePlaced:
        two->SetTime(0.2);
        three->SetTime(0.5);
        // Placing this marker does not cure the row: the one at 0.2 still stands behind the one at
        // 1.0. KeepInTimeOrder must not take the whole row for sorted.
        row->KeepInTimeOrder(three);
        break;
    case OrderChange::AddedAndPlaced:
        // A marker put in its place keeps the row in order at 1, 2, 2.5, 3. The change to 7.0 then
        // breaks the order at the front.
        row->KeepInTimeOrder(add(2.5));
        QVERIFY(agree());
        one->SetTime(7.0);
        break;
    case OrderChange::OutOfOrderOneRemoved:
        two->SetTime(6.0);
        three->SetTime(0.5);
        // Before the deletion the row reads 1, 6, 0.5, and after it 1, 0.5. Losing one misplaced
        // marker does not make the rest sorted, so a miss may not end the search early.
        delete two;
        break;
    }

    QVERIFY(agree());
}

void TestGanttChart::spansPaintAlikeInEveryExposedPart_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width");
    QTest::newRow("before the spans") << 0 << 70;
    // A width of 81 covers pixels 0 to 80, and 80 is where the span from 1.0 s begins.
    QTest::newRow("ending on a span's first pixel") << 0 << 81;
    // Pixel 200 is the red span's last one and also the green span's first, so the order of
    // painting matters here.
    QTest::newRow("starting on a span's last pixel") << 200 << 50;
    QTest::newRow("inside one span") << 120 << 30;
    // The reversed span covers pixels 280 to 320; this part takes in one more on either side.
    QTest::newRow("over a reversed span's ends") << 279 << 43;
    // Pixel 201 is the first one after the red span and falls within the green one, which starts
    // at 200.
    QTest::newRow("a column between spans") << 201 << 1;
    QTest::newRow("past the spans") << 400 << 100;
}

// Only the spans reaching into the exposed part are painted; what shows there is what a
// repaint of the whole row shows.
void TestGanttChart::spansPaintAlikeInEveryExposedPart()
{
    QFETCH(int, left);
    QFETCH(int, width);
    auto page = MakePage();
    CGanttChartRowWidget *row = page->GetGanttChartWidget()->AddRowWidget();
    // The spans are not sorted by time, the second one ends before it starts, and the first and
    // third meet at 2.5 s. Choosing the spans to paint has to cope with all of this.
    page.hooks->spans = testsupport::PanelHooks::Spans{
        {1.0, 2.5, QColor(Qt::red)}, {4.0, 3.5, QColor(Qt::blue)}, {2.5, 2.6, QColor(Qt::green)}};
    QTRY_COMPARE(row->y(), 1);

    const QRect part(left, 0, width, row->height());
    // The part must lie inside the row, or the two pictures could differ in what is outside it.
    QVERIFY(row->rect().contains(part));
    const QImage whole = row->grab().toImage().copy(part);
    // Grabbing a part makes the row paint just that rectangle, whereas the line above paints the
    // full row and cuts the part out afterwards.
    const QImage exposed = row->grab(part).toImage();

    // copy() counts image pixels and grab() widget pixels, so the sizes agree at a device pixel
    // ratio of 1.
    QCOMPARE(exposed.size(), part.size());
    QCOMPARE(exposed, whole);
}

QTEST_MAIN(TestGanttChart)
#include "tst_ganttchart.moc"
