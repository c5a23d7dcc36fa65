// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include "Navigation/MarkerIndex.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <utility>
#include <vector>

namespace quilo {

class CKeyframeWidget;
class CRoamTreeItem;

// State bits of a Gantt row.
namespace GanttRowFlag {
constexpr quint32 Invalid = 1;     // painted light grey, nothing else
constexpr quint32 Highlighted = 2; // the row of the current scheme
} // namespace GanttRowFlag

// One Gantt row: the track of one roam scheme, holding its keyframe markers.
class CGanttChartRowWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CGanttChartRowWidget(QWidget *parent, quint32 flags = 0);
    ~CGanttChartRowWidget() override;

    bool Initialize();
    void SetRoamTreeItem(CRoamTreeItem *pItem);
    CRoamTreeItem *GetRoamTreeItem() const;
    CKeyframeWidget *AddKeyframeWidget(double time, QUuid id, quint32 kind, bool flag);
    bool RemoveKeyFrame(CKeyframeWidget *pKeyframe);
    void GetKeyframeWidgets(QList<CKeyframeWidget *> &widgets) const;
    // The marker standing for the keyframe stored exactly at time, or null.
    CKeyframeWidget *FindKeyframeWidget(double time) const;
    // Moves the marker among the row's children to its place in ascending time,
    // where the child search of a row built from the store finds it.
    void KeepInTimeOrder(CKeyframeWidget *pKeyframe);
    // Puts all markers back in ascending time after several moved at once.
    void RestoreTimeOrder();
    // The markers at times (ascending), null where there is none: one walk along the time
    // order instead of a search for each.
    std::vector<CKeyframeWidget *> FindKeyframeWidgets(const std::vector<double> &times) const;
    // Gives the markers at the from times their to times and places, as one edit moves them
    // together, and restacks the row only when one passed another.
    void MoveKeyframeWidgets(const std::vector<std::pair<double, double>> &moves);
    void OnZoomLevelChanged();
    void SetFlags(quint32 flags);
    bool HasFlags(quint32 flags) const;
    void AddFlags(quint32 flags);
    void RemoveFlags(quint32 flags);
    bool RemoveFromChart();

    // The first marker among the row's children under local (a point in the row), or null.
    // False when the row's children are not plain markers and leaves, or are hidden, and the
    // caller has to walk them itself.
    bool FindMarkerAt(const QPoint &local, CKeyframeWidget *&pHit);

protected:
    void paintEvent(QPaintEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    // A dying tree item drops the row's link to it.
    friend class CRoamTreeItem;
    // A marker that moves, resizes, shows, hides or restacks drops the row's index; one that
    // restacks or takes another time may stand out of time order.
    friend class CKeyframeWidget;
    void DropMarkerIndex() { m_markerIndex.Invalidate(); }
    void Unplace(const QObject *pChild) const;
    // Whether the children are markers in ascending time, so that a binary search among them
    // misses only what is not there. Known from the last full look at them and every change
    // since: one child may stand out of order (m_pUnplaced) until KeepInTimeOrder places it.
    bool IsTimeOrderKnown() const { return !m_timeOrderUnknown && !m_pUnplaced; }
    void CheckTimeOrder() const;
    void UpdateKeyframePositions();

    quint32 m_flags = 0;
    CRoamTreeItem *m_pRoamTreeItem = nullptr;
    MarkerIndex m_markerIndex;
    mutable const QObject *m_pUnplaced = nullptr;
    mutable bool m_timeOrderUnknown = false;
};

} // namespace quilo
