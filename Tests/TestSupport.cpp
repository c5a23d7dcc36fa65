#include "TestSupport.h"

#include "KeyframeManagerPage.h"

#include <QTest>
#include <QVBoxLayout>

namespace testsupport {

std::unique_ptr<quilo::CKeyframeManagerPage> ShownKeyframeManagerPage(int width, int height)
{
    auto page = std::make_unique<quilo::CKeyframeManagerPage>(nullptr);
    page->Initialize();
    page->resize(width, height);
    page->show();
    // A window that is never exposed is destroyed on return, so callers must check for null.
    if (!QTest::qWaitForWindowExposed(page.get()))
        return nullptr;
    return page;
}

HookedPage HookedKeyframeManagerPage(int width, int height)
{
    HookedPage hooked;
    hooked.hooks = std::make_unique<PanelHooks>();
    // The hooks widget is the page's parent and deletes it. Both live on the heap, so the raw page
    // pointer stays valid when the HookedPage is moved.
    hooked.page = new quilo::CKeyframeManagerPage(hooked.hooks.get());
    hooked.page->Initialize();
    auto *pLayout = new QVBoxLayout(hooked.hooks.get());
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(hooked.page);
    hooked.hooks->resize(width, height);
    hooked.hooks->show();
    return hooked;
}

QString DescribeColour(const QColor &colour)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

ScopedHostWindow::ScopedHostWindow()
    : m_previous(pelta::IUiManager::Get()),
      m_uiManager(std::make_unique<pelta::MainWindowUiManager>(&m_window))
{
    m_window.resize(1000, 600);
}

ScopedHostWindow::~ScopedHostWindow()
{
    // The manager is destroyed while m_window, which it points to, still exists, and before the
    // restore, so that the previous instance is the last one set.
    m_uiManager.reset();
    pelta::IUiManager::Set(m_previous);
}

ScopedUiManager::ScopedUiManager(pelta::IUiManager *pUiManager)
    : m_previous(pelta::IUiManager::Get())
{
    pelta::IUiManager::Set(pUiManager);
}

ScopedUiManager::~ScopedUiManager()
{
    pelta::IUiManager::Set(m_previous);
}

PlainWidget::~PlainWidget()
{
    if (m_pDeleted)
        *m_pDeleted = true;
}

pelta::IDock *FakeDockManager::FindDock(const std::wstring &id) const
{
    // The first match wins: a second dock registered under the same id is never found.
    for (const auto &entry : m_docks) {
        if (entry.first == id)
            return entry.second.get();
    }
    return nullptr;
}

pelta::OwnerPtr<pelta::IDock> FakeDockManager::CreateDock(const std::wstring &id,
                                                          const std::wstring &title)
{
    ++createCount;
    if (createFails)
        return {};
    return pelta::OwnerPtr<pelta::IDock>(new pelta::DockWidget(id, title));
}

void FakeDockManager::AddDock(pelta::OwnerPtr<pelta::IDock> dock, int area, int options)
{
    ++addCount;
    lastArea = area;
    lastOptions = options;
    if (addDestroysDock)
        return; // the owner pointer deletes the dock here
    // Only ownership moves in the call below, so the raw pointer taken here stays usable. A dock
    // of another class is filed under an empty id.
    auto *pDockWidget = dynamic_cast<pelta::DockWidget *>(dock.get());
    Register(pDockWidget ? pDockWidget->GetId() : std::wstring(), std::move(dock));
}

void FakeDockManager::Register(const std::wstring &id, pelta::OwnerPtr<pelta::IDock> dock)
{
    m_docks.emplace_back(id, std::move(dock));
}

ScopedStore::ScopedStore() : m_previous(quilo::CRoamSchemeManager::GetInstance())
{
    quilo::CRoamSchemeManager::SetInstance(this);
}

ScopedStore::~ScopedStore()
{
    quilo::CRoamSchemeManager::SetInstance(m_previous);
}

std::shared_ptr<quilo::CRoamScheme> ScopedStore::AddScheme(const QString &name,
                                                           std::initializer_list<double> times)
{
    // When Create yields no scheme, no keyframes are set and the caller gets the null pointer.
    auto scheme = Create(name);
    if (scheme) {
        for (double time : times)
            scheme->SetKeyframe(time, quilo::CameraPositionParam());
    }
    return scheme;
}

bool ScopedStore::Load()
{
    ++loadCount;
    // This tests whether a result was chosen, not its value: a chosen false also returns here,
    // without running the real Load.
    if (loadResult)
        return *loadResult;
    // The schemes a test added stand for the file's content.
    return GetFilePath().isEmpty() ? true : quilo::CRoamSchemeManager::Load();
}

bool ScopedStore::Save() const
{
    ++saveCount;
    return saveResult ? *saveResult : quilo::CRoamSchemeManager::Save();
}

int ScopedStore::Items(std::vector<std::shared_ptr<quilo::CRoamScheme>> &schemes) const
{
    ++itemsCount;
    if (emptyItems < 0)
        return quilo::CRoamSchemeManager::Items(schemes);
    // With emptyItems at 3 the caller gets three null pointers and the count 3; at 0 it gets an
    // empty list, whatever the store holds.
    schemes.assign(static_cast<size_t>(emptyItems), nullptr);
    return emptyItems;
}

ScopedNoStore::ScopedNoStore() : m_previous(quilo::CRoamSchemeManager::GetInstance())
{
    quilo::CRoamSchemeManager::SetInstance(nullptr);
}

ScopedNoStore::~ScopedNoStore()
{
    quilo::CRoamSchemeManager::SetInstance(m_previous);
}

} // namespace testsupport
