// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QMessageBox>

namespace quilo {

// A modal box parented to the panel under the panel's title "提示". Scheme names come
// from users and files, so the text is always plain: a name like "<b>x</b>" reads as typed.
QMessageBox::StandardButton ShowPanelMessageBox(QWidget *parent, QMessageBox::Icon icon,
                                                const QString &text,
                                                QMessageBox::StandardButtons buttons);

} // namespace quilo
