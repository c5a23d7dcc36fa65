// SPDX-License-Identifier: BSD-3-Clause
#include "KeyframeShaping.h"

#include "KeyframeTiming.h"

#include <cmath>
#include <iterator>
#include <set>

namespace quilo {

namespace {
// Works out the result of pasting, scaling or setting a constant speed on one scheme's keyframes.
// Each edit builds a new map and returns it only when every keyframe fits, so the input scheme
// stays as it was after a refusal. Target times must be finite and within 0 to latestTime, both
// ends included. Two keyframes meeting on one time show up as a failed emplace, or in the constant
// speed edit as a time that does not rise.
bool IsOnTimeline(double time, double latestTime)
{
    return std::isfinite(time) && time >= 0.0 && time <= latestTime;
}

// Matches times exactly. An empty list passes, so scaling nothing returns the scheme unchanged,
// while the constant speed edit refuses it later for want of a segment.
bool HoldsAll(const KeyframeRecords &scheme, const std::vector<double> &times)
{
    for (double time : times) {
        if (!scheme.count(time))
            return false;
    }
    return true;
}
} // namespace

std::optional<KeyframeRecords> PastedKeyframes(const KeyframeRecords &scheme,
                                               const CopiedKeyframes &copied, double at,
                                               double latestTime)
{
    if (copied.empty() || !std::isfinite(at))
        return std::nullopt;
    KeyframeRecords pasted = scheme;
    // Relies on copied being ascending. Copies from 2 and 3.5 pasted at 10 land at 10 and 11.5.
    const double first = copied.front().first;
    for (const auto &[time, record] : copied) {
        const double target = at + (time - first);
        if (!IsOnTimeline(target, latestTime) || !pasted.emplace(target, record).second)
            return std::nullopt;
    }
    return pasted;
}

std::optional<KeyframeRecords> ScaledKeyframes(const KeyframeRecords &scheme,
                                               const std::vector<double> &selected, double pivot,
                                               double factor, double latestTime,
                                               std::optional<std::pair<double, double>> anchor,
                                               std::map<double, double> *pMoves)
{
    if (!std::isfinite(factor) || !(factor > 0.0) || !std::isfinite(pivot)
        || !HoldsAll(scheme, selected))
        return std::nullopt;
    // The set drops repeated times, which would otherwise collide with themselves below. Keyframes
    // that stay go in first, so a moved one landing on them fails to insert. Old times of moved
    // keyframes are never entered, so another may take them: with pivot 0 and factor 2, {2, 4}
    // becomes {4, 8}.
    const std::set<double> moving(selected.begin(), selected.end());
    KeyframeRecords scaled;
    for (const auto &[time, record] : scheme) {
        if (!moving.count(time))
            scaled.emplace(time, record);
    }
    for (double time : moving) {
        double target = time == pivot ? pivot : pivot + (time - pivot) * factor;
        if (anchor && time == anchor->first)
            target = anchor->second;
        if (!IsOnTimeline(target, latestTime) || !scaled.emplace(target, scheme.at(time)).second)
            return std::nullopt;
        // Written as the loop goes, so pMoves is meaningful only when a result is returned.
        if (pMoves)
            (*pMoves)[time] = target;
    }
    return scaled;
}

std::optional<KeyframeRecords> ConstantSpeedKeyframes(const KeyframeRecords &scheme,
                                                      const std::vector<double> &selected,
                                                      double metresPerSecond, double latestTime)
{
    if (!std::isfinite(metresPerSecond) || !(metresPerSecond > 0.0) || !HoldsAll(scheme, selected))
        return std::nullopt;
    const std::set<double> chosen(selected.begin(), selected.end());
    KeyframeRecords retimed;
    bool anySegment = false;
    // With keyframes at 0, 2, 5 and 9, those at 2 and 5 selected with eyes 10 m apart, and a speed
    // of 5 m/s, the gap becomes 2 s: 5 moves to 4, shift is -1 and 9 moves to 8.
    double shift = 0.0; // how far the keyframes after a retimed segment move
    for (auto it = scheme.begin(); it != scheme.end(); ++it) {
        double time = it->first + shift;
        if (it != scheme.begin()) {
            const auto previous = std::prev(it);
            if (chosen.count(previous->first) && chosen.count(it->first)) {
                anySegment = true;
                // From where the previous keyframe now is, exactly.
                const double start = retimed.rbegin()->first;
                double gap = EyeDistance(previous->second.GetCamera(), it->second.GetCamera())
                             / metresPerSecond;
                // Coincident eyes, or a step too small to tell the times apart.
                if (!(start + gap > start))
                    gap = kRetimeMinimalGap;
                time = start + gap;
                // Measured from the original time, so it already includes the shift of earlier
                // segments and must not be added to the old value.
                shift = time - it->first;
            }
        }
        // Adding the shift can round two close times together, so a strict rise is checked for
        // unselected keyframes too.
        if (!IsOnTimeline(time, latestTime)
            || (!retimed.empty() && !(time > retimed.rbegin()->first)))
            return std::nullopt;
        retimed.emplace_hint(retimed.end(), time, it->second);
    }
    if (!anySegment)
        return std::nullopt;
    return retimed;
}

} // namespace quilo
