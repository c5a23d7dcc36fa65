// SPDX-License-Identifier: BSD-3-Clause
#include "pelta/DockWidget.h"

#include "pelta/IWidget.h"

namespace pelta {

DockWidget::DockWidget(const std::wstring &id, const std::wstring &title, QWidget *parent)
    : QDockWidget(QString::fromStdWString(title), parent), m_id(id)
{
    // The object name lets QMainWindow::saveState() remember the dock.
    setObjectName(QString::fromStdWString(id));
}

DockWidget::~DockWidget() = default;

IWidget *DockWidget::GetWidget() const
{
    if (m_pForeignWidget)
        return m_pForeignWidget.get();
    return m_pQtWidget ? m_pWidget : nullptr;
}

void DockWidget::SetWidget(OwnerPtr<IWidget> widget)
{
    // The dock owns what it hosted before, so a replaced widget goes.
    QWidget *pPrevious = m_pQtWidget.data();
    m_pForeignWidget.reset();
    m_pWidget = widget.get();
    m_pQtWidget = dynamic_cast<QWidget *>(m_pWidget);
    if (m_pQtWidget) {
        setWidget(m_pQtWidget); // Qt parenthood owns it from now on
        widget.release();
    } else {
        setWidget(nullptr);
        m_pForeignWidget = std::move(widget);
    }
    if (pPrevious && pPrevious != m_pQtWidget)
        delete pPrevious;
}

void DockWidget::Show()
{
    if (IWidget *pWidget = GetWidget())
        pWidget->Refresh();
    show();
}

void DockWidget::Hide()
{
    hide();
}

void DockWidget::Activate()
{
    raise();
    if (QWidget *pContent = widget())
        pContent->setFocus(Qt::OtherFocusReason);
}

} // namespace pelta
