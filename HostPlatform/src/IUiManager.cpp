// SPDX-License-Identifier: BSD-3-Clause
#include "pelta/IUiManager.h"

namespace pelta {

namespace {
// Holds the one process-wide IUiManager pointer, which Set replaces and Get returns; null until
// first set.
IUiManager *g_pUiManager = nullptr;
}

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
