// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QWidget>

namespace quilo {

// The bar under the scheme list with the add and remove buttons, which lead
// straight to the roam panel's scheme slots.
class CRoamSchemeToolsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CRoamSchemeToolsWidget(QWidget *parent);
    ~CRoamSchemeToolsWidget() override;

    bool Initialize();
};

} // namespace quilo
