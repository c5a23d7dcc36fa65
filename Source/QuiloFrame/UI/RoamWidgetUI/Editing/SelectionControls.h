// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include "RoamSchemeEditor.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <vector>

class QMouseEvent;
class QRubberBand;
class QWidget;

namespace quilo {

class CGanttChartWidget;
class CKeyframeManagerPage;
class CKeyframeWidget;
class CRoamPanel;
class KeyframeSelection;

// How the user selects keyframes in the Gantt chart and works on the selection while editing is
// on: a click on a marker picks it (Ctrl toggles, Shift adds the row's range from the last one
// clicked) and goes to its keyframe; a drag over empty rows draws a box; Ctrl+A picks the
// current scheme's keyframes; Delete deletes the selection and dragging a selected marker moves
// all of it, each as one step.
class SelectionControls : public QObject
{
public:
    SelectionControls(CRoamPanel *pPanel, CKeyframeManagerPage *pPage, RoamSchemeEditor *pEditor,
                      KeyframeSelection *pSelection);
    ~SelectionControls() override;

    void OnKeyframePressed(CKeyframeWidget *pKeyframe, const QMouseEvent *event);
    void OnKeyframeDragged(CKeyframeWidget *pKeyframe);
    // A marker released, tickTime the tick under its centre: a click or a drop. False for a drop
    // with Alt held, which stretches the selection and is the marker's own.
    bool OnKeyframeReleased(CKeyframeWidget *pKeyframe, double tickTime);
    // The Delete key on a marker: the selection when the marker is in it, else its keyframe.
    void DeletePressedOn(CKeyframeWidget *pKeyframe);
    void DeleteSelection();
    void SelectCurrentScheme();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool IsSelected(const CKeyframeWidget *pKeyframe) const;
    static bool IsStretching();
    // The markers of the selected keyframes other than pKeyframe.
    std::vector<CKeyframeWidget *> OtherSelectedMarkers(const CKeyframeWidget *pKeyframe) const;
    bool FilterMouse(QWidget *pWatched, QMouseEvent *event);
    void SelectInBand(const QRect &band, bool add);
    void Watch(QObject *pObject);

    CRoamPanel *m_pPanel = nullptr;
    QPointer<CKeyframeManagerPage> m_pPage;
    QPointer<CGanttChartWidget> m_pChart;
    RoamSchemeEditor *m_pEditor = nullptr;
    KeyframeSelection *m_pSelection = nullptr;

    // The marker pressed, where it was, and whether a release without a move picks it alone.
    QPointer<CKeyframeWidget> m_pPressed;
    int m_pressedX = 0;
    bool m_pickAloneOnClick = false;
    // The other selected markers a drag takes along, and where each started.
    std::vector<std::pair<QPointer<CKeyframeWidget>, int>> m_dragged;

    // A press on empty rows (its widget and global point) and the box it grew into.
    QPointer<QWidget> m_pBandSource;
    QPoint m_bandOrigin;
    QPointer<QRubberBand> m_pBand;
};

} // namespace quilo
