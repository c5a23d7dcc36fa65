// SPDX-License-Identifier: BSD-3-Clause
#include "CaptionStrip.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace roamhost {

namespace {
// Draws a caption track as bars along a time axis and reports clicks as signals. SetTrack copies
// the track and has Layout give each caption a lane; BarRect then turns lane and times into the
// rectangle that both painting and clicking use, so the two agree. A click changes no state here:
// whoever receives the signal calls SetSelected. That index is checked against the current track,
// so SetTrack has to come first.
constexpr int kMargin = 6;       // px either side of the time axis
constexpr int kLaneHeight = 18;  // px
constexpr int kLaneGap = 2;      // px
constexpr int kMaxLanes = 4;     // further overlaps share the last lane
// Keeps Span above zero, which TimeToX divides by.
constexpr double kMinSpan = 1.0; // s
constexpr int kPreferredWidth = 400;
const QColor kBackground(40, 44, 52);
const QColor kBarColour(82, 145, 221);
const QColor kSelectedColour(255, 214, 0);
const QColor kTextColour(255, 255, 255);
const QColor kTimeColour(230, 60, 60);
} // namespace

CaptionStrip::CaptionStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("captionStrip"));
    // Fixed in height, so the strip is as tall as sizeHint asks for its lanes.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CaptionStrip::SetTrack(const CaptionTrack &track)
{
    m_track = track;
    if (m_selected >= int(m_track.size()))
        m_selected = -1;
    Layout();
    // After Layout, because the size hints depend on the lane count it has just set.
    updateGeometry();
    update();
}

void CaptionStrip::SetDuration(double duration)
{
    // NaN and infinity count as 0, and Span then falls back on the captions or kMinSpan.
    m_duration = std::isfinite(duration) ? std::max(0.0, duration) : 0.0;
    update();
}

void CaptionStrip::SetCurrentTime(double time)
{
    if (time == m_time)
        return;
    m_time = time;
    update();
}

void CaptionStrip::SetSelected(int index)
{
    m_selected = index >= 0 && index < int(m_track.size()) ? index : -1;
    update();
}

// Each caption in the first lane free at its start (the track is sorted by start).
void CaptionStrip::Layout()
{
    m_lanes.assign(m_track.size(), 0);
    std::vector<double> laneEnds;
    for (size_t i = 0; i < m_track.size(); ++i) {
        int lane = 0;
        // An end equal to the start leaves the lane free: captions 0 to 4, 2 to 6 and 4 to 5 get
        // lanes 0, 1 and 0.
        while (lane < int(laneEnds.size()) && laneEnds[lane] > m_track[i].start)
            ++lane;
        // With all four lanes taken the search ends at 4, which becomes 3, the shared last lane.
        lane = std::min(lane, kMaxLanes - 1);
        if (lane >= int(laneEnds.size()))
            laneEnds.push_back(m_track[i].end);
        else
            laneEnds[lane] = std::max(laneEnds[lane], m_track[i].end);
        m_lanes[i] = lane;
    }
    // An empty track keeps the height of one lane.
    m_laneCount = std::max(1, int(laneEnds.size()));
}

double CaptionStrip::Span() const
{
    double span = std::max(m_duration, kMinSpan);
    // Captions running past the scheme's end still fit on the axis.
    for (const Caption &caption : m_track)
        span = std::max(span, caption.end);
    return span;
}

int CaptionStrip::TimeToX(double time) const
{
    const int width = std::max(1, this->width() - 2 * kMargin);
    // 412 px wide with a span of 10 s leaves 400 px of axis, so 5 s lies at 6 + 200 = 206.
    return kMargin + int(std::lround(time / Span() * width));
}

double CaptionStrip::XToTime(int x) const
{
    const int width = std::max(1, this->width() - 2 * kMargin);
    // Points in the margins give the nearest end of the axis.
    return std::clamp(double(x - kMargin) / width * Span(), 0.0, Span());
}

QRect CaptionStrip::BarRect(int index) const
{
    if (index < 0 || index >= int(m_track.size()))
        return QRect();
    const Caption &caption = m_track[index];
    const int left = TimeToX(caption.start);
    // At least 2 px wide, so that a very short caption can still be seen and clicked.
    const int right = std::max(left + 2, TimeToX(caption.end));
    const int top = kLaneGap + m_lanes[index] * (kLaneHeight + kLaneGap);
    return QRect(left, top, right - left, kLaneHeight);
}

QSize CaptionStrip::sizeHint() const
{
    return QSize(kPreferredWidth, minimumSizeHint().height());
}

QSize CaptionStrip::minimumSizeHint() const
{
    // One lane makes 22 px, two make 42.
    return QSize(4 * kMargin, kLaneGap + m_laneCount * (kLaneHeight + kLaneGap));
}

void CaptionStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    for (int i = 0; i < int(m_track.size()); ++i) {
        const Caption &caption = m_track[i];
        const QRect bar = BarRect(i);
        // Opaque where the caption is fully shown, clear at its ends as far as it fades.
        QLinearGradient gradient(bar.left(), 0, bar.right() + 1, 0);
        const double length = caption.end - caption.start;
        // The fade as a share of the bar: 1 s of a 4 s caption is 0.25, so the bar is opaque from
        // 0.25 to 0.75. A length of zero is not divided by.
        const double fade = length > 0 ? FadeLength(caption) / length : 0.0;
        QColor clear = kBarColour;
        clear.setAlpha(40);
        gradient.setColorAt(0.0, fade > 0 ? clear : kBarColour);
        gradient.setColorAt(std::clamp(fade, 0.0, 0.5), kBarColour);
        gradient.setColorAt(std::clamp(1.0 - fade, 0.5, 1.0), kBarColour);
        gradient.setColorAt(1.0, fade > 0 ? clear : kBarColour);
        painter.fillRect(bar, gradient);
        if (i == m_selected) {
            painter.setPen(QPen(kSelectedColour, 2));
            painter.setBrush(Qt::NoBrush);
            // Drawn inwards, so that the 2 px outline stays within the bar.
            painter.drawRect(bar.adjusted(1, 1, -1, -1));
        }
        painter.setPen(kTextColour);
        const QRect textRect = bar.adjusted(4, 0, -4, 0);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(caption.text.simplified(), Qt::ElideRight,
                                                          textRect.width()));
    }
    // Painted last, so that the time line runs over the bars.
    painter.setPen(QPen(kTimeColour, 1));
    const int x = TimeToX(m_time);
    painter.drawLine(x, 0, x, height());
}

void CaptionStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->pos();
    // Backwards through the paint order, so that where bars overlap in the last lane the one on
    // top is picked.
    for (int i = int(m_track.size()) - 1; i >= 0; --i) {
        if (BarRect(i).contains(at)) {
            emit CaptionClicked(i);
            return;
        }
    }
    emit TimeClicked(XToTime(at.x()));
}

} // namespace roamhost
