// SPDX-License-Identifier: BSD-3-Clause
#include "KeyframeSelection.h"

#include <QuiloRoam/RoamScheme.h>

#include <utility>

namespace quilo {

KeyframeSelection::KeyframeSelection(const RoamSchemeEditor *pEditor, QObject *parent)
    : QObject(parent), m_pEditor(pEditor)
{
    connect(pEditor, &RoamSchemeEditor::KeyframeRemoved, this,
            &KeyframeSelection::OnKeyframeRemoved);
    connect(pEditor, &RoamSchemeEditor::KeyframesRemoved, this,
            [this](const RemovedKeyframes &removed) { OnKeyframesRemoved(removed.keyframes); });
    connect(pEditor, &RoamSchemeEditor::KeyframeMoved, this,
            [this](const QString &scheme, double fromTime, double toTime) {
                OnKeyframesMoved({{scheme, {{fromTime, toTime}}}});
            });
    connect(pEditor, &RoamSchemeEditor::KeyframesMoved, this,
            [this](const MovedKeyframes &moved) { OnKeyframesMoved(moved.moves); });
    connect(pEditor, &RoamSchemeEditor::KeyframesReplaced, this,
            &KeyframeSelection::OnKeyframesReplaced);
    connect(pEditor, &RoamSchemeEditor::SchemeRemoved, this,
            [this](const QString &scheme) { OnSchemeRemoved(scheme); });
    connect(pEditor, &RoamSchemeEditor::SchemeRenamed, this, &KeyframeSelection::OnSchemeRenamed);
}

KeyframeSelection::~KeyframeSelection() = default;

KeyframeTimes KeyframeSelection::Get() const
{
    KeyframeTimes keyframes;
    for (const auto &[scheme, times] : m_keys) {
        const std::shared_ptr<CRoamScheme> pRoamScheme = m_pEditor->FindScheme(scheme);
        if (!pRoamScheme)
            continue;
        const std::map<double, CameraPositionParam> &data = pRoamScheme->GetSchemeData();
        std::vector<double> held;
        held.reserve(times.size());
        for (double time : times) {
            if (data.count(time))
                held.push_back(time);
        }
        if (!held.empty())
            keyframes.emplace(scheme, std::move(held));
    }
    return keyframes;
}

bool KeyframeSelection::IsEmpty() const
{
    return m_keys.empty();
}

bool KeyframeSelection::Contains(const QString &scheme, double time) const
{
    const auto found = m_keys.find(scheme);
    return found != m_keys.end() && found->second.count(time);
}

void KeyframeSelection::Set(const KeyframeTimes &keyframes)
{
    Keys keys;
    for (const auto &[scheme, times] : keyframes) {
        for (double time : times) {
            if (Holds(scheme, time))
                keys[scheme].insert(time);
        }
    }
    Replace(std::move(keys));
}

void KeyframeSelection::Add(const KeyframeTimes &keyframes)
{
    Keys keys = m_keys;
    for (const auto &[scheme, times] : keyframes) {
        for (double time : times) {
            if (Holds(scheme, time))
                keys[scheme].insert(time);
        }
    }
    Replace(std::move(keys));
}

void KeyframeSelection::Toggle(const QString &scheme, double time)
{
    Keys keys = m_keys;
    std::set<double> &times = keys[scheme];
    if (!times.erase(time) && Holds(scheme, time))
        times.insert(time);
    if (times.empty())
        keys.erase(scheme);
    Replace(std::move(keys));
}

void KeyframeSelection::Clear()
{
    m_anchorScheme.clear();
    Replace({});
}

void KeyframeSelection::SetAnchor(const QString &scheme, double time)
{
    m_anchorScheme = scheme;
    m_anchorTime = time;
}

bool KeyframeSelection::GetAnchor(QString &scheme, double &time) const
{
    if (m_anchorScheme.isEmpty() || !Holds(m_anchorScheme, m_anchorTime))
        return false;
    scheme = m_anchorScheme;
    time = m_anchorTime;
    return true;
}

void KeyframeSelection::Replace(Keys keys)
{
    QStringList changed;
    for (const auto &[scheme, times] : m_keys) {
        const auto now = keys.find(scheme);
        if (now == keys.end() || now->second != times)
            changed.append(scheme);
    }
    for (const auto &entry : keys) {
        if (!m_keys.count(entry.first))
            changed.append(entry.first);
    }
    if (changed.isEmpty())
        return;
    m_keys = std::move(keys);
    Q_EMIT Changed(changed);
}

bool KeyframeSelection::Holds(const QString &scheme, double time) const
{
    const std::shared_ptr<CRoamScheme> pRoamScheme = m_pEditor->FindScheme(scheme);
    return pRoamScheme && pRoamScheme->GetSchemeData().count(time);
}

void KeyframeSelection::OnKeyframeRemoved(const QString &scheme, double time)
{
    OnKeyframesRemoved({{scheme, {time}}});
}

void KeyframeSelection::OnKeyframesRemoved(const KeyframeTimes &keyframes)
{
    Keys keys = m_keys;
    for (const auto &[scheme, times] : keyframes) {
        const auto found = keys.find(scheme);
        if (found == keys.end())
            continue;
        for (double time : times)
            found->second.erase(time);
        if (found->second.empty())
            keys.erase(found);
    }
    Replace(std::move(keys));
}

void KeyframeSelection::OnKeyframesMoved(const KeyframeMoves &moves)
{
    Keys keys = m_keys;
    for (const auto &[scheme, pairs] : moves) {
        if (scheme == m_anchorScheme) {
            for (const auto &[from, to] : pairs) {
                if (from == m_anchorTime) {
                    m_anchorTime = to;
                    break;
                }
            }
        }
        const auto found = keys.find(scheme);
        if (found == keys.end())
            continue;
        // All leave before any arrives: a keyframe may move onto the time another one left.
        std::vector<double> arriving;
        for (const auto &[from, to] : pairs) {
            if (found->second.erase(from))
                arriving.push_back(to);
        }
        found->second.insert(arriving.begin(), arriving.end());
    }
    Replace(std::move(keys));
}

void KeyframeSelection::OnKeyframesReplaced(const QString &scheme)
{
    const auto found = m_keys.find(scheme);
    if (found == m_keys.end())
        return;
    Keys keys = m_keys;
    std::set<double> &times = keys[scheme];
    for (auto it = times.begin(); it != times.end();)
        it = Holds(scheme, *it) ? std::next(it) : times.erase(it);
    if (times.empty())
        keys.erase(scheme);
    Replace(std::move(keys));
}

void KeyframeSelection::OnSchemeRemoved(const QString &scheme)
{
    Keys keys = m_keys;
    keys.erase(scheme);
    Replace(std::move(keys));
}

void KeyframeSelection::OnSchemeRenamed(const QString &fromName, const QString &toName)
{
    if (m_anchorScheme == fromName)
        m_anchorScheme = toName;
    const auto found = m_keys.find(fromName);
    if (found == m_keys.end())
        return;
    Keys keys = m_keys;
    keys[toName] = std::move(keys[fromName]);
    keys.erase(fromName);
    Replace(std::move(keys));
}

} // namespace quilo
