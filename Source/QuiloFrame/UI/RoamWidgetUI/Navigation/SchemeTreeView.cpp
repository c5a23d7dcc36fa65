// SPDX-License-Identifier: BSD-3-Clause
#include "SchemeTreeView.h"

#include "GanttChartWidget.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace quilo {

namespace {
// Gives every row the height of a Gantt row plus its spacing.
class CRowPitchDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(),
                     CGanttChartWidget::GetRowPitch());
    }
};
} // namespace

CSchemeTreeView::CSchemeTreeView(QWidget *parent) : QTreeView(parent)
{
    setItemDelegate(new CRowPitchDelegate(this));
    setUniformRowHeights(true);
}

CSchemeTreeView::~CSchemeTreeView() = default;

void CSchemeTreeView::SetTopMargin(int pixels)
{
    if (pixels == m_topMargin)
        return;
    m_topMargin = pixels;
    updateGeometries();
}

int CSchemeTreeView::GetTopMargin() const
{
    return m_topMargin;
}

void CSchemeTreeView::SetMinimumScrollMaximum(int maximum)
{
    if (maximum == m_minimumScrollMaximum)
        return;
    m_minimumScrollMaximum = maximum;
    updateGeometries();
}

int CSchemeTreeView::GetNaturalScrollMaximum() const
{
    return m_naturalScrollMaximum;
}

void CSchemeTreeView::updateGeometries()
{
    // QTreeView sets the top viewport margin to the header's height, 0 while the
    // header is hidden. Setting ours afterwards resizes the viewport, which comes
    // back here before the base class updates the scroll bars, so they fit it.
    QTreeView::updateGeometries();
    if (viewportMargins().top() != m_topMargin)
        setViewportMargins(0, m_topMargin, 0, 0);
    // Rows are one pitch each and the list has no child rows.
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    m_naturalScrollMaximum =
        qMax(0, rows * CGanttChartWidget::GetRowPitch() - viewport()->height());
    QScrollBar *pBar = verticalScrollBar();
    const int maximum = qMax(m_naturalScrollMaximum, m_minimumScrollMaximum);
    if (pBar->maximum() != maximum)
        pBar->setRange(0, maximum);
}

bool CSchemeTreeView::event(QEvent *event)
{
    // A context menu asked for from the keyboard belongs to the current row, wherever the
    // platform puts the point.
    if (event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard
        && RequestMenuAtCurrentRow()) {
        event->accept();
        return true;
    }
    return QTreeView::event(event);
}

void CSchemeTreeView::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool menuKey = (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)
                         || (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
    if (menuKey && RequestMenuAtCurrentRow()) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

bool CSchemeTreeView::RequestMenuAtCurrentRow()
{
    const QModelIndex current = currentIndex();
    if (contextMenuPolicy() != Qt::CustomContextMenu || !current.isValid())
        return false;
    scrollTo(current);
    // In the viewport's coordinates, as for a click on the row.
    Q_EMIT customContextMenuRequested(visualRect(current).center());
    return true;
}

} // namespace quilo
