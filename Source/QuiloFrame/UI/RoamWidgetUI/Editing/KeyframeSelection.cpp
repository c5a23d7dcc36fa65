// SPDX-License-Identifier: BSD-3-Clause
#include "KeyframeSelection.h"

#include <QuiloRoam/RoamScheme.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace quilo {

namespace {
// Keeps the selected keyframes in step with the edits RoamSchemeEditor reports. Each change, from
// a caller or from an editor signal, is made on a copy of m_keys and passed to Replace, the one
// place that assigns m_keys and emits Changed. Times that callers add go through Held, which drops
// those the store lacks, while times from removal and move signals are used as reported. Times are
// compared exactly, so callers must pass the stored value, not a rounded one. The anchor is
// separate state, and changing it emits nothing.
void SortUnique(std::vector<double> &times)
{
    // Mostly in order already: a group moved by one time keeps it.
    if (!std::is_sorted(times.begin(), times.end()))
        std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
}
} // namespace

// Signals for one keyframe are wrapped as a group of one, so each kind of edit has a single
// handler. The editor is held as a plain pointer that Held dereferences, so it must outlive any
// use of the selection.
KeyframeSelection::KeyframeSelection(const RoamSchemeEditor *pEditor, QObject *parent)
    : QObject(parent), m_pEditor(pEditor)
{
    connect(pEditor, &RoamSchemeEditor::KeyframeRemoved, this,
            [this](const QString &scheme, double time) {
                OnKeyframesRemoved({{scheme, {time}}});
            });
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

// Filters a copy through Held and leaves m_keys alone, so a stale time is left out of the result
// but stays in Keys(). Schemes with nothing left are omitted.
KeyframeTimes KeyframeSelection::Get() const
{
    KeyframeTimes keyframes;
    for (const auto &[scheme, times] : m_keys) {
        std::vector<double> held = Held(scheme, times);
        if (!held.empty())
            keyframes.emplace(scheme, std::move(held));
    }
    return keyframes;
}

const KeyframeTimes &KeyframeSelection::Keys() const
{
    return m_keys;
}

bool KeyframeSelection::IsEmpty() const
{
    return m_keys.empty();
}

bool KeyframeSelection::Contains(const QString &scheme, double time) const
{
    const auto found = m_keys.find(scheme);
    // The binary search relies on each scheme's times being ascending, which every writer of
    // m_keys must keep.
    return found != m_keys.end()
           && std::binary_search(found->second.begin(), found->second.end(), time);
}

// An empty argument empties the selection but leaves the anchor, unlike Clear.
void KeyframeSelection::Set(const KeyframeTimes &keyframes)
{
    KeyframeTimes keys;
    for (const auto &[scheme, times] : keyframes) {
        std::vector<double> held = Held(scheme, times);
        if (!held.empty())
            keys.emplace(scheme, std::move(held));
    }
    Replace(std::move(keys));
}

void KeyframeSelection::Add(const KeyframeTimes &keyframes)
{
    KeyframeTimes keys = m_keys;
    for (const auto &[scheme, times] : keyframes) {
        std::vector<double> held = Held(scheme, times);
        // Skipped before keys[scheme] is touched, since operator[] would create an empty entry and
        // IsEmpty would then report a selection that holds nothing.
        if (held.empty())
            continue;
        std::vector<double> &selected = keys[scheme];
        selected.insert(selected.end(), held.begin(), held.end());
        // Adding {2, 3} to a selected {1, 3} gives {1, 2, 3}.
        SortUnique(selected);
    }
    Replace(std::move(keys));
}

void KeyframeSelection::Toggle(const QString &scheme, double time)
{
    KeyframeTimes keys = m_keys;
    std::vector<double> &times = keys[scheme];
    // One search serves both cases: found is the time itself when it is selected, otherwise the
    // place where inserting it keeps the order.
    const auto found = std::lower_bound(times.begin(), times.end(), time);
    if (found != times.end() && *found == time)
        times.erase(found);
    else if (!Held(scheme, {time}).empty())
        times.insert(found, time);
    // Covers both the last time being toggled off and the entry operator[] made for a time the
    // store does not hold.
    if (times.empty())
        keys.erase(scheme);
    Replace(std::move(keys));
}

void KeyframeSelection::Clear()
{
    // Cleared before Replace, so slots of Changed already see no anchor, and it goes even when
    // nothing was selected and no signal follows.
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
    // The store is asked here, so the removal handlers need not reset the anchor. It counts again
    // if a keyframe returns at that time. On false the output arguments are untouched.
    if (m_anchorScheme.isEmpty() || Held(m_anchorScheme, {m_anchorTime}).empty())
        return false;
    scheme = m_anchorScheme;
    time = m_anchorTime;
    return true;
}

// Finds the schemes that left or changed, then those that are new: going from {A: 1, B: 2} to {A:
// 1, C: 3} reports B and C. Equal keys emit nothing. m_keys is assigned before the signal, so
// slots read the new selection.
void KeyframeSelection::Replace(KeyframeTimes keys)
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

std::vector<double> KeyframeSelection::Held(const QString &scheme,
                                            const std::vector<double> &times) const
{
    std::vector<double> held;
    const std::shared_ptr<CRoamScheme> pRoamScheme = m_pEditor->FindScheme(scheme);
    if (!pRoamScheme)
        return held;
    const std::map<double, CameraPositionParam> &data = pRoamScheme->GetSchemeData();
    held.reserve(times.size());
    for (double time : times) {
        if (data.count(time))
            held.push_back(time);
    }
    SortUnique(held);
    return held;
}

void KeyframeSelection::OnKeyframesRemoved(const KeyframeTimes &keyframes)
{
    KeyframeTimes keys = m_keys;
    for (const auto &[scheme, times] : keyframes) {
        const auto found = keys.find(scheme);
        if (found == keys.end())
            continue;
        std::vector<double> removed = times;
        // set_difference needs both ranges sorted, and the order of the reported times is not
        // relied on.
        SortUnique(removed);
        std::vector<double> kept;
        std::set_difference(found->second.begin(), found->second.end(), removed.begin(),
                            removed.end(), std::back_inserter(kept));
        if (kept.empty())
            keys.erase(found);
        else
            found->second = std::move(kept);
    }
    Replace(std::move(keys));
}

void KeyframeSelection::OnKeyframesMoved(const KeyframeMoves &moves)
{
    KeyframeTimes keys = m_keys;
    for (const auto &[scheme, pairs] : moves) {
        if (scheme == m_anchorScheme) {
            for (const auto &[from, to] : pairs) {
                if (from == m_anchorTime) {
                    m_anchorTime = to;
                    // The anchor moves once only. With moves 1 to 2 and 2 to 3 in one group, going
                    // on would carry an anchor at 1 to 3.
                    break;
                }
            }
        }
        const auto found = keys.find(scheme);
        if (found == keys.end())
            continue;
        // All leave before any arrives: a keyframe may move onto the time another one left.
        std::vector<std::pair<double, double>> byFrom = pairs;
        if (!std::is_sorted(byFrom.begin(), byFrom.end()))
            std::sort(byFrom.begin(), byFrom.end());
        std::vector<double> times;
        times.reserve(found->second.size());
        auto move = byFrom.begin();
        // Walks the selected times and the sorted moves side by side, reading only old times.
        // Selected {1, 2} with moves 1 to 2 and 2 to 3 gives {2, 3}, and moves of unselected
        // keyframes are passed over.
        for (double time : found->second) {
            while (move != byFrom.end() && move->first < time)
                ++move;
            times.push_back(move != byFrom.end() && move->first == time ? move->second : time);
        }
        // Moves may change the order of the times, so it is restored here.
        SortUnique(times);
        found->second = std::move(times);
    }
    Replace(std::move(keys));
}

// The signal carries no old and new times, so a selected time stays only if the scheme still holds
// a keyframe at exactly that time.
void KeyframeSelection::OnKeyframesReplaced(const QString &scheme)
{
    const auto found = m_keys.find(scheme);
    if (found == m_keys.end())
        return;
    KeyframeTimes keys = m_keys;
    std::vector<double> held = Held(scheme, found->second);
    if (held.empty())
        keys.erase(scheme);
    else
        keys[scheme] = std::move(held);
    Replace(std::move(keys));
}

void KeyframeSelection::OnSchemeRemoved(const QString &scheme)
{
    KeyframeTimes keys = m_keys;
    keys.erase(scheme);
    Replace(std::move(keys));
}

void KeyframeSelection::OnSchemeRenamed(const QString &fromName, const QString &toName)
{
    // Done before the early return, as the anchor's scheme may have no selected keyframes.
    if (m_anchorScheme == fromName)
        m_anchorScheme = toName;
    const auto found = m_keys.find(fromName);
    if (found == m_keys.end())
        return;
    KeyframeTimes keys = m_keys;
    keys[toName] = std::move(keys[fromName]);
    keys.erase(fromName);
    // Replace reports both names: the old one as gone, the new one as added.
    Replace(std::move(keys));
}

} // namespace quilo
