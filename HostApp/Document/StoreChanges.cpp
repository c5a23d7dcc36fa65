#include "StoreChanges.h"

#include <QuiloRoam/RoamSchemeManager.h>

namespace roamhost {

void StoreChanges::MarkClean()
{
    m_pStore = quilo::CRoamSchemeManager::GetInstance();
    m_cleanRevision = m_pStore ? m_pStore->GetRevision() : 0;
}

bool StoreChanges::IsModified() const
{
    const quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    if (pStore != m_pStore)
        return pStore != nullptr;
    return pStore && pStore->GetRevision() != m_cleanRevision;
}

} // namespace roamhost
