// SPDX-License-Identifier: BSD-3-Clause
#include "SpeedOverlay.h"

#include <cmath>

namespace roamhost {

namespace {

// Converts a speed in metres per second to the text of a corner label, which SetSpeed replaces and
// Clear empties.
constexpr double kKilometresPerHourPerMetrePerSecond = 3.6;

} // namespace

SpeedOverlay::SpeedOverlay(QWidget *parent)
    : CornerLabel(parent, Qt::BottomRightCorner, QStringLiteral("speedOverlay"))
{}

QString SpeedOverlay::SpeedText(double metresPerSecond)
{
    // The sign is dropped, so driving backwards reads the same; NaN and infinity show as 0.0. 26.2
    // m/s becomes 94.3.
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

} // namespace roamhost
