// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "HostWindow.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QString>

namespace roambench {

// The bundled sample scheme file.
QString SampleSchemesPath();

// The sample's schemes in a store of their own, installed while it lives, and RoamHost's
// window on them with its roam panel shown.
class SampleWorkbench
{
public:
    SampleWorkbench();
    ~SampleWorkbench();

    ::HostWindow &Window() { return m_window; }

private:
    // Runs before the window is made: the window reads the installed store.
    const QString &Load();

    quilo::CRoamSchemeManager m_store;
    ::HostWindow m_window;
};

} // namespace roambench
