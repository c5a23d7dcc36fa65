// SPDX-License-Identifier: BSD-3-Clause
#include "RoamTreeItem.h"

#include "GanttChartRowWidget.h"

namespace quilo {

CRoamTreeItem::CRoamTreeItem(const QString &text, CGanttChartRowWidget *pRow)
    : QStandardItem(text), m_pGanttChartRowWidget(pRow)
{}

CRoamTreeItem::~CRoamTreeItem()
{
    // The row outlives its item when the tree row is removed first.
    if (m_pGanttChartRowWidget && m_pGanttChartRowWidget->m_pRoamTreeItem == this)
        m_pGanttChartRowWidget->m_pRoamTreeItem = nullptr;
}

CGanttChartRowWidget *CRoamTreeItem::GetGanttChartRowWidget() const
{
    return m_pGanttChartRowWidget;
}

void CRoamTreeItem::SetGanttChartRowWidget(CGanttChartRowWidget *pRow)
{
    m_pGanttChartRowWidget = pRow;
}

} // namespace quilo
