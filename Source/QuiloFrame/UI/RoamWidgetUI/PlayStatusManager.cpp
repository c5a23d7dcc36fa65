// SPDX-License-Identifier: BSD-3-Clause
#include "PlayStatusManager.h"

namespace quilo {

namespace {
CPlayStatusManager *g_pStatusManager = nullptr;
}

CPlayStatusManager *CPlayStatusManager::GetInstance()
{
    // Made at first use. After DestroyInstance the next call makes a new object, which starts as
    // stopped whatever the old one said.
    if (!g_pStatusManager)
        g_pStatusManager = new CPlayStatusManager;
    return g_pStatusManager;
}

void CPlayStatusManager::DestroyInstance()
{
    delete g_pStatusManager;
    // Without this GetInstance would return the deleted object. Pointers that callers kept are
    // invalid from here on.
    g_pStatusManager = nullptr;
}

bool CPlayStatusManager::IsPlaying() const
{
    return m_status == 1;
}

bool CPlayStatusManager::IsStopped() const
{
    return m_status == 0;
}

bool CPlayStatusManager::SetPlaying()
{
    m_status = 1;
    return true;
}

bool CPlayStatusManager::SetStopped()
{
    m_status = 0;
    return true;
}

} // namespace quilo
