// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "roamwidgetui_export.h"

#include <QScrollBar>

namespace quilo {

// Scroll bar that reports when it is shown or hidden.
class ContainerScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    using QScrollBar::QScrollBar;

Q_SIGNALS:
    void visibilityChanged(bool bShow);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

} // namespace quilo
