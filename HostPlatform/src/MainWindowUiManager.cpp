#include "pelta/MainWindowUiManager.h"

#include "pelta/IWidget.h"

#include <QMainWindow>

#include <algorithm>

namespace pelta {

DockWidget::DockWidget(const std::wstring &id, const std::wstring &title, QWidget *parent)
    : QDockWidget(QString::fromStdWString(title), parent), m_id(id)
{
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
    m_pForeignWidget.reset();
    m_pWidget = widget.get();
    m_pQtWidget = dynamic_cast<QWidget *>(m_pWidget);
    if (m_pQtWidget) {
        // The dock's Qt parenthood owns the widget from now on.
        setWidget(m_pQtWidget);
        widget.release();
    } else {
        m_pForeignWidget = std::move(widget);
    }
}

void DockWidget::Show()
{
    show();
}

void DockWidget::Hide()
{
    hide();
}

void DockWidget::Activate()
{
    raise();
    if (QWidget *content = widget())
        content->setFocus(Qt::OtherFocusReason);
}

MainWindowDockManager::MainWindowDockManager(QMainWindow *window) : m_window(window) {}

MainWindowDockManager::~MainWindowDockManager() = default;

IDock *MainWindowDockManager::FindDock(const std::wstring &id) const
{
    for (const QPointer<DockWidget> &dock : m_docks) {
        if (dock && dock->GetId() == id)
            return dock.data();
    }
    return nullptr;
}

OwnerPtr<IDock> MainWindowDockManager::CreateDock(const std::wstring &id, const std::wstring &title)
{
    if (!m_window || id.empty())
        return {};
    return OwnerPtr<IDock>(new DockWidget(id, title));
}

void MainWindowDockManager::AddDock(OwnerPtr<IDock> dock, int area, int options)
{
    Q_UNUSED(options)
    auto *dockWidget = dynamic_cast<DockWidget *>(dock.get());
    if (!dockWidget || !m_window)
        return; // the owner pointer deletes what cannot be placed
    m_docks.erase(std::remove(m_docks.begin(), m_docks.end(), nullptr), m_docks.end());
    m_window->addDockWidget(static_cast<Qt::DockWidgetArea>(area), dockWidget);
    m_docks.emplace_back(dockWidget);
    dock.release(); // the main window owns it now
}

MainWindowUiManager::MainWindowUiManager(QMainWindow *window)
    : m_window(window), m_dockManager(std::make_unique<MainWindowDockManager>(window))
{
    IUiManager::Set(this);
}

MainWindowUiManager::~MainWindowUiManager()
{
    if (IUiManager::Get() == this)
        IUiManager::Set(nullptr);
}

IDockManager *MainWindowUiManager::GetDockManager() const
{
    return m_dockManager.get();
}

FileDocument::~FileDocument() = default;
UiDocument::~UiDocument() = default;

} // namespace pelta
