#include "ContainerScrollBar.h"

namespace quilo {

void ContainerScrollBar::showEvent(QShowEvent *event)
{
    QScrollBar::showEvent(event);
    emit visibilityChanged(true);
}

void ContainerScrollBar::hideEvent(QHideEvent *event)
{
    QScrollBar::hideEvent(event);
    emit visibilityChanged(false);
}

} // namespace quilo
