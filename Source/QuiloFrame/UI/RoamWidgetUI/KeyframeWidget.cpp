#include "KeyframeWidget.h"

namespace quilo {

CKeyframeWidget::CKeyframeWidget(QWidget *parent, QUuid id, quint32 kind, bool flag)
    : QWidget(parent), m_uuid(id), m_kind(kind), m_timeChangedFlag(flag)
{
    setFixedSize(18, 18);
}

CKeyframeWidget::~CKeyframeWidget() = default;

void CKeyframeWidget::SetTime(double time)
{
    m_time = time;
}

void CKeyframeWidget::UpdatePosition() {}

void CKeyframeWidget::OnTimeChanged(double time)
{
    OnTimeChanged(time, m_timeChangedFlag);
}

void CKeyframeWidget::OnTimeChanged(double time, bool flag)
{
    Q_UNUSED(time)
    Q_UNUSED(flag)
}

void CKeyframeWidget::OnDeletePressed() {}

void CKeyframeWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
}

void CKeyframeWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
}

void CKeyframeWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
}

void CKeyframeWidget::keyPressEvent(QKeyEvent *event)
{
    Q_UNUSED(event)
}

void CKeyframeWidget::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
}

void CKeyframeWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
}

} // namespace quilo
