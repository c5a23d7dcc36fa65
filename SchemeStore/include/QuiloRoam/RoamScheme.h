#pragma once

#include "CameraPositionParam.h"
#include <QuiloRoam/quiloroam_export.h>

#include <QString>

#include <map>

namespace quilo {

class CRoamSchemeManager;

// A named camera fly-through: keyframe time in seconds -> camera placement.
// While a store holds the scheme, each of its writes advances the store's revision.
class QUILOROAM_EXPORT CRoamScheme
{
public:
    explicit CRoamScheme(const QString &name = QString());
    virtual ~CRoamScheme();
    // A copy has the name and keyframes and belongs to no store.
    CRoamScheme(const CRoamScheme &other);
    CRoamScheme &operator=(const CRoamScheme &other);

    QString GetName() const;
    void SetName(const QString &name);

    const std::map<double, CameraPositionParam> &GetSchemeData() const;
    void SetSchemeData(const std::map<double, CameraPositionParam> &data);
    void SetSchemeData(std::map<double, CameraPositionParam> &&data);
    // Adds or replaces the keyframe at time.
    void SetKeyframe(double time, const CameraPositionParam &camera);

private:
    friend class CRoamSchemeManager;
    void NoteChange();

    QString m_name;
    std::map<double, CameraPositionParam> m_data;
    CRoamSchemeManager *m_pStore = nullptr; // the store holding the scheme, if any
};

} // namespace quilo
