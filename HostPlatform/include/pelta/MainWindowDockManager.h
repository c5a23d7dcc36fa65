// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "IDockManager.h"
#include <pelta/pelta_export.h>

#include <QPointer>

#include <vector>

class QMainWindow;

namespace pelta {

class DockWidget;

// Dock manager of a QMainWindow: its docks are DockWidgets placed in the window.
class PELTA_EXPORT MainWindowDockManager : public IDockManager
{
public:
    explicit MainWindowDockManager(QMainWindow *window);
    ~MainWindowDockManager() override;

    IDock *FindDock(const std::wstring &id) const override;
    OwnerPtr<IDock> CreateDock(const std::wstring &id, const std::wstring &title) override;
    void AddDock(OwnerPtr<IDock> dock, int area, int options) override;

private:
    QPointer<QMainWindow> m_window;
    std::vector<QPointer<DockWidget>> m_docks;
    // Docks the window cannot take (not DockWidgets, or the window is gone):
    // still owned, since callers may hold on to what the dock hosts.
    std::vector<OwnerPtr<IDock>> m_unplacedDocks;
};

} // namespace pelta
