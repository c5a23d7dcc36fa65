// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QColor>
#include <QPoint>
#include <QUuid>
#include <QWidget>

namespace quilo {

// The diamond marker of one keyframe on a Gantt row, centred on its time.
class CKeyframeWidget : public QWidget
{
    Q_OBJECT

public:
    CKeyframeWidget(QWidget *parent, QUuid id, quint32 kind, bool flag);
    ~CKeyframeWidget() override;

    void SetTime(double time);
    double GetTime() const;
    QUuid GetId() const;
    void UpdatePosition();
    // The editing hooks: they ask the roam panel that contains the marker.
    void OnTimeChanged(double time);
    void OnTimeChanged(double time, bool flag);
    void OnDeletePressed();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The row re-places all its markers at the zoom level it looked up once.
    friend class CGanttChartRowWidget;
    void UpdatePosition(float zoomLevel);
    void ShowTimeToolTip(const QPoint &globalPos, double time);
    void ShowDragToolTip(const QPoint &globalPos);

    QPoint m_lastGlobalPos;
    QUuid m_uuid;
    double m_time = 0.0;
    quint32 m_state = 0; // 0 normal, 1 selected
    quint32 m_kind = 0;
    QColor m_color;
    bool m_timeChangedFlag = false;
};

} // namespace quilo
