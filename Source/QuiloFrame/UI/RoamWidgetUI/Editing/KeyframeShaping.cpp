// SPDX-License-Identifier: BSD-3-Clause
#include "KeyframeShaping.h"

#include "KeyframeTiming.h"

#include <cmath>
#include <iterator>
#include <set>

namespace quilo {

namespace {
bool IsOnTimeline(double time, double latestTime)
{
    return std::isfinite(time) && time >= 0.0 && time <= latestTime;
}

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
                                               double factor, double latestTime)
{
    if (!std::isfinite(factor) || !(factor > 0.0) || !std::isfinite(pivot)
        || !HoldsAll(scheme, selected))
        return std::nullopt;
    const std::set<double> moving(selected.begin(), selected.end());
    KeyframeRecords scaled;
    for (const auto &[time, record] : scheme) {
        if (!moving.count(time))
            scaled.emplace(time, record);
    }
    for (double time : moving) {
        const double target = time == pivot ? pivot : pivot + (time - pivot) * factor;
        if (!IsOnTimeline(target, latestTime) || !scaled.emplace(target, scheme.at(time)).second)
            return std::nullopt;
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
    double shift = 0.0; // how far the keyframe in hand moves
    for (auto it = scheme.begin(); it != scheme.end(); ++it) {
        if (it != scheme.begin()) {
            const auto previous = std::prev(it);
            if (chosen.count(previous->first) && chosen.count(it->first)) {
                anySegment = true;
                double gap = EyeDistance(previous->second.GetCamera(), it->second.GetCamera())
                             / metresPerSecond;
                const double start = previous->first + shift;
                // Coincident eyes, or a step too small to tell the times apart.
                if (!(start + gap > start))
                    gap = kRetimeMinimalGap;
                shift = start + gap - it->first;
            }
        }
        const double time = it->first + shift;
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
