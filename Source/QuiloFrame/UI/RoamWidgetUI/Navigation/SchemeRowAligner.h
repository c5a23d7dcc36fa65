// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QObject>
#include <QPointer>

namespace quilo {

class CKeyframeManagerPage;
class CSchemeTreeView;
class ContainerScrollArea;

// Keeps the scheme list and the Gantt rows side by side: the first list row
// level with the first Gantt row, equal scroll ranges, and either side's
// vertical scrolling copied to the other, so row i's name faces row i's keyframes.
class CSchemeRowAligner : public QObject
{
public:
    CSchemeRowAligner(CSchemeTreeView *pTreeView, CKeyframeManagerPage *pPage, QObject *parent);
    ~CSchemeRowAligner() override;

    // Lines the two sides up now; otherwise that happens after every layout change.
    void Align();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Follow(bool listLeads, int value);
    void AlignLater();
    bool AlignOnce();

    QPointer<CSchemeTreeView> m_pTreeView;
    QPointer<ContainerScrollArea> m_pRowArea;
    bool m_aligning = false;
    bool m_alignPending = false;
    bool m_following = false;
    bool m_listLeads = true; // which side scrolled last
};

} // namespace quilo
