#include "StoreChanges.h"

#include <QuiloRoam/RoamSchemeManager.h>

namespace roamhost {

void StoreChanges::MarkClean()
{
    m_clean = Take();
}

bool StoreChanges::IsModified() const
{
    return Take() != m_clean;
}

StoreChanges::Snapshot StoreChanges::Take()
{
    Snapshot snapshot;
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    if (!pStore)
        return snapshot;
    std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
    pStore->Items(schemes);
    snapshot.reserve(schemes.size());
    for (const auto &pScheme : schemes) {
        if (pScheme)
            snapshot.emplace_back(pScheme->GetName(), pScheme->GetSchemeData());
    }
    return snapshot;
}

} // namespace roamhost
