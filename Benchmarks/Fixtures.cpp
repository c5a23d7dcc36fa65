// SPDX-License-Identifier: BSD-3-Clause
#include "Fixtures.h"

#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "RoamPanel.h"
#include "RoamWidgetUtils.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace roambench {

namespace {
// Supplies what the benchmarks share: registration with manual timing, scheme data, a host window,
// a panel filled from memory and a grid of bare widgets for the floors. ShownPanel fills its store
// first and shows the panel afterwards, so the panel finds the schemes in place. KeyframeTime and
// MarkerLefts give the data and the bare grid the same times and positions. FlushEvents is what
// lets a timed section include the layout and painting that a change sets off.
constexpr int kHostWidth = 1600;
constexpr int kHostHeight = 900;
constexpr double kKeyframeSpacing = 1.0; // seconds between two keyframes of a scheme
constexpr int kMarkerSize = 18;
constexpr int kRowHeight = 18;
// Posted events can post more (show, then layout, then paint): enough rounds
// for the deepest chain the panel produces.
constexpr int kFlushRounds = 6;
// A bare widget whose first repaint, asked for by Qt when it is shown, is its parent's.
class FirstPaintByRowCell : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::UpdateLater && parentWidget()) {
            // The cell's geometry is in its parent's coordinates, as the parent's update()
            // expects. Returning true ends the event here, so the cell does not act on it; a cell
            // without a parent takes the normal way.
            parentWidget()->update(geometry());
            return true;
        }
        return QWidget::event(event);
    }
};
} // namespace

// With manual time only the value given to SetIterationTime counts, so the function has to set it
// in every iteration. Setup and checks may then stand in the loop untimed.
benchmark::internal::Benchmark *RegisterTimed(const std::string &name,
                                              std::function<void(benchmark::State &)> function,
                                              int iterations, int repetitions)
{
    return benchmark::RegisterBenchmark(name.c_str(), std::move(function))
        ->UseManualTime()
        ->Iterations(iterations)
        ->Repetitions(repetitions)
        ->Unit(benchmark::kMicrosecond);
}

// Works from the right, so an inserted comma does not shift the places still to come: 1234567
// becomes 1234,567 and then 1,234,567, while 100 stays as it is. The value must not be negative,
// as the sign would be counted as a digit.
std::string Thousands(int value)
{
    std::string digits = std::to_string(value);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(size_t(i), ",");
    return digits;
}

// Whole seconds are exact as doubles, so they can be looked up as map keys.
double KeyframeTime(int k)
{
    return k * kKeyframeSpacing;
}

std::vector<int> MarkerLefts(int count, float zoom)
{
    std::vector<int> lefts;
    lefts.reserve(count);
    for (int k = 0; k < count; ++k)
        lefts.push_back(quilo::RoamWidgetUtils::GetTimeLocalPosition(KeyframeTime(k), zoom)
                        - kMarkerSize / 2);
    return lefts;
}

void FillSchemes(quilo::CRoamSchemeManager &store, int schemes, int keyframes)
{
    for (int s = 0; s < schemes; ++s) {
        std::shared_ptr<quilo::CRoamScheme> scheme = store.Create(QString());
        std::map<double, quilo::CameraPositionParam> data;
        for (int k = 0; k < keyframes; ++k) {
            // Captured from the 3D view along a road in project coordinates: full-precision
            // positions, an upright camera.
            const double along = k * 12.3456789012345 + s * 250.0;
            quilo::CameraPositionParam camera;
            // For scheme 1 and keyframe 0, along is 250, which puts the eye at about (500250,
            // 3400019.8, 156).
            camera.eye =
                pelta::Vector3d(500000.0 + along, 3400000.0 + std::sin(along * 0.001) * 80.0,
                                150.0 + std::cos(k * 0.01) * 6.0);
            // The camera looks 60 units ahead and 1.5 down, and its heading turns by 0.002 radians
            // with each keyframe.
            camera.target =
                pelta::Vector3d(camera.eye.x + 60.0 * std::cos(k * 0.002),
                                camera.eye.y + 60.0 * std::sin(k * 0.002), camera.eye.z - 1.5);
            camera.up = pelta::Vector3d(0.0, 0.0, 1.0);
            data.emplace(KeyframeTime(k), camera);
        }
        scheme->SetSchemeData(data);
    }
}

// The number of rounds is fixed and does not depend on what is queued, so a panel run and its
// floor make the same calls.
void FlushEvents()
{
    for (int round = 0; round < kFlushRounds; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The manager is given the window's pointer, so the window has to be the earlier member.
HostWindow::HostWindow()
    : m_window(std::make_unique<QMainWindow>()),
      m_uiManager(std::make_unique<pelta::MainWindowUiManager>(m_window.get()))
{
    m_window->resize(kHostWidth, kHostHeight);
    m_window->show();
    FlushEvents();
}

HostWindow::~HostWindow()
{
    // Reset by hand to fix the order: the window and all that is docked in it go while the UI
    // manager still exists.
    m_window.reset();
    m_uiManager.reset();
    FlushEvents();
}

MemoryStore::MemoryStore(int schemes, int keyframes)
{
    // The schemes are in place before the store becomes the current instance, so whoever asks for
    // it finds it full.
    FillSchemes(*this, schemes, keyframes);
    SetInstance(this);
}

MemoryStore::~MemoryStore()
{
    // A store installed later is left in place.
    if (GetInstance() == this)
        SetInstance(nullptr);
}

// The schemes are already in memory, so there is nothing to read and the call reports success.
bool MemoryStore::Load()
{
    return true;
}

// The store member is filled before this body shows the panel. The pointer may come back null,
// which Page and MarkerCount allow for.
ShownPanel::ShownPanel(int schemes, int keyframes) : m_store(schemes, keyframes)
{
    quilo::RoamWidgetUtils::ShowRoamPanel(&m_document);
    m_pPanel = quilo::RoamWidgetUtils::GetRoamPanel();
    FlushEvents();
}

quilo::CRoamPanel *ShownPanel::Panel() const
{
    return m_pPanel;
}

quilo::CKeyframeManagerPage *ShownPanel::Page() const
{
    quilo::CRoamPanel *pPanel = Panel();
    return pPanel ? pPanel->findChild<quilo::CKeyframeManagerPage *>() : nullptr;
}

int ShownPanel::MarkerCount() const
{
    quilo::CRoamPanel *pPanel = Panel();
    return pPanel ? pPanel->findChildren<quilo::CKeyframeWidget *>().size() : 0;
}

BareGrid::BareGrid(QMainWindow *host, int rows, const std::vector<int> &lefts,
                   BareGrid::CellKind cells)
    : m_perRow(static_cast<int>(lefts.size()))
{
    auto *dock = new QDockWidget(host);
    auto *scrollArea = new QScrollArea(dock);
    scrollArea->setWidgetResizable(true);
    m_content = new QWidget(scrollArea);
    auto *layout = new QVBoxLayout(m_content);
    layout->setAlignment(Qt::AlignTop);
    layout->setContentsMargins(0, 1, 0, 0);
    layout->setSpacing(1);
    m_cells.reserve(size_t(rows) * lefts.size());
    for (int r = 0; r < rows; ++r) {
        // The row has no layout, so its cells stay where they are moved, and its height has to be
        // fixed by hand.
        auto *row = new QWidget(m_content);
        row->setFixedHeight(kRowHeight);
        layout->addWidget(row);
        for (int left : lefts) {
            QWidget *cell =
                cells == CellKind::Plain ? new QWidget(row) : new FirstPaintByRowCell(row);
            cell->setFixedSize(kMarkerSize, kMarkerSize);
            cell->move(left, 0);
            // Row by row, so cell k of row r is at r x m_perRow + k; MoveCells counts on this
            // order.
            m_cells.push_back(cell);
        }
    }
    // Handed over once all rows and cells exist, so that they become visible together with the
    // dock and need no show() of their own.
    scrollArea->setWidget(m_content);
    dock->setWidget(scrollArea);
    host->addDockWidget(Qt::BottomDockWidgetArea, dock);
    dock->show();
}

void BareGrid::MoveCells(const std::vector<int> &lefts)
{
    // With 500 cells to a row, cell 1003 is the fourth of the third row and takes lefts[3]. The
    // list needs at least m_perRow entries.
    for (size_t i = 0; i < m_cells.size(); ++i)
        m_cells[i]->move(lefts[i % size_t(m_perRow)], 0);
}

} // namespace roambench
