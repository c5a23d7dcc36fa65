// SPDX-License-Identifier: BSD-3-Clause
// What the workbench shows of a sight profile: the strip's spans in the classes' colours, the
// steps to the red stretches, and the profile plot with its time line and clicks.
#include "Sight/SightDisplay.h"
#include "Sight/SightPlot.h"
#include "TestSupportWindows.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using sight::SightClass;
using sight::SightProfile;
using sight::SightSample;

namespace {

using Spans = std::vector<std::tuple<double, double, QColor>>;

// The class depends on available against required: with 100 required, 150 is Enough, 95 is still
// Marginal though below it, and 60 is Short. The exact limits are not fixed here.
constexpr double kRequired = 100.0;
// Available distances that give each class against kRequired.
constexpr double kGreen = 150.0;
constexpr double kAmber = 95.0;
constexpr double kRed = 60.0;

// A drive along chainage 1000 + i metres at 10 m/s from time 0, one sample a metre, the
// available distance of sample i given.
SightProfile Profile(const std::vector<double> &available, bool reverse = false)
{
    // Sample 27, for example, has time 2.7 and chainage 1027, or 973 in reverse. Reversing changes
    // the chainages alone; time still rises with the index.
    SightProfile profile;
    profile.scheme = QStringLiteral("drive");
    profile.road = QStringLiteral("main");
    for (size_t i = 0; i < available.size(); ++i) {
        SightSample sample;
        sample.chainage = reverse ? 1000.0 - double(i) : 1000.0 + double(i);
        sample.time = 0.1 * double(i);
        sample.available = available[i];
        sample.required = kRequired;
        profile.samples.push_back(sample);
    }
    return profile;
}

// n samples of one distance.
std::vector<double> Run(size_t n, double distance)
{
    // Parentheses, not braces: braces would be read as a list of two values instead of a count and
    // a value.
    return std::vector<double>(n, distance);
}

std::vector<double> Joined(std::initializer_list<std::vector<double>> runs)
{
    std::vector<double> all;
    for (const auto &run : runs)
        all.insert(all.end(), run.begin(), run.end());
    return all;
}

// Green 0..1 s, red 1..2 s, green 2..3 s, amber 3..4 s, red 4..5 s, green to 6 s.
SightProfile TwoRedStretches()
{
    // Five runs of ten samples and one of eleven make 61, indices 0 to 60, so the last sample
    // falls at 6.0 s. The red runs begin at samples 10 and 40, which are 1.0 s and 4.0 s.
    return Profile(Joined({Run(10, kGreen), Run(10, kRed), Run(10, kGreen), Run(10, kAmber),
                           Run(10, kRed), Run(11, kGreen)}));
}

// Text for failure messages; alpha is left out.
QString Describe(const QColor &colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

// All three channels must be low, so a strong red or green does not pass for the dark time line.
bool IsDark(const QColor &colour)
{
    return colour.red() < 80 && colour.green() < 80 && colour.blue() < 80;
}

} // namespace

class TestSightView : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void stripSpansAreTheRunsOfEachClassInItsColour();
    void stripOfAnEmptyOrOneSampleProfileIsEmpty();
    // Qt Test pairs a test with the slot of the same name ending in _data and runs it once for
    // each row added there.
    void stepsGoToTheStartsOfTheRedStretches_data();
    void stepsGoToTheStartsOfTheRedStretches();
    void sampleAtIsNothingBeforeAndAfterTheDrive();

    void pressingThePlotAsksForTheTimeOfTheChainageThere_data();
    void pressingThePlotAsksForTheTimeOfTheChainageThere();
    void draggingThePlotKeepsAsking();
    void theTimeLineFollowsTheCurrentTime();
    void shortStretchesAreShadedRed();
    void toolTipTellsTheDistancesAndWhatHidesTheLane();
    void withoutAProfileThePlotSaysWhyAndAsksNothing();
};

void TestSightView::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestSightView::stripSpansAreTheRunsOfEachClassInItsColour()
{
    const SightProfile profile = TwoRedStretches();
    const Spans spans = sight::StripSpans(profile);

    const QColor green = sight::StripColour(SightClass::Enough);
    const QColor amber = sight::StripColour(SightClass::Marginal);
    const QColor red = sight::StripColour(SightClass::Short);
    // Each span ends where the next begins, and the last ends at the last sample. The times are
    // taken from the samples, not written as literals, because the spans are compared for exact
    // equality.
    const Spans expected = {
        {0.0, profile.samples[10].time, green},
        {profile.samples[10].time, profile.samples[20].time, red},
        {profile.samples[20].time, profile.samples[30].time, green},
        {profile.samples[30].time, profile.samples[40].time, amber},
        {profile.samples[40].time, profile.samples[50].time, red},
        {profile.samples[50].time, profile.samples[60].time, green},
    };
    QCOMPARE(spans, expected);
    // Each span's colour is its samples' class, whatever the class's rule.
    for (const auto &[start, end, colour] : spans) {
        // The interval is half open: sample 10, at 1.0 s, belongs to the red span and not to the
        // green one ending there. The last sample, at 6.0 s, falls in no span.
        for (const SightSample &sample : profile.samples) {
            if (sample.time >= start && sample.time < end)
                QCOMPARE(colour, sight::StripColour(sample.Class()));
        }
    }
    // The comparisons above would also pass if all classes shared one colour, so the three must
    // differ.
    QVERIFY(green != amber && amber != red && red != green);
    QCOMPARE(red.alpha(), green.alpha());
    QVERIFY(red.alpha() < 255); // the row's highlight shows through
}

void TestSightView::stripOfAnEmptyOrOneSampleProfileIsEmpty()
{
    QVERIFY(sight::StripSpans(SightProfile()).empty());
    // A list of one value, 60, not 60 values. A single sample covers no time, so even a red one
    // gives no span.
    QVERIFY(sight::StripSpans(Profile({kRed})).empty());
}

void TestSightView::stepsGoToTheStartsOfTheRedStretches_data()
{
    // -1 can stand for nowhere because no time in this drive is negative.
    QTest::addColumn<double>("time");     // the current time
    QTest::addColumn<double>("next");     // where Next goes; -1: nowhere
    QTest::addColumn<double>("previous"); // where Previous goes; -1: nowhere

    QTest::newRow("before both") << 0.3 << 1.0 << -1.0;
    // A stretch starting exactly at the current time counts neither as next nor as previous;
    // otherwise repeated steps would stay in place.
    QTest::newRow("on the first's start") << 1.0 << 4.0 << -1.0;
    // Inside a stretch, Previous goes back to the start of that same stretch.
    QTest::newRow("inside the first") << 1.5 << 4.0 << 1.0;
    // Amber is no stop: at 3.5 s the steps pass over the amber run that began at 3.0 s.
    QTest::newRow("between them, over amber") << 3.5 << 4.0 << 1.0;
    QTest::newRow("on the second's start") << 4.0 << -1.0 << 1.0;
    QTest::newRow("after both") << 5.8 << -1.0 << 4.0;
}

void TestSightView::stepsGoToTheStartsOfTheRedStretches()
{
    QFETCH(double, time);
    QFETCH(double, next);
    QFETCH(double, previous);
    const SightProfile profile = TwoRedStretches();

    const std::optional<double> toNext = sight::NextDeficiency(profile, time);
    const std::optional<double> toPrevious = sight::PreviousDeficiency(profile, time);
    QCOMPARE(toNext.has_value(), next >= 0);
    QCOMPARE(toPrevious.has_value(), previous >= 0);
    // The tolerance covers rounding, as the sample times are products of 0.1 and the expected ones
    // are literals.
    if (toNext)
        QVERIFY2(std::fabs(*toNext - next) < 1e-9, qPrintable(QString::number(*toNext)));
    if (toPrevious)
        QVERIFY2(std::fabs(*toPrevious - previous) < 1e-9,
                 qPrintable(QString::number(*toPrevious)));
    // A step lands where the strip turns red.
    const Spans spans = sight::StripSpans(profile);
    // Here the match is exact, without tolerance: a step has to return the very time at which a
    // strip span starts. Steps that lead nowhere are skipped.
    for (std::optional<double> step : {toNext, toPrevious}) {
        if (!step)
            continue;
        const auto red = std::find_if(spans.begin(), spans.end(),
                                      [&](const auto &span) { return std::get<0>(span) == *step; });
        // Checked before red is dereferenced in the next line.
        QVERIFY(red != spans.end());
        QCOMPARE(std::get<2>(*red), sight::StripColour(SightClass::Short));
    }
}

void TestSightView::sampleAtIsNothingBeforeAndAfterTheDrive()
{
    SightProfile profile = TwoRedStretches();
    // The drive now runs from 10 to 16 s, so 5.0 lies before it and 20.0 well after it.
    for (SightSample &sample : profile.samples)
        sample.time += 10.0; // the drive starts at 10 s
    QVERIFY(!sight::SampleAt(profile, 5.0));
    QVERIFY(!sight::SampleAt(profile, 20.0));
    // Addresses are compared: SampleAt() returns a pointer into the profile's own samples, valid
    // as long as these are neither destroyed nor moved.
    QCOMPARE(sight::SampleAt(profile, 10.0), &profile.samples.front());
    // Sample 20 is at 12.0 s and sample 21 at 12.1 s, so 12.04 belongs to sample 20.
    QCOMPARE(sight::SampleAt(profile, 12.04), &profile.samples[20]);
    // 0.2 s past the end still gives the last sample, while 4 s past it, above, gives none.
    QCOMPARE(sight::SampleAt(profile, 16.2), &profile.samples.back());
    QVERIFY(!sight::SampleAt(SightProfile(), 0.0));
}

void TestSightView::pressingThePlotAsksForTheTimeOfTheChainageThere_data()
{
    QTest::addColumn<bool>("reverse"); // the drive runs towards lower chainages
    QTest::addColumn<int>("sample");   // the sample whose chainage is pressed

    // The profile has 61 samples, so index 60 in the last row is the end of the drive.
    QTest::newRow("forward, near the start") << false << 3;
    QTest::newRow("forward, in the middle") << false << 27;
    QTest::newRow("reverse, in the middle") << true << 27;
    QTest::newRow("reverse, at the end") << true << 60;
}

void TestSightView::pressingThePlotAsksForTheTimeOfTheChainageThere()
{
    QFETCH(bool, reverse);
    QFETCH(int, sample);
    const SightProfile profile = Profile(Run(61, kGreen), reverse);
    sight::SightPlot plot;
    // Size and profile are set before ChainageX() is asked, since the pixel of a chainage depends
    // on both.
    plot.resize(640, 200);
    plot.SetProfile(profile, {});
    QSignalSpy requested(&plot, &sight::SightPlot::TimeRequested);

    const double x = plot.ChainageX(profile.samples[size_t(sample)].chainage);
    // The mouse works in whole pixels, so the press can miss the chainage by up to half a pixel.
    // The time asked for must still be the sample's own.
    QTest::mouseClick(&plot, Qt::LeftButton, Qt::NoModifier, QPoint(int(std::lround(x)), 100));

    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.at(0).at(0).toDouble(), profile.samples[size_t(sample)].time);
    // Beside the plot: the nearest end.
    QTest::mouseClick(&plot, Qt::LeftButton, Qt::NoModifier, QPoint(plot.width() - 2, 100));
    QCOMPARE(requested.count(), 2);
    QCOMPARE(requested.at(1).at(0).toDouble(),
             reverse ? profile.samples.front().time : profile.samples.back().time);
    // Another button asks nothing.
    QTest::mouseClick(&plot, Qt::RightButton, Qt::NoModifier, QPoint(int(std::lround(x)), 100));
    QCOMPARE(requested.count(), 2);
}

void TestSightView::draggingThePlotKeepsAsking()
{
    const SightProfile profile = Profile(Run(61, kGreen));
    sight::SightPlot plot;
    plot.resize(640, 200);
    plot.SetProfile(profile, {});
    QSignalSpy requested(&plot, &sight::SightPlot::TimeRequested);
    const auto at = [&](int sample) {
        return QPoint(int(std::lround(plot.ChainageX(profile.samples[size_t(sample)].chainage))),
                      100);
    };

    QTest::mousePress(&plot, Qt::LeftButton, Qt::NoModifier, at(10));
    // Built by hand to carry the held button: the move itself has NoButton as its cause, with
    // LeftButton in the set of pressed buttons.
    QMouseEvent move(QEvent::MouseMove, at(40), plot.mapToGlobal(at(40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&plot, &move);
    QTest::mouseRelease(&plot, Qt::LeftButton, Qt::NoModifier, at(40));

    // One request for the press and one for the move; the release at the same place adds none.
    QCOMPARE(requested.count(), 2);
    QCOMPARE(requested.at(1).at(0).toDouble(), profile.samples[40].time);
}

void TestSightView::theTimeLineFollowsTheCurrentTime()
{
    const SightProfile profile = Profile(Run(61, kGreen));
    sight::SightPlot plot;
    plot.resize(640, 200);
    // The second list has one value for each of the 61 samples; the other tests leave it empty.
    plot.SetProfile(profile, std::vector<double>(61, 150.0));
    const int y = int(plot.PlotArea().center().y());
    const auto column = [&](int sample) {
        return int(std::lround(plot.ChainageX(profile.samples[size_t(sample)].chainage)));
    };

    plot.SetCurrentTime(profile.samples[15].time);
    // grab() paints the plot into an image without showing it. Pixels are then read at widget
    // coordinates, which match at a device pixel ratio of 1.
    QImage image = plot.grab().toImage();
    QVERIFY2(IsDark(image.pixelColor(column(15), y)),
             qPrintable(Describe(image.pixelColor(column(15), y))));
    // A second column in the same image shows that the dark pixel is the line and not the
    // background.
    QVERIFY(!IsDark(image.pixelColor(column(45), y)));

    plot.SetCurrentTime(profile.samples[45].time);
    image = plot.grab().toImage();
    QVERIFY(IsDark(image.pixelColor(column(45), y)));
    // The line has moved, not been drawn a second time: its old column is clear again.
    QVERIFY(!IsDark(image.pixelColor(column(15), y)));

    // Before the drive starts there is no line.
    SightProfile later = profile;
    // Only the times move, to 100 to 106 s. The chainages stay, so column(), which uses profile,
    // still gives the right pixels for later.
    for (SightSample &sample : later.samples)
        sample.time += 100.0;
    plot.SetProfile(later, {});
    plot.SetCurrentTime(1.0);
    image = plot.grab().toImage();
    for (int sample : {15, 30, 45})
        QVERIFY(!IsDark(image.pixelColor(column(sample), y)));
}

void TestSightView::shortStretchesAreShadedRed()
{
    const SightProfile profile = TwoRedStretches();
    sight::SightPlot plot;
    plot.resize(640, 200);
    plot.SetProfile(profile, {});
    const QImage image = plot.grab().toImage();
    // Low in the plot, under both distance lines.
    const int y = int(plot.PlotArea().bottom()) - 3;
    // Samples 15, 25 and 35 lie in the middle of their runs, 10 to 19, 20 to 29 and 30 to 39, away
    // from the edges where shading changes.
    const auto at = [&](int sample) {
        return image.pixelColor(
            int(std::lround(plot.ChainageX(profile.samples[size_t(sample)].chainage))), y);
    };
    const QColor red = at(15);
    const QColor green = at(25);
    const QColor amber = at(35);
    // Compared by margins between channels, so the shade may change as long as it stays clearly
    // red.
    QVERIFY2(red.red() > red.green() + 20 && red.red() > red.blue() + 20,
             qPrintable(Describe(red)));
    QVERIFY2(amber.red() > amber.blue() + 20 && amber.green() > amber.blue() + 10,
             qPrintable(Describe(amber)));
    // A stretch with enough sight is not shaded at all: the pixel is exactly the palette's base
    // colour.
    QCOMPARE(green, plot.palette().base().color());
}

void TestSightView::toolTipTellsTheDistancesAndWhatHidesTheLane()
{
    SightProfile profile = Profile(Run(61, kGreen));
    // Just sample 20 is changed. 84.24 is shown as 84.2, and its chainage of 1020 as K1+020.0,
    // kilometres and metres apart.
    profile.samples[20].available = 84.24;
    profile.samples[20].blocker = sight::Blocker::Terrain;
    sight::SightPlot plot;
    plot.resize(640, 200);
    plot.SetProfile(profile, {});

    const QString text = plot.ToolTipAt(plot.ChainageX(profile.samples[20].chainage));
    QCOMPARE(text, QStringLiteral("K1+020.0 at 2.00 s\nAvailable 84.2 m, required 100.0 m\n"
                                  "Hidden by the ground"));
    // Chainage 1030 is sample 30, whose blocker was left at its default.
    QVERIFY(plot.ToolTipAt(plot.ChainageX(1030.0))
                .endsWith(QStringLiteral("Nothing hides the lane within twice the required "
                                         "distance")));
}

void TestSightView::withoutAProfileThePlotSaysWhyAndAsksNothing()
{
    sight::SightPlot plot;
    plot.resize(400, 160);
    // A profile is set first, so the checks below show that SetMessage() takes it away and does
    // not merely add a text.
    plot.SetProfile(Profile(Run(20, kGreen)), {});
    plot.SetMessage(QStringLiteral("no road"));
    QVERIFY(!plot.HasProfile());
    QCOMPARE(plot.Message(), QStringLiteral("no road"));
    QSignalSpy requested(&plot, &sight::SightPlot::TimeRequested);
    // The middle of the 400 by 160 widget, where a click would ask for a time if a profile were
    // shown.
    QTest::mouseClick(&plot, Qt::LeftButton, Qt::NoModifier, QPoint(200, 80));
    QCOMPARE(requested.count(), 0);
    // Painting has to work without a profile too; what is drawn is not compared.
    const QImage image = plot.grab().toImage();
    QVERIFY(!image.isNull());
}

// QTEST_MAIN creates the application object that the widgets need. The moc file is included after
// it because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestSightView)
#include "tst_sightview.moc"
