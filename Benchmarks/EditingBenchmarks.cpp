// SPDX-License-Identifier: BSD-3-Clause
// Editing one keyframe and painting the speed strip, against bare widgets and map operations.
#include "Fixtures.h"
#include "ResultTable.h"
#include "Scenarios.h"

#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "RoamPanel.h"
#include "RoamPanelEvent.h"
#include "RoamSchemeManagerPage.h"
#include "RoamTreeItem.h"
#include "RoamWidgetUtils.h"

#include <QMainWindow>
#include <QStandardItemModel>
#include <QTreeView>
#include <QUndoStack>

namespace roambench {

namespace {

// Times single-keyframe edits and full chart repaints on a panel of 100 schemes with 1,000
// keyframes each. EditedPanel provides the filled panel, and BareEdit provides plain widgets plus
// a map for the floors. The edits and their floors run through TimeEdits, which times the change,
// checks it, takes it back untimed and checks again, so the next iteration starts from the same
// state. RepaintChart needs no bare counterpart, because its run without the strip is the floor
// for its run with it. RegisterEditing ties each benchmark to its floor by name, and two rows
// share one floor.
constexpr int kSchemes = 100;
constexpr int kKeyframes = 1000;
constexpr int kIterations = 20;
constexpr int kRepetitions = 5;
constexpr int kRepaintIterations = 5;
// The edited keyframe: one a person sees, in the third row near the start.
constexpr int kEditedRow = 2;
// Keyframes lie one second apart from 0, so this time is also the index 5 within a row. BareEdit
// relies on that and needs a following cell too, so the value must be whole and below the last
// keyframe.
constexpr double kEditedTime = 5.0;
// The checks tell the edited state from the restored one by this time, so the filled data must
// hold no keyframe there.
constexpr double kFreeTime = 5.5; // between two keyframes
constexpr int kMarkerSize = 18;

// Left edge of a marker centred on the time, 18 / 2 = 9 pixels before its position. The zoom is
// fixed at 1, the one BareEdit lays its grid out with.
int LeftOf(double time)
{
    return quilo::RoamWidgetUtils::GetTimeLocalPosition(time, 1.0f) - kMarkerSize / 2;
}

// The host's side of a capture: writes a camera of its own at the time asked.
class CaptureHandler : public quilo::RoamPanelEventHandlerBase
{
public:
    // A default camera will do, because Holds looks up the time and not the camera stored under
    // it.
    bool CreateKeyFrame(quilo::CRoamScheme *pRoamScheme, double time) override
    {
        return quilo::CRoamSchemeManager::GetInstance()->SetKeyframe(pRoamScheme->GetName(), time,
                                                                     quilo::CameraPositionParam());
    }
};

// The panel filled with kSchemes x kKeyframes, editing on, the edited row's scheme current.
class EditedPanel
{
public:
    // The panel member is constructed before this body runs, so the page, the tree item and its
    // chart row can be looked up here. Rows count from 0, so there must be more than kEditedRow
    // schemes.
    EditedPanel() : m_panel(kSchemes, kKeyframes)
    {
        quilo::RoamWidgetUtils::SetKeyframeEditingEnabled(true);
        quilo::RoamWidgetUtils::GetRoamPanelEvent()->AddHandler(&m_handler);
        auto *pSchemePage = m_panel.Panel()->findChild<quilo::CRoamSchemeManagerPage *>();
        auto *pItem =
            dynamic_cast<quilo::CRoamTreeItem *>(pSchemePage->GetTreeModel()->item(kEditedRow));
        // A capture is asked for with a time and no scheme, hence a row made current beforehand.
        pSchemePage->GetTreeView()->setCurrentIndex(pItem->index());
        // Kept as the key under which Holds finds the scheme in the store.
        m_name = pItem->data(Qt::UserRole + 1).toString();
        m_pRow = pItem->GetGanttChartRowWidget();
        FlushEvents();
    }

    quilo::CRoamPanel *Panel() const { return m_panel.Panel(); }
    quilo::CKeyframeWidget *Marker(double time) const { return m_pRow->FindKeyframeWidget(time); }
    QUndoStack *Stack() const { return quilo::RoamWidgetUtils::GetUndoStack(); }
    // An edit counts only when store and row agree, so both are asked. The key is compared
    // exactly, which works because 5.0 and 5.5 have exact binary values.
    bool Holds(double time) const
    {
        return quilo::CRoamSchemeManager::GetInstance()->Item(m_name)->GetSchemeData().count(time)
               && Marker(time);
    }
    // Why the fixture cannot be used, or empty.
    std::string Problem() const
    {
        // The full count is 100 x 1,000 = 100,000 markers. The row pointer is tested before Holds,
        // which calls through it.
        if (m_panel.MarkerCount() != kSchemes * kKeyframes || !m_pRow || !Holds(kEditedTime))
            return "the panel was not filled";
        return {};
    }

private:
    ShownPanel m_panel;
    CaptureHandler m_handler;
    QString m_name;
    quilo::CGanttChartRowWidget *m_pRow = nullptr;
};

// Drops the marker of the edited keyframe onto the free time, as a drag ends.
void DropOnFreeTime(const EditedPanel &panel)
{
    // The marker is found under its old time, so the keyframe has to be back at kEditedTime before
    // each drop; the undo in MoveKeyframe sees to that.
    quilo::CKeyframeWidget *pMarker = panel.Marker(kEditedTime);
    pMarker->move(LeftOf(kFreeTime), 0);
    panel.Panel()->OnKeyframeTimeChanged(pMarker, kFreeTime, false);
}

// Runs edit timed and restore untimed, each followed by the events they cause;
// stops with an error when check fails after either.
void TimeEdits(benchmark::State &state, const std::function<void()> &edit,
               const std::function<void()> &restore, const std::function<bool(bool)> &check)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        edit();
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
        // Checked after the clock is read, so the lookup is not timed, and kept until later
        // because restore is about to change the state.
        const bool edited = check(true);
        restore();
        FlushEvents();
        // SkipWithError does not leave the loop by itself, hence the return.
        if (!edited || !check(false)) {
            state.SkipWithError("the edit did not reach the store and the row");
            return;
        }
    }
}

// The keyframe goes from 5.0 to 5.5 and the undo brings it back, so the check looks for 5.5 after
// the edit and for 5.0 after the restore.
void MoveKeyframe(benchmark::State &state)
{
    EditedPanel panel;
    if (!panel.Problem().empty())
        return state.SkipWithError(panel.Problem().c_str());
    TimeEdits(
        state, [&] { DropOnFreeTime(panel); }, [&] { panel.Stack()->undo(); },
        [&](bool edited) { return panel.Holds(edited ? kFreeTime : kEditedTime); });
}

// The roles of MoveKeyframe turned round: the undo is timed, the redo is the untimed restore, and
// the expected times swap with them.
void UndoMove(benchmark::State &state)
{
    EditedPanel panel;
    if (!panel.Problem().empty())
        return state.SkipWithError(panel.Problem().c_str());
    // One move has to be on the stack before the first timed undo. Its events are flushed here so
    // that they are not charged to that undo.
    DropOnFreeTime(panel);
    FlushEvents();
    TimeEdits(
        state, [&] { panel.Stack()->undo(); }, [&] { panel.Stack()->redo(); },
        [&](bool edited) { return panel.Holds(edited ? kEditedTime : kFreeTime); });
}

// Holds(5.5) must be true after the capture and false after its undo, which is what comparing it
// with the flag says.
void CaptureKeyframe(benchmark::State &state)
{
    EditedPanel panel;
    if (!panel.Problem().empty())
        return state.SkipWithError(panel.Problem().c_str());
    TimeEdits(
        state, [&] { panel.Panel()->CreateKeyFrame(kFreeTime); }, [&] { panel.Stack()->undo(); },
        [&](bool edited) { return panel.Holds(kFreeTime) == edited; });
}

void DeleteKeyframe(benchmark::State &state)
{
    EditedPanel panel;
    if (!panel.Problem().empty())
        return state.SkipWithError(panel.Problem().c_str());
    // The marker is looked up again in each edit, so no widget pointer is carried from one
    // iteration over a deletion into the next.
    TimeEdits(
        state, [&] { panel.Panel()->OnKeyframeDeletePressed(panel.Marker(kEditedTime)); },
        [&] { panel.Stack()->undo(); },
        [&](bool edited) { return panel.Holds(kEditedTime) != edited; });
}

// The floors: the same change on one bare widget of a bare grid, in the same place
// among its siblings as the marker among the row's markers, and on a map of as many
// keyframes.
class BareEdit
{
public:
    BareEdit() : m_grid(m_host.Window(), kSchemes, MarkerLefts(kKeyframes, 1.0f))
    {
        for (int k = 0; k < kKeyframes; ++k)
            m_keyframes.emplace(KeyframeTime(k), quilo::CameraPositionParam());
        // The grid lists its cells row by row, so the edited cell is 2 x 1,000 + 5 = 2005 and its
        // neighbour 2006.
        const size_t first = size_t(kEditedRow * kKeyframes);
        m_pCell = m_grid.Cells()[first + size_t(kEditedTime)];
        m_pNext = m_grid.Cells()[first + size_t(kEditedTime) + 1];
        FlushEvents();
    }

    void Move(double from, double to)
    {
        m_pCell->move(LeftOf(to), 0);
        // Taking the node out and changing its key moves the entry without copying the camera. The
        // key must exist, because an empty node has no key to set.
        auto node = m_keyframes.extract(from);
        node.key() = to;
        m_keyframes.insert(std::move(node));
    }
    // A new cell under the next one, as the panel keeps its markers in time order.
    void Create(double time)
    {
        m_pCell = new QWidget(m_pNext->parentWidget());
        m_pCell->setFixedSize(kMarkerSize, kMarkerSize);
        m_pCell->move(LeftOf(time), 0);
        // A new child is put on top of its siblings, so without this the cell would not have the
        // place in the order that a marker has.
        m_pCell->stackUnder(m_pNext);
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_pCell->show();
        m_keyframes.emplace(time, quilo::CameraPositionParam());
    }
    void Delete(double time)
    {
        delete m_pCell;
        m_pCell = nullptr;
        m_keyframes.erase(time);
    }
    bool Holds(double time) const { return m_keyframes.count(time) != 0; }

private:
    // Members are built in this order, and the grid needs the host's window, so the host has to
    // come first.
    HostWindow m_host;
    BareGrid m_grid;
    std::map<double, quilo::CameraPositionParam> m_keyframes;
    QWidget *m_pCell = nullptr; // the edited cell
    QWidget *m_pNext = nullptr; // the cell after it
};

void MoveFloor(benchmark::State &state)
{
    BareEdit bare;
    TimeEdits(
        state, [&] { bare.Move(kEditedTime, kFreeTime); },
        [&] { bare.Move(kFreeTime, kEditedTime); },
        [&](bool edited) { return bare.Holds(edited ? kFreeTime : kEditedTime); });
}

// The grid's own cell at 5.0 stays in its row: Create points m_pCell at the new cell, and Delete
// removes that one.
void CreateFloor(benchmark::State &state)
{
    BareEdit bare;
    TimeEdits(
        state, [&] { bare.Create(kFreeTime); }, [&] { bare.Delete(kFreeTime); },
        [&](bool edited) { return bare.Holds(kFreeTime) == edited; });
}

// The first pass deletes a cell of the grid, later passes the one that the restore before them
// created.
void DeleteFloor(benchmark::State &state)
{
    BareEdit bare;
    TimeEdits(
        state, [&] { bare.Delete(kEditedTime); }, [&] { bare.Create(kEditedTime); },
        [&](bool edited) { return bare.Holds(kEditedTime) != edited; });
}

// A full repaint of the Gantt chart, with the speed strip shown or not.
void RepaintChart(benchmark::State &state, bool strip)
{
    EditedPanel panel;
    if (!panel.Problem().empty())
        return state.SkipWithError(panel.Problem().c_str());
    quilo::RoamWidgetUtils::SetSpeedStripShown(strip);
    quilo::CGanttChartWidget *pChart =
        panel.Panel()->findChild<quilo::CKeyframeManagerPage *>()->GetGanttChartWidget();
    // Whatever switching the strip sets off is handled here, outside the timed part.
    FlushEvents();
    for (auto _ : state) {
        const auto start = Clock::now();
        // repaint() paints before it returns, unlike update(), so the clock needs no event flush.
        pChart->repaint();
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
}

} // namespace

void RegisterEditing(ResultTable &table)
{
    const std::string size = Thousands(kSchemes) + " × " + Thousands(kKeyframes);
    const Target target{1.5, 0.002};
    struct Edit
    {
        const char *scenario;
        const char *ours;
        void (*run)(benchmark::State &);
        const char *floor;
        void (*floorRun)(benchmark::State &);
    };
    const Edit edits[] = {
        {"move one keyframe", "edit/move", MoveKeyframe, "edit/move-floor", MoveFloor},
        {"undo one move", "edit/undo", UndoMove, "edit/move-floor", nullptr},
        {"capture one keyframe", "edit/capture", CaptureKeyframe, "edit/create-floor", CreateFloor},
        {"delete one keyframe", "edit/delete", DeleteKeyframe, "edit/delete-floor", DeleteFloor},
    };
    for (const Edit &edit : edits) {
        RegisterTimed(edit.ours, edit.run, kIterations, kRepetitions);
        // Undo is measured against the floor of the move above it, which is already registered. A
        // null function keeps the same name from being registered twice.
        if (edit.floorRun)
            RegisterTimed(edit.floor, edit.floorRun, kIterations, kRepetitions);
        table.AddRow({edit.scenario, size, edit.ours, edit.floor, 1.0, target, Unit::Seconds});
    }
    RegisterTimed(
        "strip/on", [](benchmark::State &s) { RepaintChart(s, true); }, kRepaintIterations,
        kRepetitions);
    RegisterTimed(
        "strip/off", [](benchmark::State &s) { RepaintChart(s, false); }, kRepaintIterations,
        kRepetitions);
    table.AddRow({"Gantt repaint with speed strip", size, "strip/on", "strip/off", 1.0,
                  Target{1.3, 0.0}, Unit::Seconds});
    table.AddLegend("move, undo: one bare 18 x 18 widget moved in a bare grid of as many, and one "
                    "keyframe moved to another key of a map of 1,000; events processed");
    table.AddLegend("capture, delete: one bare 18 x 18 widget created and shown, or deleted, and "
                    "one keyframe added to or erased from that map; events processed");
    table.AddLegend("Gantt repaint with speed strip: the same full repaint without the strip");
}

} // namespace roambench
