#include "KeyframeToolsWidget.h"

namespace quilo {

namespace {
constexpr char kObjectName[] = "KeyframeToolsWidget";
}

CKeyframeToolsWidget::CKeyframeToolsWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(kObjectName);
}

CKeyframeToolsWidget::~CKeyframeToolsWidget() = default;

bool CKeyframeToolsWidget::Initialize()
{
    return true;
}

void CKeyframeToolsWidget::OnKeyframeClick() {}

void CKeyframeToolsWidget::OnKeyframeDeleteClick() {}

} // namespace quilo
