// SPDX-License-Identifier: BSD-3-Clause
#include "Storyboard/StoryboardTiming.h"

#include "Export/FrameExport.h"

#include <algorithm>
#include <cmath>

namespace roamhost {

namespace {
// Times within this of a shot's start or end are there: the sums of the lengths and i / fps
// differ by rounding only.
constexpr double kTimeEpsilon = 1e-9;

// A negative, infinite or NaN length counts as 0, so one bad shot cannot spoil the running sums.
// Use this instead of the raw field.
double Length(const ShotTiming &shot)
{
    return std::isfinite(shot.length) ? std::max(0.0, shot.length) : 0.0;
}
} // namespace

// Compares the doubles exactly, without kTimeEpsilon.
bool StoryboardMoment::operator==(const StoryboardMoment &other) const
{
    return shot == other.shot && time == other.time && next == other.next
           && nextTime == other.nextTime && blend == other.blend;
}

// Lays the shots out in one pass, carrying the fade into each. Lengths 5, 2 and 4 with fades 1 and
// 3: the first fade stays 1, so the second shot starts at 4; its own fade is cut to 2 - 1 = 1, so
// the third starts at 5 and the whole lasts 9.
StoryboardTimeline::StoryboardTimeline(std::vector<ShotTiming> shots) : m_shots(std::move(shots))
{
    const size_t count = m_shots.size();
    m_starts.resize(count, 0.0);
    m_fades.resize(count, 0.0);
    double start = 0.0;
    double fadeIn = 0.0;
    for (size_t i = 0; i < count; ++i) {
        m_starts[i] = start;
        const double length = Length(m_shots[i]);
        double fade = 0.0;
        if (i + 1 < count && std::isfinite(m_shots[i].fade) && m_shots[i].fade > 0)
            fade = std::min({m_shots[i].fade, length - fadeIn, Length(m_shots[i + 1])});
        fade = std::max(0.0, fade);
        m_fades[i] = fade;
        start += length - fade;
        fadeIn = fade;
    }
    m_duration = count == 0 ? 0.0 : m_starts.back() + Length(m_shots.back());
}

StoryboardMoment StoryboardTimeline::At(double t) const
{
    StoryboardMoment moment;
    if (m_shots.empty())
        return moment;
    // A time that is not finite counts as 0, infinity included.
    t = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, m_duration);
    // The last shot begun by t; a shot of no length gives way to the next one at once.
    int shot = 0;
    // Starts never decrease, so the last match wins, and shots of no length sharing a start are
    // passed over.
    for (int i = 1; i < ShotCount(); ++i) {
        if (m_starts[size_t(i)] <= t + kTimeEpsilon)
            shot = i;
    }
    // Turns timeline time into a shot's own time. Near either end it returns exactly in or in +
    // length, so rounding cannot carry it outside the shot's range.
    const auto ownTime = [this, t](int i) {
        const ShotTiming &timing = m_shots[size_t(i)];
        const double length = Length(timing);
        const double into = t - m_starts[size_t(i)];
        if (into <= kTimeEpsilon)
            return timing.in;
        if (into >= length - kTimeEpsilon)
            return timing.in + length;
        return timing.in + into;
    };
    // Within the tail of the shot before, the two blend; at the fade's first instant only the
    // shot before shows.
    const int before = shot - 1;
    if (before >= 0 && m_fades[size_t(before)] > 0) {
        // With a shot starting at 4 under a fade of 1, t = 4.25 gives 0.25: the shot before is
        // still the main one, at 4.25 s into it, and this one shows a quarter, 0.25 s into itself.
        const double blend = (t - m_starts[size_t(shot)]) / m_fades[size_t(before)];
        if (blend < 1.0 - kTimeEpsilon) {
            moment.shot = before;
            moment.time = ownTime(before);
            if (blend > kTimeEpsilon) {
                moment.next = shot;
                moment.nextTime = ownTime(shot);
                moment.blend = blend;
            }
            return moment;
        }
    }
    moment.shot = shot;
    moment.time = ownTime(shot);
    return moment;
}

int StoryboardTimeline::FrameCount(int framesPerSecond) const
{
    // The qualifier picks the free function; the plain name would find this member.
    return m_shots.empty() ? 0 : roamhost::FrameCount(m_duration, framesPerSecond);
}

StoryboardMoment StoryboardTimeline::FrameAt(int frame, int framesPerSecond) const
{
    const int count = FrameCount(framesPerSecond);
    // The default moment, with shot -1, stands for having no frame to show.
    if (count <= 0 || framesPerSecond <= 0)
        return {};
    frame = std::clamp(frame, 0, count - 1);
    // The last frame the end itself, as every export has it.
    return At(frame + 1 == count && count > 1 ? m_duration : double(frame) / framesPerSecond);
}

std::vector<StoryboardMoment> StoryboardTimeline::Frames(int framesPerSecond) const
{
    std::vector<StoryboardMoment> frames;
    const int count = FrameCount(framesPerSecond);
    frames.reserve(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i)
        frames.push_back(FrameAt(i, framesPerSecond));
    return frames;
}

std::vector<ShotTiming> ShotTimings(
    const Storyboard &storyboard,
    const std::function<std::optional<double>(const QString &)> &schemeEnd)
{
    std::vector<ShotTiming> timings;
    timings.reserve(storyboard.shots.size());
    // Each shot gets one timing, even one of length 0, so indices on the timeline are also indices
    // into the storyboard.
    for (const Shot &shot : storyboard.shots) {
        ShotTiming timing;
        timing.fade = shot.fade;
        if (shot.IsCard()) {
            timing.length = shot.duration;
        } else {
            const double end = std::max(0.0, schemeEnd(shot.scheme).value_or(0.0));
            timing.in = std::clamp(shot.in, 0.0, end);
            // With an end of 10, in 2 and out 12 give a length of 8, and so does a negative out.
            // An unknown scheme has end 0 and so length 0.
            const double out = shot.out < 0 ? end : std::clamp(shot.out, timing.in, end);
            timing.length = out - timing.in;
        }
        timings.push_back(timing);
    }
    return timings;
}

} // namespace roamhost
