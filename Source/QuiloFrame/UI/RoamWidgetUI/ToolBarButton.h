// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

class QHBoxLayout;
class QPushButton;

namespace quilo {

// The flat icon buttons of the panel's three tool bars (scheme, keyframe and player):
// object name, icon from the resources, fixed size both ways, flat.
void SetUpToolBarButton(QPushButton *pButton, const char *objectName, const char *iconPath);
// A tool bar's row: buttons packed at the left end, vertically centred, no margins
// and no spacing.
void SetUpToolBarLayout(QHBoxLayout *pLayout);

} // namespace quilo
