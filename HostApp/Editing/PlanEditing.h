// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Editing/KeyframeEdits.h"
#include "View/PlanView.h"

#include <QObject>

#include <functional>
#include <map>
#include <vector>

namespace roamhost {

// The camera of a keyframe after a plan-view drag by offset (plan metres): the eye or the
// target moved across the plan, its height kept; whole, both together.
quilo::CameraPositionParam DraggedCamera(const quilo::CameraPositionParam &start, PlanHandle handle,
                                         bool wholeKeyframe, const QPointF &offset);

// Drags of the plan view's handles as keyframe edits: written as the handle moves, one undo
// step when it is dropped, put back when the drag is cancelled. A Shift-drag of a keyframe
// of the panel's selection moves every selected keyframe whole by the same offset.
class PlanEditing : public QObject
{
    Q_OBJECT

public:
    // Scheme name -> selected keyframe times, ascending.
    using Selection = std::map<QString, std::vector<double>>;
    using SelectionSource = std::function<Selection()>;

    PlanEditing(PlanView *pPlanView, KeyframeEdits *pEdits, QObject *parent = nullptr);

    // Where the selection comes from: the roam panel's unless a test gives one of its own.
    void SetSelectionSource(SelectionSource source) { m_selectionSource = std::move(source); }

private:
    void OnDragged(const PlanDrag &drag);
    void OnDropped(const PlanDrag &drag, bool cancelled);
    QString StepText(const PlanDrag &drag) const;
    // The keyframes the drag moves, as the store holds them now; empty when one is missing.
    std::vector<KeyframeChange> StartsOf(const PlanDrag &drag) const;

    KeyframeEdits *m_pEdits = nullptr;
    SelectionSource m_selectionSource;
    // The keyframes the drag moves, as the store held them when it began (before and after).
    std::vector<KeyframeChange> m_starts;
};

} // namespace roamhost
