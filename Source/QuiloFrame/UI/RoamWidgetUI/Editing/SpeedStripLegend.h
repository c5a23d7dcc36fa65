// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QWidget>

namespace quilo {

// The key to the speed strip's colours: the colour ramp as the rows paint it over white, with
// km/h under its stops. Shown in the keyframe tool bar while the strip is.
class CSpeedStripLegend : public QWidget
{
    Q_OBJECT

public:
    explicit CSpeedStripLegend(QWidget *parent);
    ~CSpeedStripLegend() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Where the ramp lies, and the x of a speed on it, in the legend's coordinates.
    QRect RampRect() const;
    int RampPosition(double kilometresPerHour) const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quilo
