// SPDX-License-Identifier: BSD-3-Clause
#include "ChainageOverlay.h"

namespace drive {

// Passes CornerLabel the corner and a fixed string; adds no behaviour.
ChainageOverlay::ChainageOverlay(QWidget *parent)
    : CornerLabel(parent, Qt::BottomLeftCorner, QStringLiteral("chainageOverlay"))
{}

} // namespace drive
