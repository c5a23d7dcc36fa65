// SPDX-License-Identifier: BSD-3-Clause
#include "FlatButton.h"

#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace quilo {

namespace {
// Inside the button's edge, where the styles draw a focus frame on other buttons.
constexpr int kFocusFrameInset = 1;
} // namespace

CFlatButton::CFlatButton(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
}

CFlatButton::~CFlatButton() = default;

void CFlatButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    // As the styles decide for their own frames: only once the keyboard has moved the focus
    // in this window, so that a click leaves no frame behind.
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect =
        rect().adjusted(kFocusFrameInset, kFocusFrameInset, -kFocusFrameInset, -kFocusFrameInset);
    option.backgroundColor = palette().color(QPalette::Button);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

} // namespace quilo
