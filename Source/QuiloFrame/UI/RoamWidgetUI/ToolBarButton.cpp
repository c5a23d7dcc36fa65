// SPDX-License-Identifier: BSD-3-Clause
#include "ToolBarButton.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

namespace quilo {

// Gives tool bar buttons and rows one common look. Both functions only set properties on objects
// the caller has already made, and neither checks its pointer, so null must not be passed.
void SetUpToolBarButton(QPushButton *pButton, const char *objectName, const char *iconPath)
{
    pButton->setObjectName(QLatin1String(objectName));
    pButton->setIcon(QIcon(QLatin1String(iconPath)));
    pButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pButton->setFlat(true);
}

void SetUpToolBarLayout(QHBoxLayout *pLayout)
{
    pLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
}

} // namespace quilo
