// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QPoint>

#include <vector>

class QObject;
class QWidget;

namespace quilo {

class CKeyframeWidget;

// Where one row's markers stand, by their left edges, so that a press finds the markers
// under it by a binary search instead of a walk over thousands of widgets. Built on demand;
// the row drops it whenever a child is added or removed, and a marker whenever it moves,
// resizes, shows, hides, restacks, changes parent or gains a child.
class MarkerIndex
{
public:
    void Invalidate() { m_built = false; }

    // The first marker in child order whose rectangle, edges inclusive, holds local (a point
    // in pRow). False when the index cannot answer and the caller must walk the children:
    // the row or one of its markers is hidden, so that Qt would not tell of a move; a marker
    // is a window or has children; or another child has children, which may hold markers.
    bool Find(const QWidget *pRow, const QPoint &local, CKeyframeWidget *&pHit);

private:
    struct Entry
    {
        int left;
        int right;
        int top;
        int bottom;
        int order; // among the row's children
        CKeyframeWidget *pMarker;
    };

    void Build(const QWidget *pRow);

    std::vector<Entry> m_entries;          // ascending left edge, then child order
    std::vector<const QObject *> m_others; // the row's other children, childless when built
    int m_widest = 0;
    bool m_built = false;
    bool m_usable = false;
};

} // namespace quilo
