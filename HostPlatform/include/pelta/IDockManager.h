// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "IDock.h"
#include "OwnerPtr.h"
#include <pelta/pelta_export.h>

#include <string>

namespace pelta {

// Creates the docks of the host window and keeps them by id.
class PELTA_EXPORT IDockManager
{
public:
    virtual ~IDockManager();
    // The dock registered under id, not owned; null when there is none.
    virtual IDock *FindDock(const std::wstring &id) const = 0;
    // A new dock, not yet placed; empty on failure.
    virtual OwnerPtr<IDock> CreateDock(const std::wstring &id, const std::wstring &title) = 0;
    // Takes the dock into the host window and owns it from then on. area is a
    // Qt::DockWidgetArea value (8: bottom); options 1 shows the dock with the
    // window, 0 places it hidden.
    virtual void AddDock(OwnerPtr<IDock> dock, int area, int options) = 0;
};

} // namespace pelta
