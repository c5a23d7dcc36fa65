#pragma once

#include <QtGlobal>

namespace quilo {
class CRoamSchemeManager;
}

namespace roamhost {

// Tells whether the installed store changed since it was last marked clean, by its revision.
class StoreChanges
{
public:
    void MarkClean();
    bool IsModified() const;

private:
    const quilo::CRoamSchemeManager *m_pStore = nullptr;
    quint64 m_cleanRevision = 0;
};

} // namespace roamhost
