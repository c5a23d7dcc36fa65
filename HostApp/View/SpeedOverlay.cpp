// SPDX-License-Identifier: BSD-3-Clause
#include "SpeedOverlay.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace roamhost {

namespace {

constexpr int kMargin = 8;  // from the view's edges
constexpr int kPadding = 6; // around the text
constexpr int kCornerRadius = 4;
constexpr double kKilometresPerHourPerMetrePerSecond = 3.6;
constexpr char kObjectName[] = "speedOverlay";
const QColor kBackground(0, 0, 0, 150);
const QColor kTextColour(255, 255, 255);

} // namespace

SpeedOverlay::SpeedOverlay(QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(kObjectName));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    QFont boldFont = font();
    boldFont.setBold(true);
    setFont(boldFont);
    parent->installEventFilter(this);
    hide();
}

QString SpeedOverlay::SpeedText(double metresPerSecond)
{
    const double kmh = std::isfinite(metresPerSecond)
                           ? std::abs(metresPerSecond) * kKilometresPerHourPerMetrePerSecond
                           : 0.0;
    return tr("%1 km/h").arg(kmh, 0, 'f', 1);
}

void SpeedOverlay::SetSpeed(double metresPerSecond)
{
    SetText(SpeedText(metresPerSecond));
}

void SpeedOverlay::Clear()
{
    SetText(QString());
}

void SpeedOverlay::SetText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setVisible(!text.isEmpty());
    PlaceInCorner();
    update();
}

QSize SpeedOverlay::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(m_text) + 2 * kPadding, metrics.height() + 2 * kPadding);
}

bool SpeedOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        PlaceInCorner();
    return QWidget::eventFilter(watched, event);
}

void SpeedOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBackground);
    painter.drawRoundedRect(rect(), kCornerRadius, kCornerRadius);
    painter.setPen(kTextColour);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

void SpeedOverlay::PlaceInCorner()
{
    const QSize size = sizeHint();
    const QSize parentSize = parentWidget()->size();
    setGeometry(parentSize.width() - kMargin - size.width(),
                parentSize.height() - kMargin - size.height(), size.width(), size.height());
    raise();
}

} // namespace roamhost
