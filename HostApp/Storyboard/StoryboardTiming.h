// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Storyboard/Storyboard.h"

#include <functional>
#include <optional>
#include <vector>

namespace roamhost {

// A shot as the timeline sees it.
struct ShotTiming
{
    double in = 0.0;     // the shot's own time where it starts: the scheme's in, 0 for a card
    double length = 0.0; // seconds
    double fade = 0.0;   // seconds of cross-fade into the next shot, as asked
};

// Where a storyboard stands at one moment: the shot shown and its own time, and during a
// cross-fade the shot fading in and how much of it shows.
struct StoryboardMoment
{
    int shot = -1;     // index into the storyboard's shots; -1 without shots
    double time = 0.0; // the shot's own time: the scheme's time, or seconds into the card
    int next = -1;     // the shot fading in; -1 outside a cross-fade
    double nextTime = 0.0;
    double blend = 0.0; // how much of next shows, strictly between 0 and 1 in a cross-fade

    bool operator==(const StoryboardMoment &other) const;
};

// The shots of a storyboard laid end to end, each cross-fade overlapping a shot's tail with the
// next one's head: its length is the sum of the shots' lengths less the fades. A fade is cut to
// what its shot leaves after the fade into it, and to the next shot's length, so that never
// more than two shots show at once; the last shot's fade leads nowhere and is none.
class StoryboardTimeline
{
public:
    explicit StoryboardTimeline(std::vector<ShotTiming> shots = {});

    int ShotCount() const { return int(m_shots.size()); }
    double Duration() const { return m_duration; }
    // Where shot i starts on the timeline, and its fade into the next as it plays.
    double Start(int shot) const { return m_starts[size_t(shot)]; }
    double Fade(int shot) const { return m_fades[size_t(shot)]; }

    // The moment at time t of the timeline, t clamped to it. A shot starts at its start and
    // ends where the next one takes over; the last one shows its end at the timeline's end.
    StoryboardMoment At(double t) const;
    // The frames at fps as an export samples a fly-through of the timeline's length: one every
    // 1/fps from 0 and the last one at the very end.
    int FrameCount(int framesPerSecond) const;
    StoryboardMoment FrameAt(int frame, int framesPerSecond) const;
    std::vector<StoryboardMoment> Frames(int framesPerSecond) const;

private:
    std::vector<ShotTiming> m_shots;
    std::vector<double> m_starts;
    std::vector<double> m_fades;
    double m_duration = 0.0;
};

// The timings of a storyboard's shots: a scheme shot runs from its in to its out, both within
// the scheme's 0..end (the end of a scheme schemeEnd does not know is 0), a card its duration.
std::vector<ShotTiming> ShotTimings(
    const Storyboard &storyboard,
    const std::function<std::optional<double>(const QString &)> &schemeEnd);

} // namespace roamhost
