// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include "KeyframeShaping.h"

#include <QObject>
#include <QString>

#include <map>
#include <vector>

class QPoint;

namespace quilo {

class CRoamPanel;
class RoamSchemeEditor;

// What editing does with the selected keyframes as a group: Ctrl+C copies them (cameras,
// attributes and the file's unknown members), Ctrl+V pastes them into the current scheme at
// the current time keeping their spacing, a drag of one of them scales them all in time about
// the first, and "Constant speed…" flies the segments between them at a typed speed. Each edit
// is one undo step, refused as a whole when any keyframe would land on another; the keyframes
// it makes or moves are selected afterwards.
class SelectionEdits : public QObject
{
public:
    SelectionEdits(CRoamPanel *pPanel, RoamSchemeEditor *pEditor);
    ~SelectionEdits() override;

    // False when nothing is selected.
    bool Copy();
    // False when nothing was copied, there is no current scheme, or the paste is refused (a
    // message box says why).
    bool Paste();
    bool HasCopy() const { return !m_copied.empty(); }
    // The selected keyframe of scheme at fromTime dragged to toTime: every selected keyframe
    // scaled in time about the earliest selected one. False, changing nothing, when the
    // keyframe is not selected, is that earliest one, or the scale is refused.
    bool ScaleByDrag(const QString &scheme, double fromTime, double toTime);
    // The segments between consecutive selected keyframes flown at metresPerSecond. False when
    // no scheme has two consecutive keyframes selected, or the edit is refused.
    bool SetConstantSpeed(double metresPerSecond);
    // Asks for the speed ("Constant speed…"), starting from the selection's present one.
    void AskConstantSpeed();
    // The Gantt rows' menu at a global point: copy, paste and constant speed.
    void ShowMenu(const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Selection = std::map<QString, std::vector<double>>;
    // The eyes' mean speed over the segments between consecutive selected keyframes, and in
    // pSegments the selection of the schemes that have such segments; -1 when none has.
    double SelectedSpeed(Selection *pSegments) const;
    void Select(const Selection &selection);

    CRoamPanel *m_pPanel = nullptr;
    RoamSchemeEditor *m_pEditor = nullptr;
    CopiedKeyframes m_copied;
};

} // namespace quilo
