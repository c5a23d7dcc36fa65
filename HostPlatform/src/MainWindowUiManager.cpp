// SPDX-License-Identifier: BSD-3-Clause
#include "pelta/MainWindowUiManager.h"

#include "pelta/MainWindowDockManager.h"

#include <QMainWindow>

namespace pelta {

// Registers itself as the current IUiManager on construction and owns a dock manager built on the
// same window.
MainWindowUiManager::MainWindowUiManager(QMainWindow *window)
    : m_window(window), m_pDockManager(std::make_unique<MainWindowDockManager>(window))
{
    IUiManager::Set(this);
}

MainWindowUiManager::~MainWindowUiManager()
{
    // If another manager has been set meanwhile, that one stays registered.
    if (IUiManager::Get() == this)
        IUiManager::Set(nullptr);
}

IDockManager *MainWindowUiManager::GetDockManager() const
{
    return m_pDockManager.get();
}

QMainWindow *MainWindowUiManager::GetMainWindow() const
{
    return m_window;
}

} // namespace pelta
