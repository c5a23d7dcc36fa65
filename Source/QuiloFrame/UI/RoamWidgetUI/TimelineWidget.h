// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QWidget>

namespace quilo {

class CTimeRulerWidget;

// The one-line strip above the Gantt chart that holds the time ruler; the page
// keeps it as wide as the chart and scrolls it in step.
class CTimelineWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CTimelineWidget(QWidget *parent);
    ~CTimelineWidget() override;

    bool Initialize();
    void OnZoomLevelChanged();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CTimeRulerWidget *m_pTimeRulerWidget = nullptr;
};

} // namespace quilo
