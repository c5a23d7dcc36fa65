// SPDX-License-Identifier: BSD-3-Clause
#include "RoamPanelHooks.h"

#include <QWidget>

namespace quilo {

// Lets a widget inside a roam panel reach that panel without knowing its class, and gives the
// optional hooks defaults that change nothing. The search climbs the parent chain from the given
// widget; a panel that overrides none of the optional hooks declines keys, activations and
// releases, supplies no strip spans and leaves a marker's look to the marker.
IRoamPanelHooks *IRoamPanelHooks::Find(const QWidget *pWidget)
{
    for (const QWidget *pCurrent = pWidget; pCurrent; pCurrent = pCurrent->parentWidget()) {
        // A cross cast: it succeeds for a widget whose class also derives from the hooks. The
        // starting widget is tested too, so it may be its own answer.
        if (auto *pHooks = dynamic_cast<IRoamPanelHooks *>(const_cast<QWidget *>(pCurrent)))
            return pHooks;
    }
    return nullptr;
}

bool IRoamPanelHooks::OnKeyframeKeyPressed(CKeyframeWidget *pKeyframe, const QKeyEvent *event)
{
    Q_UNUSED(pKeyframe)
    Q_UNUSED(event)
    return false;
}

bool IRoamPanelHooks::OnKeyframeActivated(CKeyframeWidget *pKeyframe)
{
    Q_UNUSED(pKeyframe)
    return false;
}

void IRoamPanelHooks::OnKeyframePressed(CKeyframeWidget *pKeyframe, const QMouseEvent *event)
{
    Q_UNUSED(pKeyframe)
    Q_UNUSED(event)
}

void IRoamPanelHooks::OnKeyframeDragged(CKeyframeWidget *pKeyframe)
{
    Q_UNUSED(pKeyframe)
}

bool IRoamPanelHooks::OnKeyframeReleased(CKeyframeWidget *pKeyframe, double tickTime)
{
    Q_UNUSED(pKeyframe)
    Q_UNUSED(tickTime)
    return false;
}

IRoamPanelHooks::KeyframeLook IRoamPanelHooks::GetKeyframeLook(
    const CKeyframeWidget *pKeyframe) const
{
    Q_UNUSED(pKeyframe)
    return KeyframeLook::Own;
}

bool IRoamPanelHooks::GetSightStripSpans(const CGanttChartRowWidget *pRow, int from, int to,
                                         float zoom,
                                         std::vector<std::tuple<double, double, QColor>> &spans)
{
    Q_UNUSED(pRow)
    Q_UNUSED(from)
    Q_UNUSED(to)
    Q_UNUSED(zoom)
    Q_UNUSED(spans)
    return false;
}

} // namespace quilo
