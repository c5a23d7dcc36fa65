// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Sight/SightProfile.h"

#include <QPixmap>
#include <QWidget>

#include <vector>

namespace sight {

// The sight distance profile of a drive, painted: chainage across, the available and the
// required distance and the road's vertical profile over it, short and marginal stretches
// shaded, and a line at the chainage of the current time. Pressing or dragging on the plot
// asks for the time at which the eye passes the chainage under the cursor.
class SightPlot : public QWidget
{
    Q_OBJECT

public:
    explicit SightPlot(QWidget *parent = nullptr);

    // The profile and the road's elevation at each sample's chainage (may be empty: no
    // vertical profile drawn). Replaces the message.
    void SetProfile(const SightProfile &profile, std::vector<double> elevations);
    // No profile: text says why (being computed, no road) in its place.
    void SetMessage(const QString &text);
    bool HasProfile() const { return !m_profile.samples.empty(); }
    const SightProfile &Profile() const { return m_profile; }
    QString Message() const { return m_message; }

    void SetCurrentTime(double time);

    // Where the plot's chainage axis runs, and the pixel column of a chainage on it.
    QRectF PlotArea() const;
    double ChainageAt(double x) const;
    double ChainageX(double chainage) const;

    // What a tool tip at x says: the chainage, both distances and what hides the object.
    QString ToolTipAt(double x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void TimeRequested(double time);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void RequestTimeAt(double x);
    const SightSample *NearestSample(double x) const;
    void PaintPlot(QPainter &painter) const;
    int CurrentX() const;

    SightProfile m_profile;
    std::vector<double> m_elevations;
    double m_lowChainage = 0.0;
    double m_highChainage = 1.0;
    double m_topDistance = 1.0;
    QString m_message;
    double m_currentTime = 0.0;
    QPixmap m_cache; // the plot without the current-time line
};

} // namespace sight
