#pragma once

#include "CameraPositionParam.h"
#include <QuiloRoam/quiloroam_export.h>

#include <QString>

#include <map>

namespace quilo {

// A named camera fly-through: keyframe time in seconds -> camera placement.
class QUILOROAM_EXPORT CRoamScheme
{
public:
    explicit CRoamScheme(const QString &name = QString());
    virtual ~CRoamScheme();

    QString GetName() const;
    void SetName(const QString &name);

    const std::map<double, CameraPositionParam> &GetSchemeData() const;
    void SetSchemeData(const std::map<double, CameraPositionParam> &data);
    void SetSchemeData(std::map<double, CameraPositionParam> &&data);
    // Adds or replaces the keyframe at time.
    void SetKeyframe(double time, const CameraPositionParam &camera);

private:
    QString m_name;
    std::map<double, CameraPositionParam> m_data;
};

} // namespace quilo
