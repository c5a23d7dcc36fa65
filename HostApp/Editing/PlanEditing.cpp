// SPDX-License-Identifier: BSD-3-Clause
#include "PlanEditing.h"

#include <RoamWidgetUtils.h>

#include <algorithm>

namespace roamhost {

namespace {
// Turns drags of a plan view's handles into keyframe edits. A drag signal first captures the
// affected keyframes into m_starts, then previews them through KeyframeEdits with their cameras
// shifted by the drag's offset; the drop commits that preview as one step or cancels it. m_starts
// carries the drag from one signal to the next, and its being empty means that no drag is under
// way, so the drop has to clear it.
constexpr char kMoveEyeText[] =
    QT_TRANSLATE_NOOP("roamhost::PlanEditing", "Move the eye of the keyframe at %1 s");
constexpr char kMoveTargetText[] =
    QT_TRANSLATE_NOOP("roamhost::PlanEditing", "Move the target of the keyframe at %1 s");
constexpr char kMoveKeyframeText[] =
    QT_TRANSLATE_NOOP("roamhost::PlanEditing", "Move the keyframe at %1 s in plan");
constexpr char kMoveKeyframesText[] =
    QT_TRANSLATE_N_NOOP("roamhost::PlanEditing", "Move %n selected keyframe(s) in plan");

pelta::Vector3d Shifted(const pelta::Vector3d &point, const QPointF &offset)
{
    return {point.x + offset.x(), point.y + offset.y(), point.z};
}
} // namespace

quilo::CameraPositionParam DraggedCamera(const quilo::CameraPositionParam &start, PlanHandle handle,
                                         bool wholeKeyframe, const QPointF &offset)
{
    quilo::CameraPositionParam camera = start;
    if (wholeKeyframe || handle == PlanHandle::Eye)
        camera.eye = Shifted(start.eye, offset);
    if (wholeKeyframe || handle == PlanHandle::Target)
        camera.target = Shifted(start.target, offset);
    return camera;
}

PlanEditing::PlanEditing(PlanView *pPlanView, KeyframeEdits *pEdits, QObject *parent)
    : QObject(parent),
      m_pEdits(pEdits),
      m_selectionSource([] { return quilo::RoamWidgetUtils::GetSelectedKeyframes(); })
{
    connect(pPlanView, &PlanView::HandleDragged, this, &PlanEditing::OnDragged);
    connect(pPlanView, &PlanView::HandleDropped, this, &PlanEditing::OnDropped);
}

std::vector<KeyframeChange> PlanEditing::StartsOf(const PlanDrag &drag) const
{
    // The dragged keyframe alone, unless the branch below swaps it for the whole selection.
    std::vector<std::pair<QString, double>> keyframes{{drag.scheme, drag.time}};
    if (drag.wholeKeyframe) {
        const Selection selection = m_selectionSource ? m_selectionSource() : Selection();
        const auto dragged = selection.find(drag.scheme);
        // The search needs ascending times and finds only an exactly equal double. A
        // whole-keyframe drag of a keyframe outside the selection moves that one keyframe and
        // leaves the selection alone.
        if (dragged != selection.end()
            && std::binary_search(dragged->second.begin(), dragged->second.end(), drag.time)) {
            keyframes.clear();
            for (const auto &[scheme, times] : selection) {
                for (double time : times)
                    keyframes.emplace_back(scheme, time);
            }
        }
    }
    std::vector<KeyframeChange> starts;
    for (const auto &[scheme, time] : keyframes) {
        const std::optional<KeyframeState> state = KeyframeEdits::StateOf(scheme, time);
        if (!state)
            return {};
        // Before and after start out equal; OnDragged replaces only the after camera, so the
        // attributes pass through unchanged.
        starts.push_back({scheme, time, *state, *state});
    }
    return starts;
}

void PlanEditing::OnDragged(const PlanDrag &drag)
{
    if (m_starts.empty()) {
        m_starts = StartsOf(drag);
        if (m_starts.empty())
            return;
    }
    // Works from the captured starts and not from the last preview, so the offset counts from
    // where the drag began: offsets of 2 m and then 5 m end 5 m away, not 7 m.
    std::vector<KeyframeChange> changes = m_starts;
    for (KeyframeChange &change : changes) {
        change.after.camera =
            DraggedCamera(change.before.camera, drag.handle, drag.wholeKeyframe, drag.offset);
    }
    if (!m_pEdits->Preview(changes)) {
        // Refused (playing, editing off): nothing of the drag stays.
        m_pEdits->Cancel();
        m_starts.clear();
    }
}

void PlanEditing::OnDropped(const PlanDrag &drag, bool cancelled)
{
    // Writes the drop's own offset before committing. If that is refused, m_starts comes back
    // empty and the branch below cancels.
    if (!cancelled)
        OnDragged(drag);
    if (cancelled || m_starts.empty())
        m_pEdits->Cancel();
    else
        m_pEdits->Commit(StepText(drag));
    m_starts.clear();
}

QString PlanEditing::StepText(const PlanDrag &drag) const
{
    if (m_starts.size() > 1)
        return tr(kMoveKeyframesText, nullptr, int(m_starts.size()));
    const char *text = drag.wholeKeyframe               ? kMoveKeyframeText
                       : drag.handle == PlanHandle::Eye ? kMoveEyeText
                                                        : kMoveTargetText;
    return tr(text).arg(drag.time, 0, 'f', 2);
}

} // namespace roamhost
