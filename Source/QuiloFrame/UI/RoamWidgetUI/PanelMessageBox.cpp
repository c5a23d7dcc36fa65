// SPDX-License-Identifier: BSD-3-Clause
#include "PanelMessageBox.h"

#include <QCoreApplication>

namespace quilo {

namespace {
// Only marked for the translation tools here; the lookup runs each time a box is shown, in the
// context named here, so both places must name the same one.
constexpr char kMessageTitle[] = QT_TRANSLATE_NOOP("quilo::CRoamPanel", "提示");
} // namespace

QMessageBox::StandardButton ShowPanelMessageBox(QWidget *parent, QMessageBox::Icon icon,
                                                const QString &text,
                                                QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, QCoreApplication::translate("quilo::CRoamPanel", kMessageTitle), text,
                    buttons, parent);
    box.setTextFormat(Qt::PlainText);
    // Blocks in a nested event loop until the box is closed.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace quilo
