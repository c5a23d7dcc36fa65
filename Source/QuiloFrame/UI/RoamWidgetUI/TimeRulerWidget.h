// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QWidget>

namespace quilo {

// The painted time ruler: ticks and time labels for the page's zoom level,
// one tick every tickSpacing pixels from content position 0.
class CTimeRulerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CTimeRulerWidget(QWidget *parent);
    ~CTimeRulerWidget() override;

    // Labels past an hour in hours, "2:29:40", instead of minutes, "149:40"; off until a host
    // turns it on, for every ruler of the process.
    static void SetLongTimeLabels(bool enabled);
    static bool AreLongTimeLabelsEnabled();

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quilo
