// SPDX-License-Identifier: BSD-3-Clause
#include "MarkerIndex.h"

#include "KeyframeWidget.h"

#include <QWidget>

#include <algorithm>

namespace quilo {

bool MarkerIndex::Find(const QWidget *pRow, const QPoint &local, CKeyframeWidget *&pHit)
{
    pHit = nullptr;
    // A hidden row's markers move without a move event.
    if (!pRow->isVisible())
        return false;
    if (!m_built)
        Build(pRow);
    if (!m_usable)
        return false;
    // Nothing tells the row when one of these gains a child.
    for (const QObject *pOther : m_others) {
        if (!pOther->children().isEmpty())
            return false;
    }
    // Only markers whose left edge lies within the widest marker's width left of the point
    // can hold it.
    const auto first =
        std::lower_bound(m_entries.cbegin(), m_entries.cend(), local.x() - m_widest,
                         [](const Entry &entry, int left) { return entry.left < left; });
    int order = -1;
    for (auto it = first; it != m_entries.cend() && it->left <= local.x(); ++it) {
        if (local.x() <= it->right && local.y() >= it->top && local.y() <= it->bottom
            && (order < 0 || it->order < order)) {
            order = it->order;
            pHit = it->pMarker;
        }
    }
    return true;
}

void MarkerIndex::Build(const QWidget *pRow)
{
    m_built = true;
    m_usable = false;
    m_entries.clear();
    m_others.clear();
    m_widest = 0;
    const QObjectList &children = pRow->children();
    m_entries.reserve(children.size());
    int order = 0;
    for (QObject *pChild : children) {
        // Null while the row deletes its children.
        if (!pChild)
            return;
        if (auto *pMarker = qobject_cast<CKeyframeWidget *>(pChild)) {
            if (pMarker->isWindow() || !pMarker->isVisible() || !pMarker->children().isEmpty())
                return;
            const QRect geometry = pMarker->geometry();
            m_entries.push_back({geometry.x(), geometry.x() + geometry.width(), geometry.y(),
                                 geometry.y() + geometry.height(), order, pMarker});
            m_widest = std::max(m_widest, geometry.width());
        } else if (pChild->children().isEmpty()) {
            m_others.push_back(pChild);
        } else {
            return;
        }
        ++order;
    }
    // Markers in time order are already in place.
    const auto byLeft = [](const Entry &a, const Entry &b) {
        return a.left < b.left || (a.left == b.left && a.order < b.order);
    };
    if (!std::is_sorted(m_entries.cbegin(), m_entries.cend(), byLeft))
        std::sort(m_entries.begin(), m_entries.end(), byLeft);
    m_usable = true;
}

} // namespace quilo
