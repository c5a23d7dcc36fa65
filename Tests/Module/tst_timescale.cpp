// SPDX-License-Identifier: BSD-3-Clause
#include "RoamWidgetUtils.h"
#include "TestSupportWindows.h"

#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <limits>

using quilo::RoamWidgetUtils;
using quilo::TimeRulerConfiguration;

namespace {

// Exact comparison of doubles, saying both values to 17 digits when they differ.
QString DescribeDoubles(double actual, double expected)
{
    // Seventeen significant digits tell apart two unequal doubles, so a failure message cannot
    // show the same text twice: 0.2 widened from float prints as 0.20000000298023224, while the
    // double 0.2 prints as 0.20000000000000001.
    return QStringLiteral("actual %1, expected %2")
        .arg(actual, 0, 'g', 17)
        .arg(expected, 0, 'g', 17);
}

// A record no listed zoom level writes, so that "left untouched" shows.
TimeRulerConfiguration SentinelConfiguration()
{
    // The constructor fills in a valid layout, so all five fields have to be overwritten here.
    // Each gets a different negative number, which lets a skipped or swapped field show up in a
    // comparison.
    TimeRulerConfiguration config;
    config.mediumTickInterval = -1;
    config.longTickInterval = -2;
    config.tickSpacing = -3;
    config.tickDuration = -4.0f;
    config.labelInterval = -5;
    return config;
}

// The zoom levels that have a ruler layout of their own.
const float kListedZoomLevels[] = {0.125f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f};

} // namespace

// Checks the conversions between zoom level, ruler layout, pixel position and time. Qt Test runs a
// slot once per row of the table its _data partner fills, and the row's values are fetched by
// column name. The layout is the base for the rest: tickSpacing divided by tickDuration gives the
// pixels per second that both position conversions work with. Fine zoom is a setting shared by the
// whole process; the tests that don't switch it on expect it to be off.
class TestTimeScale : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void defaultConfigurationIsTheZoomOneLayout();

    // The pairing with the next slot rests on the name alone, so the two must be renamed together;
    // without its table the test has no values to fetch.
    void rulerConfigurationFollowsZoomLevel_data();
    void rulerConfigurationFollowsZoomLevel();

    void zoomBetweenListedLevelsLeavesRecordUntouched_data();
    void zoomBetweenListedLevelsLeavesRecordUntouched();
    void fineZoomSpreadsTheLowerLevelsTicks_data();
    void fineZoomSpreadsTheLowerLevelsTicks();
    void fineZoomGrowsSteadilyAndKeepsTheListedLevels();

    void timeToPosition_data();
    void timeToPosition();

    void positionToTime_data();
    void positionToTime();

    void positionToTimeAndBackLandsOnNearestTick_data();
    void positionToTimeAndBackLandsOnNearestTick();
    void everyPositionRoundTripsToNearestTick();

    void timeToMinutesSecondsMilliseconds_data();
    void timeToMinutesSecondsMilliseconds();
    void timePastTheMinuteRangeSaturates();

    void timeToClockParts_data();
    void timeToClockParts();

    void clockPartsToTime_data();
    void clockPartsToTime();
};

void TestTimeScale::cleanup()
{
    // Qt Test calls cleanup() after each data row as well as after each plain test, so whatever
    // this check finds is reported against the row that has just run.
    VERIFY_NO_WINDOW_LEFT();
}

void TestTimeScale::defaultConfigurationIsTheZoomOneLayout()
{
    const TimeRulerConfiguration config;
    QCOMPARE(config.mediumTickInterval, 0);
    QCOMPARE(config.longTickInterval, 5);
    QCOMPARE(config.tickSpacing, 16);
    // Compared with == because QCOMPARE on floats accepts a small relative difference. The field
    // must hold the float 0.2f itself, since tick times are multiples of it.
    QVERIFY(config.tickDuration == 0.2f);
    QCOMPARE(config.labelInterval, 5);
}

// Spacing divided by duration gives the scale: 8 / 2.0 = 4 pixels per second at 0.125, then 8, 16,
// 80, 160 and 800 for 0.25 to 4. Zoom 8 stays at 800. In all rows the label interval equals the
// long tick interval, so a layout change has to touch both columns.
void TestTimeScale::rulerConfigurationFollowsZoomLevel_data()
{
    QTest::addColumn<float>("zoom");
    QTest::addColumn<int>("medium");     // mediumTickInterval
    QTest::addColumn<int>("longTicks");  // longTickInterval
    QTest::addColumn<int>("spacing");    // tickSpacing, pixels
    QTest::addColumn<float>("duration"); // tickDuration, seconds
    QTest::addColumn<int>("labels");     // labelInterval

    QTest::newRow("0.125") << 0.125f << 5 << 10 << 8 << 2.0f << 10;
    QTest::newRow("0.25") << 0.25f << 5 << 10 << 8 << 1.0f << 10;
    QTest::newRow("0.5") << 0.5f << 0 << 5 << 16 << 1.0f << 5;
    QTest::newRow("1") << 1.0f << 0 << 5 << 16 << 0.2f << 5;
    QTest::newRow("2") << 2.0f << 0 << 5 << 16 << 0.1f << 5;
    QTest::newRow("4") << 4.0f << 0 << 1 << 80 << 0.1f << 1;
    QTest::newRow("8 is laid out like 4") << 8.0f << 0 << 1 << 80 << 0.1f << 1;
    // Zooms outside 0.125 to 8 are clamped to the nearer end, unlike unlisted zooms inside the
    // range, which leave the record alone.
    QTest::newRow("below 0.125 gets the 0.125 layout") << 0.1f << 5 << 10 << 8 << 2.0f << 10;
    QTest::newRow("zero gets the 0.125 layout") << 0.0f << 5 << 10 << 8 << 2.0f << 10;
    QTest::newRow("negative gets the 0.125 layout") << -1.0f << 5 << 10 << 8 << 2.0f << 10;
    QTest::newRow("above 8 gets the 8 layout") << 9.0f << 0 << 1 << 80 << 0.1f << 1;
    QTest::newRow("far above 8 gets the 8 layout") << 1000.0f << 0 << 1 << 80 << 0.1f << 1;
    // A zoom reached by arithmetic may miss the listed value by a few float steps. Near 1.0 a step
    // upwards is about 1.2e-7, so this value lies four steps away and must still select the layout
    // of 1.
    QTest::newRow("just above 1 within tolerance is 1") << 1.0000005f << 0 << 5 << 16 << 0.2f << 5;
    QTest::newRow("just below 1 within tolerance is 1") << 0.9999995f << 0 << 5 << 16 << 0.2f << 5;
    QTest::newRow("just above 0.125 within tolerance is 0.125")
        << 0.1250005f << 5 << 10 << 8 << 2.0f << 10;
    QTest::newRow("just below 4 within tolerance is 4") << 3.9999995f << 0 << 1 << 80 << 0.1f << 1;
}

void TestTimeScale::rulerConfigurationFollowsZoomLevel()
{
    QFETCH(float, zoom);
    QFETCH(int, medium);
    QFETCH(int, longTicks);
    QFETCH(int, spacing);
    QFETCH(float, duration);
    QFETCH(int, labels);

    // Starting from the sentinel proves that the call writes all five fields; a default record
    // would hide a skipped field in the rows that expect the zoom 1 layout.
    TimeRulerConfiguration config = SentinelConfiguration();
    RoamWidgetUtils::GetTimeRulerConfiguration(zoom, config);
    QCOMPARE(config.mediumTickInterval, medium);
    QCOMPARE(config.longTickInterval, longTicks);
    QCOMPARE(config.tickSpacing, spacing);
    QVERIFY2(config.tickDuration == duration,
             qPrintable(DescribeDoubles(config.tickDuration, duration)));
    QCOMPARE(config.labelInterval, labels);
}

// These rows hold only while fine zoom is off; with it on, the same zoom levels get a layout of
// their own.
void TestTimeScale::zoomBetweenListedLevelsLeavesRecordUntouched_data()
{
    QTest::addColumn<float>("zoom");

    QTest::newRow("3 between 2 and 4") << 3.0f;
    QTest::newRow("6 between 4 and 8") << 6.0f;
    QTest::newRow("1.5 between 1 and 2") << 1.5f;
    QTest::newRow("0.3 between 0.25 and 0.5") << 0.3f;
    // Together with the 1.0000005 row of the previous table this brackets the tolerance: a
    // difference of 5e-7 still counts as the listed level, one of 1e-5 no longer does.
    QTest::newRow("just outside the tolerance above 1") << 1.00001f;
    QTest::newRow("just outside the tolerance below 8") << 7.9999f;
}

void TestTimeScale::zoomBetweenListedLevelsLeavesRecordUntouched()
{
    QFETCH(float, zoom);

    TimeRulerConfiguration config = SentinelConfiguration();
    RoamWidgetUtils::GetTimeRulerConfiguration(zoom, config);
    // The call reports nothing about an unlisted zoom, so a caller gets back whatever the record
    // held before. All five sentinels must survive, as a half-written record would mix two
    // layouts.
    QCOMPARE(config.mediumTickInterval, -1);
    QCOMPARE(config.longTickInterval, -2);
    QCOMPARE(config.tickSpacing, -3);
    QVERIFY(config.tickDuration == -4.0f);
    QCOMPARE(config.labelInterval, -5);

    // A default-constructed record therefore keeps the zoom 1.0 layout.
    TimeRulerConfiguration fresh;
    RoamWidgetUtils::GetTimeRulerConfiguration(zoom, fresh);
    QCOMPARE(fresh.tickSpacing, 16);
    QVERIFY(fresh.tickDuration == 0.2f);
}

// Fine zoom on for one test, off again after it, also when it fails.
struct ScopedFineZoom
{
    // QVERIFY and QCOMPARE leave the test function by returning, so only a destructor is sure to
    // run and keep the setting from leaking into later tests.
    ScopedFineZoom() { RoamWidgetUtils::SetFineZoom(true); }
    // Switches the setting off instead of restoring an earlier value, so these objects must not be
    // nested: the end of an inner one would also end fine zoom for the outer.
    ~ScopedFineZoom() { RoamWidgetUtils::SetFineZoom(false); }
};

void TestTimeScale::fineZoomSpreadsTheLowerLevelsTicks_data()
{
    QTest::addColumn<float>("zoom");
    QTest::addColumn<float>("lower"); // the listed level below, whose layout it spreads
    QTest::addColumn<int>("spacing"); // pixels between ticks

    // Pixels per second grow geometrically between the two levels' scales, rounded down
    // to whole pixels between ticks: 16 * 5^(log 1.5 / log 2) = 41.04 at zoom 0.75.
    QTest::newRow("0.75 between 0.5 and 1") << 0.75f << 0.5f << 41;
    // The spread starts at the lower level's own spacing: 16 * 5^(log 1.0002 / log 2) is about
    // 16.007, cut to 16.
    QTest::newRow("just above 0.5") << 0.5001f << 0.5f << 16;
    // Shows that the spacing is cut and not rounded: the exact value is about 79.98, yet 79 is
    // expected. The tick still lasts 1 s here, while at zoom 1 the layout changes to 16 pixels per
    // 0.2 s, which is 80 per second.
    QTest::newRow("just below 1") << 0.9999f << 0.5f << 79;
    // The scale doubles from 8 to 16 pixels per second between these levels, so it grows in step
    // with the zoom: 8 * 0.3 / 0.25 = 9.6, cut to 9.
    QTest::newRow("0.3 between 0.25 and 0.5") << 0.3f << 0.25f << 9;
    // A tick lasts 2 s here, and 8 * 0.2 / 0.125 = 12.8 is cut to 12.
    QTest::newRow("0.2 between 0.125 and 0.25") << 0.2f << 0.125f << 12;
    QTest::newRow("1.5 between 1 and 2") << 1.5f << 1.0f << 24;
    QTest::newRow("3 between 2 and 4") << 3.0f << 2.0f << 41;
    // Both ends have 800 pixels per second, so the growth factor is 1 and the spacing stays at 80.
    QTest::newRow("6 between 4 and 8, which have one layout") << 6.0f << 4.0f << 80;
}

void TestTimeScale::fineZoomSpreadsTheLowerLevelsTicks()
{
    QFETCH(float, zoom);
    QFETCH(float, lower);
    QFETCH(int, spacing);

    ScopedFineZoom fine;
    TimeRulerConfiguration expected;
    // The lower level is a listed one, so its layout is the same with fine zoom on. Only the
    // spacing is replaced afterwards: tick duration and the three intervals must come over
    // unchanged from that level.
    RoamWidgetUtils::GetTimeRulerConfiguration(lower, expected);
    expected.tickSpacing = spacing;
    TimeRulerConfiguration config = SentinelConfiguration();
    RoamWidgetUtils::GetTimeRulerConfiguration(zoom, config);
    QCOMPARE(config.mediumTickInterval, expected.mediumTickInterval);
    QCOMPARE(config.longTickInterval, expected.longTickInterval);
    QCOMPARE(config.tickSpacing, expected.tickSpacing);
    QCOMPARE(config.tickDuration, expected.tickDuration);
    QCOMPARE(config.labelInterval, expected.labelInterval);
    // Positions follow the layout.
    QCOMPARE(RoamWidgetUtils::GetTimeLocalPosition(10.0 * double(expected.tickDuration), zoom),
             10 * spacing);
}

void TestTimeScale::fineZoomGrowsSteadilyAndKeepsTheListedLevels()
{
    // The loop below switches the setting by hand; this object is still needed to turn it off when
    // a check returns early.
    ScopedFineZoom fine;
    for (float zoom : kListedZoomLevels) {
        // The reference layout is read with fine zoom off and compared with the one read after
        // switching it on again. The last pass leaves it on, which the sweep below depends on.
        RoamWidgetUtils::SetFineZoom(false);
        TimeRulerConfiguration listed = SentinelConfiguration();
        RoamWidgetUtils::GetTimeRulerConfiguration(zoom, listed);
        RoamWidgetUtils::SetFineZoom(true);
        TimeRulerConfiguration config = SentinelConfiguration();
        RoamWidgetUtils::GetTimeRulerConfiguration(zoom, config);
        QCOMPARE(config.tickSpacing, listed.tickSpacing);
        QCOMPARE(config.tickDuration, listed.tickDuration);
    }
    // A second at every level from 0.125 to 8 in steps of 1 %: never fewer pixels than at
    // the level below, and from one step to the next at most one pixel between ticks more
    // than the step itself grows it, so that no level leaves a gap.
    int previous = 0;
    // Multiplying by 1.01 gives steps of equal ratio, 418 levels in all, the last one near 7.92.
    // Zoom 8 itself is covered by the loop above.
    for (double zoom = 0.125; zoom <= 8.0; zoom *= 1.01) {
        // A long time magnifies small changes: with ticks of 2 s, one more pixel between ticks
        // moves the position of 100 s by 50 pixels.
        const int position = RoamWidgetUtils::GetTimeLocalPosition(100.0, float(zoom));
        QVERIFY2(position >= previous, qPrintable(QStringLiteral("%1 px at zoom %2, %3 before")
                                                      .arg(position)
                                                      .arg(zoom)
                                                      .arg(previous)));
        // One more pixel is the largest relative jump where ticks are closest: from 8 to 9 pixels
        // the position goes from 400 to 450, 12.5 % more, and the limit there is 400 * 1.14 + 1 =
        // 457.
        QVERIFY2(previous == 0 || position <= previous * 1.14 + 1,
                 qPrintable(QStringLiteral("%1 px at zoom %2, %3 before")
                                .arg(position)
                                .arg(zoom)
                                .arg(previous)));
        previous = position;
    }
}

void TestTimeScale::timeToPosition_data()
{
    QTest::addColumn<double>("time"); // seconds
    QTest::addColumn<float>("zoom");
    QTest::addColumn<int>("position"); // content x

    // The tick duration 0.2f is slightly more than 0.2, so the unrounded result is about
    // 79.9999988; cutting it instead of rounding would give 79.
    QTest::newRow("1 s at zoom 1 absorbs the float noise") << 1.0 << 1.0f << 80;
    QTest::newRow("2.5 s at zoom 1") << 2.5 << 1.0f << 200;
    QTest::newRow("0.15 s at zoom 1") << 0.15 << 1.0f << 12;
    QTest::newRow("-0.3 s at zoom 1") << -0.3 << 1.0f << -24;
    QTest::newRow("10 s at zoom 0.125") << 10.0 << 0.125f << 40;
    // 61.7 * 16 = 987.2, rounded to 987.
    QTest::newRow("61.7 s at zoom 0.5") << 61.7 << 0.5f << 987;
    QTest::newRow("1.05 s at zoom 4") << 1.05 << 4.0f << 840;
    // Zoom 3 is unlisted and fine zoom is off, so a default record keeps its 80 pixels per second.
    QTest::newRow("1 s at zoom 3 uses the zoom 1 layout") << 1.0 << 3.0f << 80;
    // At this zoom 1 s is 8 pixels, and 0.0625 * 8 is exactly 0.5 in binary, so the row tests the
    // tie itself and no rounding noise.
    QTest::newRow("halfway rounds away from zero") << 0.0625 << 0.25f << 1;
    QTest::newRow("negative halfway rounds away from zero") << -0.0625 << 0.25f << -1;
    QTest::newRow("just under halfway rounds down") << 0.0624 << 0.25f << 0;
    QTest::newRow("1 s at zoom 8") << 1.0 << 8.0f << 800;
    QTest::newRow("a time past the int range saturates")
        << 1e12 << 1.0f << std::numeric_limits<int>::max();
    // The lower limit is minus INT_MAX, one above INT_MIN, so the range is symmetric and a
    // saturated position can be negated without overflow.
    QTest::newRow("a negative time past the int range saturates")
        << -1e12 << 1.0f << -std::numeric_limits<int>::max();
    // Converting a NaN to int is undefined in C++, and range checks by comparison let it through,
    // so it needs a result of its own.
    QTest::newRow("not a number gives position 0") << std::nan("") << 1.0f << 0;
    for (float zoom : kListedZoomLevels)
        QTest::addRow("time 0 at zoom %g", double(zoom)) << 0.0 << zoom << 0;
}

void TestTimeScale::timeToPosition()
{
    QFETCH(double, time);
    QFETCH(float, zoom);
    QFETCH(int, position);
    QCOMPARE(RoamWidgetUtils::GetTimeLocalPosition(time, zoom), position);
}

// The result is a whole number of ticks times the float tick duration widened to double. That
// explains the long literals: 100 / 16 = 6.25 becomes 6 ticks, and 6 * 0.20000000298023224 =
// 1.2000000178813934.
void TestTimeScale::positionToTime_data()
{
    QTest::addColumn<int>("position"); // content x
    QTest::addColumn<float>("zoom");
    QTest::addColumn<double>("time"); // seconds, compared exactly

    QTest::newRow("100 at zoom 1: 6.25 ticks to 6") << 100 << 1.0f << 1.2000000178813934;
    QTest::newRow("8 at zoom 1: half a tick to 1") << 8 << 1.0f << 0.20000000298023224;
    QTest::newRow("-8 at zoom 1: half a tick to -1") << -8 << 1.0f << -0.20000000298023224;
    QTest::newRow("7 at zoom 1: under half a tick to 0") << 7 << 1.0f << 0.0;
    QTest::newRow("45 at zoom 0.125: 5.625 ticks to 6") << 45 << 0.125f << 12.0;
    // 123 / 80 = 1.5375 becomes 2 ticks of 0.1f, which gives the same double as one tick of 0.2f.
    QTest::newRow("123 at zoom 4: 1.5375 ticks to 2") << 123 << 4.0f << 0.20000000298023224;
    QTest::newRow("80 at zoom 1: 5 ticks") << 80 << 1.0f << 1.0000000149011612;
    QTest::newRow("16 at zoom 0.5: one second") << 16 << 0.5f << 1.0;
    QTest::newRow("100 at zoom 3 uses the zoom 1 layout") << 100 << 3.0f << 1.2000000178813934;
    for (float zoom : kListedZoomLevels)
        QTest::addRow("position 0 at zoom %g", double(zoom)) << 0 << zoom << 0.0;
}

void TestTimeScale::positionToTime()
{
    QFETCH(int, position);
    QFETCH(float, zoom);
    QFETCH(double, time);
    const double actual = RoamWidgetUtils::GetLocalPositionTime(position, zoom);
    // An exact comparison keeps a result computed with the double 0.2 from passing; it would
    // differ from the float-based one by only about 1.5e-8 relative.
    QVERIFY2(actual == time, qPrintable(DescribeDoubles(actual, time)));
}

// The way back does not return the starting position but that of the tick it was snapped to: 45 at
// zoom 0.125 is 5.625 ticks, becomes 6 ticks or 12 s, and comes back as 48.
void TestTimeScale::positionToTimeAndBackLandsOnNearestTick_data()
{
    QTest::addColumn<int>("position"); // content x
    QTest::addColumn<float>("zoom");
    QTest::addColumn<int>("tickPosition"); // nearest multiple of tickSpacing

    QTest::newRow("100 at zoom 1 to 96") << 100 << 1.0f << 96;
    QTest::newRow("8 at zoom 1: halfway up to 16") << 8 << 1.0f << 16;
    QTest::newRow("-8 at zoom 1: halfway down to -16") << -8 << 1.0f << -16;
    QTest::newRow("7 at zoom 1 to 0") << 7 << 1.0f << 0;
    QTest::newRow("45 at zoom 0.125 to 48") << 45 << 0.125f << 48;
    QTest::newRow("-45 at zoom 0.125 to -48") << -45 << 0.125f << -48;
    QTest::newRow("123 at zoom 4 to 160") << 123 << 4.0f << 160;
    QTest::newRow("40 at zoom 4: halfway up to 80") << 40 << 4.0f << 80;
    QTest::newRow("0 at zoom 2 stays 0") << 0 << 2.0f << 0;
}

void TestTimeScale::positionToTimeAndBackLandsOnNearestTick()
{
    QFETCH(int, position);
    QFETCH(float, zoom);
    QFETCH(int, tickPosition);
    const double time = RoamWidgetUtils::GetLocalPositionTime(position, zoom);
    QCOMPARE(RoamWidgetUtils::GetTimeLocalPosition(time, zoom), tickPosition);
}

void TestTimeScale::everyPositionRoundTripsToNearestTick()
{
    for (float zoom : kListedZoomLevels) {
        TimeRulerConfiguration config;
        RoamWidgetUtils::GetTimeRulerConfiguration(zoom, config);
        const int spacing = config.tickSpacing;
        // Runs through both signs and zero, because rounding that is right for positive positions
        // can still go wrong on negative ties.
        for (int position = -2000; position <= 2000; ++position) {
            // Halves away from zero, in integers.
            const int ticks = (std::abs(position) * 2 + spacing) / (2 * spacing);
            // The division works on the absolute value, since integer division cuts towards zero;
            // the sign is put back here. With spacing 16, position 8 gives (16 + 16) / 32 = 1 tick
            // and 7 gives (14 + 16) / 32 = 0.
            const int expected = (position < 0 ? -ticks : ticks) * spacing;
            const double time = RoamWidgetUtils::GetLocalPositionTime(position, zoom);
            const int actual = RoamWidgetUtils::GetTimeLocalPosition(time, zoom);
            // The message is built only for a failure: this loop runs thousands of times.
            if (actual != expected)
                QFAIL(qPrintable(QStringLiteral("zoom %1, position %2: back to %3, expected %4")
                                     .arg(double(zoom))
                                     .arg(position)
                                     .arg(actual)
                                     .arg(expected)));
        }
    }
}

void TestTimeScale::timeToMinutesSecondsMilliseconds_data()
{
    QTest::addColumn<float>("time"); // seconds
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<double>("milliseconds"); // compared exactly

    QTest::newRow("75.5 s") << 75.5f << 1 << 15 << 500.0;
    QTest::newRow("whole second has no milliseconds") << 75.0f << 1 << 15 << 0.0;
    // The float nearest to 0.3 is slightly larger, and the milliseconds are returned as a double
    // without rounding, so the surplus stays visible.
    QTest::newRow("0.3 s keeps the float fraction") << 0.3f << 0 << 0 << 300.00001192092896;
    QTest::newRow("zero") << 0.0f << 0 << 0 << 0.0;
    QTest::newRow("59.5 s") << 59.5f << 0 << 59 << 500.0;
    // This form has no hours part, so minutes run past 59.
    QTest::newRow("one hour counts as minutes") << 3600.0f << 60 << 0 << 0.0;
    QTest::newRow("-30 s gives nothing") << -30.0f << 0 << 0 << 0.0;
    // Only whole minutes keep the sign: the remaining -30 s are reported as 0, so a negative time
    // cannot be rebuilt from its parts.
    QTest::newRow("-90 s gives minus one minute") << -90.0f << -1 << 0 << 0.0;
}

void TestTimeScale::timeToMinutesSecondsMilliseconds()
{
    QFETCH(float, time);
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(double, milliseconds);

    // No row expects -99, so an output the call failed to write cannot pass by accident.
    int actualMinutes = -99;
    int actualSeconds = -99;
    double actualMilliseconds = -99.0;
    QVERIFY(
        RoamWidgetUtils::GetTimeSections(time, actualMinutes, actualSeconds, actualMilliseconds));
    QCOMPARE(actualMinutes, minutes);
    QCOMPARE(actualSeconds, seconds);
    QVERIFY2(actualMilliseconds == milliseconds,
             qPrintable(DescribeDoubles(actualMilliseconds, milliseconds)));
}

void TestTimeScale::timePastTheMinuteRangeSaturates()
{
    // Far outside any timeline; the parts are meaningless but defined.
    int minutes = 0;
    int seconds = 0;
    double milliseconds = 0.0;
    QVERIFY(RoamWidgetUtils::GetTimeSections(1e12f, minutes, seconds, milliseconds));
    // 1e12 s is about 1.67e10 minutes, beyond INT_MAX, where a plain conversion to int would be
    // undefined. The milliseconds are deliberately left unchecked.
    QCOMPARE(minutes, std::numeric_limits<int>::max());
    QCOMPARE(seconds, std::numeric_limits<int>::max());
}

void TestTimeScale::timeToClockParts_data()
{
    QTest::addColumn<float>("time"); // seconds
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("milliseconds");

    QTest::newRow("3725.5 s") << 3725.5f << 1 << 2 << 5 << 500;
    // The day is dropped: 90000 s is 25 hours, of which 1 remains. The result is a time of day and
    // not a duration.
    QTest::newRow("25 hours wrap to 1") << 90000.0f << 1 << 0 << 0 << 0;
    QTest::newRow("24 hours wrap to midnight") << 86400.0f << 0 << 0 << 0 << 0;
    // Negative times wrap the other way, so -1 s becomes 86399 s, whereas the form with minutes
    // first reports 0 seconds for it.
    QTest::newRow("-1 s counts back from midnight") << -1.0f << 23 << 59 << 59 << 0;
    QTest::newRow("zero") << 0.0f << 0 << 0 << 0 << 0;
    QTest::newRow("0.3 s truncates to 300 ms") << 0.3f << 0 << 0 << 0 << 300;
    // INT_MAX milliseconds, 24 days 20:31:23.647, wrapped to a clock time.
    QTest::newRow("a time past the millisecond range saturates") << 1e10f << 20 << 31 << 23 << 647;
}

void TestTimeScale::timeToClockParts()
{
    QFETCH(float, time);
    QFETCH(int, hours);
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(int, milliseconds);

    int actualHours = -99;
    int actualMinutes = -99;
    int actualSeconds = -99;
    int actualMilliseconds = -99;
    // The number and types of the outputs pick the overload: four ints give a clock time with
    // whole milliseconds, while two ints and a double give running minutes.
    QVERIFY(RoamWidgetUtils::GetTimeSections(time, actualHours, actualMinutes, actualSeconds,
                                             actualMilliseconds));
    QCOMPARE(actualHours, hours);
    QCOMPARE(actualMinutes, minutes);
    QCOMPARE(actualSeconds, seconds);
    QCOMPARE(actualMilliseconds, milliseconds);
}

void TestTimeScale::clockPartsToTime_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<double>("milliseconds");
    QTest::addColumn<double>("time"); // seconds, compared exactly

    // There is no parameter for hours, so a caller folds them in first: 1 h 2 min becomes 62
    // minutes, and 62 * 60 + 5 + 0.5 = 3725.5. Minutes above 59 must therefore be accepted.
    QTest::newRow("62 min 5 s 500 ms (hours folded into minutes)") << 62 << 5 << 500.0 << 3725.5;
    QTest::newRow("1 min 15 s 500 ms") << 1 << 15 << 500.0 << 75.5;
    QTest::newRow("zero") << 0 << 0 << 0.0 << 0.0;
    QTest::newRow("seconds alone") << 0 << 42 << 0.0 << 42.0;
}

void TestTimeScale::clockPartsToTime()
{
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(double, milliseconds);
    QFETCH(double, time);

    double actual = -99.0;
    QVERIFY(RoamWidgetUtils::GetTimeSeconds(minutes, seconds, milliseconds, actual));
    // The expected times are whole or half seconds, which a double holds exactly, so == is a fair
    // test here.
    QVERIFY2(actual == time, qPrintable(DescribeDoubles(actual, time)));
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// the class for the program to link.
QTEST_MAIN(TestTimeScale)
#include "tst_timescale.moc"
