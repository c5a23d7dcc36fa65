// SPDX-License-Identifier: BSD-3-Clause
#include "ContainerScrollBar.h"

namespace quilo {

void ContainerScrollBar::showEvent(QShowEvent *event)
{
    QScrollBar::showEvent(event);
    // Sent after the base class has handled the event; minimising and restoring the window can
    // trigger these signals too.
    Q_EMIT visibilityChanged(true);
}

void ContainerScrollBar::hideEvent(QHideEvent *event)
{
    QScrollBar::hideEvent(event);
    Q_EMIT visibilityChanged(false);
}

} // namespace quilo
