// SPDX-License-Identifier: BSD-3-Clause
// Box-selecting a tenth of the markers and dragging them, against moving as many bare widgets.
#include "Fixtures.h"
#include "ResultTable.h"
#include "Scenarios.h"

#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "RoamPanel.h"
#include "RoamWidgetUtils.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QUndoStack>

namespace roambench {

namespace {

// Measures selecting 10,000 markers with a box and dragging them, using mouse events sent straight
// to the widgets. SelectingPanel sets up the filled panel and offers the two gestures along with
// checks of their effect, which BoxSelect and MoveSelection use to reject a run that did nothing.
// Both undo their effect outside the timed span, so each iteration starts from the same state.
// MoveFloor moves as many bare widgets and serves as the floor for both.
constexpr int kSchemes = 10;
constexpr int kKeyframes = 10000;
constexpr int kIterations = 5;
constexpr int kRepetitions = 3;
// The box: every row, keyframes 100 to 1,099 of each (1 s apart).
constexpr int kFirstSelected = 100;
// Over 10 rows this makes 10,000 of the 100,000 markers.
constexpr int kSelectedPerRow = 1000;
// The drag: 32 pixels, 0.4 s at zoom 1.0, less than the gap to the next keyframe.
constexpr int kDragPixels = 32;
// Half of this, 9 pixels, lies between a marker's left edge and the position of its time.
constexpr int kMarkerSize = 18;

// Takes a global position and maps it into the receiver, so one point serves whichever widget gets
// the event. buttons is what is held after the event: the left button for a press or a move, none
// for a release.
void Send(QWidget *pWidget, QEvent::Type type, const QPoint &globalPos, Qt::MouseButtons buttons)
{
    // A move is caused by no button, even while one is held down.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pWidget->mapFromGlobal(globalPos), globalPos, button, buttons,
                      Qt::NoModifier);
    // Delivered synchronously, so the handlers have run on return and the event can live on the
    // stack.
    QApplication::sendEvent(pWidget, &event);
}

int PositionOf(double time)
{
    return quilo::RoamWidgetUtils::GetTimeLocalPosition(time, 1.0f);
}

size_t SelectedCount()
{
    size_t count = 0;
    // The selection is grouped by scheme, so the sizes of the groups are added up.
    for (const auto &scheme : quilo::RoamWidgetUtils::GetSelectedKeyframes())
        count += scheme.second.size();
    return count;
}

// The panel filled with kSchemes x kKeyframes, editing on.
class SelectingPanel
{
public:
    SelectingPanel() : m_panel(kSchemes, kKeyframes)
    {
        // Both gestures depend on the editing mode set here.
        quilo::RoamWidgetUtils::SetKeyframeEditingEnabled(true);
        m_pChart = m_panel.Page()->GetGanttChartWidget();
        m_rows = m_pChart->findChildren<quilo::CGanttChartRowWidget *>(QString(),
                                                                       Qt::FindDirectChildrenOnly);
        // In view where the box and the drag happen, as a person sees what they select.
        quilo::RoamWidgetUtils::SetTimeAndUpdate(KeyframeTime(kFirstSelected), true);
        FlushEvents();
    }

    // An empty text means the panel is ready. Ask before using the gestures, since they take the
    // first and last row without checking that there are any.
    std::string Problem() const
    {
        if (m_panel.MarkerCount() != kSchemes * kKeyframes || m_rows.size() != kSchemes)
            return "the panel was not filled";
        return {};
    }

    // A drag over empty row space from the first row, half a second before the first keyframe
    // of the box, to the last row, half a second after its last.
    void DragBox() const
    {
        quilo::CGanttChartRowWidget *pFirst = m_rows.front();
        // The rows are direct children of the chart, so their geometry is already in the chart's
        // coordinates.
        const int top = m_rows.front()->geometry().center().y();
        const int bottom = m_rows.back()->geometry().center().y();
        // Keyframes are 1 s apart, so half a second puts each side of the box midway between two
        // of them: 40 pixels from the nearest marker's centre at 80 pixels a second, well clear of
        // its 9-pixel half width.
        const QPoint from =
            m_pChart->mapToGlobal(QPoint(PositionOf(KeyframeTime(kFirstSelected) - 0.5), top));
        const QPoint to = m_pChart->mapToGlobal(
            QPoint(PositionOf(KeyframeTime(kFirstSelected + kSelectedPerRow - 1) + 0.5), bottom));
        // All three events go to the first row, even though the box ends over the last one, just
        // as Qt keeps sending a drag to the widget that was pressed.
        Send(pFirst, QEvent::MouseButtonPress, from, Qt::LeftButton);
        Send(pFirst, QEvent::MouseMove, to, Qt::LeftButton);
        Send(pFirst, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    // Presses the first selected marker, drags it kDragPixels and drops it.
    void DragSelection() const
    {
        quilo::CKeyframeWidget *pMarker = FirstSelected();
        // Both points are fixed in global coordinates before the press, so they stay put while the
        // marker moves under them.
        const QPoint start = pMarker->mapToGlobal(pMarker->rect().center());
        const QPoint end = start + QPoint(kDragPixels, 0);
        Send(pMarker, QEvent::MouseButtonPress, start, Qt::LeftButton);
        Send(pMarker, QEvent::MouseMove, end, Qt::LeftButton);
        Send(pMarker, QEvent::MouseButtonRelease, end, Qt::NoButton);
    }

    quilo::CKeyframeWidget *FirstSelected() const
    {
        // Finds the marker by its original time, so a drag has to be undone before the next one.
        return m_rows.front()->FindKeyframeWidget(KeyframeTime(kFirstSelected));
    }
    bool Moved() const
    {
        // Looks at the marker farthest from the pressed one, the last selected in the last row, so
        // it tells whether the rest of the selection came along. The index, 1,099, relies on the
        // row's children being in time order.
        const quilo::CKeyframeWidget *pLast = m_rows.back()->findChildren<quilo::CKeyframeWidget *>(
            QString(), Qt::FindDirectChildrenOnly)[kFirstSelected + kSelectedPerRow - 1];
        // Tests the data and the widget: the time must have grown, and the marker must sit where
        // its new time belongs.
        return pLast->GetTime() > KeyframeTime(kFirstSelected + kSelectedPerRow - 1)
               && pLast->x() == PositionOf(pLast->GetTime()) - kMarkerSize / 2;
    }

private:
    ShownPanel m_panel;
    quilo::CGanttChartWidget *m_pChart = nullptr;
    QList<quilo::CGanttChartRowWidget *> m_rows;
};

void BoxSelect(benchmark::State &state)
{
    SelectingPanel panel;
    if (!panel.Problem().empty())
        return state.SkipWithError(panel.Problem().c_str());
    for (auto _ : state) {
        const auto start = Clock::now();
        panel.DragBox();
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
        // Counted before the selection is cleared, and outside the timed span.
        const size_t selected = SelectedCount();
        quilo::RoamWidgetUtils::SetSelectedKeyframes({});
        FlushEvents();
        if (selected != size_t(kSchemes * kSelectedPerRow))
            return state.SkipWithError("the box did not select its markers");
    }
}

void MoveSelection(benchmark::State &state)
{
    SelectingPanel panel;
    if (!panel.Problem().empty())
        return state.SkipWithError(panel.Problem().c_str());
    // The box is drawn once, untimed; every iteration then drags that same selection.
    panel.DragBox();
    FlushEvents();
    for (auto _ : state) {
        const auto start = Clock::now();
        panel.DragSelection();
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
        // Has to be read before the undo, which puts the markers back.
        const bool moved = panel.Moved();
        quilo::RoamWidgetUtils::GetUndoStack()->undo();
        FlushEvents();
        // The selection must also survive the drag and the undo, as the next iteration drags it
        // again.
        if (!moved || SelectedCount() != size_t(kSchemes * kSelectedPerRow))
            return state.SkipWithError("the drag did not move the selection");
    }
}

// The floor: the same cells of a bare grid of as many, moved by as much and back.
void MoveFloor(benchmark::State &state)
{
    HostWindow host;
    BareGrid grid(host.Window(), kSchemes, MarkerLefts(kKeyframes, 1.0f),
                  BareGrid::CellKind::FirstPaintByRow);
    std::vector<QWidget *> cells;
    for (int r = 0; r < kSchemes; ++r) {
        // Cells are stored row by row, so keyframe 100 of row 2 is cell 20,100.
        for (int k = kFirstSelected; k < kFirstSelected + kSelectedPerRow; ++k)
            cells.push_back(grid.Cells()[size_t(r * kKeyframes + k)]);
    }
    // Scrolled as the panel is, the first of the cells in view.
    grid.Content()->setMinimumWidth(MarkerLefts(kKeyframes, 1.0f).back() + kMarkerSize);
    // Lets the scroll range follow the new width, since setValue cuts its argument to that range.
    FlushEvents();
    // The content's parent is the viewport, and the viewport's parent is the scroll area. The
    // value centres the first cell: position 8,000 in a viewport 1,000 wide scrolls to 7,500.
    if (auto *pArea = qobject_cast<QScrollArea *>(grid.Content()->parentWidget()->parentWidget()))
        pArea->horizontalScrollBar()->setValue(PositionOf(KeyframeTime(kFirstSelected))
                                               - pArea->viewport()->width() / 2);
    FlushEvents();
    const auto moveBy = [&cells](int dx) {
        for (QWidget *pCell : cells)
            pCell->move(pCell->x() + dx, 0);
    };
    for (auto _ : state) {
        const auto start = Clock::now();
        moveBy(kDragPixels);
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
        // The way back is not timed; it keeps the cells from drifting further right with each
        // iteration.
        moveBy(-kDragPixels);
        FlushEvents();
    }
}

} // namespace

void RegisterSelection(ResultTable &table)
{
    const std::string size = Thousands(kSchemes * kSelectedPerRow) + " of "
                             + Thousands(kSchemes * kKeyframes) + " markers";
    // Both limits apply: at most 1.5 times the floor and less than 50 ms.
    const Target target{1.5, 0.050};
    RegisterTimed("select/box", BoxSelect, kIterations, kRepetitions);
    RegisterTimed("select/move", MoveSelection, kIterations, kRepetitions);
    RegisterTimed("select/move-floor", MoveFloor, kIterations, kRepetitions);
    table.AddRow({"box-select markers", size, "select/box", "select/move-floor", 1.0, target,
                  Unit::Seconds});
    table.AddRow({"drag the selection", size, "select/move", "select/move-floor", 1.0, target,
                  Unit::Seconds});
    table.AddLegend("box-select, drag the selection: the same bare 18 x 18 widgets of a bare grid "
                    "of as many, scrolled into view as the panel is, moved 32 pixels; events "
                    "processed");
}

} // namespace roambench
