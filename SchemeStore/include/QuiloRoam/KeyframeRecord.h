// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "CameraPositionParam.h"
#include "KeyframeAttributes.h"

#include <QByteArray>

namespace quilo {

class CRoamScheme;

// Everything one keyframe holds: its camera, its attributes and the members of its file entry
// that this program does not read. An edit that takes a keyframe out and puts it back (a delete
// and its undo, a retime) moves the record whole, so nothing of it is lost or lands on another
// keyframe. The foreign part is opaque: only the store reads and writes it.
class KeyframeRecord
{
public:
    KeyframeRecord() = default;
    explicit KeyframeRecord(const CameraPositionParam &camera,
                            const KeyframeAttributes &attributes = KeyframeAttributes())
        : m_camera(camera), m_attributes(attributes)
    {}

    const CameraPositionParam &GetCamera() const { return m_camera; }
    void SetCamera(const CameraPositionParam &camera) { m_camera = camera; }
    const KeyframeAttributes &GetAttributes() const { return m_attributes; }
    void SetAttributes(const KeyframeAttributes &attributes) { m_attributes = attributes; }
    // True when the record carries members of a file that this program does not read.
    bool HasForeignMembers() const
    {
        return !m_foreignMembers.isEmpty() || !m_foreignCameraMembers.isEmpty();
    }

    bool operator==(const KeyframeRecord &other) const
    {
        return m_camera == other.m_camera && m_attributes == other.m_attributes
               && m_foreignMembers == other.m_foreignMembers
               && m_foreignCameraMembers == other.m_foreignCameraMembers;
    }
    bool operator!=(const KeyframeRecord &other) const { return !(*this == other); }

private:
    friend class CRoamScheme;

    CameraPositionParam m_camera;
    KeyframeAttributes m_attributes;
    QByteArray m_foreignMembers;       // JSON text of the keyframe's own: "key": value, ...
    QByteArray m_foreignCameraMembers; // and of its camera's
};

} // namespace quilo
