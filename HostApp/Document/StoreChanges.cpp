// SPDX-License-Identifier: BSD-3-Clause
#include "StoreChanges.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QMetaObject>

namespace roamhost {

StoreChanges::StoreChanges(QObject *parent) : QObject(parent) {}

StoreChanges::~StoreChanges() = default;

void StoreChanges::MarkClean()
{
    // Anew each time: a store at the address of one gone since would not know the old handle.
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    m_pListener = pStore ? pStore->AddChangeListener([this] { OnStoreChanged(); }) : nullptr;
    m_pStore = pStore;
    m_cleanRevision = m_pStore ? m_pStore->GetRevision() : 0;
}

bool StoreChanges::IsModified() const
{
    const quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    if (pStore != m_pStore)
        return pStore != nullptr;
    return pStore && pStore->GetRevision() != m_cleanRevision;
}

void StoreChanges::OnStoreChanged()
{
    // A generated drive or a reload may change the store many times in one go.
    if (m_changePending)
        return;
    m_changePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_changePending = false;
            emit Changed();
        },
        Qt::QueuedConnection);
}

} // namespace roamhost
