#pragma once

#include "CameraPositionParam.h"
#include <QuiloRoam/quiloroam_export.h>

#include <QByteArray>
#include <QString>

#include <map>
#include <utility>

namespace quilo {

class CRoamSchemeManager;

// A named camera fly-through: keyframe time in seconds -> camera placement.
// While a store holds the scheme, each of its writes advances the store's revision.
// Members of the scheme file that this program does not read stay with the scheme and
// with their keyframe's time, and are written back by the next save.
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
    // Forgets the foreign members of keyframes that are gone.
    void DropForeignKeyframeMembers();

    QString m_name;
    std::map<double, CameraPositionParam> m_data;
    QByteArray m_foreignMembers; // JSON text: "key": value, ...
    // By keyframe time: foreign members of the keyframe, then of its camera.
    std::map<double, std::pair<QByteArray, QByteArray>> m_foreignKeyframeMembers;
    CRoamSchemeManager *m_pStore = nullptr; // the store holding the scheme, if any
};

} // namespace quilo
