// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QuiloRoam/KeyframeRecord.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace quilo {

// Edits of a group of keyframes in time, as whole records of one scheme: each gives the
// scheme's keyframes after the edit, or nothing when the edit is refused as a whole. Records
// move whole, so that attributes and the file's unknown members stay with their keyframe.

using KeyframeRecords = std::map<double, KeyframeRecord>;
// Keyframes as copied: their times, ascending, and their records.
using CopiedKeyframes = std::vector<std::pair<double, KeyframeRecord>>;

// The copied keyframes put into scheme with the first at time at, keeping their spacing.
// Refused when one would land where scheme holds a keyframe, two land on one time, or one
// lands outside 0 .. latestTime.
std::optional<KeyframeRecords> PastedKeyframes(const KeyframeRecords &scheme,
                                               const CopiedKeyframes &copied, double at,
                                               double latestTime);

// The keyframes at the selected times moved to pivot + (time - pivot) * factor; the one at
// anchor, when given, exactly to anchorTarget (the tick it was dragged to, which the product
// may miss by a rounding step). Refused for a factor that is not positive and finite, a
// selected time the scheme does not hold, and when a keyframe would land outside
// 0 .. latestTime, on a keyframe that stays, or on another moved one. pMoves, when given,
// receives each selected time's new one.
std::optional<KeyframeRecords> ScaledKeyframes(const KeyframeRecords &scheme,
                                               const std::vector<double> &selected, double pivot,
                                               double factor, double latestTime,
                                               std::optional<std::pair<double, double>> anchor = {},
                                               std::map<double, double> *pMoves = nullptr);

// Every segment between two consecutive keyframes that are both selected takes the time the
// eye needs at metresPerSecond along it (coincident eyes keep kRetimeMinimalGap), every other
// segment keeps its duration: the keyframes before the first selected one stay, the later ones
// shift with it. Refused for a speed that is not positive and finite, a selected time the
// scheme does not hold, fewer than two consecutive selected keyframes, and a time that would
// go past latestTime.
std::optional<KeyframeRecords> ConstantSpeedKeyframes(const KeyframeRecords &scheme,
                                                      const std::vector<double> &selected,
                                                      double metresPerSecond, double latestTime);

} // namespace quilo
