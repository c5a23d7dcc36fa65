// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

class QWidget;

namespace quilo {

// What assistive tools read of the timeline besides its markers: each Gantt row named after
// its scheme, and the Gantt chart and the playhead ("当前时间") with the current time as their
// value. Makes Qt's accessibility use them; done once.
void InstallTimelineAccessibility();

// Tells assistive tools that the current time shown by the chart and the playhead changed.
void AnnounceCurrentTime(QWidget *pChart, QWidget *pIndicator, double time);

} // namespace quilo
