// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "IWidget.h"
#include "OwnerPtr.h"
#include <pelta/pelta_export.h>

namespace pelta {

// A dockable frame of the host window that hosts one widget.
class PELTA_EXPORT IDock
{
public:
    virtual ~IDock();
    virtual IWidget *GetWidget() const = 0;
    // The dock owns the widget from then on.
    virtual void SetWidget(OwnerPtr<IWidget> widget) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Raises the dock and gives its widget the focus; follows Show().
    virtual void Activate() = 0;
};

} // namespace pelta
