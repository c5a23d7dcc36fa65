// SPDX-License-Identifier: BSD-3-Clause
#include "SightStrip.h"

#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "Navigation/TimeScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quilo {

namespace {
// Keeps a tidy list of time spans for each scheme and hands a row those that fall in the pixels it
// paints. SetSpans does the tidying once, when spans arrive, leaving starts and ends both
// ascending; GetSpans depends on that order for its binary search. Showing or hiding the strip
// updates all rows under the chart, while new spans update only their own row. A null chart or row
// skips the repaint, but the state still changes.
void UpdateRows(CGanttChartWidget *pChart)
{
    if (!pChart)
        return;
    const QList<CGanttChartRowWidget *> rows = pChart->findChildren<CGanttChartRowWidget *>();
    for (CGanttChartRowWidget *pRow : rows)
        pRow->update();
}
} // namespace

bool SightStrip::IsShown() const
{
    return m_shown;
}

void SightStrip::SetShown(bool shown, CGanttChartWidget *pChart)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    UpdateRows(pChart);
}

void SightStrip::SetSpans(const QString &scheme, TimeSpans spans, CGanttChartRowWidget *pRow)
{
    spans.erase(std::remove_if(spans.begin(), spans.end(),
                               [](const auto &span) {
                                   const double start = std::get<0>(span);
                                   const double end = std::get<1>(span);
                                   return !std::isfinite(start) || !std::isfinite(end)
                                          || !(end > start);
                               }),
                spans.end());
    std::stable_sort(spans.begin(), spans.end(),
                     [](const auto &a, const auto &b) { return std::get<0>(a) < std::get<0>(b); });
    // An overlap would break the search by end: a later span starts where the earlier ones end.
    double reached = -std::numeric_limits<double>::infinity();
    for (auto &span : spans) {
        // For 0–10, 5–15 and 6–8 the starts become 0, 10 and 15. The third then ends before it
        // starts, and the next pass drops it.
        std::get<0>(span) = std::max(std::get<0>(span), reached);
        reached = std::max(reached, std::get<1>(span));
    }
    spans.erase(
        std::remove_if(spans.begin(), spans.end(),
                       [](const auto &span) { return !(std::get<1>(span) > std::get<0>(span)); }),
        spans.end());
    // An empty list is never stored, so a scheme without spans simply has no entry.
    if (spans.empty())
        m_spans.remove(scheme);
    else
        m_spans.insert(scheme, std::move(spans));
    if (m_shown && pRow)
        pRow->update();
}

// True with nothing added means the strip is shown but has no span here. Spans are appended; what
// the caller's list already holds stays.
bool SightStrip::GetSpans(const QString &scheme, int from, int to, float zoom,
                          TimeSpans &spans) const
{
    if (!m_shown)
        return false;
    const auto found = m_spans.constFind(scheme);
    if (found == m_spans.constEnd())
        return true;
    const TimeSpans &all = *found;
    // A pixel's margin either side: a span's edge rounds to the nearest pixel.
    TimeRulerConfiguration config;
    TimeScale::Configure(zoom, config);
    // At a tick of 1 s every 10 pixels this is 0.1, and pixels 100 to 200 look up the times 9.9 to
    // 20.1, margin included.
    const double secondsPerPixel = double(config.tickDuration) / config.tickSpacing;
    const double fromTime = (from - 1) * secondsPerPixel;
    const double toTime = (to + 1) * secondsPerPixel;
    // Finds the first span that ends at or after fromTime, so one that began off screen to the
    // left is still included.
    auto span = std::lower_bound(all.begin(), all.end(), fromTime,
                                 [](const auto &s, double time) { return std::get<1>(s) < time; });
    for (; span != all.end() && std::get<0>(*span) <= toTime; ++span)
        spans.push_back(*span);
    return true;
}

} // namespace quilo
