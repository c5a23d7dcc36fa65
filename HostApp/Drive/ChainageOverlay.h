// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "View/CornerLabel.h"

namespace drive {

// The chainage of the camera, in the bottom left corner of the 3D view it is
// a child of: "主线  K0+552.3  offset -1.9 m  height 1.6 m". An empty text hides it.
class ChainageOverlay : public roamhost::CornerLabel
{
public:
    explicit ChainageOverlay(QWidget *parent);
};

} // namespace drive
