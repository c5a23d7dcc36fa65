// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QTreeView>

namespace quilo {

// The scheme list's view: rows at the Gantt chart's row pitch whatever the
// font, and a top margin and scroll range that the panel sets so that each
// scheme's name stays beside its Gantt row.
class CSchemeTreeView : public QTreeView
{
public:
    explicit CSchemeTreeView(QWidget *parent);
    ~CSchemeTreeView() override;

    // Empty space above the first row, inside the frame.
    void SetTopMargin(int pixels);
    int GetTopMargin() const;
    // The vertical scroll range reaches at least this far, past the last row if need be.
    void SetMinimumScrollMaximum(int maximum);
    // How far the rows alone could scroll.
    int GetNaturalScrollMaximum() const;

protected:
    void updateGeometries() override;
    // The Menu key and Shift+F10 open a custom context menu at the current row.
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool RequestMenuAtCurrentRow();

    int m_topMargin = 0;
    int m_minimumScrollMaximum = 0;
    int m_naturalScrollMaximum = 0;
};

} // namespace quilo
