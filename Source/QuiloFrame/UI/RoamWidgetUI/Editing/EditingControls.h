// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include "UndoKeys.h"

#include <QObject>
#include <QPointer>
#include <QTreeView>

#include <vector>

class QPoint;

namespace quilo {

class CKeyframeManagerPage;
class CKeyframeWidget;
class CPlayerWidget;
class CRoamPanel;
class RoamPanelEvent;
class KeyframeSelection;
class RoamSchemeEditor;
class SelectionEdits;
class TimelinePointer;
class SelectionControls;

// What keyframe editing adds to the panel while it is on: the player's buttons reach
// the host, a marker dropped or deleted and the delete button edit the store through
// the editor, a scheme row's context menu retimes the scheme, the undo keys work, a click
// on the ruler or a row moves the time, and the buttons tell what they do.
// Made when editing turns on; deleting it when editing turns off undoes all of it.
class EditingControls : public QObject
{
public:
    EditingControls(CRoamPanel *pPanel, CKeyframeManagerPage *pKeyframePage, QTreeView *pTreeView,
                    RoamSchemeEditor *pEditor, KeyframeSelection *pSelection,
                    RoamPanelEvent *pEvent);
    ~EditingControls() override;

    // A marker released at time: a move as one step, or back to its stored time when the
    // scheme holds a keyframe there already. A release where it was pressed is a click.
    void OnKeyframeDropped(CKeyframeWidget *pKeyframe, double time);
    // The Delete key on a marker.
    void OnKeyframeDeletePressed(CKeyframeWidget *pKeyframe);
    // The delete button: the current scheme's keyframe nearest the current time, within
    // the marker's drop tolerance; a box when there is no scheme or no such keyframe.
    void DeleteKeyframeAt(double now);
    // Clicks, boxes and drags of the selection in the Gantt chart.
    SelectionControls *GetSelectionControls() const;
    // The selected keyframes as a group: copy and paste, scale, constant speed.
    SelectionEdits *GetSelectionEdits() const { return m_pSelectionEdits; }

private:
    void DeleteKeyframeOf(CKeyframeWidget *pKeyframe);
    void ShowSchemeContextMenu(const QPoint &pos);
    void ShowToolTips();

    CRoamPanel *m_pPanel = nullptr;
    // Guarded: with the panel, the tree view may go first.
    QPointer<QTreeView> m_pTreeView;
    RoamSchemeEditor *m_pEditor = nullptr;
    QPointer<UndoKeys> m_pUndoKeys;
    TimelinePointer *m_pTimelinePointer = nullptr;
    SelectionEdits *m_pSelectionEdits = nullptr;
    // The widgets given a tool tip; guarded, as the panel deletes them before this on its way.
    std::vector<QPointer<QWidget>> m_toolTipped;
    SelectionControls *m_pSelectionControls = nullptr;
};

} // namespace quilo
