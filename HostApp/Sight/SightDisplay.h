// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Sight/SightProfile.h"

#include <QColor>

#include <optional>
#include <tuple>
#include <vector>

namespace sight {

// How a sight class shows: on the timeline's strip (translucent, as the speed strip is, so
// that the row's highlight and the markers stay legible), and solid in the view and the plot.
QColor StripColour(SightClass sightClass);
QColor LineColour(SightClass sightClass);

// The strip of a profile: one span per run of samples of one class, from the run's first
// time to the next run's first (the last run to the last sample's time).
std::vector<std::tuple<double, double, QColor>> StripSpans(const SightProfile &profile);

// The start of the first red stretch that begins after time, or of the last that begins
// before it (the one time lies in, when it lies past its start): where Next and Previous
// Sight Deficiency go. Nothing when there is none that way.
std::optional<double> NextDeficiency(const SightProfile &profile, double time);
std::optional<double> PreviousDeficiency(const SightProfile &profile, double time);

// The sample whose eye the view shows at time: null before the profile's first time and after
// its last (a scheme that drives only part of the time), else the nearest.
const SightSample *SampleAt(const SightProfile &profile, double time);

} // namespace sight
