// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QWidget>

namespace quilo {

class CGanttChartRowWidget;

// The stack of Gantt rows under the time ruler, one row per roam scheme.
class CGanttChartWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CGanttChartWidget(QWidget *parent);
    ~CGanttChartWidget() override;

    bool Initialize();
    CGanttChartRowWidget *AddRowWidget();
    // A new row at layout position nIndex (0 to the row count), also placed there
    // among the chart's children, so that the child search keeps yielding the
    // rows top to bottom.
    CGanttChartRowWidget *InsertRowWidget(int nIndex);
    CGanttChartRowWidget *AddInvalidRowWidget();
    bool Clear();
    bool Clear(CGanttChartRowWidget *pRow);
    void OnZoomLevelChanged();
    QSize sizeHint() const override;

    // Distance from one row's top to the next: the row height and the spacing.
    static int GetRowPitch();
    // Top of the first row in the chart.
    static int GetFirstRowTop();

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quilo
