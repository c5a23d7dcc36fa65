// SPDX-License-Identifier: BSD-3-Clause
#include "SpeedStrip.h"

#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "Navigation/TimeScale.h"
#include "RoamWidgetUtils.h"
#include "SpeedStripLegend.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QAbstractScrollArea>
#include <QBoxLayout>

#include <algorithm>

namespace quilo {

namespace {
// The jump mark reaches this many pixels either side of its keyframe, past the
// marker's own 9, so that it shows beside the diamond.
constexpr int kJumpMarkHalfWidth = 12;

// The part of a widget that the scroll area around it shows, in the widget's
// coordinates; empty when it is not shown or lies in no scroll area.
QRect ShownPart(const QWidget *pWidget)
{
    if (!pWidget->isVisible())
        return QRect();
    for (const QWidget *pParent = pWidget->parentWidget(); pParent;
         pParent = pParent->parentWidget()) {
        if (auto *pArea = qobject_cast<const QAbstractScrollArea *>(pParent)) {
            const QWidget *pViewport = pArea->viewport();
            return QRect(pWidget->mapFrom(pViewport, QPoint(0, 0)), pViewport->size())
                   & pWidget->rect();
        }
    }
    return QRect();
}

// The spans that reach into the times from .. to, in their order: speed spans,
// the first speedCount, one after the other, then the jump marks.
TimeSpans SpansBetween(const TimeSpans &spans, size_t speedCount, double from, double to)
{
    TimeSpans between;
    const auto speedEnd = spans.begin() + std::ptrdiff_t(speedCount);
    auto span = std::lower_bound(spans.begin(), speedEnd, from,
                                 [](const auto &s, double time) { return std::get<1>(s) < time; });
    for (; span != speedEnd && std::get<0>(*span) <= to; ++span)
        between.push_back(*span);
    for (span = speedEnd; span != spans.end(); ++span) {
        if (std::get<1>(*span) >= from && std::get<0>(*span) <= to)
            between.push_back(*span);
    }
    return between;
}
} // namespace

bool SpeedStrip::IsShown() const
{
    return m_shown;
}

void SpeedStrip::SetShown(bool shown, CGanttChartWidget *pChart, QWidget *pLegendBar)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Made and dropped with the strip, so that without it the tool bar holds its buttons only.
    delete m_pLegend;
    auto *pLayout = pLegendBar ? qobject_cast<QBoxLayout *>(pLegendBar->layout()) : nullptr;
    if (shown && pLayout) {
        m_pLegend = new CSpeedStripLegend(pLegendBar);
        pLayout->addWidget(m_pLegend, 0, Qt::AlignVCenter);
    }
    if (!pChart)
        return;
    const QList<CGanttChartRowWidget *> rows = pChart->findChildren<CGanttChartRowWidget *>();
    for (CGanttChartRowWidget *pRow : rows)
        pRow->update();
}

bool SpeedStrip::GetSpans(CGanttChartRowWidget *pRow, const CRoamScheme &scheme,
                          const CRoamSchemeManager &store, TimeSpans &spans)
{
    float zoom = 1.0f;
    if (!RoamWidgetUtils::GetZoomLevel(pRow, zoom))
        return false;
    // Every change of the store advances its revision: the spans of the rows stay
    // valid until then, at the zoom level they were made for.
    if (m_pCacheStore != &store || m_cacheRevision != store.GetRevision()) {
        m_cache.clear();
        m_pCacheStore = &store;
        m_cacheRevision = store.GetRevision();
    }
    TimeRulerConfiguration config;
    TimeScale::Configure(zoom, config);
    const double secondsPerPixel = double(config.tickDuration) / config.tickSpacing;
    RowSpans &cached = m_cache[pRow];
    if (cached.zoom != zoom || cached.scheme != &scheme) {
        cached.zoom = zoom;
        cached.scheme = &scheme;
        cached.spans =
            SpeedStripSpans(scheme.GetSchemeData(), kJumpMarkHalfWidth * secondsPerPixel);
        cached.speedCount = std::max<size_t>(scheme.GetSchemeData().size(), 1) - 1;
    }
    // A row a thousand keyframes long shows a few of them: only the spans on screen
    // are worth painting. A row off screen (rendered into an image) gets them all.
    const QRect visible = ShownPart(pRow);
    if (visible.isEmpty())
        spans = cached.spans;
    else
        spans = SpansBetween(cached.spans, cached.speedCount, visible.left() * secondsPerPixel,
                             (visible.right() + 1) * secondsPerPixel);
    return true;
}

void SpeedStrip::RowChanged(CGanttChartRowWidget *pRow) const
{
    // Markers repaint where they come, go and move; only the strip spans the row.
    if (m_shown && pRow)
        pRow->update();
}

} // namespace quilo
