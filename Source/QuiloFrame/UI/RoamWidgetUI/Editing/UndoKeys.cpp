// SPDX-License-Identifier: BSD-3-Clause
#include "UndoKeys.h"

#include <QKeyEvent>
#include <QWidget>

#include <utility>

namespace quilo {

// Filters the panel's ShortcutOverride events and runs the matching callback at once, passing
// everything else on; the panel owns this object as its child and must not be null.
UndoKeys::UndoKeys(QWidget *pPanel, std::function<void()> undo, std::function<void()> redo)
    : QObject(pPanel), m_undo(std::move(undo)), m_redo(std::move(redo))
{
    pPanel->installEventFilter(this);
}

UndoKeys::~UndoKeys() = default;

bool UndoKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto *pKeyEvent = static_cast<QKeyEvent *>(event);
    const int key = pKeyEvent->key();
    // The modifiers are compared exactly, so Ctrl+Alt+Z matches neither; only the keypad bit is
    // ignored.
    const Qt::KeyboardModifiers modifiers = pKeyEvent->modifiers() & ~Qt::KeypadModifier;
    const bool undo = key == Qt::Key_Z && modifiers == Qt::ControlModifier;
    const bool redo = (key == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
                      || (key == Qt::Key_Y && modifiers == Qt::ControlModifier);
    if (!undo && !redo)
        return QObject::eventFilter(watched, event);
    // Accepting tells Qt the key is taken, so no shortcut fires for it.
    pKeyEvent->accept();
    (undo ? m_undo : m_redo)();
    return true;
}

} // namespace quilo
