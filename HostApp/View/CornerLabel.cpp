// SPDX-License-Identifier: BSD-3-Clause
#include "CornerLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace roamhost {

namespace {

constexpr int kMargin = 8;  // from the view's edges
constexpr int kPadding = 6; // around the text
constexpr int kCornerRadius = 4;
const QColor kBackground(0, 0, 0, 150);
const QColor kTextColour(255, 255, 255);

} // namespace

// The parent must not be null: its event filter is installed here and its size is read later. The
// label stays hidden until SetText brings a text that is not empty.
CornerLabel::CornerLabel(QWidget *parent, Qt::Corner corner, const QString &objectName)
    : QWidget(parent), m_corner(corner)
{
    setObjectName(objectName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a filled background the view shows through outside the rounded corners.
    setAttribute(Qt::WA_NoSystemBackground);
    QFont boldFont = font();
    boldFont.setBold(true);
    setFont(boldFont);
    // A child gets no event of its own when its parent is resized, so the parent's events are
    // watched.
    parent->installEventFilter(this);
    hide();
}

void CornerLabel::SetText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setVisible(!text.isEmpty());
    // The box's size follows the text, so a right or bottom corner needs a new position too.
    PlaceInCorner();
    update();
}

QSize CornerLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(m_text) + 2 * kPadding, metrics.height() + 2 * kPadding);
}

bool CornerLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        PlaceInCorner();
    // The resize is only observed; passing it on lets the parent still handle it.
    return QWidget::eventFilter(watched, event);
}

void CornerLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBackground);
    painter.drawRoundedRect(rect(), kCornerRadius, kCornerRadius);
    painter.setPen(kTextColour);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

void CornerLabel::PlaceInCorner()
{
    const QSize size = sizeHint();
    const QSize parentSize = parentWidget()->size();
    const bool right = m_corner == Qt::TopRightCorner || m_corner == Qt::BottomRightCorner;
    const bool bottom = m_corner == Qt::BottomLeftCorner || m_corner == Qt::BottomRightCorner;
    // In a parent 800 wide, a label 112 wide goes to x = 800 - 8 - 112 = 680 on the right, or 8 on
    // the left.
    const int x = right ? parentSize.width() - kMargin - size.width() : kMargin;
    const int y = bottom ? parentSize.height() - kMargin - size.height() : kMargin;
    setGeometry(x, y, size.width(), size.height());
    raise();
}

} // namespace roamhost
