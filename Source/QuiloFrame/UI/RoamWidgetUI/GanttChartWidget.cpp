#include "GanttChartWidget.h"

#include <QPainter>

namespace quilo {

namespace {
constexpr char kObjectName[] = "GanttChartWidget";
}

CGanttChartWidget::CGanttChartWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(kObjectName);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
}

CGanttChartWidget::~CGanttChartWidget() = default;

bool CGanttChartWidget::Initialize()
{
    return true;
}

CGanttChartRowWidget *CGanttChartWidget::AddRowWidget()
{
    return nullptr;
}

CGanttChartRowWidget *CGanttChartWidget::AddInvalidRowWidget()
{
    return nullptr;
}

bool CGanttChartWidget::Clear()
{
    return false;
}

bool CGanttChartWidget::Clear(CGanttChartRowWidget *pRow)
{
    Q_UNUSED(pRow)
    return false;
}

void CGanttChartWidget::OnZoomLevelChanged() {}

QSize CGanttChartWidget::sizeHint() const
{
    return QSize(0, 100);
}

void CGanttChartWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

} // namespace quilo
