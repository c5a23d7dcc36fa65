// SPDX-License-Identifier: BSD-3-Clause
#include "SpeedStripLegend.h"

#include "KeyframeTiming.h"

#include <QPainter>

#include <cmath>

namespace quilo {

namespace {
// Draws a small key for the speed strip: the unit, a colour ramp and speed labels below it. The
// size hint, the ramp's place and the painting all measure with the same reduced font, so they
// have to change together or the labels no longer fit the widget. Speeds are laid out in km/h and
// turned back into metres per second to look up a colour.
constexpr char kObjectName[] = "SpeedStripLegend";
constexpr double kKilometresPerHourPerMetrePerSecond = 3.6;
constexpr int kRampWidth = 240; // pixels: 40 per 20 km/h
constexpr int kRampHeight = 6;
constexpr int kGap = 4;      // between the unit and the ramp, and at the right end
constexpr int kLeading = 12; // apart from the buttons before it
constexpr qreal kLabelScale = 0.85;

QFont LabelFont(const QFont &font)
{
    QFont small = font;
    // A font sized in pixels reports a point size of -1, so its pixel size is scaled instead, and
    // kept at 1 or more because Qt rejects zero.
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * kLabelScale);
    else
        small.setPixelSize(std::max(1, int(std::lround(small.pixelSize() * kLabelScale))));
    return small;
}

QString UnitText()
{
    return QStringLiteral("km/h");
}

// The ramp starts past the unit and half the first label, which is centred on the ramp's start.
int RampLeft(const QFontMetrics &metrics)
{
    return kLeading + metrics.horizontalAdvance(UnitText()) + kGap
           + metrics.horizontalAdvance(QStringLiteral("0"));
}
} // namespace

CSpeedStripLegend::CSpeedStripLegend(QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(kObjectName));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(tr("Speed strip legend"));
    setToolTip(tr("Speed strip: the eye's speed between two keyframes, in km/h"));
}

CSpeedStripLegend::~CSpeedStripLegend() = default;

QSize CSpeedStripLegend::sizeHint() const
{
    const QFontMetrics metrics(LabelFont(font()));
    // The last label is centred on the ramp's right end, so half of it sticks out and needs room.
    const int last = metrics.horizontalAdvance(QStringLiteral("120"));
    return QSize(RampLeft(metrics) + kRampWidth + last / 2 + kGap,
                 kRampHeight + 1 + metrics.height());
}

QSize CSpeedStripLegend::minimumSizeHint() const
{
    return sizeHint();
}

QRect CSpeedStripLegend::RampRect() const
{
    const QFontMetrics metrics(LabelFont(font()));
    // Centres ramp and labels as one block; in a widget too low for them the ramp stays at the top
    // edge instead of starting above it.
    const int top = (height() - (kRampHeight + 1 + metrics.height())) / 2;
    return QRect(RampLeft(metrics), std::max(0, top), kRampWidth, kRampHeight);
}

int CSpeedStripLegend::RampPosition(double kilometresPerHour) const
{
    const QRect ramp = RampRect();
    const double fastest = kSpeedStripFastest * kKilometresPerHourPerMetrePerSecond;
    // Divides by the last pixel's offset, 239, so that the fastest speed falls on the ramp rather
    // than just past it. If the fastest is 120 km/h, 30 gives 59.75 and lands 60 pixels from the
    // left.
    return ramp.left() + int(std::lround(kilometresPerHour / fastest * (ramp.width() - 1)));
}

void CSpeedStripLegend::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    const QRect ramp = RampRect();
    const QFont labelFont = LabelFont(font());
    const QFontMetrics metrics(labelFont);
    painter.setFont(labelFont);
    painter.setPen(palette().color(QPalette::WindowText));
    // The box spans the height of ramp and labels together, so the unit is centred beside both.
    painter.drawText(QRect(kLeading, ramp.top(), ramp.left() - kGap - kLeading,
                           ramp.height() + 1 + metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, UnitText());

    // Over the rows' white, as the strip shows.
    painter.fillRect(ramp, Qt::white);
    const double fastest = kSpeedStripFastest * kKilometresPerHourPerMetrePerSecond;
    for (int x = 0; x < ramp.width(); ++x) {
        // The inverse of RampPosition: column 0 is standstill and the last column the fastest
        // speed, so colours and labels agree.
        const double kilometresPerHour = fastest * x / (ramp.width() - 1);
        painter.fillRect(QRect(ramp.left() + x, ramp.top(), 1, ramp.height()),
                         SpeedStripColour(kilometresPerHour / kKilometresPerHourPerMetrePerSecond));
    }

    const int labelTop = ramp.bottom() + 1;
    for (const auto &stop : SpeedStripLegend()) {
        const int x = RampPosition(stop.first);
        const QString label = QString::number(stop.first, 'f', 0);
        const int width = metrics.horizontalAdvance(label);
        // One spare pixel on either side keeps the halved width, which rounds down, from clipping
        // the label.
        painter.drawText(QRect(x - width / 2 - 1, labelTop, width + 2, metrics.height()),
                         Qt::AlignCenter, label);
    }
}

} // namespace quilo
