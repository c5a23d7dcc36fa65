// SPDX-License-Identifier: BSD-3-Clause
#include "GanttChartWidget.h"

#include "GanttChartRowWidget.h"

#include <pelta/ChildCreation.h>
#include <pelta/DebugMessageMgr.h>

#include <QPainter>
#include <QVBoxLayout>

namespace quilo {

namespace {
constexpr char kObjectName[] = "GanttChartWidget";
constexpr QSize kSizeHint(0, 100);
constexpr int kTopMargin = 1;
constexpr int kRowSpacing = 1;
constexpr int kRowHeight = 18; // the fixed height of a CGanttChartRowWidget
constexpr Qt::GlobalColor kBackgroundColor = Qt::white;

// A row hidden first takes its markers out of view at once; deleted while shown, each
// marker would be hidden, clipped and repainted around on its own.
void DeleteRow(CGanttChartRowWidget *pRow)
{
    pRow->hide();
    delete pRow;
}
} // namespace

CGanttChartWidget::CGanttChartWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(kObjectName));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
}

CGanttChartWidget::~CGanttChartWidget() = default;

bool CGanttChartWidget::Initialize()
{
    delete layout();
    auto *pLayout = PELTA_NEW_CHILD(QVBoxLayout, this);
    if (!pLayout)
        return false;
    pLayout->setAlignment(Qt::AlignTop);
    pLayout->setContentsMargins(0, kTopMargin, 0, 0);
    pLayout->setSpacing(kRowSpacing);
    setLayout(pLayout);
    setAccessibleName(tr("关键帧甘特图"));
    // paintEvent fills every pixel, so scrolling can move what is drawn instead of redrawing it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    return true;
}

CGanttChartRowWidget *CGanttChartWidget::AddRowWidget()
{
    auto *pRow = PELTA_NEW_CHILD(CGanttChartRowWidget, this, 0u);
    if (!pRow) {
        PELTA_DEBUG_WARN(L"pRow为空");
        return nullptr;
    }
    pRow->Initialize();
    auto *pLayout = qobject_cast<QBoxLayout *>(layout());
    if (!pLayout) {
        PELTA_DEBUG_WARN(L"pLayout为空");
        return nullptr;
    }
    pLayout->addWidget(pRow, 0);
    return pRow;
}

CGanttChartRowWidget *CGanttChartWidget::InsertRowWidget(int nIndex)
{
    const QList<CGanttChartRowWidget *> rows = findChildren<CGanttChartRowWidget *>();
    if (nIndex < 0 || nIndex > rows.size()) {
        PELTA_DEBUG_WARN(L"Invalid parameter");
        return nullptr;
    }
    auto *pLayout = qobject_cast<QBoxLayout *>(layout());
    if (!pLayout) {
        PELTA_DEBUG_WARN(L"pLayout为空");
        return nullptr;
    }
    auto *pRow = PELTA_NEW_CHILD(CGanttChartRowWidget, this, 0u);
    if (!pRow) {
        PELTA_DEBUG_WARN(L"pRow为空");
        return nullptr;
    }
    pRow->Initialize();
    // The rows are the layout's only items, so row positions are item positions.
    pLayout->insertWidget(nIndex, pRow, 0);
    // Children are kept in stacking order: stacking the row under the one it
    // precedes moves it there in the child list as well.
    if (nIndex < rows.size())
        pRow->stackUnder(rows[nIndex]);
    return pRow;
}

CGanttChartRowWidget *CGanttChartWidget::AddInvalidRowWidget()
{
    CGanttChartRowWidget *pRow = AddRowWidget();
    if (!pRow) {
        PELTA_DEBUG_WARN(L"pRow为空。");
        return nullptr;
    }
    pRow->SetFlags(GanttRowFlag::Invalid);
    return pRow;
}

bool CGanttChartWidget::Clear()
{
    QLayout *pLayout = layout();
    if (!pLayout) {
        PELTA_DEBUG_WARN(L"pLayout为空");
        return false;
    }
    const QList<CGanttChartRowWidget *> rows = findChildren<CGanttChartRowWidget *>();
    for (CGanttChartRowWidget *pRowWidget : rows) {
        if (!pRowWidget) {
            PELTA_DEBUG_WARN(L"pRowWidget为空");
            continue;
        }
        pLayout->removeWidget(pRowWidget);
        DeleteRow(pRowWidget);
    }
    return true;
}

bool CGanttChartWidget::Clear(CGanttChartRowWidget *pRow)
{
    if (!pRow)
        return false;
    QLayout *pLayout = layout();
    if (!pLayout) {
        PELTA_DEBUG_WARN(L"pLayout为空");
        return false;
    }
    pLayout->removeWidget(pRow);
    DeleteRow(pRow);
    return true;
}

void CGanttChartWidget::OnZoomLevelChanged()
{
    const QList<CGanttChartRowWidget *> rows = findChildren<CGanttChartRowWidget *>();
    for (CGanttChartRowWidget *pRowWidget : rows) {
        if (!pRowWidget) {
            PELTA_DEBUG_WARN(L"pRowWidget为空");
            continue;
        }
        pRowWidget->OnZoomLevelChanged();
    }
}

QSize CGanttChartWidget::sizeHint() const
{
    return kSizeHint;
}

int CGanttChartWidget::GetRowPitch()
{
    return kRowHeight + kRowSpacing;
}

int CGanttChartWidget::GetFirstRowTop()
{
    return kTopMargin;
}

void CGanttChartWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), kBackgroundColor);
}

} // namespace quilo
