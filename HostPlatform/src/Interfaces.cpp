#include "pelta/IDock.h"
#include "pelta/IDockManager.h"
#include "pelta/IUiDocument.h"
#include "pelta/IUiManager.h"
#include "pelta/IWidget.h"

namespace pelta {

namespace {
IUiManager *g_pUiManager = nullptr;
}

// Out-of-line destructors keep one type identity per interface across libraries.
IWidget::~IWidget() = default;
IUiDocument::~IUiDocument() = default;
IDocument::~IDocument() = default;
IDock::~IDock() = default;
IDockManager::~IDockManager() = default;
IUiManager::~IUiManager() = default;

IUiManager *IUiManager::Get()
{
    return g_pUiManager;
}

void IUiManager::Set(IUiManager *pUiManager)
{
    g_pUiManager = pUiManager;
}

} // namespace pelta
