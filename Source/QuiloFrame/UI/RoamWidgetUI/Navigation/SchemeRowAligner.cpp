// SPDX-License-Identifier: BSD-3-Clause
#include "SchemeRowAligner.h"

#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "Navigation/SchemeTreeView.h"

#include <QEvent>
#include <QLayout>
#include <QScrollBar>

#include <algorithm>

namespace quilo {

namespace {
// A margin or range change moves the other side's layout once more at most.
constexpr int kMaximumAlignPasses = 4;

int ViewportTop(const QAbstractScrollArea &area, int topMargin)
{
    return area.viewport()->mapToGlobal(QPoint(0, 0)).y() - topMargin;
}
} // namespace

CSchemeRowAligner::CSchemeRowAligner(CSchemeTreeView *pTreeView, CKeyframeManagerPage *pPage,
                                     QObject *parent)
    : QObject(parent),
      m_pTreeView(pTreeView),
      m_pRowArea(pPage ? pPage->GetGanttChartScrollArea() : nullptr)
{
    if (!m_pTreeView || !m_pRowArea)
        return;
    QScrollBar *pListBar = m_pTreeView->verticalScrollBar();
    QScrollBar *pRowBar = m_pRowArea->verticalScrollBar();
    // A side that cannot follow yet (its range lags a row being added) must not
    // pull the leading side back; the next alignment brings it along.
    connect(pListBar, &QScrollBar::valueChanged, this, [this](int value) { Follow(true, value); });
    connect(pRowBar, &QScrollBar::valueChanged, this, [this](int value) { Follow(false, value); });
    connect(pListBar, &QScrollBar::rangeChanged, this, &CSchemeRowAligner::AlignLater);
    connect(pRowBar, &QScrollBar::rangeChanged, this, &CSchemeRowAligner::AlignLater);
    QWidget *watched[] = {m_pTreeView.data(), m_pTreeView->viewport(), m_pRowArea.data(),
                          m_pRowArea->viewport()};
    for (QWidget *pWatched : watched)
        pWatched->installEventFilter(this);
    if (QWidget *pChart = m_pRowArea->widget())
        pChart->installEventFilter(this);
}

CSchemeRowAligner::~CSchemeRowAligner() = default;

void CSchemeRowAligner::Align()
{
    if (m_aligning || !m_pTreeView || !m_pRowArea)
        return;
    m_aligning = true;
    for (int pass = 0; pass < kMaximumAlignPasses && AlignOnce(); ++pass) {
    }
    m_aligning = false;
}

bool CSchemeRowAligner::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::LayoutRequest:
        AlignLater();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CSchemeRowAligner::Follow(bool listLeads, int value)
{
    if (m_following || !m_pTreeView || !m_pRowArea)
        return;
    m_listLeads = listLeads;
    m_following = true;
    QScrollBar *pFollower =
        listLeads ? m_pRowArea->verticalScrollBar() : m_pTreeView->verticalScrollBar();
    pFollower->setValue(value);
    m_following = false;
}

void CSchemeRowAligner::AlignLater()
{
    // Layouts settle over several events; one alignment after them does for all.
    if (m_alignPending || m_aligning)
        return;
    m_alignPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_alignPending = false;
            Align();
        },
        Qt::QueuedConnection);
}

// One pass; true when it changed something the layouts answer to.
bool CSchemeRowAligner::AlignOnce()
{
    bool changed = false;

    // Level the first list row with the first Gantt row by pushing down
    // whichever side starts higher.
    const int listTop = ViewportTop(*m_pTreeView, m_pTreeView->GetTopMargin());
    const int rowTop = ViewportTop(*m_pRowArea, m_pRowArea->GetTopViewportMargin())
                       + CGanttChartWidget::GetFirstRowTop();
    const int listMargin = std::max(0, rowTop - listTop);
    const int rowMargin = std::max(0, listTop - rowTop);
    if (m_pTreeView->GetTopMargin() != listMargin) {
        m_pTreeView->SetTopMargin(listMargin);
        changed = true;
    }
    if (m_pRowArea->GetTopViewportMargin() != rowMargin) {
        m_pRowArea->SetTopViewportMargin(rowMargin);
        changed = true;
    }

    // Equal scroll ranges, the larger of the two: the shorter side scrolls on
    // past its end, so both reach every offset together.
    QWidget *pChart = m_pRowArea->widget();
    if (pChart) {
        const int naturalChartHeight =
            std::max(pChart->sizeHint().height(),
                     pChart->layout() ? pChart->layout()->minimumSize().height() : 0);
        const int rowViewportHeight = m_pRowArea->viewport()->height();
        const int maximum = std::max(m_pTreeView->GetNaturalScrollMaximum(),
                                     naturalChartHeight - rowViewportHeight);
        const int chartHeight = std::max(naturalChartHeight, rowViewportHeight + maximum);
        if (pChart->minimumHeight() != chartHeight) {
            pChart->setMinimumHeight(chartHeight);
            changed = true;
        }
        m_pTreeView->SetMinimumScrollMaximum(std::max(0, maximum));
    }
    QScrollBar *pLeader =
        m_listLeads ? m_pTreeView->verticalScrollBar() : m_pRowArea->verticalScrollBar();
    Follow(m_listLeads, pLeader->value());
    return changed;
}

} // namespace quilo
