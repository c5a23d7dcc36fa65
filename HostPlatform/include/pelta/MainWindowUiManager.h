#pragma once

#include "IDock.h"
#include "IDockManager.h"
#include "IUiDocument.h"
#include "IUiManager.h"
#include <pelta/pelta_export.h>

#include <QDockWidget>
#include <QPointer>

#include <memory>
#include <vector>

#include <QMainWindow>

namespace pelta {

// A dock of the host window: a QDockWidget registered under an id.
class PELTA_EXPORT DockWidget : public QDockWidget, public IDock
{
    Q_OBJECT

public:
    DockWidget(const std::wstring &id, const std::wstring &title, QWidget *parent = nullptr);
    ~DockWidget() override;

    const std::wstring &GetId() const { return m_id; }

    IWidget *GetWidget() const override;
    void SetWidget(OwnerPtr<IWidget> widget) override;
    void Show() override;
    void Hide() override;
    void Activate() override;

private:
    std::wstring m_id;
    IWidget *m_pWidget = nullptr;
    QPointer<QWidget> m_pQtWidget;      // guards m_pWidget when Qt owns it
    OwnerPtr<IWidget> m_pForeignWidget; // a hosted widget that is no QWidget
};

// Dock manager of a QMainWindow.
class PELTA_EXPORT MainWindowDockManager : public IDockManager
{
public:
    explicit MainWindowDockManager(QMainWindow *window);
    ~MainWindowDockManager() override;

    IDock *FindDock(const std::wstring &id) const override;
    OwnerPtr<IDock> CreateDock(const std::wstring &id, const std::wstring &title) override;
    void AddDock(OwnerPtr<IDock> dock, int area, int options) override;

private:
    QPointer<QMainWindow> m_window;
    std::vector<QPointer<DockWidget>> m_docks;
};

// UI manager backed by a QMainWindow; registers itself on construction.
class PELTA_EXPORT MainWindowUiManager : public IUiManager
{
public:
    explicit MainWindowUiManager(QMainWindow *window);
    ~MainWindowUiManager() override;

    IDockManager *GetDockManager() const override;
    QMainWindow *GetMainWindow() const { return m_window; }

private:
    QPointer<QMainWindow> m_window;
    std::unique_ptr<MainWindowDockManager> m_dockManager;
};

// A document the host has open, known by its file path.
class PELTA_EXPORT FileDocument : public IDocument
{
public:
    explicit FileDocument(const QString &path) : m_path(path) {}
    ~FileDocument() override;
    QString GetPath() const { return m_path; }

private:
    QString m_path;
};

// The UI side of a document; stands for no document when given null.
class PELTA_EXPORT UiDocument : public IUiDocument
{
public:
    explicit UiDocument(IDocument *pDocument = nullptr) : m_pDocument(pDocument) {}
    ~UiDocument() override;
    IDocument *GetDocument() const override { return m_pDocument; }
    void SetDocument(IDocument *pDocument) { m_pDocument = pDocument; }

private:
    IDocument *m_pDocument = nullptr;
};

} // namespace pelta
