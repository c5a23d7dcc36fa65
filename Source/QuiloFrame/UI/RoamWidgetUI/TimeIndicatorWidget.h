// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "roamwidgetui_export.h"

#include <QPointer>
#include <QWidget>

namespace quilo {

class CKeyframeWidget;

// The teal current-time marker floating over the ruler and the Gantt chart.
// Dragging it sets the current time, snapped to ruler ticks; presses that land
// on a keyframe marker under it go to that marker instead.
class ROAMWIDGETUI_EXPORT CTimeIndicatorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CTimeIndicatorWidget(QWidget *parent);
    ~CTimeIndicatorWidget() override;

    bool Initialize();
    bool UpdatePosition(QPoint position, QPoint globalPosition);
    CKeyframeWidget *GetKeyFrameWidget(const QPoint &globalPos);
    // The first pixel row from which the indicator looks the same all the way down: its line.
    // For the page only, so kept out of the library's exports.
    Q_DECL_HIDDEN static int GetUniformTop();

Q_SIGNALS:
    bool TimeChanged(double currentTime, bool isRebuild = false);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QPoint m_lastGlobalPos;
    QPointer<CKeyframeWidget> m_pKeyframeWidget;
};

} // namespace quilo
