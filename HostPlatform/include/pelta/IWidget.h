// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <pelta/pelta_export.h>

namespace pelta {

// Base of every widget the platform hosts in a dock.
class PELTA_EXPORT IWidget
{
public:
    virtual ~IWidget();
    virtual void SetEnabled(bool enabled) = 0;
    // Called by the platform each time the widget's dock is shown.
    virtual void Refresh() = 0;
};

} // namespace pelta
