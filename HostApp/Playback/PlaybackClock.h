// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace roamhost {

// Where a playback stands after elapsed seconds from startTime towards endTime.
struct PlaybackStep
{
    double time = 0.0;
    bool finished = false; // reached endTime without looping
};

// Real-time playback: startTime + elapsed, stopping at endTime, or wrapping to 0 when looping.
// An end at or before 0 (nothing to play) finishes at once at 0.
PlaybackStep PlaybackTimeAt(double startTime, double elapsed, double endTime, bool loop);

// The playback clock of the host: while running it ticks at the display's frame rate and
// reports the current time of the fly-through.
class PlaybackClock : public QObject
{
    Q_OBJECT

public:
    enum class State { Stopped, Playing, Paused };

    explicit PlaybackClock(QObject *parent = nullptr);

    // Plays from time towards endTime (the last keyframe). Playing from the end starts over.
    void Play(double time, double endTime);
    // Stops where it is.
    void Pause();
    // Stops and returns to 0.
    void Stop();

    State GetState() const { return m_state; }
    bool IsRunning() const { return m_state == State::Playing; }
    double GetTime() const { return m_time; }
    void SetLooping(bool looping) { m_looping = looping; }
    bool IsLooping() const { return m_looping; }
    // Milliseconds between ticks; by default one frame of the primary screen.
    void SetTickInterval(int milliseconds);
    int GetTickInterval() const;
    // Elapsed milliseconds since Play; a steady clock unless a test supplies its own.
    void SetElapsedSource(std::function<qint64()> source);

    // One frame: advances to the elapsed time. Called by the timer.
    void Tick();

signals:
    void TimeChanged(double time);
    void StateChanged(roamhost::PlaybackClock::State state);

private:
    void SetState(State state);

    QTimer m_timer;
    QElapsedTimer m_elapsed;
    std::function<qint64()> m_elapsedSource;
    State m_state = State::Stopped;
    double m_startTime = 0.0;
    double m_endTime = 0.0;
    double m_time = 0.0;
    bool m_looping = false;
};

} // namespace roamhost
