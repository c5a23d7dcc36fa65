// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QColor>

#include <tuple>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace quilo {

class CGanttChartRowWidget;
class CKeyframeWidget;

// What the widgets inside a roam panel ask of the panel that contains them: the
// markers' editing hooks, the rows' transaction spans and the page's time changes.
// The roam panel is the one implementation; the module's tests stand in their own.
class IRoamPanelHooks
{
public:
    // The nearest enclosing widget that takes the hooks, found the way the zoom
    // level is found (walking up the parents); null when there is none.
    static IRoamPanelHooks *Find(const QWidget *pWidget);

    virtual void OnKeyframeTimeChanged(CKeyframeWidget *pKeyframe, double time, bool flag) = 0;
    virtual void OnKeyframeDeletePressed(CKeyframeWidget *pKeyframe) = 0;
    // False and spans unchanged when the panel supplies no spans for the row.
    virtual bool GetKeyFrameTransactionTimeSpans(
        CGanttChartRowWidget *pRow, std::vector<std::tuple<double, double, QColor>> &spans) = 0;
    virtual void OnCurrentTimeChanged(double time) = 0;
    // A key pressed on a marker, Delete aside; true when the panel took it.
    virtual bool OnKeyframeKeyPressed(CKeyframeWidget *pKeyframe, const QKeyEvent *event);
    // Sets the current time to the marker's, as an assistive tool's press asks; false when
    // refused.
    virtual bool OnKeyframeActivated(CKeyframeWidget *pKeyframe);
    // The sight strip's spans of the row that reach into the pixels from .. to at zoom;
    // false and spans unchanged while the strip is hidden.
    virtual bool GetSightStripSpans(const CGanttChartRowWidget *pRow, int from, int to, float zoom,
                                    std::vector<std::tuple<double, double, QColor>> &spans);

    // A press on a marker, a move that moved it, and its release with the tick under its centre;
    // true from the release when the panel took it, and the marker does no more.
    virtual void OnKeyframePressed(CKeyframeWidget *pKeyframe, const QMouseEvent *event);
    virtual void OnKeyframeDragged(CKeyframeWidget *pKeyframe);
    virtual bool OnKeyframeReleased(CKeyframeWidget *pKeyframe, double tickTime);

    // How a marker is drawn: as its own pressed state says, or as the panel's selection says.
    enum class KeyframeLook { Own, Normal, Selected };
    virtual KeyframeLook GetKeyframeLook(const CKeyframeWidget *pKeyframe) const;

protected:
    ~IRoamPanelHooks() = default;
};

} // namespace quilo
