// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "IUiManager.h"
#include <pelta/pelta_export.h>

#include <QPointer>

#include <memory>

class QMainWindow;

namespace pelta {

class MainWindowDockManager;

// UI manager backed by a QMainWindow; registers itself as the process-wide UI
// manager while it lives.
class PELTA_EXPORT MainWindowUiManager : public IUiManager
{
public:
    explicit MainWindowUiManager(QMainWindow *window);
    ~MainWindowUiManager() override;
    MainWindowUiManager(const MainWindowUiManager &) = delete;
    MainWindowUiManager &operator=(const MainWindowUiManager &) = delete;

    IDockManager *GetDockManager() const override;
    QMainWindow *GetMainWindow() const;

private:
    QPointer<QMainWindow> m_window;
    std::unique_ptr<MainWindowDockManager> m_pDockManager;
};

} // namespace pelta
