// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "CornerLabel.h"

namespace roamhost {

// The fly-through's speed in the bottom right corner of the 3D view it is a child of:
// "94.3 km/h".
class SpeedOverlay : public CornerLabel
{
    Q_OBJECT

public:
    explicit SpeedOverlay(QWidget *parent);

    // The speed in metres per second; nothing hides the overlay.
    void SetSpeed(double metresPerSecond);
    void Clear();

    // "94.3 km/h" for metres per second.
    static QString SpeedText(double metresPerSecond);
};

} // namespace roamhost
