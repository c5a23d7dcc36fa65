// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include "KeyframeTiming.h"

#include <QHash>
#include <QString>

namespace quilo {

class CGanttChartRowWidget;
class CGanttChartWidget;

// The sight distance strip on the Gantt rows: whether it is shown, and the spans the host
// gave for each scheme (by stored name), ready to paint. The host computes what the
// colours mean; the strip only places them in time.
class SightStrip
{
public:
    bool IsShown() const;
    // Repaints the chart's rows when the strip comes or goes.
    void SetShown(bool shown, CGanttChartWidget *pChart);
    // Replaces the spans of scheme (any order; empty clears them) and repaints pRow, the
    // scheme's row, when the strip is shown. Spans without length or with a time that is
    // not a number are dropped.
    void SetSpans(const QString &scheme, TimeSpans spans, CGanttChartRowWidget *pRow);
    // The spans of scheme that reach into the pixels from .. to at zoom, ascending; false
    // while the strip is hidden.
    bool GetSpans(const QString &scheme, int from, int to, float zoom, TimeSpans &spans) const;

private:
    bool m_shown = false;
    // Ascending by start, not overlapping: a row paints those on screen, found by halving.
    QHash<QString, TimeSpans> m_spans;
};

} // namespace quilo
