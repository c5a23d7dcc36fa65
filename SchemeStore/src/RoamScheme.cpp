#include "QuiloRoam/RoamScheme.h"

#include "QuiloRoam/RoamSchemeManager.h"

namespace quilo {

CRoamScheme::CRoamScheme(const QString &name) : m_name(name) {}

CRoamScheme::~CRoamScheme() = default;

CRoamScheme::CRoamScheme(const CRoamScheme &other) : m_name(other.m_name), m_data(other.m_data) {}

CRoamScheme &CRoamScheme::operator=(const CRoamScheme &other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_data = other.m_data;
        m_foreignMembers = other.m_foreignMembers;
        m_foreignKeyframeMembers = other.m_foreignKeyframeMembers;
        NoteChange();
    }
    return *this;
}

QString CRoamScheme::GetName() const
{
    return m_name;
}

void CRoamScheme::SetName(const QString &name)
{
    m_name = name;
    NoteChange();
}

const std::map<double, CameraPositionParam> &CRoamScheme::GetSchemeData() const
{
    return m_data;
}

void CRoamScheme::SetSchemeData(const std::map<double, CameraPositionParam> &data)
{
    m_data = data;
    DropForeignKeyframeMembers();
    NoteChange();
}

void CRoamScheme::SetSchemeData(std::map<double, CameraPositionParam> &&data)
{
    m_data = std::move(data);
    DropForeignKeyframeMembers();
    NoteChange();
}

void CRoamScheme::SetKeyframe(double time, const CameraPositionParam &camera)
{
    m_data[time] = camera;
    NoteChange();
}

void CRoamScheme::DropForeignKeyframeMembers()
{
    for (auto it = m_foreignKeyframeMembers.begin(); it != m_foreignKeyframeMembers.end();) {
        if (m_data.count(it->first) == 0)
            it = m_foreignKeyframeMembers.erase(it);
        else
            ++it;
    }
}

void CRoamScheme::NoteChange()
{
    if (m_pStore)
        m_pStore->NoteChange();
}

} // namespace quilo
