// SPDX-License-Identifier: BSD-3-Clause
#include "Playback/PlaybackClock.h"
#include "TestSupportWindows.h"

#include <QSignalSpy>
#include <QtTest>

using roamhost::PlaybackClock;
using roamhost::PlaybackTimeAt;

// Checks how playback time is derived from elapsed time, first in the plain function
// PlaybackTimeAt and then in the PlaybackClock object around it. Most of the clock tests replace
// the elapsed time with a number they set and call Tick themselves, so no real time passes and
// signal counts are exact. The last two use an unmodified clock, one for its timer interval and
// one for ticking from the event loop. Sources count in milliseconds, while playback times are in
// seconds.
Q_DECLARE_METATYPE(roamhost::PlaybackClock::State)

namespace {

// A clock whose elapsed time the test sets.
struct ManualClock
{
    ManualClock()
    {
        // The callback keeps a pointer to this object, so a ManualClock must stay where it was
        // built; in a copy it would still read the old object's time.
        clock.SetElapsedSource([this] { return elapsedMs; });
    }
    void Advance(qint64 ms)
    {
        // The time has to move before Tick, which reads it through the callback. Tick stands in
        // for the timer, and its effects are complete when it returns.
        elapsedMs += ms;
        clock.Tick();
    }
    PlaybackClock clock;
    qint64 elapsedMs = 0;
};

} // namespace

class TestPlaybackClock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void playbackTimeFollowsTheElapsedTime_data();
    void playbackTimeFollowsTheElapsedTime();
    void playAdvancesInRealTimeAndReportsEachFrame();
    void pauseStopsWhereItIsAndPlayResumesThere();
    void stopReturnsToZero();
    void reachingTheLastKeyframeStopsThere();
    void loopingStartsOverAtZero();
    void playingFromTheEndStartsOver();
    void theTimerTicksAtTheDisplaysFrameRate();
    void aRunningClockTicksByItself();
};

// Qt Test calls this after every test function and data row, so a failure here is charged to the
// test that has just run.
void TestPlaybackClock::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestPlaybackClock::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariant and needs the type registered before it can
    // record StateChanged.
    qRegisterMetaType<PlaybackClock::State>();
}

void TestPlaybackClock::playbackTimeFollowsTheElapsedTime_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<double>("end");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<double>("time");
    QTest::addColumn<bool>("finished");

    QTest::newRow("from zero") << 0.0 << 1.5 << 36.0 << false << 1.5 << false;
    QTest::newRow("from the middle") << 10.0 << 2.25 << 36.0 << false << 12.25 << false;
    // 30 + 7 = 37 is held at 36, and the step reports that it has finished.
    QTest::newRow("past the end stops at the end") << 30.0 << 7.0 << 36.0 << false << 36.0 << true;
    QTest::newRow("exactly at the end") << 0.0 << 36.0 << 36.0 << false << 36.0 << true;
    // The same 37 wraps to 37 - 36 = 1, and a looping playback is not finished.
    QTest::newRow("past the end wraps when looping") << 30.0 << 7.0 << 36.0 << true << 1.0 << false;
    QTest::newRow("clock going back counts as no time")
        << 5.0 << -1.0 << 36.0 << false << 5.0 << false;
    // With an end of 0 there is no span to wrap into, so this finishes even though loop is set.
    QTest::newRow("nothing to play") << 0.0 << 1.0 << 0.0 << true << 0.0 << true;
}

void TestPlaybackClock::playbackTimeFollowsTheElapsedTime()
{
    QFETCH(double, start);
    QFETCH(double, elapsed);
    QFETCH(double, end);
    QFETCH(bool, loop);
    QFETCH(double, time);
    QFETCH(bool, finished);
    const roamhost::PlaybackStep step = PlaybackTimeAt(start, elapsed, end, loop);
    QCOMPARE(step.time, time);
    QCOMPARE(step.finished, finished);
}

void TestPlaybackClock::playAdvancesInRealTimeAndReportsEachFrame()
{
    ManualClock manual;
    QSignalSpy times(&manual.clock, &PlaybackClock::TimeChanged);
    QSignalSpy states(&manual.clock, &PlaybackClock::StateChanged);
    manual.clock.Play(0.0, 10.0);
    QCOMPARE(manual.clock.GetState(), PlaybackClock::State::Playing);
    QCOMPARE(states.count(), 1);
    manual.Advance(16);
    manual.Advance(17);
    // One report comes from Play itself and one from each of the two ticks.
    QCOMPARE(times.count(), 3);
    QCOMPARE(times.at(0).at(0).toDouble(), 0.0);
    QCOMPARE(times.at(1).at(0).toDouble(), 0.016);
    // Times add up from the start of play: 16 + 17 = 33 ms.
    QCOMPARE(times.at(2).at(0).toDouble(), 0.033);
}

void TestPlaybackClock::pauseStopsWhereItIsAndPlayResumesThere()
{
    ManualClock manual;
    manual.clock.Play(0.0, 10.0);
    manual.Advance(2500);
    manual.clock.Pause();
    QCOMPARE(manual.clock.GetState(), PlaybackClock::State::Paused);
    // Created after Pause, so it records only what a paused clock would wrongly send.
    QSignalSpy times(&manual.clock, &PlaybackClock::TimeChanged);
    manual.Advance(1000);
    QCOMPARE(times.count(), 0);
    QCOMPARE(manual.clock.GetTime(), 2.5);

    manual.elapsedMs = 0; // Play restarts the elapsed clock
    // Resuming means passing the paused time as the new start: 2.5 + 0.5 = 3.0. Had elapsedMs kept
    // its 3500, the next tick would give 2.5 + 4.0 = 6.5.
    manual.clock.Play(manual.clock.GetTime(), 10.0);
    manual.Advance(500);
    QCOMPARE(manual.clock.GetTime(), 3.0);
}

void TestPlaybackClock::stopReturnsToZero()
{
    ManualClock manual;
    manual.clock.Play(4.0, 10.0);
    manual.Advance(1000);
    QSignalSpy times(&manual.clock, &PlaybackClock::TimeChanged);
    manual.clock.Stop();
    QCOMPARE(manual.clock.GetState(), PlaybackClock::State::Stopped);
    // Going back to zero is itself reported, exactly once, so listeners can follow without asking
    // for the time.
    QCOMPARE(times.count(), 1);
    QCOMPARE(times.at(0).at(0).toDouble(), 0.0);
}

void TestPlaybackClock::reachingTheLastKeyframeStopsThere()
{
    ManualClock manual;
    manual.clock.Play(9.0, 10.0);
    manual.Advance(1500);
    // 9 + 1.5 = 10.5 is held at 10. The clock then pauses there, whereas Stop would return it to
    // zero.
    QCOMPARE(manual.clock.GetTime(), 10.0);
    QCOMPARE(manual.clock.GetState(), PlaybackClock::State::Paused);
}

void TestPlaybackClock::loopingStartsOverAtZero()
{
    ManualClock manual;
    manual.clock.SetLooping(true);
    manual.clock.Play(9.0, 10.0);
    manual.Advance(1500);
    // 10.5 wraps to 0.5 and the clock keeps running.
    QCOMPARE(manual.clock.GetTime(), 0.5);
    QCOMPARE(manual.clock.GetState(), PlaybackClock::State::Playing);
}

void TestPlaybackClock::playingFromTheEndStartsOver()
{
    ManualClock manual;
    manual.clock.Play(10.0, 10.0);
    // Starting at the end would finish at once, so Play begins at zero instead.
    QCOMPARE(manual.clock.GetTime(), 0.0);
}

void TestPlaybackClock::theTimerTicksAtTheDisplaysFrameRate()
{
    PlaybackClock clock;
    // One frame of the screen: 16 or 17 ms at 60 Hz, never slower than 10 Hz.
    QVERIFY2(clock.GetTickInterval() >= 1 && clock.GetTickInterval() <= 100,
             qPrintable(QString::number(clock.GetTickInterval())));
}

void TestPlaybackClock::aRunningClockTicksByItself()
{
    PlaybackClock clock;
    QSignalSpy times(&clock, &PlaybackClock::TimeChanged);
    clock.Play(0.0, 100.0);
    // QTRY_VERIFY runs the event loop while it waits, which lets the timer fire. Play accounts for
    // the first report, so three need at least two real ticks. The end at 100 s is too far off to
    // be reached.
    QTRY_VERIFY(times.count() >= 3);
    QVERIFY(clock.GetTime() > 0.0);
    clock.Pause();
}

// The clock's interval depends on the screen, so this needs a full application object and not the
// one without a GUI.
QTEST_MAIN(TestPlaybackClock)
#include "tst_playbackclock.moc"
