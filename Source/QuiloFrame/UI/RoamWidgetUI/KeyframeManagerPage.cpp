#include "KeyframeManagerPage.h"

#include "GanttChartWidget.h"
#include "KeyframeToolsWidget.h"

#include <pelta/ChildCreation.h>

#include <QCoreApplication>
#include <QWheelEvent>
#include <QVBoxLayout>

// Minimal page: zoom level, current time and the Gantt chart; the ruler, the
// player bar and the indicator come with the timeline editor.
namespace quilo {

namespace {
constexpr char kObjectName[] = "KeyframeManagerPage";
}

void ContainerScrollArea::wheelEvent(QWheelEvent *event)
{
    if (QScrollBar *bar = verticalScrollBar())
        QCoreApplication::sendEvent(bar, event);
}

void ContainerScrollBar::showEvent(QShowEvent *event)
{
    QScrollBar::showEvent(event);
    emit visibilityChanged(true);
}

void ContainerScrollBar::hideEvent(QHideEvent *event)
{
    QScrollBar::hideEvent(event);
    emit visibilityChanged(false);
}

CKeyframeManagerPage::CKeyframeManagerPage(QWidget *parent) : QFrame(parent)
{
    setObjectName(kObjectName);
}

CKeyframeManagerPage::~CKeyframeManagerPage() = default;

bool CKeyframeManagerPage::Initialize()
{
    m_pGanttChartWidget = PELTA_NEW_CHILD(CGanttChartWidget, this);
    if (!m_pGanttChartWidget) {
        PELTA_DEBUG_WARN(L"m_pGanttChartWidget为空");
        return false;
    }
    m_pGanttChartWidget->Initialize();
    m_pKeyframeToolsWidget = PELTA_NEW_CHILD(CKeyframeToolsWidget, this);
    if (!m_pKeyframeToolsWidget) {
        PELTA_DEBUG_WARN(L"m_pKeyframeToolsWidget为空");
        return false;
    }
    m_pKeyframeToolsWidget->Initialize();
    auto *pVBoxLayout = PELTA_NEW_CHILD(QVBoxLayout, this);
    if (!pVBoxLayout) {
        PELTA_DEBUG_WARN(L"pVBoxLayout为空");
        return false;
    }
    pVBoxLayout->setContentsMargins(0, 0, 0, 0);
    pVBoxLayout->setSpacing(0);
    pVBoxLayout->addWidget(m_pGanttChartWidget);
    pVBoxLayout->addWidget(m_pKeyframeToolsWidget);
    setLayout(pVBoxLayout);
    return true;
}

float CKeyframeManagerPage::GetZoomLevel() const
{
    return m_zoomLevel;
}

void CKeyframeManagerPage::SetZoomLevel(float zoom)
{
    if (double(zoom) > 8.0 || double(zoom) < 0.125)
        return;
    m_zoomLevel = zoom;
}

double CKeyframeManagerPage::GetCurrentTime() const
{
    return m_currentTime;
}

void CKeyframeManagerPage::SetCurrentTime(double time)
{
    m_currentTime = time;
}

bool CKeyframeManagerPage::EnsureCurrentTimeVisible()
{
    return false;
}

bool CKeyframeManagerPage::UpdateTimeIndicatorPosition()
{
    return true;
}

void CKeyframeManagerPage::UpdateTimeIndicatorHeight() {}

void CKeyframeManagerPage::ExtendTimelineWidth(int pixels)
{
    Q_UNUSED(pixels)
}

void CKeyframeManagerPage::ExtendTimelineIfNearEnd(const QPoint &globalPos)
{
    Q_UNUSED(globalPos)
}

QPoint CKeyframeManagerPage::MapFromGlobalToContent(const QPoint &globalPos) const
{
    return mapFromGlobal(globalPos);
}

QPoint CKeyframeManagerPage::MapToTimeline(const QPoint &pagePos) const
{
    return pagePos;
}

CGanttChartWidget *CKeyframeManagerPage::GetGanttChartWidget() const
{
    return m_pGanttChartWidget;
}

CKeyframeToolsWidget *CKeyframeManagerPage::GetKeyframeToolsWidget() const
{
    return m_pKeyframeToolsWidget;
}

void CKeyframeManagerPage::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
}

bool CKeyframeManagerPage::eventFilter(QObject *watched, QEvent *event)
{
    return QFrame::eventFilter(watched, event);
}

void CKeyframeManagerPage::HorizontalScrollBarValueChanged(int value)
{
    Q_UNUSED(value)
}

void CKeyframeManagerPage::HorizontalScrollBarVisibilityChanged(bool value)
{
    Q_UNUSED(value)
}

void CKeyframeManagerPage::VerticalScrollBarValueChanged(int value)
{
    Q_UNUSED(value)
}

} // namespace quilo
