// SPDX-License-Identifier: BSD-3-Clause
#include "TimelineWidget.h"

#include "KeyframeManagerPage.h"
#include "RoamWidgetUtils.h"
#include "TimeRulerWidget.h"

#include <pelta/ChildCreation.h>
#include <pelta/DebugMessageMgr.h>

#include <QMouseEvent>
#include <QVBoxLayout>

namespace quilo {

namespace {
// Holds the time ruler in a layout without margins and passes two events on. A zoom change
// repaints the ruler, which looks up the zoom level itself, and a mouse release lets the page
// extend the timeline near its end. Initialize creates the ruler; before that a zoom change does
// nothing.
constexpr char kObjectName[] = "TimelineWidget";
}

CTimelineWidget::CTimelineWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(kObjectName));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

CTimelineWidget::~CTimelineWidget() = default;

bool CTimelineWidget::Initialize()
{
    m_pTimeRulerWidget = PELTA_NEW_CHILD(CTimeRulerWidget, this);
    if (!m_pTimeRulerWidget)
        return false;
    m_pTimeRulerWidget->setAccessibleName(tr("时间标尺"));
    auto *pVBoxLayout = PELTA_NEW_CHILD(QVBoxLayout, this);
    if (!pVBoxLayout)
        return false;
    pVBoxLayout->setContentsMargins(0, 0, 0, 0);
    pVBoxLayout->setSpacing(0);
    pVBoxLayout->addWidget(m_pTimeRulerWidget, 0);
    setLayout(pVBoxLayout);
    return true;
}

void CTimelineWidget::OnZoomLevelChanged()
{
    // repaint() paints a visible ruler before it returns, where update() would only queue the
    // work.
    if (m_pTimeRulerWidget)
        m_pTimeRulerWidget->repaint();
}

void CTimelineWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class handles the release first, since the early return below would skip it.
    QWidget::mouseReleaseEvent(event);
    const QPoint globalPos = event->globalPos();
    CKeyframeManagerPage *pKeyframeManagerPage = RoamWidgetUtils::GetKeyframeManagerPage(this);
    if (!pKeyframeManagerPage) {
        PELTA_DEBUG_WARN(L"pKeyframeManagerPage为空");
        return;
    }
    pKeyframeManagerPage->ExtendTimelineIfNearEnd(globalPos);
}

} // namespace quilo
