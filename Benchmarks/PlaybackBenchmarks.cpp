// SPDX-License-Identifier: BSD-3-Clause
// One playback frame of the workbench, the module's share of it, and the host's start.
#include "Fixtures.h"
#include "ResultTable.h"
#include "SampleWorkbench.h"
#include "Scenarios.h"

#include "HostWindow.h"
#include "KeyframeManagerPage.h"
#include "Path/CameraPath.h"
#include "RoamWidgetUtils.h"
#include "TimeIndicatorWidget.h"
#include "View/ViewportWidget.h"

#include <QPainter>
#include <QProcess>

namespace roambench {

namespace {

// Times a playback frame of the whole host window, the panel's part of it and the launch of the
// host process, with floor benchmarks that do far less work. FlightStore fills a scheme store in
// memory and installs it as the current instance, and Workbench builds the window on top of it.
// The painting loops read the clock around one step plus FlushEvents, so that the repaint counts,
// while the launch loop waits for a child process. RegisterPlayback gives the functions names, and
// the table rows find their figures by those names.
constexpr QSize kViewSize(1200, 500);
constexpr double kFrameStep = 1.0 / 60;
constexpr int kFrameIterations = 60;
constexpr int kStartIterations = 1;
constexpr int kRepetitions = 5;
constexpr int kLargeSchemes = 100;
constexpr int kLargeKeyframes = 1000;
constexpr double kFrameTarget = 0.008; // half a 60 Hz frame
constexpr double kStartTarget = 0.300; // seconds
constexpr double kModuleShareTarget = 1.5;
constexpr int kProcessTimeout = 30000; // ms

// A store held in memory: the sample, or many schemes flying the sample's main line.
class FlightStore : public quilo::CRoamSchemeManager
{
public:
    // Zero schemes means a copy of the sample's own schemes, and keyframes is then ignored.
    // Otherwise keyframes must be at least 2, because the sampling divides by keyframes - 1.
    FlightStore(int schemes, int keyframes)
    {
        // A separate local store reads the file, because Load on this class reads nothing.
        quilo::CRoamSchemeManager sample;
        sample.SetFilePath(SampleSchemesPath());
        sample.Load();
        if (schemes == 0) {
            std::vector<std::shared_ptr<quilo::CRoamScheme>> items;
            sample.Items(items);
            for (const auto &pItem : items)
                Create(pItem->GetName())->SetSchemeData(pItem->GetSchemeData());
        } else {
            const roamhost::Keyframes line =
                sample.Item(QStringLiteral("主线漫游"))->GetSchemeData();
            const double end = roamhost::LastKeyframeTime(line);
            roamhost::Keyframes flight;
            for (int k = 0; k < keyframes; ++k) {
                // Runs from 0 to 1 inclusive: with 1,000 keyframes, k = 0 gives the start of the
                // line and k = 999 its very end. The camera path keeps its shape, while the key
                // times come from KeyframeTime and not from the line.
                const double u = double(k) / (keyframes - 1);
                flight[KeyframeTime(k)] =
                    *roamhost::CameraAt(line, u * end, roamhost::CameraInterpolation::Smooth);
            }
            // Each scheme gets the same flight, so only the names differ.
            for (int s = 0; s < schemes; ++s)
                Create(QStringLiteral("flight %1").arg(s))->SetSchemeData(flight);
        }
        // Installed last, when the schemes are complete.
        SetInstance(this);
    }
    ~FlightStore() override
    {
        // Clears the instance only while it is still this store, so a store installed later is
        // left alone.
        if (GetInstance() == this)
            SetInstance(nullptr);
    }
    // Reports success without reading, so a call that lands here keeps the schemes the constructor
    // made.
    bool Load() override { return true; }
};

// The workbench shown with its 3D view at 1200 x 500, on a store.
class Workbench
{
public:
    Workbench(int schemes, int keyframes)
        : m_store(schemes, keyframes), m_window(SampleSchemesPath())
    {
        m_window.ShowRoamPanel();
        m_window.show();
        FlushEvents();
        // The view's size can be read only after the window is shown and laid out. The window then
        // grows by what the view lacks: a view of 900 x 400 adds 300 x 100. The layout may share
        // that out differently, which is why Ready checks the result.
        const QSize view = m_window.Viewport()->size();
        m_window.resize(m_window.size() + kViewSize - view);
        FlushEvents();
    }
    ::HostWindow &Window() { return m_window; }
    bool Ready()
    {
        return m_window.Viewport()->size() == kViewSize && !m_window.CurrentKeyframes().empty();
    }

private:
    // Must stay declared before m_window: members are built in this order and destroyed in
    // reverse, so the store is installed before the window exists and outlives it.
    FlightStore m_store;
    ::HostWindow m_window;
};

void Frame(benchmark::State &state, int schemes, int keyframes)
{
    Workbench bench(schemes, keyframes);
    if (!bench.Ready()) {
        state.SkipWithError("the 3D view is not 1200 x 500 or the scheme has no keyframes");
        return;
    }
    // Playback runs up to the last keyframe of the scheme the window currently shows.
    const double end = roamhost::LastKeyframeTime(bench.Window().CurrentKeyframes());
    double time = 0.0;
    for (auto _ : state) {
        // Starts over at 0 when the next step would pass the end: with an end of 2.0 s, a frame at
        // 1.99 s is followed by one at 0, not at 2.007.
        time = time + kFrameStep > end ? 0.0 : time + kFrameStep;
        const auto start = Clock::now();
        bench.Window().SetCurrentTime(time);
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
}

// The module's part of a frame: the time step, the indicator and the panel's repaint.
void ModuleShare(benchmark::State &state)
{
    ShownPanel panel(kLargeSchemes, kLargeKeyframes);
    if (!panel.Page()) {
        state.SkipWithError("no keyframe manager page");
        return;
    }
    FlushEvents();
    // Time only grows here, without wrapping: 60 frames take it from 1 s to 2 s.
    double time = 1.0;
    for (auto _ : state) {
        time += kFrameStep;
        const auto start = Clock::now();
        quilo::RoamWidgetUtils::SetTimeAndUpdate(time, true);
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
}

// A bare widget of the indicator's size moved by a frame's step over the same panel.
void MoveFloor(benchmark::State &state)
{
    ShownPanel panel(kLargeSchemes, kLargeKeyframes);
    auto *pIndicator =
        panel.Page() ? panel.Page()->findChild<quilo::CTimeIndicatorWidget *>() : nullptr;
    if (!pIndicator) {
        state.SkipWithError("the page has no time indicator");
        return;
    }
    // The page owns the widget and deletes it along with the panel. A child added to a parent that
    // is already visible stays hidden until show is called.
    auto *pBare = new QWidget(panel.Page());
    pBare->setGeometry(pIndicator->geometry());
    pBare->show();
    FlushEvents();
    const QPoint from = pBare->pos();
    int step = 0;
    for (auto _ : state) {
        // One pixel further per iteration, starting over after 99, so the widget changes place
        // every time and each move causes a repaint.
        step = (step + 1) % 100;
        const auto start = Clock::now();
        pBare->move(from + QPoint(step, 0));
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
}

// A bare 1200 x 500 widget that paints one gradient: the least a frame of the view costs.
class GradientWidget : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, Qt::blue);
        gradient.setColorAt(1, Qt::white);
        painter.fillRect(rect(), gradient);
    }
};

void PaintFloor(benchmark::State &state)
{
    GradientWidget widget;
    widget.resize(kViewSize);
    widget.show();
    FlushEvents();
    for (auto _ : state) {
        const auto start = Clock::now();
        // update only schedules a paint; the FlushEvents after it, still inside the timed span,
        // lets the paint happen.
        widget.update();
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
}

// The host program from its start to its first painted frame, or to its help text.
void Start(benchmark::State &state, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (auto _ : state) {
        // A new process object per iteration, so each one pays for a full launch. Its destructor
        // kills a child that is still running after a timeout.
        QProcess host;
        host.setProcessEnvironment(environment);
        // The child's error output goes straight to this program's, where its messages can be read
        // when a launch fails.
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const auto start = Clock::now();
        host.start(QStringLiteral(ROAM_HOST_EXECUTABLE), arguments);
        const bool finished = host.waitForFinished(kProcessTimeout);
        state.SetIterationTime(Seconds(Clock::now() - start));
        // The wait also returns false when the program could not be started, so this covers a
        // failed launch, a timeout and a nonzero exit code.
        if (!finished || host.exitCode() != 0) {
            state.SkipWithError("the host did not start and exit cleanly");
            return;
        }
    }
}

} // namespace

void RegisterPlayback(ResultTable &table)
{
    // Gives "100x1000". The rows below must repeat the registered names exactly, or the table
    // shows them as not measured.
    const std::string large = std::to_string(kLargeSchemes) + "x" + std::to_string(kLargeKeyframes);
    RegisterTimed(
        "playback/frame/sample", [](benchmark::State &s) { Frame(s, 0, 0); }, kFrameIterations,
        kRepetitions);
    RegisterTimed(
        "playback/frame/" + large,
        [](benchmark::State &s) { Frame(s, kLargeSchemes, kLargeKeyframes); }, kFrameIterations,
        kRepetitions);
    RegisterTimed("playback/floor/paint", PaintFloor, kFrameIterations, kRepetitions);
    RegisterTimed("playback/module/" + large, ModuleShare, kFrameIterations, kRepetitions);
    RegisterTimed("playback/floor/move", MoveFloor, kFrameIterations, kRepetitions);
    RegisterTimed(
        "startup/host", [](benchmark::State &s) { Start(s, {QStringLiteral("--report-startup")}); },
        kStartIterations, kRepetitions);
    RegisterTimed(
        "startup/floor", [](benchmark::State &s) { Start(s, {QStringLiteral("--help")}); },
        kStartIterations, kRepetitions);

    // Target holds the ratio limit first and the limit in seconds second, and zero switches a
    // limit off. The frame and start rows are therefore judged by absolute time alone, and their
    // ratio is only shown.
    table.AddRow({"playback frame", "sample, 1200 x 500", "playback/frame/sample",
                  "playback/floor/paint", 1.0, Target{0.0, kFrameTarget}, Unit::Seconds});
    table.AddRow({"playback frame", Thousands(kLargeSchemes * kLargeKeyframes) + " keyframes",
                  "playback/frame/" + large, "playback/floor/paint", 1.0, Target{0.0, kFrameTarget},
                  Unit::Seconds});
    // The one row here judged by ratio: the module may take at most 1.5 times as long as moving
    // the bare widget.
    table.AddRow({"playback frame, module share",
                  Thousands(kLargeSchemes * kLargeKeyframes) + " keyframes",
                  "playback/module/" + large, "playback/floor/move", 1.0,
                  Target{kModuleShareTarget, 0.0}, Unit::Seconds});
    table.AddRow({"host start to first frame", "sample", "startup/host", "startup/floor", 1.0,
                  Target{0.0, kStartTarget}, Unit::Seconds});
    table.AddLegend("playback frame: time step, panel and 3D view repainted at 1200 x 500; floor "
                    "a bare widget of that size painting one gradient; target half a 60 Hz frame");
    table.AddLegend("playback frame, module share: SetTimeAndUpdate with the indicator and panel "
                    "repaint; floor a bare widget of the indicator's size moved as far");
    table.AddLegend("host start to first frame: RoamHost --report-startup, process start to exit "
                    "after the first paint, offscreen; floor RoamHost --help");
}

} // namespace roambench
