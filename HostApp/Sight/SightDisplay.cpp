// SPDX-License-Identifier: BSD-3-Clause
#include "SightDisplay.h"

#include <algorithm>

namespace sight {

namespace {
constexpr QColor kEnough(46, 160, 67);
constexpr QColor kMarginal(236, 164, 0);
constexpr QColor kShort(214, 39, 40);
constexpr int kStripAlpha = 176;
// A jump to a stretch's start lands on it exactly; the next one starts later than this.
constexpr double kSameTime = 0.0005; // s
// How far past the profile's ends a time still shows the end sample, s: half a metre's
// travel at walking pace.
constexpr double kEndReach = 0.5;
} // namespace

QColor LineColour(SightClass sightClass)
{
    switch (sightClass) {
    case SightClass::Enough:
        return kEnough;
    case SightClass::Marginal:
        return kMarginal;
    case SightClass::Short:
        break;
    }
    return kShort;
}

QColor StripColour(SightClass sightClass)
{
    QColor colour = LineColour(sightClass);
    colour.setAlpha(kStripAlpha);
    return colour;
}

std::vector<std::tuple<double, double, QColor>> StripSpans(const SightProfile &profile)
{
    std::vector<std::tuple<double, double, QColor>> spans;
    const std::vector<SightSample> &samples = profile.samples;
    size_t start = 0;
    for (size_t i = 1; i <= samples.size(); ++i) {
        if (i < samples.size() && samples[i].Class() == samples[start].Class())
            continue;
        const double end = i < samples.size() ? samples[i].time : samples.back().time;
        if (end > samples[start].time)
            spans.emplace_back(samples[start].time, end, StripColour(samples[start].Class()));
        start = i;
    }
    return spans;
}

std::optional<double> NextDeficiency(const SightProfile &profile, double time)
{
    for (const auto &[start, end] : profile.ShortStretches()) {
        Q_UNUSED(end)
        if (start > time + kSameTime)
            return start;
    }
    return std::nullopt;
}

std::optional<double> PreviousDeficiency(const SightProfile &profile, double time)
{
    std::optional<double> previous;
    for (const auto &[start, end] : profile.ShortStretches()) {
        Q_UNUSED(end)
        if (start < time - kSameTime)
            previous = start;
    }
    return previous;
}

const SightSample *SampleAt(const SightProfile &profile, double time)
{
    if (profile.samples.empty() || time < profile.samples.front().time - kEndReach
        || time > profile.samples.back().time + kEndReach)
        return nullptr;
    return profile.At(time);
}

} // namespace sight
