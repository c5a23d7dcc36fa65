// SPDX-License-Identifier: BSD-3-Clause
// One drive-through at 1,000, 10,000 and 100,000 keyframes, through the whole life of its
// row in a shown window: generated, its row filled, the scheme deleted, the delete undone and
// the window closed. Each step's cost should grow with the size, not with its square.
#include "Fixtures.h"
#include "ResultTable.h"
#include "Scenarios.h"

#include "Drive/DriveThrough.h"

#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "RoamPanel.h"
#include "RoamWidgetUtils.h"

#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QUndoStack>
#include <QVBoxLayout>

#include <cmath>

namespace roambench {

namespace {

// RegisterGrowth compares each size with the one before it, labels the row "x10" and accepts a
// ratio of at most 12. The entries must therefore stay in ascending order and a factor of ten
// apart.
constexpr int kSizes[] = {1000, 10000, 100000};
constexpr int kRepetitions = 3;
constexpr double kSpacing = 0.5;   // m between keyframes: the generator's densest setting here
constexpr double kTimeStep = 0.05; // s between keyframes of the synthetic drive
constexpr int kMarkerSize = 18;
constexpr int kRowHeight = 18;
const QString kDriveName = QStringLiteral("drive");

// A straight road as long as a drive of keyframes at kSpacing needs.
scene::Road StraightRoad(int keyframes)
{
    scene::Road road;
    road.name = QStringLiteral("growth");
    road.designSpeed = 100.0;
    road.width = 7.5;
    road.lanes = 2;
    // n keyframes enclose n - 1 gaps, so 1,000 keyframes at 0.5 m need 499.5 m of road.
    const double length = (keyframes - 1) * kSpacing;
    road.centreline = {QPointF(0.0, 0.0), QPointF(length, 0.0)};
    road.radii = {0.0, 0.0};
    road.profile = {{0.0, 100.0, 0.0}, {length, 100.0, 0.0}};
    scene::BuildPlan(road);
    return road;
}

// The drive's keyframes as the generator gives them, but at times the editor reaches.
std::map<double, quilo::CameraPositionParam> DriveKeyframes(int keyframes)
{
    std::map<double, quilo::CameraPositionParam> data;
    for (int k = 0; k < keyframes; ++k) {
        quilo::CameraPositionParam camera;
        camera.eye = pelta::Vector3d(k * kSpacing, -1.875, 101.2);
        camera.target = pelta::Vector3d(k * kSpacing + 100.0, -1.875, 101.2);
        camera.up = pelta::Vector3d(0.0, 0.0, 1.0);
        // The keys are distinct and ascending, so emplace drops nothing and the map holds exactly
        // the requested number of records. RowLife relies on this when it expects 10 + keyframes
        // markers. The last of 1,000 keyframes lies at 999 * 0.05 = 49.95 s.
        data.emplace(k * kTimeStep, camera);
    }
    return data;
}

// Digits without separators, because the result becomes part of a benchmark's name; Thousands
// gives the form shown in the table.
std::string SizeName(int keyframes)
{
    return std::to_string(keyframes);
}

void Generate(benchmark::State &state, int keyframes)
{
    // Built once outside the loop, so that the road's construction stays out of the figure.
    const scene::Road road = StraightRoad(keyframes);
    drive::DriveSettings settings;
    settings.maxSpacing = kSpacing;
    for (auto _ : state) {
        const auto start = Clock::now();
        const drive::DriveResult result = drive::GenerateDrive(road, settings);
        // The time is taken while the result is still alive, so destroying its keyframes is not
        // counted. The same holds for the map in BuildKeyframes, which keeps the two figures
        // comparable.
        state.SetIterationTime(Seconds(Clock::now() - start));
        if (!result.ok) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("the drive was not generated");
            break;
        }
        // Reports how many keyframes the generator really returned, so that a count differing from
        // the requested size shows up beside the time.
        state.counters["keyframes"] = static_cast<double>(result.keyframes.size());
    }
}

// Floor of the generation: the keyframes' records built alone.
void BuildKeyframes(benchmark::State &state, int keyframes)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::map<double, quilo::CameraPositionParam> data = DriveKeyframes(keyframes);
        state.SetIterationTime(Seconds(Clock::now() - start));
        // Uses the map's size so that the optimizer cannot treat the build as dead code.
        benchmark::DoNotOptimize(data.size());
    }
}

// The steps after generation, each timed on its own: the row filled (the scheme added), the
// panel zoomed in and out again, the scheme deleted (its add undone), the delete undone
// (redone) and the window closed.
enum class Step { Fill, Zoom, Delete, Restore, Close };

// Every iteration starts from a fresh panel and runs all the steps that lead up to the measured
// one, because each needs the state its predecessor leaves. Fill goes straight to closing, Zoom
// adds only the zoom, Delete undoes the add, and Restore and Close undo and redo it. Only the step
// asked for leaves its time in seconds.
void RowLife(benchmark::State &state, int keyframes, Step step)
{
    const std::map<double, quilo::CameraPositionParam> drive = DriveKeyframes(keyframes);
    for (auto _ : state) {
        // Held by pointer so that the window can be destroyed at a chosen moment and that
        // destruction timed. The panel starts with one scheme of 10 keyframes, which is where the
        // 10 in the marker counts below comes from.
        auto panel = std::make_unique<ShownPanel>(1, 10);
        if (!panel->Panel() || !quilo::RoamWidgetUtils::SetKeyframeEditingEnabled(true)) {
            state.SkipWithError("no panel with keyframe editing");
            return;
        }
        // Settles the small panel first, so that its own layout and painting are not charged to
        // the fill.
        FlushEvents();
        QUndoStack *pStack = quilo::RoamWidgetUtils::GetUndoStack();
        double seconds = 0.0;
        // Runs the action whatever step is measured, and keeps the time only when the two match.
        // The flush lies inside the timed span because layouts and paints are posted as events:
        // without it, an edit would look cheap and its real cost would fall into the next step.
        const auto timed = [&seconds](Step mine, Step measured, const auto &action) {
            const auto start = Clock::now();
            action();
            FlushEvents();
            if (mine == measured)
                seconds = Seconds(Clock::now() - start);
        };
        bool added = false;
        timed(Step::Fill, step,
              [&] { added = quilo::RoamWidgetUtils::AddSchemeWithKeyframes(kDriveName, drive); });
        // At 1,000 keyframes the panel must now show 1,010 markers. A row that was not filled
        // would make every later step look fast.
        if (!added || panel->MarkerCount() != 10 + keyframes) {
            state.SkipWithError("the drive's row does not show its markers");
            return;
        }
        if (step == Step::Zoom) {
            timed(Step::Zoom, step, [&] {
                quilo::RoamWidgetUtils::SetZoomLevel(panel->Page(), 2.0f);
                // Without this flush the two zoom changes could be merged, and the layout and
                // painting at zoom 2 would drop out of the figure. The flush for the way back is
                // the one in timed.
                FlushEvents();
                quilo::RoamWidgetUtils::SetZoomLevel(panel->Page(), 1.0f);
            });
        } else if (step != Step::Fill) {
            // The add is the latest entry on the undo stack, so undoing it removes the whole
            // scheme. Restore and Close then redo it, so that Close destroys a window whose row is
            // full again.
            timed(Step::Delete, step, [&] { pStack->undo(); });
            if (step != Step::Delete)
                timed(Step::Restore, step, [&] { pStack->redo(); });
        }
        if (step != Step::Fill) {
            // After Delete only the 10 markers of the initial scheme may remain; after the other
            // steps the drive's markers must be there as well, 1,010 at the smallest size. Fill
            // needs no second check, as its count was tested above.
            if (panel->MarkerCount() != (step == Step::Delete ? 10 : 10 + keyframes)) {
                state.SkipWithError("the row's markers did not follow the edit");
                return;
            }
        }
        // Editing stays on through the destruction of the window only when Close is measured; for
        // the other steps it is switched off first. The call after the reset turns it off in
        // either case, so that the next iteration starts with editing disabled.
        quilo::RoamWidgetUtils::SetKeyframeEditingEnabled(step == Step::Close);
        timed(Step::Close, step, [&] { panel.reset(); });
        quilo::RoamWidgetUtils::SetKeyframeEditingEnabled(false);
        state.SetIterationTime(seconds);
    }
}

// The best a widget per marker can do: as many bare 18 x 18 children of one row, built
// while the row is hidden and shown once, then destroyed with their window.
enum class FloorStep { Build, Move, Close };

// Building the grid is always timed, since Move and Close need it anyway; those two then overwrite
// seconds with their own span. The host window is created before the clock starts, just as RowLife
// has its window open before the fill.
void BareWidgets(benchmark::State &state, int keyframes, FloorStep step)
{
    // Shifts each marker by half its width, so that its centre and not its left edge lies on the
    // keyframe's time. Worked out once, ahead of all timing.
    const std::vector<int> lefts = [keyframes] {
        std::vector<int> result;
        for (int k = 0; k < keyframes; ++k)
            result.push_back(quilo::RoamWidgetUtils::GetTimeLocalPosition(k * kTimeStep, 1.0f)
                             - kMarkerSize / 2);
        return result;
    }();
    for (auto _ : state) {
        auto host = std::make_unique<HostWindow>();
        auto start = Clock::now();
        // The grid keeps plain pointers to its cells, which belong to the host's window. Once the
        // host is reset they dangle, so the grid must not be used after that.
        BareGrid grid(host->Window(), 1, lefts, BareGrid::CellKind::FirstPaintByRow);
        FlushEvents();
        double seconds = Seconds(Clock::now() - start);
        if (step == FloorStep::Move) {
            // The same zoom: every widget moved to its place at twice the scale and back.
            std::vector<int> zoomed;
            for (int k = 0; k < keyframes; ++k)
                zoomed.push_back(quilo::RoamWidgetUtils::GetTimeLocalPosition(k * kTimeStep, 2.0f)
                                 - kMarkerSize / 2);
            // Restarted here so that computing the zoomed positions is not counted. Each move is
            // flushed on its own, as in the zoom of RowLife.
            start = Clock::now();
            grid.MoveCells(zoomed);
            FlushEvents();
            grid.MoveCells(lefts);
            FlushEvents();
            seconds = Seconds(Clock::now() - start);
        }
        if (step == FloorStep::Close) {
            start = Clock::now();
            host.reset();
            seconds = Seconds(Clock::now() - start);
        }
        // Does nothing after Close, where the host is already gone; for the other steps it
        // destroys the window outside the timed span.
        host.reset();
        state.SetIterationTime(seconds);
    }
}

// For the record: one widget painting every marker itself, as wide as the row.
class PaintedRow : public QWidget
{
public:
    // The positions must be in ascending order: the width is taken from the last one, and
    // paintEvent searches them by bisection.
    PaintedRow(QWidget *parent, std::vector<int> lefts) : QWidget(parent), m_lefts(std::move(lefts))
    {
        setFixedHeight(kRowHeight);
        // back() must not be called on an empty vector, so a row without markers gets a minimum
        // width of 0.
        setMinimumWidth(m_lefts.empty() ? 0 : m_lefts.back() + kMarkerSize);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        const QRect exposed = event->rect();
        // Paints only the markers that can touch the exposed area, so the cost follows what is
        // visible and not the length of the row. With pixels 100 to 199 exposed, the search starts
        // at the first left edge of 82 or more, since a marker starting further left ends before
        // pixel 100, and the loop stops at the first edge beyond 199.
        const auto first =
            std::lower_bound(m_lefts.begin(), m_lefts.end(), exposed.left() - kMarkerSize);
        for (auto it = first; it != m_lefts.end() && *it <= exposed.right(); ++it)
            painter.fillRect(*it, 0, kMarkerSize, kMarkerSize, Qt::blue);
    }

private:
    std::vector<int> m_lefts;
};

void OnePaintedWidget(benchmark::State &state, int keyframes)
{
    std::vector<int> lefts;
    for (int k = 0; k < keyframes; ++k)
        lefts.push_back(quilo::RoamWidgetUtils::GetTimeLocalPosition(k * kTimeStep, 1.0f)
                        - kMarkerSize / 2);
    for (auto _ : state) {
        auto host = std::make_unique<HostWindow>();
        const auto start = Clock::now();
        auto *row = new PaintedRow(host->Window(), lefts);
        // The main window takes ownership of the row, so resetting the host deletes it too.
        host->Window()->setCentralWidget(row);
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
        host.reset();
    }
}

} // namespace

void RegisterGrowth(ResultTable &table)
{
    // Ties a RowLife step to the bare-widget work it is measured against. The key is part of the
    // benchmark's name and must also appear in the list of growth rows further down.
    struct StepRow
    {
        const char *key;
        const char *scenario;
        Step step;
        FloorStep floor;
    };
    // Filling and restoring both create widgets and share the build floor; deleting and closing
    // both destroy them and share the close floor.
    const StepRow steps[] = {{"fill", "drive row filled", Step::Fill, FloorStep::Build},
                             {"zoom", "zoomed 1 -> 2 -> 1", Step::Zoom, FloorStep::Move},
                             {"delete", "drive scheme deleted", Step::Delete, FloorStep::Close},
                             {"restore", "drive delete undone", Step::Restore, FloorStep::Build},
                             {"close", "window closed with it", Step::Close, FloorStep::Close}};
    for (int keyframes : kSizes) {
        const std::string size = SizeName(keyframes);
        const std::string shownSize = Thousands(keyframes) + " keyframes";
        // The size is captured by value, because the function runs only after this one has
        // returned. One iteration per repetition keeps the largest size affordable.
        RegisterTimed(
            "growth/generate/" + size, [keyframes](benchmark::State &s) { Generate(s, keyframes); },
            1, kRepetitions);
        RegisterTimed(
            "growth/floor-build/" + size,
            [keyframes](benchmark::State &s) { BareWidgets(s, keyframes, FloorStep::Build); }, 1,
            kRepetitions);
        RegisterTimed(
            "growth/floor-move/" + size,
            [keyframes](benchmark::State &s) { BareWidgets(s, keyframes, FloorStep::Move); }, 1,
            kRepetitions);
        RegisterTimed(
            "growth/floor-close/" + size,
            [keyframes](benchmark::State &s) { BareWidgets(s, keyframes, FloorStep::Close); }, 1,
            kRepetitions);
        RegisterTimed(
            "growth/painted/" + size,
            [keyframes](benchmark::State &s) { OnePaintedWidget(s, keyframes); }, 1, kRepetitions);
        RegisterTimed(
            "growth/keyframes/" + size,
            [keyframes](benchmark::State &s) { BuildKeyframes(s, keyframes); }, 1, kRepetitions);
        // Rows refer to benchmarks by name, so these strings must equal the registered ones. In a
        // Target the first number limits the ratio and the second the seconds; 0.0 sets no limit.
        table.AddRow({"drive generated", shownSize, "growth/generate/" + size,
                      "growth/keyframes/" + size, 1.0, Target{0.0, 1.5}, Unit::Seconds});
        for (const StepRow &row : steps) {
            const std::string name = std::string("growth/") + row.key + "/" + size;
            // Copied because row refers to the local array steps, which no longer exists when the
            // benchmark runs.
            const Step step = row.step;
            RegisterTimed(
                name, [keyframes, step](benchmark::State &s) { RowLife(s, keyframes, step); }, 1,
                kRepetitions);
            const std::string floor = row.floor == FloorStep::Build  ? "growth/floor-build/"
                                      : row.floor == FloorStep::Move ? "growth/floor-move/"
                                                                     : "growth/floor-close/";
            // A zoom also lays out and paints the ruler and the page, which the moved bare
            // widgets have not: its ratio is for the record, its time and growth the target.
            const Target target = step == Step::Zoom ? Target{0.0, 1.5} : Target{1.5, 1.5};
            table.AddRow({row.scenario, shownSize, name, floor + size, 1.0, target, Unit::Seconds});
            if (step == Step::Fill)
                table.AddRow({"  (against one painted widget)", shownSize, name,
                              "growth/painted/" + size, 1.0, Target{}, Unit::Seconds});
        }
    }
    for (const char *key : {"generate", "fill", "zoom", "delete", "restore", "close"}) {
        // Starts at 1 so that each size has a predecessor: three sizes give two rows per key. The
        // smaller size takes the floor's place at scale 1.0, so linear cost gives a ratio near 10
        // and quadratic cost one near 100; the limit of 12 leaves some slack for noise.
        for (size_t i = 1; i < std::size(kSizes); ++i) {
            const std::string from = SizeName(kSizes[i - 1]);
            const std::string to = SizeName(kSizes[i]);
            table.AddRow({std::string("growth of ") + key + " x10",
                          Thousands(kSizes[i - 1]) + " -> " + Thousands(kSizes[i]),
                          std::string("growth/") + key + "/" + to,
                          std::string("growth/") + key + "/" + from, 1.0, Target{12.0, 0.0},
                          Unit::Seconds});
        }
    }
    table.AddLegend("drive generated: the same number of keyframe records built alone");
    table.AddLegend("drive row filled / delete undone: as many bare 18 x 18 children of one row, "
                    "built while the row is hidden and shown once, each leaving its first repaint "
                    "to the row (plain ones cost the square of their number in Qt: 115 s at "
                    "100,000)");
    table.AddLegend("zoomed: those bare widgets moved to their zoom-2 places and back");
    table.AddLegend("drive scheme deleted / window closed: a window holding as many bare "
                    "widgets, destroyed");
    table.AddLegend("(against one painted widget): one widget as wide as the row painting every "
                    "marker itself, for the record");
    table.AddLegend("growth of ... x10: the step at ten times the size against the step itself; "
                    "the target is linear cost (at most 12x)");
}

} // namespace roambench
