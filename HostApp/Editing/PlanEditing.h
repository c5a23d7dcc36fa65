// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Editing/KeyframeEdits.h"
#include "View/PlanView.h"

#include <QObject>

#include <optional>

namespace roamhost {

// The camera of a keyframe after a plan-view drag by offset (plan metres): the eye or the
// target moved across the plan, its height kept; whole, both together.
quilo::CameraPositionParam DraggedCamera(const quilo::CameraPositionParam &start, PlanHandle handle,
                                         bool wholeKeyframe, const QPointF &offset);

// Drags of the plan view's handles as keyframe edits: written as the handle moves, one undo
// step when it is dropped, put back when the drag is cancelled.
class PlanEditing : public QObject
{
    Q_OBJECT

public:
    PlanEditing(PlanView *pPlanView, KeyframeEdits *pEdits, QObject *parent = nullptr);

private:
    void OnDragged(const PlanDrag &drag);
    void OnDropped(const PlanDrag &drag, bool cancelled);
    static QString StepText(const PlanDrag &drag);

    KeyframeEdits *m_pEdits = nullptr;
    // The keyframe as the store held it when the drag began.
    std::optional<KeyframeState> m_start;
};

} // namespace roamhost
