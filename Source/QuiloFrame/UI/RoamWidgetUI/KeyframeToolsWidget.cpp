// SPDX-License-Identifier: BSD-3-Clause
#include "KeyframeToolsWidget.h"

#include "Navigation/FlatButton.h"
#include "PlayStatusManager.h"

#include "ToolBarButton.h"

#include <pelta/ChildCreation.h>
#include <pelta/DebugMessageMgr.h>

#include <QHBoxLayout>
#include <QPushButton>

namespace quilo {

namespace {
// Builds a row of two flat buttons and turns their clicks into the KeyframeClick and
// KeyframeDeleteClick signals. A click first reaches a private slot, which asks the play status
// manager and emits its signal only while playback is stopped. Initialize has to run before there
// are buttons to click.
constexpr char kObjectName[] = "KeyframeToolsWidget";
constexpr char kCaptureButtonName[] = "CaptureBtn";
constexpr char kSnapButtonName[] = "SnapBtn";
constexpr char kCaptureIcon[] = ":/Resource/keyframe/Create.png";
constexpr char kSnapIcon[] = ":/Resource/keyframe/CreateAndJump.png";
} // namespace

CKeyframeToolsWidget::CKeyframeToolsWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(kObjectName));
}

CKeyframeToolsWidget::~CKeyframeToolsWidget() = default;

// Stops with false at the first child or connection that fails; the children made before it stay
// under this widget.
bool CKeyframeToolsWidget::Initialize()
{
    // SnapBtn is made first but laid out second.
    auto *pSnapBtn = PELTA_NEW_CHILD(CFlatButton, this);
    if (!pSnapBtn) {
        PELTA_DEBUG_WARN(L"pSnapBtn为空");
        return false;
    }
    SetUpToolBarButton(pSnapBtn, kSnapButtonName, kSnapIcon);
    pSnapBtn->setAccessibleName(tr("删除关键帧"));
    // Despite its object name and icon path, SnapBtn is the delete button: its clicks lead to
    // KeyframeDeleteClick.
    if (!connect(pSnapBtn, &QAbstractButton::clicked, this,
                 &CKeyframeToolsWidget::OnKeyframeDeleteClick)) {
        PELTA_DEBUG_WARN(L"信号连接失败");
        return false;
    }

    auto *pCaptureBtn = PELTA_NEW_CHILD(CFlatButton, this);
    if (!pCaptureBtn) {
        PELTA_DEBUG_WARN(L"pCaptureBtn为空");
        return false;
    }
    SetUpToolBarButton(pCaptureBtn, kCaptureButtonName, kCaptureIcon);
    pCaptureBtn->setAccessibleName(tr("添加关键帧"));
    if (!connect(pCaptureBtn, &QAbstractButton::clicked, this,
                 &CKeyframeToolsWidget::OnKeyframeClick)) {
        PELTA_DEBUG_WARN(L"信号连接失败");
        return false;
    }

    auto *pHBoxLayout = PELTA_NEW_CHILD(QHBoxLayout, this);
    if (!pHBoxLayout) {
        PELTA_DEBUG_WARN(L"pHBoxLayout为空");
        return false;
    }
    SetUpToolBarLayout(pHBoxLayout);
    pHBoxLayout->addWidget(pCaptureBtn, 0);
    pHBoxLayout->addWidget(pSnapBtn, 0);
    setLayout(pHBoxLayout);
    return true;
}

void CKeyframeToolsWidget::OnKeyframeClick()
{
    const CPlayStatusManager *pStatusMgr = CPlayStatusManager::GetInstance();
    if (!pStatusMgr) {
        PELTA_DEBUG_WARN(L"pStatusMgr为空");
        return;
    }
    // The test is for stopped rather than for not playing, so in any other state the click is
    // dropped without a warning.
    if (pStatusMgr->IsStopped())
        Q_EMIT KeyframeClick();
}

void CKeyframeToolsWidget::OnKeyframeDeleteClick()
{
    const CPlayStatusManager *pStatusMgr = CPlayStatusManager::GetInstance();
    if (!pStatusMgr) {
        PELTA_DEBUG_WARN(L"pStatusMgr为空");
        return;
    }
    // Status is read at the moment of the click, so this widget need not follow playback changes
    // to enable or disable its buttons.
    if (pStatusMgr->IsStopped())
        Q_EMIT KeyframeDeleteClick();
}

} // namespace quilo
