// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Caption.h"

#include <QWidget>

namespace roamhost {

// The current scheme's captions along its time, from 0 to its end: a bar per caption, faded at
// its ends as it fades on screen, overlapping captions in lanes below each other, the current
// time as a line. A click on a bar picks that caption, a click elsewhere that time.
class CaptionStrip : public QWidget
{
    Q_OBJECT

public:
    explicit CaptionStrip(QWidget *parent = nullptr);

    void SetTrack(const CaptionTrack &track);
    // The scheme's end: the strip shows at least this much time.
    void SetDuration(double duration);
    void SetCurrentTime(double time);
    void SetSelected(int index);

    // The time the strip shows at its right edge.
    double Span() const;
    int TimeToX(double time) const;
    double XToTime(int x) const;
    // The bar of the caption at index, empty when there is none.
    QRect BarRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void CaptionClicked(int index);
    void TimeClicked(double time);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void Layout();

    CaptionTrack m_track;
    std::vector<int> m_lanes; // per caption
    int m_laneCount = 1;
    double m_duration = 0.0;
    double m_time = 0.0;
    int m_selected = -1;
};

} // namespace roamhost
