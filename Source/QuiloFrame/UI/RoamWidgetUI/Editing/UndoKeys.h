// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace quilo {

// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo while the focus is in the panel.
// Taken when Qt asks whether a key is a shortcut, so that they win over shortcuts
// of the same keys elsewhere in the window (the host's Edit menu, on the same stack)
// instead of clashing with them; an editor inside the panel (a row being renamed)
// claims them for itself first.
class UndoKeys : public QObject
{
public:
    UndoKeys(QWidget *pPanel, std::function<void()> undo, std::function<void()> redo);
    ~UndoKeys() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_undo;
    std::function<void()> m_redo;
};

} // namespace quilo
