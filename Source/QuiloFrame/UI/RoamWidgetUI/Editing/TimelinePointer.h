// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QHelpEvent;
class QMouseEvent;
class QWidget;

namespace quilo {

class CGanttChartRowWidget;
class CKeyframeManagerPage;
class RoamSchemeEditor;
class SelectionEdits;

// What the pointer does on the timeline's empty places while editing is on: a click on the
// ruler or on a row between markers moves the current time there, snapped to a tick as a drag
// of the indicator is, and hovering a row between two markers tells that segment's length,
// duration and speed; a right click there opens the selection's menu. A press that travels
// the start-drag distance is no click; what it drags is someone else's.
class TimelinePointer : public QObject
{
public:
    TimelinePointer(CKeyframeManagerPage *pPage, const RoamSchemeEditor *pEditor,
                    SelectionEdits *pSelectionEdits, QObject *parent);
    ~TimelinePointer() override;

    // "120.0 m · 4.60 s · 93.9 km/h": a segment as its tool tip tells it.
    static QString SegmentText(double metres, double seconds);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Watch(QObject *pObject);
    void OnPress(QWidget *pWidget, const QMouseEvent *event);
    void OnRelease(QWidget *pWidget, const QMouseEvent *event);
    bool ShowSegmentToolTip(CGanttChartRowWidget *pRow, const QHelpEvent *event) const;

    QPointer<CKeyframeManagerPage> m_pPage;
    const RoamSchemeEditor *m_pEditor = nullptr;
    SelectionEdits *m_pSelectionEdits = nullptr;
    QPointer<QWidget> m_pRuler;
    QPointer<QWidget> m_pChart;
    // The widget a click began on and where, in its coordinates; null when no click is open.
    QPointer<QWidget> m_pPressed;
    QPoint m_pressPos;
};

} // namespace quilo
