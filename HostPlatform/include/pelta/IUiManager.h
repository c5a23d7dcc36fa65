// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <pelta/pelta_export.h>

namespace pelta {

class IDockManager;

// The host's UI manager; one per process, registered by the host.
class PELTA_EXPORT IUiManager
{
public:
    virtual ~IUiManager();

    // The registered UI manager, or null.
    static IUiManager *Get();
    // Registers the process-wide UI manager (null unregisters); not owned.
    static void Set(IUiManager *pUiManager);

    virtual IDockManager *GetDockManager() const = 0;
};

} // namespace pelta
