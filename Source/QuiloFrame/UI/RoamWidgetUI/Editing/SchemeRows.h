// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include "RoamSchemeEditor.h"

#include <QuiloRoam/CameraPositionParam.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>

class QStandardItem;

namespace quilo {

class CGanttChartRowWidget;
class CKeyframeManagerPage;
class CKeyframeWidget;
class CRoamScheme;
class CRoamSchemeManagerPage;
class CRoamTreeItem;
class SpeedStrip;

// The panel's two views of the scheme list, the tree rows and the Gantt rows with
// their markers, and the only code that writes them. It follows the editor's signals
// and tells the panel when a row came or went; the panel's own fill and its
// contract's slots write through it too.
class SchemeRows : public QObject
{
    Q_OBJECT

public:
    SchemeRows(const RoamSchemeEditor *pEditor, const SpeedStrip *pSpeedStrip, QObject *parent);
    ~SchemeRows() override;

    // The pages that hold the rows; until then the rows are empty and stay so.
    void SetSchemePage(CRoamSchemeManagerPage *pSchemePage);
    void SetKeyframePage(CKeyframeManagerPage *pKeyframePage);

    // True while the rows write tree items, whose change signals then are no renames.
    bool IsWriting() const;

    CRoamTreeItem *FindTreeItem(const QString &name) const;
    CGanttChartRowWidget *FindGanttRow(const QString &name) const;
    // The tree row of the scheme stored under name, or -1.
    int FindRow(const QString &name) const;
    int RowCount() const;
    // The stored name of the current tree row's scheme, or an empty string.
    QString CurrentName() const;
    // The stored name of the scheme a Gantt row or a marker on it shows.
    static QString NameOf(const CGanttChartRowWidget *pRow);
    static QString NameOf(const CKeyframeWidget *pKeyframe);

    // A tree row not yet in the tree, holding name as shown and as stored; null when
    // there is no memory for it.
    static CRoamTreeItem *NewTreeItem(const QString &name);
    void AppendTreeItem(CRoamTreeItem *pItem);
    // A Gantt row at the end of the chart, linked with pItem, holding a marker per
    // keyframe of scheme; null when the chart made none.
    CGanttChartRowWidget *AddGanttRow(CRoamTreeItem *pItem, const CRoamScheme &scheme);
    // Takes the Gantt row out of the chart.
    void ClearGanttRow(CGanttChartRowWidget *pRow);
    void RemoveTreeRow(int nRow);
    // Makes tree row nRow current (an invalid index when there is none).
    void SetCurrentRow(int nRow);
    // After a removal: the row above when there was one, else the row that moved up
    // into the removed one's place. The tree item made current, or null.
    CRoamTreeItem *SelectAfterRemoval(int nRow, bool hadRowAbove);
    // Sets or clears the highlight of the item's Gantt row, and repaints the row.
    void SetHighlighted(CRoamTreeItem *pItem, bool highlighted);
    // Puts text back into the tree row (a rename refused, or dropped).
    void SetRowText(QStandardItem *pItem, const QString &text);
    // A keyframe the store holds at time: its marker, if the row lacks it.
    void ShowKeyframe(const QString &name, double time);

Q_SIGNALS:
    // The editor's scheme is in the tree at row nRow and its Gantt row holds its markers.
    void SchemeRowInserted(const QString &name, int nRow);
    // The rows of a removed scheme are gone; nRow was its tree row.
    void SchemeRowRemoved(CRoamScheme *pRoamScheme, int nRow, bool wasCurrent);

private:
    void OnKeyframeRemoved(const QString &name, double time);
    void OnKeyframeMoved(const QString &name, double fromTime, double toTime);
    void OnKeyframesMoved(const MovedKeyframes &moved);
    void OnKeyframesRemoved(const RemovedKeyframes &removed);
    void OnKeyframesReplaced(const QString &name);
    void OnSchemeInserted(const QString &name, int nRow);
    void OnSchemeRemoved(const QString &name, CRoamScheme *pRoamScheme);
    void OnSchemeRenamed(const QString &fromName, const QString &toName);
    void RebuildKeyframeWidgets(CGanttChartRowWidget *pRow,
                                const std::map<double, CameraPositionParam> &keyframes);

    const RoamSchemeEditor *m_pEditor = nullptr;
    QPointer<CRoamSchemeManagerPage> m_pSchemePage;
    QPointer<CKeyframeManagerPage> m_pKeyframePage;
    const SpeedStrip *m_pSpeedStrip = nullptr;
    bool m_writing = false;
};

} // namespace quilo
