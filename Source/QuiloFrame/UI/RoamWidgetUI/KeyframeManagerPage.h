// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "ContainerScrollArea.h"
#include "ContainerScrollBar.h"
#include "roamwidgetui_export.h"

#include <QFrame>

// Declares the page that keeps the ruler strip and the Gantt chart at one width and one horizontal
// scroll position. Initialize creates the child widgets; until then their pointers are null and
// the methods that need them do nothing or return early. A new zoom or time becomes a content
// pixel, which may scroll the chart, and the chart's scroll bar then moves the strip and the
// indicator.
class QScrollArea;

namespace quilo {

class CGanttChartWidget;
class CKeyframeToolsWidget;
class CPlayerWidget;
class CTimeIndicatorWidget;
class CTimelineWidget;

// Right page of the roam panel: player bar, time ruler, Gantt chart and
// keyframe tools, with the current-time indicator floating above them. Holds
// the zoom level and the current time.
class ROAMWIDGETUI_EXPORT CKeyframeManagerPage : public QFrame
{
    Q_OBJECT

public:
    explicit CKeyframeManagerPage(QWidget *parent);
    ~CKeyframeManagerPage() override;

    bool Initialize();
    float GetZoomLevel() const;
    void SetZoomLevel(float zoom);
    double GetCurrentTime() const;
    void SetCurrentTime(double time);
    // True means it scrolled, and the scroll bar's slot has then already moved the indicator; on
    // false the caller has to call UpdateTimeIndicatorPosition itself.
    bool EnsureCurrentTimeVisible();
    bool UpdateTimeIndicatorPosition();
    void UpdateTimeIndicatorHeight();
    void ExtendTimelineWidth(int pixels);
    void ExtendTimelineIfNearEnd(const QPoint &globalPos);
    // Adds the horizontal scroll value to the page x: with the chart scrolled to 300, a point 50
    // pixels into the page gives 350.
    QPoint MapFromGlobalToContent(const QPoint &globalPos) const;
    QPoint MapToTimeline(const QPoint &pagePos) const;
    CGanttChartWidget *GetGanttChartWidget() const;
    CKeyframeToolsWidget *GetKeyframeToolsWidget() const;
    // For the module's own navigation; no host needs them.
    Q_DECL_HIDDEN CPlayerWidget *GetPlayerWidget() const;
    Q_DECL_HIDDEN CTimelineWidget *GetTimelineWidget() const;
    Q_DECL_HIDDEN ContainerScrollArea *GetGanttChartScrollArea() const;

Q_SIGNALS:
    void OnKeyframeVerticalScrollBarValueChanged(int valueRange, int value);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void HorizontalScrollBarValueChanged(int value);
    void HorizontalScrollBarVisibilityChanged(bool value);
    void VerticalScrollBarValueChanged(int value);

private:
    Q_DECL_HIDDEN void WidenTimelineToView();

    CPlayerWidget *m_pPlayerWidget = nullptr;
    QScrollArea *m_pTimelineScrollArea = nullptr;
    CTimelineWidget *m_pTimelineWidget = nullptr;
    ContainerScrollArea *m_pGanttChartScrollArea = nullptr;
    CGanttChartWidget *m_pGanttChartWidget = nullptr;
    CTimeIndicatorWidget *m_pTimeIndicatorWidget = nullptr;
    CKeyframeToolsWidget *m_pKeyframeToolsWidget = nullptr;
    // SetZoomLevel refuses NaN and values outside 0.125 to 8, so this is never zero when it
    // divides the next zoom.
    float m_zoomLevel = 1.0f;
    double m_currentTime = 0.0;
};

} // namespace quilo
