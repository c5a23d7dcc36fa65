// SPDX-License-Identifier: BSD-3-Clause
#include "ChainageOverlay.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace drive {

namespace {

constexpr int kMargin = 8;  // from the view's edges
constexpr int kPadding = 6; // around the text
constexpr int kCornerRadius = 4;
const QColor kBackground(0, 0, 0, 150);
const QColor kTextColour(255, 255, 255);

} // namespace

ChainageOverlay::ChainageOverlay(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chainageOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    QFont boldFont = font();
    boldFont.setBold(true);
    setFont(boldFont);
    parent->installEventFilter(this);
    hide();
}

void ChainageOverlay::SetText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setVisible(!text.isEmpty());
    PlaceInCorner();
    update();
}

QSize ChainageOverlay::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(m_text) + 2 * kPadding, metrics.height() + 2 * kPadding);
}

bool ChainageOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        PlaceInCorner();
    return QWidget::eventFilter(watched, event);
}

void ChainageOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBackground);
    painter.drawRoundedRect(rect(), kCornerRadius, kCornerRadius);
    painter.setPen(kTextColour);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

void ChainageOverlay::PlaceInCorner()
{
    const QSize size = sizeHint();
    setGeometry(kMargin, parentWidget()->height() - kMargin - size.height(), size.width(),
                size.height());
    raise();
}

} // namespace drive
