// SPDX-License-Identifier: BSD-3-Clause
#include "TimeIndicatorWidget.h"

#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "Navigation/TimeScale.h"
#include "RoamWidgetUtils.h"

#include <pelta/Constants.h>
#include <pelta/DebugMessageMgr.h>
#include <pelta/MathUtils.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

namespace quilo {

namespace {
constexpr char kObjectName[] = "TimeIndicatorWidget";
constexpr int kWidth = 20;
constexpr QColor kColor(26, 181, 155, 255);
constexpr qreal kTriangleHeight = 12;
constexpr qreal kLineTop = 24; // below the ruler strip
constexpr qreal kLineWidth = 2;
constexpr double kLatestTimeTolerance = 0.01;

// Markers scrolled out of the Gantt chart's view still lie, unseen, under the
// ruler strip or the scroll bar; only a point inside the view can hit one.
bool IsInGanttView(const CKeyframeManagerPage *pKeyframeManagerPage, const QPoint &globalPos)
{
    const CGanttChartWidget *pGanttChart = pKeyframeManagerPage->GetGanttChartWidget();
    const QWidget *pView = pGanttChart ? pGanttChart->parentWidget() : nullptr;
    return !pView || pView->rect().contains(pView->mapFromGlobal(globalPos));
}

// Both bounds inclusive: one pixel past the right or bottom edge still hits.
bool Hits(const QWidget *pMarker, const QPoint &local)
{
    return local.y() >= 0 && local.y() <= pMarker->height() && local.x() >= 0
           && local.x() <= pMarker->width();
}

// The first marker under the point among children (of parent, where the point is local)
// and their descendants, in the order findChildren lists them.
CKeyframeWidget *HitAmong(const QObjectList &children, const QWidget *pParent, const QPoint &local,
                          const QPoint &globalPos)
{
    for (QObject *pChild : children) {
        if (auto *pMarker = qobject_cast<CKeyframeWidget *>(pChild)) {
            const QPoint inMarker = pMarker->parentWidget() == pParent && !pMarker->isWindow()
                                        ? local - pMarker->pos()
                                        : pMarker->mapFromGlobal(globalPos);
            if (Hits(pMarker, inMarker))
                return pMarker;
        }
        if (!pChild->children().isEmpty()) {
            if (CKeyframeWidget *pHit = HitAmong(pChild->children(), nullptr, local, globalPos))
                return pHit;
        }
    }
    return nullptr;
}
// The first marker under the point in the order GetAllKeyFrameWidget lists them: the rows
// below pObject as findChildren finds them, each row's markers as findChildren finds them.
// A row answers from its index where it can; mapping the point into every marker would walk
// its parents every time.
CKeyframeWidget *HitInRows(const QObject *pObject, const QPoint &globalPos)
{
    for (QObject *pChild : pObject->children()) {
        if (auto *pRow = qobject_cast<CGanttChartRowWidget *>(pChild)) {
            const QPoint local = pRow->mapFromGlobal(globalPos);
            CKeyframeWidget *pHit = nullptr;
            if (pRow->FindMarkerAt(local, pHit)) {
                // Its children are plain markers and leaves: no rows below it.
                if (pHit)
                    return pHit;
                continue;
            }
            if ((pHit = HitAmong(pRow->children(), pRow, local, globalPos)))
                return pHit;
        }
        if (CKeyframeWidget *pHit = HitInRows(pChild, globalPos))
            return pHit;
    }
    return nullptr;
}
} // namespace

CTimeIndicatorWidget::CTimeIndicatorWidget(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(Qt::WindowStaysOnTopHint);
    setObjectName(QLatin1String(kObjectName));
    setFixedWidth(kWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

CTimeIndicatorWidget::~CTimeIndicatorWidget() = default;

bool CTimeIndicatorWidget::Initialize()
{
    return true;
}

bool CTimeIndicatorWidget::UpdatePosition(QPoint position, QPoint globalPosition)
{
    m_lastGlobalPos = globalPosition;
    move(position.x() - width() / 2, position.y());
    return true;
}

CKeyframeWidget *CTimeIndicatorWidget::GetKeyFrameWidget(const QPoint &globalPos)
{
    CKeyframeManagerPage *pKeyframeManagerPage = RoamWidgetUtils::GetKeyframeManagerPage(this);
    if (!pKeyframeManagerPage) {
        PELTA_DEBUG_WARN(L"pKeyframeManagerPage为空");
        return nullptr;
    }
    if (!IsInGanttView(pKeyframeManagerPage, globalPos))
        return nullptr;
    const CGanttChartWidget *pGanttChart = pKeyframeManagerPage->GetGanttChartWidget();
    return pGanttChart ? HitInRows(pGanttChart, globalPos) : nullptr;
}

int CTimeIndicatorWidget::GetUniformTop()
{
    return static_cast<int>(std::ceil(kLineTop));
}

void CTimeIndicatorWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);

    QPainterPath triangle;
    triangle.moveTo(0, 0);
    triangle.lineTo(kWidth, 0);
    triangle.lineTo(kWidth / 2.0, kTriangleHeight);
    triangle.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(kColor, Qt::SolidPattern));
    painter.drawPath(triangle);

    painter.setPen(QPen(QBrush(kColor), kLineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(kWidth / 2.0, kLineTop), QPointF(kWidth / 2.0, height()));
}

void CTimeIndicatorWidget::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    m_pKeyframeWidget = GetKeyFrameWidget(event->globalPos());
    if (m_pKeyframeWidget) {
        QCoreApplication::sendEvent(m_pKeyframeWidget, event);
        return;
    }
    QWidget::mousePressEvent(event);
    setMouseTracking(true);
    m_lastGlobalPos = event->globalPos();
}

void CTimeIndicatorWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pKeyframeWidget) {
        QCoreApplication::sendEvent(m_pKeyframeWidget, event);
        return;
    }
    QWidget::mouseMoveEvent(event);
    // Only a press of our own starts a drag: one swallowed during playback
    // still leaves Qt's implicit grab sending the moves here.
    if (!hasMouseTracking())
        return;
    CKeyframeManagerPage *pKeyframeManagerPage = RoamWidgetUtils::GetKeyframeManagerPage(this);
    if (!pKeyframeManagerPage) {
        PELTA_DEBUG_WARN(L"pKeyframeManagerPage为空");
        return;
    }
    const float zoomLevel = pKeyframeManagerPage->GetZoomLevel();
    const int dx = event->globalPos().x() - m_lastGlobalPos.x();
    // The centre line stops at the page's left edge.
    const int left = qMax(x() + dx, -(width() / 2));
    const QPoint origin = pKeyframeManagerPage->MapToTimeline(QPoint(0, 0));
    const int position = left + width() / 2 + origin.x();
    const double time = TimeScale::Time(position, zoomLevel);
    if (pelta::MathUtils::IsGreaterThan(time, TimeScale::kLatestTime, kLatestTimeTolerance))
        return;
    if (pelta::MathUtils::IsEqual(time, pKeyframeManagerPage->GetCurrentTime(),
                                  pelta::Constants::DOUBLE_EPS))
        return;
    // The page moves the indicator onto the tick and resets the drag anchor.
    pKeyframeManagerPage->SetCurrentTime(time);
    Q_EMIT TimeChanged(time, false);
}

void CTimeIndicatorWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pKeyframeWidget) {
        setMouseTracking(false);
        QWidget::mouseReleaseEvent(event);
        return;
    }
    QCoreApplication::sendEvent(m_pKeyframeWidget, event);
    if (m_pKeyframeWidget)
        m_pKeyframeWidget->setFocus();
    m_pKeyframeWidget = nullptr;
}

void CTimeIndicatorWidget::contextMenuEvent(QContextMenuEvent *event)
{
    m_pKeyframeWidget = GetKeyFrameWidget(event->globalPos());
    if (!m_pKeyframeWidget)
        return;
    if (event->reason() != QContextMenuEvent::Mouse)
        return;
    QCoreApplication::sendEvent(m_pKeyframeWidget, event);
    m_pKeyframeWidget = nullptr;
}

} // namespace quilo
