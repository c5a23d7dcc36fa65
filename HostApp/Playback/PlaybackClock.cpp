// SPDX-License-Identifier: BSD-3-Clause
#include "PlaybackClock.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace roamhost {

namespace {
// Hertz; used when there is no primary screen or it reports less than kMinFrameRate.
constexpr double kFallbackFrameRate = 60.0;
constexpr double kMinFrameRate = 10.0; // a screen reporting less is taken as unknown
} // namespace

// The time is worked out afresh from the start and not added up tick by tick, so late or lost
// ticks cause no drift.
PlaybackStep PlaybackTimeAt(double startTime, double elapsed, double endTime, bool loop)
{
    // Negated so that NaN ends here too, and fmod below never divides by zero.
    if (!(endTime > 0))
        return {0.0, true};
    const double time = startTime + std::max(0.0, elapsed);
    if (time < endTime)
        return {time, false};
    if (!loop)
        return {endTime, true};
    // Wraps to 0, not to startTime: start 8, elapsed 5 and end 10 give 13, which wraps to 3.
    return {std::fmod(time, endTime), false};
}

PlaybackClock::PlaybackClock(QObject *parent) : QObject(parent)
{
    double rate = kFallbackFrameRate;
    if (const QScreen *pScreen = QGuiApplication::primaryScreen()) {
        if (pScreen->refreshRate() >= kMinFrameRate)
            rate = pScreen->refreshRate();
    }
    m_timer.setTimerType(Qt::PreciseTimer);
    // Whole milliseconds: 60 Hz gives 16.67, rounded to 17.
    m_timer.setInterval(int(std::lround(1000.0 / rate)));
    connect(&m_timer, &QTimer::timeout, this, &PlaybackClock::Tick);
    m_elapsedSource = [this] { return m_elapsed.elapsed(); };
}

void PlaybackClock::Play(double time, double endTime)
{
    // While playing, a second call changes nothing, not even the end time.
    if (m_state == State::Playing)
        return;
    m_endTime = endTime;
    m_startTime = time >= endTime ? 0.0 : std::max(0.0, time);
    m_time = m_startTime;
    // Counts from zero again; after a pause the position reached comes back in through time.
    m_elapsed.start();
    SetState(State::Playing);
    m_timer.start();
    emit TimeChanged(m_time);
}

void PlaybackClock::Pause()
{
    m_timer.stop();
    // A stopped clock stays Stopped instead of becoming Paused.
    if (m_state == State::Playing)
        SetState(State::Paused);
}

void PlaybackClock::Stop()
{
    m_timer.stop();
    m_time = 0.0;
    SetState(State::Stopped);
    emit TimeChanged(m_time);
}

void PlaybackClock::SetTickInterval(int milliseconds)
{
    m_timer.setInterval(milliseconds);
}

int PlaybackClock::GetTickInterval() const
{
    return m_timer.interval();
}

void PlaybackClock::SetElapsedSource(std::function<qint64()> source)
{
    m_elapsedSource = std::move(source);
}

void PlaybackClock::Tick()
{
    if (m_state != State::Playing)
        return;
    const PlaybackStep step =
        PlaybackTimeAt(m_startTime, m_elapsedSource() / 1000.0, m_endTime, m_looping);
    // Stored before the state changes, so that a StateChanged listener asking GetTime gets the
    // final time.
    m_time = step.time;
    if (step.finished) {
        m_timer.stop();
        SetState(State::Paused);
    }
    emit TimeChanged(m_time);
}

void PlaybackClock::SetState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit StateChanged(state);
}

} // namespace roamhost
