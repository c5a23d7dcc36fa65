// SPDX-License-Identifier: BSD-3-Clause
#include "QuiloRoam/RoamScheme.h"

#include "QuiloRoam/RoamSchemeManager.h"

#include "SchemeFormat.h"

#include <algorithm>
#include <cmath>

namespace quilo {

namespace {

// Erases every entry of map whose time is no key of data; both are ordered by time.
template <typename Extras>
void KeepOnlyKeysOf(std::map<double, Extras> &map,
                    const std::map<double, CameraPositionParam> &data)
{
    for (auto it = map.begin(); it != map.end();) {
        if (data.count(it->first) == 0)
            it = map.erase(it);
        else
            ++it;
    }
}

// Moves the entry at fromTime, if any, to toTime.
template <typename Extras>
void MoveEntry(std::map<double, Extras> &map, double fromTime, double toTime)
{
    auto node = map.extract(fromTime);
    if (!node.empty()) {
        node.key() = toTime;
        map.insert(std::move(node));
    }
}

// Moves the entries at the from times, where there are any, to their to times: all leave
// before any arrives. The from times ascend; a group that keeps its order has its to times
// ascending too, and each arrival then goes in right after the one before.
template <typename Extras>
void MoveEntries(std::map<double, Extras> &map, const std::vector<std::pair<double, double>> &moves)
{
    if (map.empty())
        return;
    std::vector<typename std::map<double, Extras>::node_type> nodes;
    nodes.reserve(moves.size());
    auto it = map.begin();
    for (const auto &[fromTime, toTime] : moves) {
        it = LowerBoundFrom(map, it, fromTime);
        if (it == map.end() || it->first != fromTime)
            continue;
        auto node = map.extract(it++);
        node.key() = toTime;
        nodes.push_back(std::move(node));
    }
    const auto byTime = [](const auto &a, const auto &b) { return a.key() < b.key(); };
    if (!std::is_sorted(nodes.begin(), nodes.end(), byTime))
        std::sort(nodes.begin(), nodes.end(), byTime);
    auto hint = map.begin();
    for (auto &node : nodes)
        hint = std::next(map.insert(hint, std::move(node)));
}

} // namespace

CRoamScheme::CRoamScheme(const QString &name) : m_name(name) {}

CRoamScheme::~CRoamScheme() = default;

CRoamScheme::CRoamScheme(const CRoamScheme &other)
    : m_name(other.m_name), m_data(other.m_data), m_attributes(other.m_attributes)
{}

CRoamScheme &CRoamScheme::operator=(const CRoamScheme &other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_data = other.m_data;
        m_attributes = other.m_attributes;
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
    DropKeyframeExtras();
    NoteChange();
}

void CRoamScheme::SetSchemeData(std::map<double, CameraPositionParam> &&data)
{
    m_data = std::move(data);
    DropKeyframeExtras();
    NoteChange();
}

void CRoamScheme::SetKeyframe(double time, const CameraPositionParam &camera)
{
    m_data[time] = camera;
    NoteChange();
}

KeyframeAttributes CRoamScheme::GetKeyframeAttributes(double time) const
{
    // NaN finds nothing, as it should: it is no key's time.
    const auto it = std::isnan(time) ? m_attributes.end() : m_attributes.find(time);
    return it == m_attributes.end() ? KeyframeAttributes() : it->second;
}

const std::map<double, KeyframeAttributes> &CRoamScheme::GetKeyframeAttributeMap() const
{
    return m_attributes;
}

std::optional<KeyframeRecord> CRoamScheme::GetKeyframeRecord(double time) const
{
    const auto it = std::isnan(time) ? m_data.end() : m_data.find(time);
    if (it == m_data.end())
        return std::nullopt;
    KeyframeRecord record(it->second, GetKeyframeAttributes(time));
    const auto foreign = m_foreignKeyframeMembers.find(time);
    if (foreign != m_foreignKeyframeMembers.end()) {
        record.m_foreignMembers = foreign->second.first;
        record.m_foreignCameraMembers = foreign->second.second;
    }
    return record;
}

std::map<double, KeyframeRecord> CRoamScheme::GetKeyframeRecords() const
{
    std::map<double, KeyframeRecord> records;
    auto itAttributes = m_attributes.begin();
    auto itForeign = m_foreignKeyframeMembers.begin();
    for (const auto &keyframe : m_data) {
        KeyframeRecord record(keyframe.second);
        // All three maps are ordered by time.
        while (itAttributes != m_attributes.end() && itAttributes->first < keyframe.first)
            ++itAttributes;
        if (itAttributes != m_attributes.end() && itAttributes->first == keyframe.first)
            record.m_attributes = itAttributes->second;
        while (itForeign != m_foreignKeyframeMembers.end() && itForeign->first < keyframe.first)
            ++itForeign;
        if (itForeign != m_foreignKeyframeMembers.end() && itForeign->first == keyframe.first) {
            record.m_foreignMembers = itForeign->second.first;
            record.m_foreignCameraMembers = itForeign->second.second;
        }
        records.emplace_hint(records.end(), keyframe.first, std::move(record));
    }
    return records;
}

void CRoamScheme::PutKeyframeRecord(double time, const KeyframeRecord &record)
{
    m_data[time] = record.m_camera;
    PutKeyframeAttributes(time, record.m_attributes);
    if (record.HasForeignMembers())
        m_foreignKeyframeMembers[time] = {record.m_foreignMembers, record.m_foreignCameraMembers};
    else
        m_foreignKeyframeMembers.erase(time);
}

void CRoamScheme::PutKeyframeRecords(const std::map<double, KeyframeRecord> &records)
{
    std::map<double, CameraPositionParam> data;
    std::map<double, KeyframeAttributes> attributes;
    std::map<double, std::pair<QByteArray, QByteArray>> foreign;
    for (const auto &entry : records) {
        const KeyframeRecord &record = entry.second;
        data.emplace_hint(data.end(), entry.first, record.m_camera);
        if (record.m_attributes != KeyframeAttributes())
            attributes.emplace_hint(attributes.end(), entry.first, record.m_attributes);
        if (record.HasForeignMembers()) {
            foreign.emplace_hint(
                foreign.end(), entry.first,
                std::make_pair(record.m_foreignMembers, record.m_foreignCameraMembers));
        }
    }
    m_data.swap(data);
    m_attributes.swap(attributes);
    m_foreignKeyframeMembers.swap(foreign);
}

void CRoamScheme::PutKeyframeAttributes(double time, const KeyframeAttributes &attributes)
{
    if (attributes == KeyframeAttributes())
        m_attributes.erase(time);
    else
        m_attributes[time] = attributes;
}

void CRoamScheme::EraseKeyframe(double time)
{
    m_data.erase(time);
    m_attributes.erase(time);
    m_foreignKeyframeMembers.erase(time);
}

void CRoamScheme::MoveKeyframe(double fromTime, double toTime)
{
    MoveEntry(m_data, fromTime, toTime);
    MoveEntry(m_attributes, fromTime, toTime);
    MoveEntry(m_foreignKeyframeMembers, fromTime, toTime);
}

void CRoamScheme::MoveKeyframes(const std::vector<std::pair<double, double>> &moves)
{
    MoveEntries(m_data, moves);
    MoveEntries(m_attributes, moves);
    MoveEntries(m_foreignKeyframeMembers, moves);
}

void CRoamScheme::DropKeyframeExtras()
{
    KeepOnlyKeysOf(m_attributes, m_data);
    KeepOnlyKeysOf(m_foreignKeyframeMembers, m_data);
}

void CRoamScheme::NoteChange()
{
    if (m_pStore)
        m_pStore->NoteChange();
}

} // namespace quilo
