// SPDX-License-Identifier: BSD-3-Clause
#include "pelta/MainWindowDockManager.h"

#include "pelta/DockWidget.h"

#include <QMainWindow>

#include <algorithm>

namespace pelta {

namespace {
// Builds docks and hands them to the main window, which owns them once they are placed. CreateDock
// only makes a dock; FindDock finds it after AddDock has placed it, through guarded pointers that
// turn null when the widget is deleted.
constexpr int kShowWithWindow = 1;

bool IsSingleDockArea(int area)
{
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea
           || area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
}
} // namespace

MainWindowDockManager::MainWindowDockManager(QMainWindow *window) : m_window(window) {}

MainWindowDockManager::~MainWindowDockManager() = default;

IDock *MainWindowDockManager::FindDock(const std::wstring &id) const
{
    for (const QPointer<DockWidget> &dock : m_docks) {
        if (dock && dock->GetId() == id)
            return dock.data();
    }
    return nullptr;
}

OwnerPtr<IDock> MainWindowDockManager::CreateDock(const std::wstring &id, const std::wstring &title)
{
    if (!m_window || id.empty())
        return {};
    return OwnerPtr<IDock>(new DockWidget(id, title));
}

void MainWindowDockManager::AddDock(OwnerPtr<IDock> dock, int area, int options)
{
    if (!dock)
        return;
    auto *pDockWidget = dynamic_cast<DockWidget *>(dock.get());
    // A dock of another type, or one added while there is no window, stays owned here, and
    // FindDock does not see it.
    if (!pDockWidget || !m_window) {
        m_unplacedDocks.push_back(std::move(dock));
        return;
    }
    // Sweeps out the entries whose widget has been deleted, so the list does not grow with dead
    // ones.
    m_docks.erase(std::remove(m_docks.begin(), m_docks.end(), nullptr), m_docks.end());
    // Qt refuses combined or unknown areas; such a dock goes to the bottom.
    const auto dockArea = static_cast<Qt::DockWidgetArea>(
        IsSingleDockArea(area) ? area : int(Qt::BottomDockWidgetArea));
    m_window->addDockWidget(dockArea, pDockWidget);
    dock.release(); // the main window owns it now
    m_docks.emplace_back(pDockWidget);
    // Only the lowest bit counts: options 3 shows the dock, options 2 hides it.
    pDockWidget->setVisible((options & kShowWithWindow) != 0);
}

} // namespace pelta
