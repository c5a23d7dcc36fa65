// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "roamwidgetui_export.h"

#include <QScrollArea>

namespace quilo {

// Scroll area whose wheel turns scroll its (hidden) vertical bar.
class ContainerScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    // Empty space above the viewport, inside the frame.
    void SetTopViewportMargin(int pixels);
    int GetTopViewportMargin() const;
    // A sibling floating over the viewport that looks the same on every pixel row from
    // uniformTop (its own y) down, so vertical scrolling can move what is drawn past it.
    void SetOverlay(QWidget *pOverlay, int uniformTop);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    bool IsOverlayUniformOverViewport() const;

    QWidget *m_pOverlay = nullptr;
    int m_overlayUniformTop = 0;
};

} // namespace quilo
