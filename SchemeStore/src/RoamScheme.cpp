#include "QuiloRoam/RoamScheme.h"

namespace quilo {

CRoamScheme::CRoamScheme(const QString &name)
    : m_name(name)
{}

CRoamScheme::~CRoamScheme() = default;

QString CRoamScheme::GetName() const
{
    return m_name;
}

void CRoamScheme::SetName(const QString &name)
{
    m_name = name;
}

const std::map<double, CameraPositionParam> &CRoamScheme::GetSchemeData() const
{
    return m_data;
}

void CRoamScheme::SetSchemeData(const std::map<double, CameraPositionParam> &data)
{
    m_data = data;
}

void CRoamScheme::SetSchemeData(std::map<double, CameraPositionParam> &&data)
{
    m_data = std::move(data);
}

void CRoamScheme::SetKeyframe(double time, const CameraPositionParam &camera)
{
    m_data[time] = camera;
}

} // namespace quilo
