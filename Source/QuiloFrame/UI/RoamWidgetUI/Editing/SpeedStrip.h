// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include "KeyframeTiming.h"

#include <QPointer>

#include <unordered_map>

class QWidget;

namespace quilo {

class CGanttChartRowWidget;
class CGanttChartWidget;
class CSpeedStripLegend;
class CRoamScheme;
class CRoamSchemeManager;

// The camera speed strip behind the markers of every Gantt row: whether it is
// shown, its legend, and each row's spans, made once per zoom level and store revision.
class SpeedStrip
{
public:
    bool IsShown() const;
    // Repaints the chart's rows when the strip comes or goes; its legend comes and goes at
    // the end of the tool bar pLegendBar.
    void SetShown(bool shown, CGanttChartWidget *pChart, QWidget *pLegendBar);
    // The spans of pRow, which shows scheme; those on screen only when the row lies in a
    // scroll area. False when the row has no keyframe manager page to give the zoom level.
    bool GetSpans(CGanttChartRowWidget *pRow, const CRoamScheme &scheme,
                  const CRoamSchemeManager &store, TimeSpans &spans);
    // The keyframes of pRow changed: repaints it while the strip is shown.
    void RowChanged(CGanttChartRowWidget *pRow) const;

private:
    struct RowSpans
    {
        float zoom = 0.0f;
        const CRoamScheme *scheme = nullptr;
        TimeSpans spans;
        size_t speedCount = 0; // the speed spans come first, the jump marks after them
    };

    bool m_shown = false;
    QPointer<CSpeedStripLegend> m_pLegend;
    // The spans of each row painted since the store last changed.
    std::unordered_map<const CGanttChartRowWidget *, RowSpans> m_cache;
    const CRoamSchemeManager *m_pCacheStore = nullptr;
    quint64 m_cacheRevision = 0;
};

} // namespace quilo
