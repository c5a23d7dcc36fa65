// SPDX-License-Identifier: BSD-3-Clause
// One paint of a 1,000-pixel strip of the ruler as the timeline grows.
#include "Fixtures.h"
#include "ResultTable.h"
#include "Scenarios.h"

#include "KeyframeManagerPage.h"
#include "TimeRulerWidget.h"
#include "TimelineWidget.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <algorithm>

namespace roambench {

namespace {

constexpr int kExposedWidth = 1000;
constexpr int kFloorWidth = 2000;
constexpr int kTotalWidths[] = {kFloorWidth, 200000, 16777215}; // the last is QWIDGETSIZE_MAX
constexpr int kIterations = 20;
constexpr int kRepetitions = 5;

std::string Name(int totalWidth)
{
    return "ruler/paint/" + std::to_string(totalWidth);
}

// Paints the strip of kExposedWidth pixels in the middle of a ruler totalWidth wide.
void RulerPaint(benchmark::State &state, int totalWidth)
{
    ShownPanel panel(1, 0);
    quilo::CKeyframeManagerPage *pPage = panel.Page();
    auto *pTimeline = pPage ? pPage->findChild<quilo::CTimelineWidget *>() : nullptr;
    auto *pRuler = pPage ? pPage->findChild<quilo::CTimeRulerWidget *>() : nullptr;
    if (!pTimeline || !pRuler) {
        state.SkipWithError("the page has no ruler");
        return;
    }
    pPage->ExtendTimelineWidth(totalWidth - pTimeline->width());
    FlushEvents();
    // A fixed width of QWIDGETSIZE_MAX means "no fixed width" to Qt, so the page
    // stops one pixel short of it.
    const int widest = QWIDGETSIZE_MAX - 1;
    if (pRuler->width() != std::min(totalWidth, widest)) {
        state.SkipWithError(("the ruler is " + std::to_string(pRuler->width()) + " wide, not "
                             + std::to_string(totalWidth))
                                .c_str());
        return;
    }
    const QRect exposed(pRuler->width() / 2 - kExposedWidth / 2, 0, kExposedWidth,
                        pRuler->height());
    QImage image(exposed.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        const auto start = Clock::now();
        pRuler->render(&image, QPoint(), QRegion(exposed), QWidget::DrawChildren);
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
}

} // namespace

void RegisterRuler(ResultTable &table)
{
    for (int totalWidth : kTotalWidths) {
        RegisterTimed(
            Name(totalWidth), [totalWidth](benchmark::State &s) { RulerPaint(s, totalWidth); },
            kIterations, kRepetitions);
        // The widest ruler is held against one whose labels are as long: its cost must not
        // grow with the width itself.
        const bool widest = totalWidth == kTotalWidths[2];
        table.AddRow({"ruler paint", "width " + Thousands(totalWidth), Name(totalWidth),
                      Name(widest ? kTotalWidths[1] : kFloorWidth), 1.0,
                      widest ? Target{1.1, 0.0} : Target{}, Unit::Seconds});
    }
    table.AddLegend("ruler paint: the same 1,000-pixel strip, in the middle, of a ruler 2,000 "
                    "pixels wide; the widest (16,777,214: Qt's limit less one) against one 200,000 "
                    "wide, whose labels are as long");
}

} // namespace roambench
