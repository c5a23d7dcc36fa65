// SPDX-License-Identifier: BSD-3-Clause
#include "PlanEditing.h"

namespace roamhost {

namespace {
constexpr char kMoveEyeText[] =
    QT_TRANSLATE_NOOP("roamhost::PlanEditing", "Move the eye of the keyframe at %1 s");
constexpr char kMoveTargetText[] =
    QT_TRANSLATE_NOOP("roamhost::PlanEditing", "Move the target of the keyframe at %1 s");
constexpr char kMoveKeyframeText[] =
    QT_TRANSLATE_NOOP("roamhost::PlanEditing", "Move the keyframe at %1 s in plan");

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
    : QObject(parent), m_pEdits(pEdits)
{
    connect(pPlanView, &PlanView::HandleDragged, this, &PlanEditing::OnDragged);
    connect(pPlanView, &PlanView::HandleDropped, this, &PlanEditing::OnDropped);
}

void PlanEditing::OnDragged(const PlanDrag &drag)
{
    if (!m_start) {
        m_start = KeyframeEdits::StateOf(drag.scheme, drag.time);
        if (!m_start)
            return;
    }
    KeyframeState after = *m_start;
    after.camera = DraggedCamera(m_start->camera, drag.handle, drag.wholeKeyframe, drag.offset);
    if (!m_pEdits->Preview({{drag.scheme, drag.time, *m_start, after}})) {
        // Refused (playing, editing off): nothing of the drag stays.
        m_pEdits->Cancel();
        m_start.reset();
    }
}

void PlanEditing::OnDropped(const PlanDrag &drag, bool cancelled)
{
    if (!cancelled)
        OnDragged(drag);
    if (cancelled || !m_start)
        m_pEdits->Cancel();
    else
        m_pEdits->Commit(StepText(drag));
    m_start.reset();
}

QString PlanEditing::StepText(const PlanDrag &drag)
{
    const char *text = drag.wholeKeyframe               ? kMoveKeyframeText
                       : drag.handle == PlanHandle::Eye ? kMoveEyeText
                                                        : kMoveTargetText;
    return tr(text).arg(drag.time, 0, 'f', 2);
}

} // namespace roamhost
