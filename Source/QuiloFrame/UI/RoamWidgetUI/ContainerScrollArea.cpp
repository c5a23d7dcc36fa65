// SPDX-License-Identifier: BSD-3-Clause
#include "ContainerScrollArea.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace quilo {

void ContainerScrollArea::wheelEvent(QWheelEvent *event)
{
    if (QScrollBar *bar = verticalScrollBar())
        QCoreApplication::sendEvent(bar, event);
}

void ContainerScrollArea::SetTopViewportMargin(int pixels)
{
    const QMargins margins = viewportMargins();
    if (margins.top() != pixels)
        setViewportMargins(margins.left(), pixels, margins.right(), margins.bottom());
}

int ContainerScrollArea::GetTopViewportMargin() const
{
    return viewportMargins().top();
}

void ContainerScrollArea::SetOverlay(QWidget *pOverlay, int uniformTop)
{
    m_pOverlay = pOverlay;
    m_overlayUniformTop = uniformTop;
}

bool ContainerScrollArea::IsOverlayUniformOverViewport() const
{
    if (!m_pOverlay || !m_pOverlay->isVisible() || m_pOverlay->window() != window())
        return false;
    const QRect area = viewport()->rect().translated(viewport()->mapTo(window(), QPoint())
                                                     - m_pOverlay->mapTo(window(), QPoint()));
    return area.top() >= m_overlayUniformTop && area.bottom() < m_pOverlay->height();
}

void ContainerScrollArea::scrollContentsBy(int dx, int dy)
{
    // Qt moves what is already drawn instead of drawing it again only where no sibling
    // overlaps the scrolled area, so the floating overlay made every wheel step redraw every
    // visible row with all its markers. Over the viewport the overlay is a column alike on
    // every pixel row: moved vertically past it, what is drawn is right as it is. For the
    // move it is left out of Qt's overlap test (no event, nothing drawn), and a step draws
    // only the rows scrolled into view.
    const bool pastOverlay = dx == 0 && dy != 0 && IsOverlayUniformOverViewport();
    if (pastOverlay)
        m_pOverlay->setAttribute(Qt::WA_WState_Visible, false);
    QScrollArea::scrollContentsBy(dx, dy);
    if (pastOverlay)
        m_pOverlay->setAttribute(Qt::WA_WState_Visible, true);
}

} // namespace quilo
