#pragma once

#include <QuiloRoam/RoamSchemeManager.h>
#include <pelta/ChildCreation.h>
#include <pelta/IDock.h>
#include <pelta/IDockManager.h>
#include <pelta/IUiDocument.h>
#include <pelta/IUiManager.h>
#include <pelta/MainWindowUiManager.h>

#include <QMainWindow>

#include <initializer_list>
#include <memory>
#include <vector>

namespace testsupport {

// A host window registered as the platform's UI manager for one test.
class ScopedHostWindow
{
public:
    ScopedHostWindow();
    ~ScopedHostWindow();

    QMainWindow &Window() { return m_window; }
    pelta::MainWindowUiManager &UiManager() { return *m_uiManager; }

private:
    pelta::IUiManager *m_previous = nullptr;
    QMainWindow m_window;
    std::unique_ptr<pelta::MainWindowUiManager> m_uiManager;
};

// Installs any UI manager (or none) for one test and restores the previous one.
class ScopedUiManager
{
public:
    explicit ScopedUiManager(pelta::IUiManager *pUiManager);
    ~ScopedUiManager();

private:
    pelta::IUiManager *m_previous = nullptr;
};

// A UI manager without a dock manager, or with one a test provides.
class FakeUiManager : public pelta::IUiManager
{
public:
    explicit FakeUiManager(pelta::IDockManager *pDockManager = nullptr) : m_pDockManager(pDockManager) {}
    pelta::IDockManager *GetDockManager() const override { return m_pDockManager; }

private:
    pelta::IDockManager *m_pDockManager = nullptr;
};

// A dock that is no QDockWidget.
class PlainDock : public pelta::IDock
{
public:
    pelta::IWidget *GetWidget() const override { return m_widget.get(); }
    void SetWidget(pelta::OwnerPtr<pelta::IWidget> widget) override { m_widget = std::move(widget); }
    void Show() override { m_visible = true; }
    void Hide() override { m_visible = false; }
    void Activate() override {}
    bool IsVisible() const { return m_visible; }

private:
    pelta::OwnerPtr<pelta::IWidget> m_widget;
    bool m_visible = false;
};

// A dock manager whose docks a test registers by hand; CreateDock can be made to fail.
class FakeDockManager : public pelta::IDockManager
{
public:
    pelta::IDock *FindDock(const std::wstring &id) const override;
    pelta::OwnerPtr<pelta::IDock> CreateDock(const std::wstring &id, const std::wstring &title) override;
    void AddDock(pelta::OwnerPtr<pelta::IDock> dock, int area, int options) override;

    // Registers dock under id, owned by the manager.
    void Register(const std::wstring &id, pelta::OwnerPtr<pelta::IDock> dock);

    bool createFails = false;
    int createCount = 0;
    int addCount = 0;
    int lastArea = 0;
    int lastOptions = 0;

private:
    std::vector<std::pair<std::wstring, pelta::OwnerPtr<pelta::IDock>>> m_docks;
};

// A scheme store installed as the process-wide instance for one test.
class ScopedStore : public quilo::CRoamSchemeManager
{
public:
    ScopedStore();
    ~ScopedStore() override;

    // Appends a scheme with keyframes at the given times (default cameras).
    std::shared_ptr<quilo::CRoamScheme> AddScheme(const QString &name,
                                                   std::initializer_list<double> times = {});

private:
    quilo::CRoamSchemeManager *m_previous = nullptr;
};

// Makes the nth creation of className through the child-creation routine fail.
class ScopedCreationFailure
{
public:
    explicit ScopedCreationFailure(const QByteArray &className, int nth = 1)
    {
        pelta::ChildCreation::FailCreation(className, nth);
    }
    ~ScopedCreationFailure() { pelta::ChildCreation::Reset(); }
};

// A UI document standing for an open document.
class OpenUiDocument : public pelta::UiDocument
{
public:
    OpenUiDocument() : pelta::UiDocument(&m_document) {}

private:
    pelta::FileDocument m_document{QStringLiteral("road.prj")};
};

} // namespace testsupport
