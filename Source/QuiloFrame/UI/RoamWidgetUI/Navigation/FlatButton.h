// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QPushButton>

namespace quilo {

// A flat push button of the panel's tool bars. Flat buttons draw no focus in Qt's styles, so
// it frames itself while it holds the focus the keyboard moved to it, as Qt's styles frame
// other controls then.
class CFlatButton : public QPushButton
{
public:
    explicit CFlatButton(QWidget *parent);
    ~CFlatButton() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quilo
