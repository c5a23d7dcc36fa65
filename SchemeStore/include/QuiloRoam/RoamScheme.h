// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "CameraPositionParam.h"
#include "KeyframeAttributes.h"
#include "KeyframeRecord.h"
#include <QuiloRoam/quiloroam_export.h>

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace quilo {

class CRoamSchemeManager;

// A named camera fly-through: keyframe time in seconds -> camera placement, and for some
// keyframes attributes of how the camera flies from them.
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
    // Adds or replaces the keyframe's camera at time; a replaced keyframe keeps its
    // attributes and foreign members.
    void SetKeyframe(double time, const CameraPositionParam &camera);

    // The attributes of the keyframe at time; the defaults when it has none or there is no
    // keyframe at time.
    KeyframeAttributes GetKeyframeAttributes(double time) const;
    // The keyframes whose attributes differ from the defaults.
    const std::map<double, KeyframeAttributes> &GetKeyframeAttributeMap() const;

    // The whole keyframe at time (camera, attributes, foreign members), or none.
    std::optional<KeyframeRecord> GetKeyframeRecord(double time) const;
    // Every keyframe whole, by time.
    std::map<double, KeyframeRecord> GetKeyframeRecords() const;

private:
    friend class CRoamSchemeManager;
    void NoteChange();
    // Forgets the attributes and foreign members of keyframes that are gone.
    void DropKeyframeExtras();
    // Writes a keyframe whole, or all of them; the caller checked the times and attributes.
    void PutKeyframeRecord(double time, const KeyframeRecord &record);
    void PutKeyframeRecords(const std::map<double, KeyframeRecord> &records);
    // Sets or clears (at the defaults) the attributes of the keyframe at time.
    void PutKeyframeAttributes(double time, const KeyframeAttributes &attributes);
    // Drops everything of the keyframe at time.
    void EraseKeyframe(double time);
    // Moves everything of the keyframe at fromTime to the free toTime.
    void MoveKeyframe(double fromTime, double toTime);
    // Moves each keyframe at a from time (ascending, each held) to its free to time.
    void MoveKeyframes(const std::vector<std::pair<double, double>> &moves);

    QString m_name;
    std::map<double, CameraPositionParam> m_data;
    std::map<double, KeyframeAttributes> m_attributes; // only those that differ from the defaults
    QByteArray m_foreignMembers;                       // JSON text: "key": value, ...
    // By keyframe time: foreign members of the keyframe, then of its camera.
    std::map<double, std::pair<QByteArray, QByteArray>> m_foreignKeyframeMembers;
    CRoamSchemeManager *m_pStore = nullptr; // the store holding the scheme, if any
};

} // namespace quilo
