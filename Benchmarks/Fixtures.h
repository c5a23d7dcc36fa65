// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QuiloRoam/RoamSchemeManager.h>
#include <pelta/FileDocument.h>
#include <pelta/MainWindowUiManager.h>
#include <pelta/UiDocument.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMainWindow;
class QWidget;

namespace quilo {
class CKeyframeManagerPage;
class CRoamPanel;
} // namespace quilo

namespace roambench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// Registers a benchmark timed by the scenario itself (SetIterationTime), with a
// fixed number of iterations per repetition so that runs stay short and alike.
benchmark::internal::Benchmark *RegisterTimed(const std::string &name,
                                              std::function<void(benchmark::State &)> function,
                                              int iterations, int repetitions);

// 100000 as "100,000".
std::string Thousands(int value);

// Keyframe k of every benchmark scheme lies at this time (seconds).
double KeyframeTime(int k);
// Left edges of the markers of keyframes 0 .. count - 1 at a zoom level.
std::vector<int> MarkerLefts(int count, float zoom);

// Fills a store with schemes of keyframes at KeyframeTime(0 ..), each with a
// camera record of its own.
void FillSchemes(quilo::CRoamSchemeManager &store, int schemes, int keyframes);

// Delivers every pending event, also those posted while delivering, so that
// layouts have settled and exposed widgets have been painted.
void FlushEvents();

// The host's main window, shown offscreen, with the platform's UI manager
// registered for as long as it lives.
class HostWindow
{
public:
    HostWindow();
    ~HostWindow();

    QMainWindow *Window() const { return m_window.get(); }

private:
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<pelta::MainWindowUiManager> m_uiManager;
};

// The process-wide scheme store, held in memory: Load keeps what it was given.
class MemoryStore : public quilo::CRoamSchemeManager
{
public:
    MemoryStore(int schemes, int keyframes);
    ~MemoryStore() override;

    bool Load() override;
};

// The UI document the host hands to the panel.
class OpenDocument : public pelta::UiDocument
{
public:
    OpenDocument() : pelta::UiDocument(&m_document) {}

private:
    pelta::FileDocument m_document{QStringLiteral("road.prj")};
};

// A roam panel shown in its own host window and filled from its own store.
class ShownPanel
{
public:
    ShownPanel(int schemes, int keyframes);

    quilo::CRoamPanel *Panel() const;
    quilo::CKeyframeManagerPage *Page() const;
    int MarkerCount() const;
    QMainWindow *Window() const { return m_host.Window(); }

private:
    MemoryStore m_store;
    HostWindow m_host;
    OpenDocument m_document;
    quilo::CRoamPanel *m_pPanel = nullptr; // owned by its dock in m_host
};

// The floor's Gantt chart: rows of bare 18 x 18 widgets in a vertical layout,
// scrolled and docked at the bottom of the host window like the roam panel.
class BareGrid
{
public:
    // Plain: QWidgets as they come. FirstPaintByRow: each widget's first repaint is its
    // row's, as the markers do it; Qt otherwise clips every newly shown widget against all its
    // siblings, so that plain ones built by the thousand cost the square of their number.
    enum class CellKind { Plain, FirstPaintByRow };

    BareGrid(QMainWindow *host, int rows, const std::vector<int> &lefts,
             CellKind cells = CellKind::Plain);

    void MoveCells(const std::vector<int> &lefts);
    const std::vector<QWidget *> &Cells() const { return m_cells; }
    QWidget *Content() const { return m_content; }

private:
    QWidget *m_content = nullptr;
    std::vector<QWidget *> m_cells; // row by row, each row in ascending time
    int m_perRow = 0;
};

} // namespace roambench
