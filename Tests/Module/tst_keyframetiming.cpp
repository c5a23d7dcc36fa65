// SPDX-License-Identifier: BSD-3-Clause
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
    Keyframes keyframes;
    for (int i = 0; i < times.size(); ++i)
        keyframes[times[i]] = EyeAt(eyes[i].x(), eyes[i].y(), eyes[i].z());
    return keyframes;
}

// Keyframes one second apart whose eye moves along x at the given speeds.
Keyframes AtSpeeds(const QList<double> &speeds)
{
    Keyframes keyframes;
    double x = 0.0;
    keyframes[0.0] = EyeAt(x, 0, 0);
    for (int i = 0; i < speeds.size(); ++i) {
        x += speeds[i];
        keyframes[double(i + 1)] = EyeAt(x, 0, 0);
    }
    return keyframes;
}

double Luminance(const QColor &colour)
{
    return 0.2126 * colour.redF() + 0.7152 * colour.greenF() + 0.0722 * colour.blueF();
}

} // namespace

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
};

void TestKeyframeTiming::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestKeyframeTiming::speedColourRunsTheViridisRampLinearlyInSpeed_data()
{
    QTest::addColumn<double>("speed"); // m/s
    QTest::addColumn<QColor>("expected");
    const int a = kSpeedStripAlpha;
    QTest::newRow("standing eye") << 0.0 << QColor(68, 1, 84, a);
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

    QVERIFY2(colour == expected, qPrintable(DescribeColour(colour) + QStringLiteral(" != ")
                                            + DescribeColour(expected)));
}

void TestKeyframeTiming::fasterIsAlwaysLighter()
{
    // Each channel is rounded on its own: a step of one in red or blue (less than a third of
    // a step of luminance) may go against the ramp; nothing more may.
    constexpr double kRounding = 0.3 / 255.0;
    double previous = -1.0;
    for (double speed = 0.0; speed <= kSpeedStripFastest; speed += 0.05) {
        const double luminance = Luminance(SpeedStripColour(speed));
        QVERIFY2(luminance >= previous - kRounding, qPrintable(QString::number(speed)));
        previous = std::max(previous, luminance);
    }
    QVERIFY(Luminance(SpeedStripColour(kSpeedStripFastest))
            > Luminance(SpeedStripColour(0.0)) + 0.7);
}

void TestKeyframeTiming::legendGivesTheColourEvery20KilometresPerHour()
{
    const std::vector<std::pair<double, QColor>> legend = SpeedStripLegend();

    QCOMPARE(legend.size(), std::size_t(7));
    for (std::size_t i = 0; i < legend.size(); ++i) {
        QCOMPARE(legend[i].first, 20.0 * double(i));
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

    QCOMPARE(spans.size(), std::size_t(3));
    QCOMPARE(spans[0], std::make_tuple(0.0, 2.0, SpeedStripColour(8.0)));
    QCOMPARE(spans[1], std::make_tuple(2.0, 3.0, SpeedStripColour(8.0)));
    QCOMPARE(spans[2], std::make_tuple(3.0, 3.5, SpeedStripColour(10.0)));
}

void TestKeyframeTiming::fewerThanTwoKeyframesGiveNoSpans()
{
    QVERIFY(SpeedStripSpans({}, 0.1).empty());
    QVERIFY(SpeedStripSpans(AtSpeeds({}), 0.1).empty());
}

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

    QCOMPARE(spans.size(), std::size_t(marked ? 3 : 2));
    if (marked)
        QCOMPARE(spans[2], std::make_tuple(1.0 - 0.15, 1.0 + 0.15, kSpeedJumpColor));
}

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
    QTest::newRow("100 m legs at 60 km/h take 6 s each")
        << QList<double>{5.0, 5.5, 30.0} << QList<QVector3D>{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}
        << 60.0 / 3.6 << QList<double>{5.0, 11.0, 17.0};
    QTest::newRow("a 3-4-5 triangle and a 12 m climb at 5 m/s")
        << QList<double>{0.0, 1.0, 2.0} << QList<QVector3D>{{0, 0, 0}, {3, 4, 0}, {3, 4, 12}} << 5.0
        << QList<double>{0.0, 1.0, 3.4};
    QTest::newRow("coincident eyes keep 0.1 s apart")
        << QList<double>{2.0, 4.0, 9.0} << QList<QVector3D>{{0, 0, 0}, {0, 0, 0}, {10, 0, 0}}
        << 10.0 << QList<double>{2.0, 2.1, 3.1};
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

    QCOMPARE(int(retimed.size()), expected.size());
    int i = 0;
    for (const auto &keyframe : retimed) {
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
    const Keyframes keyframes = Path({0.0, 1.0, 50.0}, {{0, 0, 0}, {100, 0, 0}, {110, 0, 0}});

    const Keyframes retimed = RetimedKeyframes(keyframes, 10.0);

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

    QCOMPARE(spans.size(), std::size_t(3));
    for (const auto &span : spans)
        QCOMPARE(std::get<2>(span), SpeedStripColour(12.0));
}

QTEST_MAIN(TestKeyframeTiming)
#include "tst_keyframetiming.moc"
