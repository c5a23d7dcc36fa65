// SPDX-License-Identifier: BSD-3-Clause
#include "RoamSchemeToolsWidget.h"

#include "Navigation/FlatButton.h"
#include "RoamPanel.h"

#include "ToolBarButton.h"

#include <pelta/ChildCreation.h>
#include <pelta/DebugMessageMgr.h>

#include <QHBoxLayout>
#include <QPushButton>

namespace quilo {

namespace {
// Builds a horizontal bar of two buttons whose clicks run slots of the CRoamPanel found two levels
// up the parent chain. Initialize therefore has to run while the page is still a direct child of
// the panel. It stops at the first failure with a warning and returns false, leaving in place
// whatever it had built by then.
constexpr char kObjectName[] = "AnimationToolsWidget";
constexpr char kAddButtonName[] = "AddAnimationBtn";
constexpr char kRemoveButtonName[] = "RemoveAnimationBtn";
constexpr char kAddIcon[] = ":/Resource/task/add.png";
constexpr char kRemoveIcon[] = ":/Resource/task/remove.png";
} // namespace

CRoamSchemeToolsWidget::CRoamSchemeToolsWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(kObjectName));
}

CRoamSchemeToolsWidget::~CRoamSchemeToolsWidget() = default;

bool CRoamSchemeToolsWidget::Initialize()
{
    auto *pAddBtn = PELTA_NEW_CHILD(CFlatButton, this);
    if (!pAddBtn) {
        PELTA_DEBUG_WARN(L"pAddBtn为空");
        return false;
    }
    SetUpToolBarButton(pAddBtn, kAddButtonName, kAddIcon);
    pAddBtn->setAccessibleName(tr("添加方案"));

    // The scheme page is our parent and, until the panel moves it into its
    // splitter, the panel is the page's parent.
    QWidget *pParent = parentWidget();
    // The cast gives null for a null pointer as well as for a widget of another class, so a
    // missing parent, a missing grandparent and a wrong type all end in the check below.
    auto *pRoamPanel = qobject_cast<CRoamPanel *>(pParent ? pParent->parentWidget() : nullptr);
    if (!pRoamPanel) {
        PELTA_DEBUG_WARN(L"pRoamPanel为空");
        return false;
    }
    if (!connect(pAddBtn, &QAbstractButton::clicked, pRoamPanel, &CRoamPanel::OnAddScheme)) {
        PELTA_DEBUG_WARN(L"信号连接失败");
        return false;
    }

    // Made only once the panel is known and the add button is connected; a failure before this
    // point leaves the bar without a remove button or a layout.
    auto *pRemoveBtn = PELTA_NEW_CHILD(CFlatButton, this);
    if (!pRemoveBtn) {
        PELTA_DEBUG_WARN(L"pRemoveBtn为空");
        return false;
    }
    SetUpToolBarButton(pRemoveBtn, kRemoveButtonName, kRemoveIcon);
    pRemoveBtn->setAccessibleName(tr("删除方案"));
    if (!connect(pRemoveBtn, &QAbstractButton::clicked, pRoamPanel, &CRoamPanel::OnDeleteScheme)) {
        PELTA_DEBUG_WARN(L"信号连接失败");
        return false;
    }

    auto *pHBoxLayout = PELTA_NEW_CHILD(QHBoxLayout, this);
    if (!pHBoxLayout) {
        PELTA_DEBUG_WARN(L"pHBoxLayout为空");
        return false;
    }
    SetUpToolBarLayout(pHBoxLayout);
    pHBoxLayout->addWidget(pAddBtn, 0);
    pHBoxLayout->addWidget(pRemoveBtn, 0);
    setLayout(pHBoxLayout);
    return true;
}

} // namespace quilo
