#include "QuiloRoam/RoamSchemeManager.h"

#include <algorithm>

// Minimal in-memory version; persistence comes with the store's own work.
namespace quilo {

namespace {
CRoamSchemeManager *g_pInstance = nullptr;
}

CRoamSchemeManager::CRoamSchemeManager() = default;

CRoamSchemeManager::~CRoamSchemeManager()
{
    if (g_pInstance == this)
        g_pInstance = nullptr;
}

CRoamSchemeManager *CRoamSchemeManager::GetInstance()
{
    return g_pInstance;
}

void CRoamSchemeManager::SetInstance(CRoamSchemeManager *pManager)
{
    g_pInstance = pManager;
}

void CRoamSchemeManager::SetFilePath(const QString &path)
{
    m_filePath = path;
}

QString CRoamSchemeManager::GetFilePath() const
{
    return m_filePath;
}

bool CRoamSchemeManager::Load()
{
    return true;
}

bool CRoamSchemeManager::Save() const
{
    return false;
}

int CRoamSchemeManager::Items(std::vector<std::shared_ptr<CRoamScheme>> &schemes) const
{
    schemes.insert(schemes.end(), m_schemes.begin(), m_schemes.end());
    return static_cast<int>(m_schemes.size());
}

std::shared_ptr<CRoamScheme> CRoamSchemeManager::Create(const QString &name)
{
    QString newName = name;
    for (int n = 1; newName.isEmpty(); ++n) {
        const QString candidate = QStringLiteral("漫游方案%1").arg(n);
        if (CheckName(candidate))
            newName = candidate;
    }
    if (!CheckName(newName))
        return nullptr;
    auto scheme = std::make_shared<CRoamScheme>(newName);
    m_schemes.push_back(scheme);
    return scheme;
}

bool CRoamSchemeManager::CheckName(const QString &name) const
{
    return std::none_of(m_schemes.begin(), m_schemes.end(),
                        [&name](const auto &scheme) { return scheme->GetName() == name; });
}

std::shared_ptr<CRoamScheme> CRoamSchemeManager::Item(const QString &name)
{
    const auto it = std::find_if(m_schemes.begin(), m_schemes.end(),
                                 [&name](const auto &scheme) { return scheme->GetName() == name; });
    return it == m_schemes.end() ? nullptr : *it;
}

void CRoamSchemeManager::Remove(const QString &name)
{
    m_schemes.erase(std::remove_if(m_schemes.begin(), m_schemes.end(),
                                   [&name](const auto &scheme) { return scheme->GetName() == name; }),
                    m_schemes.end());
}

void CRoamSchemeManager::Clear()
{
    m_schemes.clear();
}

} // namespace quilo
