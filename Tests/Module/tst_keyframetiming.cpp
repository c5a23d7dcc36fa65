// SPDX-License-Identifier: BSD-3-Clause
#include "KeyframeShaping.h"
#include "KeyframeTiming.h"
#include "TestSupport.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <map>

using namespace quilo;
using testsupport::DescribeColour;

namespace {

using Keyframes = std::map<double, CameraPositionParam>;

// The target moves along with the eye at a fixed offset, so two cameras are equal only if their
// eyes are.
CameraPositionParam EyeAt(double x, double y, double z)
{
    CameraPositionParam camera;
    camera.eye = pelta::Vector3d(x, y, z);
    camera.target = pelta::Vector3d(x + 1.0, y, z); // tells the cameras apart
    return camera;
}

// Keyframes at the given times with eyes at the given points.
Keyframes Path(const QList<double> &times, const QList<QVector3D> &eyes)
{
    // Both lists must be of the same length. The map sorts by time, and a time given twice keeps
    // the later eye.
    Keyframes keyframes;
    for (int i = 0; i < times.size(); ++i)
        keyframes[times[i]] = EyeAt(eyes[i].x(), eyes[i].y(), eyes[i].z());
    return keyframes;
}

// Keyframes one second apart whose eye moves along x at the given speeds.
Keyframes AtSpeeds(const QList<double> &speeds)
{
    // Each step lasts one second, so a speed in m/s is also the distance in metres: {4, 12.5} puts
    // the eyes at 0, 4 and 16.5 m. No speeds at all leave the single keyframe at 0 s.
    Keyframes keyframes;
    double x = 0.0;
    keyframes[0.0] = EyeAt(x, 0, 0);
    for (int i = 0; i < speeds.size(); ++i) {
        x += speeds[i];
        keyframes[double(i + 1)] = EyeAt(x, 0, 0);
    }
    return keyframes;
}

// The usual weights for red, green and blue, applied to the channels as stored. They add up to 1,
// so the result runs from 0 for black to 1 for white.
double Luminance(const QColor &colour)
{
    return 0.2126 * colour.redF() + 0.7152 * colour.greenF() + 0.0722 * colour.blueF();
}

// Records at the given times, the eye along x at the given metres (0, 1, 2, ... when none),
// each with a field of view of its own so that a record that lands on another's time shows.
KeyframeRecords Records(const QList<double> &times, const QList<double> &metres = {})
{
    // The record at index i gets a field of view of 20 + i, which then serves as its label. When
    // metres is given it needs a value for each time.
    KeyframeRecords records;
    for (int i = 0; i < times.size(); ++i) {
        KeyframeAttributes attributes;
        attributes.fieldOfView = 20.0 + i;
        records.emplace(times[i],
                        KeyframeRecord(EyeAt(metres.isEmpty() ? i : metres[i], 0, 0), attributes));
    }
    return records;
}

// In ascending order, as the records are kept sorted by time.
QList<double> TimesOf(const KeyframeRecords &records)
{
    QList<double> times;
    for (const auto &record : records)
        times.append(record.first);
    return times;
}

// The fields of view in time order: which record stands where.
QList<double> FieldsOfView(const KeyframeRecords &records)
{
    QList<double> fields;
    for (const auto &record : records)
        fields.append(record.second.GetAttributes().fieldOfView);
    return fields;
}

// Handed to the functions under test as the latest time a keyframe may have. The rows about the
// end of the timeline are worked out from it.
constexpr double kLatest = 86399.99;

} // namespace

// Tests plain functions on keyframe maps, with no panel or store involved. The first group covers
// the colours and spans of the speed strip, the second retiming a whole path, and the third the
// edits of some keyframes, which return no value when they are refused.
class TestKeyframeTiming : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void speedColourRunsTheViridisRampLinearlyInSpeed_data();
    void speedColourRunsTheViridisRampLinearlyInSpeed();
    void fasterIsAlwaysLighter();
    void legendGivesTheColourEvery20KilometresPerHour();

    void eachPairOfKeyframesGetsOneSpanColouredByTheEyeSpeed();
    void fewerThanTwoKeyframesGiveNoSpans();
    void aSpeedJumpOfMoreThanThreeTimesIsMarked_data();
    void aSpeedJumpOfMoreThanThreeTimesIsMarked();
    void aJumpMarkNearTimeZeroStartsAtZero();

    void retimingGivesTheTimesOfTheDrivingSpeed_data();
    void retimingGivesTheTimesOfTheDrivingSpeed();
    void retimingKeepsTheCamerasInTheirOrder();
    void retimedPathIsOneSpeedOnTheStrip();

    void pastedKeyframesKeepTheirSpacing_data();
    void pastedKeyframesKeepTheirSpacing();
    void scaledKeyframesStretchAboutThePivot_data();
    void scaledKeyframesStretchAboutThePivot();
    void constantSpeedRetimesTheSelectedSegments_data();
    void constantSpeedRetimesTheSelectedSegments();
};

// Qt Test calls this after each test and after each row of a table.
void TestKeyframeTiming::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

// Speeds are passed in m/s, while the rows are thought out in km/h, hence the division by 3.6. The
// ramp ends at 120 km/h, so 15 km/h is an eighth of the way and 60 km/h half.
void TestKeyframeTiming::speedColourRunsTheViridisRampLinearlyInSpeed_data()
{
    QTest::addColumn<double>("speed"); // m/s
    QTest::addColumn<QColor>("expected");
    const int a = kSpeedStripAlpha;
    QTest::newRow("standing eye") << 0.0 << QColor(68, 1, 84, a);
    // NaN, negative and infinite speeds must still give a colour from one of the two ends.
    QTest::newRow("NaN goes to the slow end") << std::nan("") << QColor(68, 1, 84, a);
    QTest::newRow("a backward step goes to the slow end") << -5.0 << QColor(68, 1, 84, a);
    QTest::newRow("an eighth, 15 km/h") << 15.0 / 3.6 << QColor(71, 45, 123, a);
    QTest::newRow("middle, 60 km/h") << 60.0 / 3.6 << QColor(33, 144, 140, a);
    QTest::newRow("between stops, 70 km/h") << 70.0 / 3.6 << QColor(37, 163, 133, a);
    QTest::newRow("fast end, 120 km/h") << 120.0 / 3.6 << QColor(253, 231, 37, a);
    QTest::newRow("beyond the fast end") << 1000.0 << QColor(253, 231, 37, a);
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << QColor(253, 231, 37, a);
}

void TestKeyframeTiming::speedColourRunsTheViridisRampLinearlyInSpeed()
{
    QFETCH(double, speed);
    QFETCH(QColor, expected);

    const QColor colour = SpeedStripColour(speed);

    // An exact comparison of all channels, alpha included. The message spells out both colours.
    QVERIFY2(colour == expected, qPrintable(DescribeColour(colour) + QStringLiteral(" != ")
                                            + DescribeColour(expected)));
}

void TestKeyframeTiming::fasterIsAlwaysLighter()
{
    // Each channel is rounded on its own: a step of one in red or blue (less than a third of
    // a step of luminance) may go against the ramp; nothing more may.
    constexpr double kRounding = 0.3 / 255.0;
    // Below any luminance, so the first colour passes.
    double previous = -1.0;
    for (double speed = 0.0; speed <= kSpeedStripFastest; speed += 0.05) {
        const double luminance = Luminance(SpeedStripColour(speed));
        QVERIFY2(luminance >= previous - kRounding, qPrintable(QString::number(speed)));
        // Keeps the lightest value so far and not the last one. Otherwise a ramp that darkened by
        // less than the rounding at each step could sink a long way unnoticed.
        previous = std::max(previous, luminance);
    }
    // Without this a ramp of one single colour would pass the loop above.
    QVERIFY(Luminance(SpeedStripColour(kSpeedStripFastest))
            > Luminance(SpeedStripColour(0.0)) + 0.7);
}

void TestKeyframeTiming::legendGivesTheColourEvery20KilometresPerHour()
{
    const std::vector<std::pair<double, QColor>> legend = SpeedStripLegend();

    // From 0 to 120 km/h in steps of 20 makes seven entries, both ends included.
    QCOMPARE(legend.size(), std::size_t(7));
    for (std::size_t i = 0; i < legend.size(); ++i) {
        QCOMPARE(legend[i].first, 20.0 * double(i));
        // The legend is labelled in km/h, but the colour function takes m/s.
        QCOMPARE(legend[i].second, SpeedStripColour(legend[i].first / 3.6));
    }
    QCOMPARE(legend.back().second, QColor(253, 231, 37, kSpeedStripAlpha));
}

void TestKeyframeTiming::eachPairOfKeyframesGetsOneSpanColouredByTheEyeSpeed()
{
    // 16 m in 2 s, then 8 m in 1 s, then a 3-4-5 triangle's 5 m in 0.5 s.
    const Keyframes keyframes =
        Path({0.0, 2.0, 3.0, 3.5}, {{0, 0, 0}, {16, 0, 0}, {16, 8, 0}, {19, 12, 0}});

    const TimeSpans spans = SpeedStripSpans(keyframes, 0.1);

    // The first two pairs have the same speed, 8 m/s, and still keep a span each. From 8 to 10 m/s
    // is far less than three times, so no jump mark is added.
    QCOMPARE(spans.size(), std::size_t(3));
    QCOMPARE(spans[0], std::make_tuple(0.0, 2.0, SpeedStripColour(8.0)));
    QCOMPARE(spans[1], std::make_tuple(2.0, 3.0, SpeedStripColour(8.0)));
    QCOMPARE(spans[2], std::make_tuple(3.0, 3.5, SpeedStripColour(10.0)));
}

void TestKeyframeTiming::fewerThanTwoKeyframesGiveNoSpans()
{
    QVERIFY(SpeedStripSpans({}, 0.1).empty());
    // No speeds means a single keyframe, which has no partner to form a span with.
    QVERIFY(SpeedStripSpans(AtSpeeds({}), 0.1).empty());
}

// The limit itself is not marked: 12 is 3 times 4, while 12.5 is 3.125 times. The change counts in
// both directions, and coming to a stop counts too, whereas two standing segments have no jump
// between them.
void TestKeyframeTiming::aSpeedJumpOfMoreThanThreeTimesIsMarked_data()
{
    QTest::addColumn<double>("first");  // m/s over 0..1 s
    QTest::addColumn<double>("second"); // m/s over 1..2 s
    QTest::addColumn<bool>("marked");
    QTest::newRow("three times exactly") << 4.0 << 12.0 << false;
    QTest::newRow("a little more than three times") << 4.0 << 12.5 << true;
    QTest::newRow("slowing down sharply") << 30.0 << 2.0 << true;
    QTest::newRow("stopping") << 10.0 << 0.0 << true;
    QTest::newRow("standing still throughout") << 0.0 << 0.0 << false;
}

void TestKeyframeTiming::aSpeedJumpOfMoreThanThreeTimesIsMarked()
{
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(bool, marked);

    const TimeSpans spans = SpeedStripSpans(AtSpeeds({first, second}), 0.15);

    // Two spans for the two pairs, and the mark after them, so it is at index 2.
    QCOMPARE(spans.size(), std::size_t(marked ? 3 : 2));
    // The mark is centred on the keyframe where the speed changes, here at 1 s, and reaches 0.15 s
    // to either side.
    if (marked)
        QCOMPARE(spans[2], std::make_tuple(1.0 - 0.15, 1.0 + 0.15, kSpeedJumpColor));
}

// The eye covers 5 m in 0.05 s and then stands still, so the jump is at 0.05 s. With 0.1 s to
// either side the mark would run from -0.05 to 0.15 s; the start is cut off at 0 and the end
// stays.
void TestKeyframeTiming::aJumpMarkNearTimeZeroStartsAtZero()
{
    const Keyframes keyframes = Path({0.0, 0.05, 1.0}, {{0, 0, 0}, {5, 0, 0}, {5, 0, 0}});

    const TimeSpans spans = SpeedStripSpans(keyframes, 0.1);

    QCOMPARE(spans.size(), std::size_t(3));
    QCOMPARE(std::get<0>(spans[2]), 0.0);
    QCOMPARE(std::get<1>(spans[2]), 0.15);
}

void TestKeyframeTiming::retimingGivesTheTimesOfTheDrivingSpeed_data()
{
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<QList<QVector3D>>("eyes");
    QTest::addColumn<double>("speed"); // m/s
    QTest::addColumn<QList<double>>("expected");
    // 60 km/h is 16.67 m/s, so 100 m take 6 s. The first keyframe keeps its time, 5 s, and the
    // others follow from it, whatever their times were.
    QTest::newRow("100 m legs at 60 km/h take 6 s each")
        << QList<double>{5.0, 5.5, 30.0} << QList<QVector3D>{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}
        << 60.0 / 3.6 << QList<double>{5.0, 11.0, 17.0};
    // 5 m take 1 s and the climb of 12 m takes 2.4 s, so height counts like any other distance.
    QTest::newRow("a 3-4-5 triangle and a 12 m climb at 5 m/s")
        << QList<double>{0.0, 1.0, 2.0} << QList<QVector3D>{{0, 0, 0}, {3, 4, 0}, {3, 4, 12}} << 5.0
        << QList<double>{0.0, 1.0, 3.4};
    // No distance would mean no time, and two keyframes cannot share a time. The least gap of 0.1
    // s keeps them apart, then 10 m at 10 m/s add 1 s.
    QTest::newRow("coincident eyes keep 0.1 s apart")
        << QList<double>{2.0, 4.0, 9.0} << QList<QVector3D>{{0, 0, 0}, {0, 0, 0}, {10, 0, 0}}
        << 10.0 << QList<double>{2.0, 2.1, 3.1};
    // 200 m at 20 m/s take 10 s where they took 100 s before, so retiming shortens as well as
    // lengthens.
    QTest::newRow("slower keyframes are sped up")
        << QList<double>{1.0, 101.0} << QList<QVector3D>{{0, 0, 0}, {0, 0, 200}} << 20.0
        << QList<double>{1.0, 11.0};
}

void TestKeyframeTiming::retimingGivesTheTimesOfTheDrivingSpeed()
{
    QFETCH(QList<double>, times);
    QFETCH(QList<QVector3D>, eyes);
    QFETCH(double, speed);
    QFETCH(QList<double>, expected);

    const Keyframes retimed = RetimedKeyframes(Path(times, eyes), speed);

    // Checked before the loop, which indexes expected by the position in the result.
    QCOMPARE(int(retimed.size()), expected.size());
    int i = 0;
    for (const auto &keyframe : retimed) {
        // A small tolerance, since the times are sums of rounded quotients.
        QVERIFY2(std::fabs(keyframe.first - expected[i]) < 1e-9,
                 qPrintable(QStringLiteral("keyframe %1 at %2 s, expected %3 s")
                                .arg(i)
                                .arg(keyframe.first, 0, 'g', 17)
                                .arg(expected[i])));
        ++i;
    }
}

void TestKeyframeTiming::retimingKeepsTheCamerasInTheirOrder()
{
    // Legs of 100 and 10 m at 10 m/s give the times 0, 10 and 11 s: the second keyframe moves
    // later and the third much earlier, yet each camera must keep its place in the order.
    const Keyframes keyframes = Path({0.0, 1.0, 50.0}, {{0, 0, 0}, {100, 0, 0}, {110, 0, 0}});

    const Keyframes retimed = RetimedKeyframes(keyframes, 10.0);

    // Has to hold before the loop, which steps through both maps side by side.
    QCOMPARE(retimed.size(), keyframes.size());
    auto original = keyframes.begin();
    for (const auto &keyframe : retimed)
        QVERIFY((original++)->second == keyframe.second);
}

void TestKeyframeTiming::retimedPathIsOneSpeedOnTheStrip()
{
    const Keyframes keyframes =
        Path({0.0, 1.0, 9.0, 10.0}, {{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}});

    const TimeSpans spans = SpeedStripSpans(RetimedKeyframes(keyframes, 12.0), 0.1);

    // Four keyframes make three spans, so a count of three also shows that no jump was marked.
    QCOMPARE(spans.size(), std::size_t(3));
    for (const auto &span : spans)
        QCOMPARE(std::get<2>(span), SpeedStripColour(12.0));
}

void TestKeyframeTiming::pastedKeyframesKeepTheirSpacing_data()
{
    QTest::addColumn<QList<double>>("scheme");   // times held
    QTest::addColumn<QList<double>>("copied");   // times copied
    QTest::addColumn<double>("at");              // where the first lands
    QTest::addColumn<QList<double>>("expected"); // times after; empty: refused

    // The first copy lands on 4 s and the others keep their distances of 1.5 and 2 s from it.
    QTest::newRow("between keyframes") << QList<double>{0.0, 10.0} << QList<double>{2.0, 3.5, 4.0}
                                       << 4.0 << QList<double>{0.0, 4.0, 5.5, 6.0, 10.0};
    QTest::newRow("into an empty scheme")
        << QList<double>{} << QList<double>{7.0, 9.0} << 0.0 << QList<double>{0.0, 2.0};
    // The copies would land on 4 and 5 s, and 5 s is taken. Nothing is pasted, not even the one
    // that had room.
    QTest::newRow("one lands on a keyframe: refused")
        << QList<double>{0.0, 5.0} << QList<double>{1.0, 2.0} << 4.0 << QList<double>{};
    QTest::newRow("two copies of one time: refused")
        << QList<double>{} << QList<double>{1.0, 1.0} << 3.0 << QList<double>{};
    // The first copy lands half a second before the latest time, so the second would land half a
    // second past it.
    QTest::newRow("past the end of the timeline: refused")
        << QList<double>{} << QList<double>{0.0, 1.0} << kLatest - 0.5 << QList<double>{};
}

void TestKeyframeTiming::pastedKeyframesKeepTheirSpacing()
{
    QFETCH(QList<double>, scheme);
    QFETCH(QList<double>, copied);
    QFETCH(double, at);
    QFETCH(QList<double>, expected);
    CopiedKeyframes copies;
    for (int i = 0; i < copied.size(); ++i) {
        KeyframeAttributes attributes;
        // Fields of view from 70 and eyes from 100 m set the copies apart from the scheme's own
        // records, which start at 20 and at 0 m.
        attributes.fieldOfView = 70.0 + i;
        copies.emplace_back(copied[i], KeyframeRecord(EyeAt(100.0 + i, 0, 0), attributes));
    }

    const std::optional<KeyframeRecords> pasted =
        PastedKeyframes(Records(scheme), copies, at, kLatest);

    QCOMPARE(pasted.has_value(), !expected.isEmpty());
    if (!pasted)
        return;
    QCOMPARE(TimesOf(*pasted), expected);
    // at() finds a record only under exactly this time, and the whole record must equal the copy,
    // camera and attributes.
    for (int i = 0; i < int(copies.size()); ++i)
        QVERIFY(pasted->at(at + copied[i] - copied[0]) == copies[size_t(i)].second);
}

void TestKeyframeTiming::scaledKeyframesStretchAboutThePivot_data()
{
    QTest::addColumn<QList<double>>("selected");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QList<double>>("expected");     // times after; empty: refused
    QTest::addColumn<QList<double>>("fieldsOfView"); // which record stands where

    // Held at 0, 1, 2, 3, 4 with fields of view 20 .. 24; the pivot is the first selected.
    QTest::newRow("twice as long")
        << QList<double>{1.0, 2.0, 3.0} << 2.0 << QList<double>{0.0, 1.0, 3.0, 4.0, 5.0}
        << QList<double>{20, 21, 22, 24, 23};
    // 2 goes to 1.5 and 3 to 2 s, the place that the keyframe before it has left.
    QTest::newRow("half as long") << QList<double>{1.0, 2.0, 3.0} << 0.5
                                  << QList<double>{0.0, 1.0, 1.5, 2.0, 4.0}
                                  << QList<double>{20, 21, 22, 23, 24};
    // Around 1 s, 3 goes to 1 + 2 * 1.5 = 4 s, where an unselected keyframe stands.
    QTest::newRow("onto a keyframe that stays: refused")
        << QList<double>{1.0, 3.0} << 1.5 << QList<double>{} << QList<double>{};
    // Factor 0 would put both keyframes on the pivot.
    QTest::newRow("factor 0: refused")
        << QList<double>{1.0, 2.0} << 0.0 << QList<double>{} << QList<double>{};
    QTest::newRow("negative factor: refused")
        << QList<double>{1.0, 2.0} << -1.0 << QList<double>{} << QList<double>{};
    QTest::newRow("a time the scheme lacks: refused")
        << QList<double>{1.0, 2.5} << 2.0 << QList<double>{} << QList<double>{};
    QTest::newRow("past the end of the timeline: refused")
        << QList<double>{0.0, 4.0} << kLatest << QList<double>{} << QList<double>{};
}

void TestKeyframeTiming::scaledKeyframesStretchAboutThePivot()
{
    QFETCH(QList<double>, selected);
    QFETCH(double, factor);
    QFETCH(QList<double>, expected);
    QFETCH(QList<double>, fieldsOfView);

    // The pivot is passed separately from the selection; here it is always the first selected
    // time.
    const std::optional<KeyframeRecords> scaled = ScaledKeyframes(
        Records({0.0, 1.0, 2.0, 3.0, 4.0}), std::vector<double>(selected.begin(), selected.end()),
        selected.first(), factor, kLatest);

    QCOMPARE(scaled.has_value(), !expected.isEmpty());
    if (!scaled)
        return;
    QCOMPARE(TimesOf(*scaled), expected);
    QCOMPARE(FieldsOfView(*scaled), fieldsOfView);
}

void TestKeyframeTiming::constantSpeedRetimesTheSelectedSegments_data()
{
    QTest::addColumn<QList<double>>("selected");
    QTest::addColumn<QList<double>>("metres");   // of the eyes, held at 0, 1, 2, 3 s
    QTest::addColumn<QList<double>>("expected"); // times after at 10 m/s; empty: refused

    // Legs of 10, 20 and 30 m, which take 1, 2 and 3 s at 10 m/s.
    const QList<double> metres{0.0, 10.0, 30.0, 60.0};
    QTest::newRow("all of them, as a retime of the scheme")
        << QList<double>{0.0, 1.0, 2.0, 3.0} << metres << QList<double>{0.0, 1.0, 3.0, 6.0};
    // The 20 m from 1 to 2 s now take 2 s, so that keyframe goes to 3 s, and the one after it
    // moves on by the same second to 4 s.
    QTest::newRow("the middle segment; the later keyframe shifts with it")
        << QList<double>{1.0, 2.0} << metres << QList<double>{0.0, 1.0, 3.0, 4.0};
    QTest::newRow("the last two; the earlier ones stay")
        << QList<double>{2.0, 3.0} << metres << QList<double>{0.0, 1.0, 2.0, 5.0};
    // Only 0 to 1 s joins two selected neighbours; its 20 m take 2 s. The keyframe at 2 s is not
    // selected, so the segments on both sides of it keep their one second each and just shift.
    QTest::newRow("a gap in the selection: the segments beside it keep their time")
        << QList<double>{0.0, 1.0, 3.0} << QList<double>{0.0, 20.0, 30.0, 60.0}
        << QList<double>{0.0, 2.0, 3.0, 4.0};
    // The first segment shrinks from 1 s to the least gap of 0.1 s, so all later keyframes come
    // 0.9 s earlier.
    QTest::newRow("coincident eyes keep a tenth of a second")
        << QList<double>{0.0, 1.0} << QList<double>{5.0, 5.0, 30.0, 60.0}
        << QList<double>{0.0, 0.1, 1.1, 2.1};
    // The keyframe at 1 s lies between the two, so no segment has both its ends selected and there
    // is nothing to retime.
    QTest::newRow("no two consecutive: refused")
        << QList<double>{0.0, 2.0} << metres << QList<double>{};
    QTest::newRow("one keyframe: refused") << QList<double>{1.0} << metres << QList<double>{};
}

void TestKeyframeTiming::constantSpeedRetimesTheSelectedSegments()
{
    QFETCH(QList<double>, selected);
    QFETCH(QList<double>, metres);
    QFETCH(QList<double>, expected);
    const KeyframeRecords scheme = Records({0.0, 1.0, 2.0, 3.0}, metres);

    const std::optional<KeyframeRecords> retimed = ConstantSpeedKeyframes(
        scheme, std::vector<double>(selected.begin(), selected.end()), 10.0, kLatest);

    QCOMPARE(retimed.has_value(), !expected.isEmpty());
    if (!retimed)
        return;
    // Compared first, so that the loop below stays within the result.
    QCOMPARE(TimesOf(*retimed).size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(std::fabs(TimesOf(*retimed)[i] - expected[i]) < 1e-12,
                 qPrintable(QString::number(TimesOf(*retimed)[i], 'g', 17)));
    // The records keep their order: each camera stays with its own keyframe.
    QCOMPARE(FieldsOfView(*retimed), FieldsOfView(scheme));
    // Reached only by rows whose selection has just been accepted, so the refusal here can come
    // only from the speed of 0.
    QVERIFY(!ConstantSpeedKeyframes(scheme, std::vector<double>(selected.begin(), selected.end()),
                                    0.0, kLatest));
}

QTEST_MAIN(TestKeyframeTiming)
#include "tst_keyframetiming.moc"
