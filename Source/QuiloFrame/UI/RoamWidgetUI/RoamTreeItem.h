// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QPointer>
#include <QStandardItem>

namespace quilo {

class CGanttChartRowWidget;

// A row of the scheme tree: the scheme's shown name, its stored name under
// Qt::UserRole + 1, and the Gantt row that shows its keyframes.
class CRoamTreeItem : public QStandardItem
{
public:
    CRoamTreeItem(const QString &text, CGanttChartRowWidget *pRow);
    ~CRoamTreeItem() override;

    CGanttChartRowWidget *GetGanttChartRowWidget() const;
    void SetGanttChartRowWidget(CGanttChartRowWidget *pRow);

private:
    // Guarded: the chart deletes rows on its own, and the link then reads null.
    QPointer<CGanttChartRowWidget> m_pGanttChartRowWidget;
};

} // namespace quilo
