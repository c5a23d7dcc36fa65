// SPDX-License-Identifier: BSD-3-Clause
#include "Storyboard/Storyboard.h"

#include "Storyboard/StoryboardDocument.h"
#include "Storyboard/StoryboardTiming.h"
#include "Storyboard/TitleCard.h"
#include "TestFiles.h"
#include "TestSupportWindows.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using roamhost::Shot;
using roamhost::ShotTiming;
using roamhost::Storyboard;
using roamhost::StoryboardMoment;
using roamhost::StoryboardTimeline;

using Timings = std::vector<ShotTiming>;
// Lets the test data tables hold these types: addColumn() and QFETCH pass values through QVariant.
Q_DECLARE_METATYPE(Timings)
Q_DECLARE_METATYPE(StoryboardMoment)

namespace {

using testsupport::Read;
using testsupport::Write;

// Seconds and blend weights are sums and quotients such as 65/30, so they are compared within this
// and not bit for bit.
constexpr double kTolerance = 1e-9;

// Scheme A runs 10 s and B 4 s, and there is no storyboard member. Tests that need one add it with
// WithStoryboard().
const QByteArray kSchemes = R"({
    "format": "QuiloRoamSchemes",
    "version": 1,
    "schemes": [
        {"name": "A", "keyframes": [
            {"time": 0, "camera": {"eye": [0, 0, 2], "target": [1, 0, 2], "up": [0, 0, 1]}},
            {"time": 10, "camera": {"eye": [100, 0, 2], "target": [101, 0, 2], "up": [0, 0, 1]}}]},
        {"name": "B", "keyframes": [
            {"time": 0, "camera": {"eye": [0, 5, 2], "target": [1, 5, 2], "up": [0, 0, 1]}},
            {"time": 4, "camera": {"eye": [40, 5, 2], "target": [41, 5, 2], "up": [0, 0, 1]}}]}
    ]
}
)";

// The schemes file with a storyboard member of shots (JSON text of the array).
QByteArray WithStoryboard(const QByteArray &shots)
{
    QByteArray bytes = kSchemes;
    // The last brace closes the whole document. It is cut off with the white space before it, so
    // that the comma lands right behind the schemes array, and is put back after the new member.
    const int end = bytes.lastIndexOf('}');
    return bytes.left(end).trimmed() + ",\n    \"storyboard\": {\"shots\": " + shots + "}\n}\n";
}

// A real store on a file, installed for one test.
struct InstalledStore
{
    // The file is written once in the store's own layout, so that a save that changes
    // nothing leaves it byte for byte.
    explicit InstalledStore(const QString &path)
    {
        store.SetFilePath(path);
        store.Load();
        store.Save();
        quilo::CRoamSchemeManager::SetInstance(&store);
    }
    ~InstalledStore() { quilo::CRoamSchemeManager::SetInstance(nullptr); }
    quilo::CRoamSchemeManager store;
};

// The second value is a length, not an out time: Timing(5, 2.2) plays from 5 to 7.2 s of its
// scheme. A fade of 0 is a cut to the next shot.
ShotTiming Timing(double in, double length, double fade = 0.0)
{
    return {in, length, fade};
}

// A frame outside any fade. The next shot, its time and the blend keep the defaults of
// StoryboardMoment, and Near() compares those too.
StoryboardMoment Alone(int shot, double time)
{
    StoryboardMoment moment;
    moment.shot = shot;
    moment.time = time;
    return moment;
}

// A frame within a fade; blend is the weight of the next shot, so 0.25 is still mostly the first
// one.
StoryboardMoment Blend(int shot, double time, int next, double nextTime, double blend)
{
    StoryboardMoment moment = Alone(shot, time);
    moment.next = next;
    moment.nextTime = nextTime;
    moment.blend = blend;
    return moment;
}

// 17 significant digits tell any two different doubles apart, so a failure just over the tolerance
// still shows in the message.
QString Describe(const StoryboardMoment &moment)
{
    return QStringLiteral("shot %1 at %2, next %3 at %4, blend %5")
        .arg(moment.shot)
        .arg(moment.time, 0, 'g', 17)
        .arg(moment.next)
        .arg(moment.nextTime, 0, 'g', 17)
        .arg(moment.blend, 0, 'g', 17);
}

// Shot numbers have to be equal; times and blend may differ by less than kTolerance.
bool Near(const StoryboardMoment &a, const StoryboardMoment &b)
{
    return a.shot == b.shot && a.next == b.next && std::abs(a.time - b.time) < kTolerance
           && std::abs(a.nextTime - b.nextTime) < kTolerance
           && std::abs(a.blend - b.blend) < kTolerance;
}

// Cards get a prefix so that a card reading "B" is not taken for scheme B.
QStringList Names(const Storyboard &storyboard)
{
    QStringList names;
    for (const Shot &shot : storyboard.shots)
        names << (shot.IsCard() ? QStringLiteral("card ") + shot.text : shot.scheme);
    return names;
}

} // namespace

// The tests go from the inside out. First come the timings and the timeline, on plain numbers;
// then reading and writing the JSON; then StoryboardDocument on a real store and file, through
// renaming, deleting, saving and loading; last the pictures of a title card and a blend. The
// document tests install their store before they build the document, since it is built without
// being given one.
class TestStoryboard : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void lengthIsTheShotsLessTheFades_data();
    void lengthIsTheShotsLessTheFades();
    void framesAreTheShotsAtTheirOwnTimes_data();
    void framesAreTheShotsAtTheirOwnTimes();
    void everyFrameOfACutBelongsToOneShotInOrder();
    void schemeShotsRunFromInToOutWithinTheScheme();
    void noShotsGiveNoFrames();

    void storyboardReadsBackAsWritten();
    void badShotsAreLeftOutWithTheirReason_data();
    void badShotsAreLeftOutWithTheirReason();

    void aFileWithoutStoryboardIsByteIdenticalOnSave();
    void aStoryboardSurvivesSaveAndLoad();
    void anUnchangedStoryboardLeavesTheFileAsItWas();
    void shotsFollowARenamedScheme();
    void shotsOfADeletedSchemeLeaveAndComeBackWithIt();
    void anEmptiedStoryboardTakesItsMemberOut();
    void loadingAnotherFileReadsItsStoryboard();

    void titleCardIsItsGroundWithTheTextInTheMiddle();
    void blendMixesTheTwoFramesByItsWeight();
};

void TestStoryboard::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

// The duration is the sum of the lengths less the fades as they play. The frames are those at 0,
// 1/fps, 2/fps and so on before the end, plus one at the end itself.
void TestStoryboard::lengthIsTheShotsLessTheFades_data()
{
    QTest::addColumn<Timings>("shots");
    QTest::addColumn<int>("fps");
    QTest::addColumn<double>("duration");       // of the timeline, seconds
    QTest::addColumn<int>("frames");            // every 1/fps and the end
    QTest::addColumn<QVector<double>>("fades"); // as they play

    // 3 s at 25 fps are 75 steps, hence 76 frames with both ends.
    QTest::newRow("2 s and a 1 s card at 25")
        << Timings{Timing(0, 2), Timing(0, 1)} << 25 << 3.0 << 76 << QVector<double>{0, 0};
    QTest::newRow("the same at 24")
        << Timings{Timing(0, 2), Timing(0, 1)} << 24 << 3.0 << 73 << QVector<double>{0, 0};
    QTest::newRow("the same at 30")
        << Timings{Timing(0, 2), Timing(0, 1)} << 30 << 3.0 << 91 << QVector<double>{0, 0};
    QTest::newRow("the same at 60")
        << Timings{Timing(0, 2), Timing(0, 1)} << 60 << 3.0 << 181 << QVector<double>{0, 0};
    // 2 + 1 - 0.5 = 2.5 s, which is 62.5 steps: frames 0 to 62 and the end frame make 64.
    QTest::newRow("a half-second fade takes its overlap off")
        << Timings{Timing(0, 2, 0.5), Timing(0, 1)} << 25 << 2.5 << 64 << QVector<double>{0.5, 0};
    // 2.2 + 1.5 + 4 less 0.2 and 0.3 is 7.2 s, or 216 steps. The first shot's in of 3 has no part
    // in it.
    QTest::newRow("three shots, two fades, at 30")
        << Timings{Timing(3, 2.2, 0.2), Timing(0, 1.5, 0.3), Timing(0, 4)} << 30 << 7.2 << 217
        << QVector<double>{0.2, 0.3, 0};
    // The fade of 5 s is cut to the shot's 1 s, so the timeline lasts 1 + 2 - 1 = 2 s.
    QTest::newRow("a fade longer than its shot is the shot")
        << Timings{Timing(0, 1, 5), Timing(0, 2)} << 25 << 2.0 << 51 << QVector<double>{1, 0};
    // The fade of 2 s is cut to the 1 s of the shot it leads into: 3 + 1 - 1 = 3 s.
    QTest::newRow("a fade longer than the next shot is that shot")
        << Timings{Timing(0, 3, 2), Timing(0, 1)} << 25 << 3.0 << 76 << QVector<double>{1, 0};
    // The first fade takes 2 of the middle shot's 3 s, which leaves 1 s for the second. So no more
    // than two shots overlap at any time, and 9 - 2 - 1 = 6 s remain.
    QTest::newRow("a fade leaves room for the fade before it")
        << Timings{Timing(0, 3, 2), Timing(0, 3, 2), Timing(0, 3)} << 25 << 6.0 << 151
        << QVector<double>{2, 1, 0};
    // With no shot to fade into, the fade plays as 0 and takes nothing off the 2 s.
    QTest::newRow("the last shot's fade leads nowhere")
        << Timings{Timing(0, 2, 1)} << 25 << 2.0 << 51 << QVector<double>{0};
    // 2.01 s are 50.25 steps: frames 0 to 50 and one more at 2.01 s make 52.
    QTest::newRow("a fraction of a frame adds the end frame")
        << Timings{Timing(0, 1.01), Timing(0, 1)} << 25 << 2.01 << 52 << QVector<double>{0, 0};
}

void TestStoryboard::lengthIsTheShotsLessTheFades()
{
    QFETCH(Timings, shots);
    QFETCH(int, fps);
    QFETCH(double, duration);
    QFETCH(int, frames);
    QFETCH(QVector<double>, fades);
    const StoryboardTimeline timeline(shots);
    QVERIFY2(std::abs(timeline.Duration() - duration) < kTolerance,
             qPrintable(QString::number(timeline.Duration(), 'g', 17)));
    QCOMPARE(timeline.FrameCount(fps), frames);
    // The count is also given without building the list, and the two must agree.
    QCOMPARE(int(timeline.Frames(fps).size()), frames);
    for (int i = 0; i < timeline.ShotCount(); ++i)
        QVERIFY2(std::abs(timeline.Fade(i) - fades[i]) < kTolerance,
                 qPrintable(QStringLiteral("fade %1 is %2").arg(i).arg(timeline.Fade(i))));
}

// In each row the frame's time is frame / fps, and the expected moment is worked out from that by
// hand.
void TestStoryboard::framesAreTheShotsAtTheirOwnTimes_data()
{
    QTest::addColumn<Timings>("shots");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("frame");
    QTest::addColumn<StoryboardMoment>("expected");

    const Timings cut{Timing(0, 2), Timing(0, 1)};
    QTest::newRow("cut: first frame") << cut << 25 << 0 << Alone(0, 0);
    QTest::newRow("cut: last frame of the shot") << cut << 25 << 49 << Alone(0, 1.96);
    // Frame 50 is at exactly 2 s. A cut belongs to the shot that begins there, so the first shot
    // has no frame at its own end.
    QTest::newRow("cut: the card from 2 s") << cut << 25 << 50 << Alone(1, 0);
    // Nothing follows the last shot, so its end does get a frame: 75 / 25 = 3 s, the card's 1 s.
    QTest::newRow("cut: the end frame is the card's end") << cut << 25 << 75 << Alone(1, 1);

    const Timings inOut{Timing(5, 2.2), Timing(0, 1)};
    QTest::newRow("in 5 at 30: frame 65 is 5 + 65/30")
        << inOut << 30 << 65 << Alone(0, 5 + 65.0 / 30);
    // 66 / 30 is the cut at 2.2 s, neither of which is exact in binary. A rounding error must not
    // leave the frame in the first shot.
    QTest::newRow("in 5 at 30: frame 66 is the next shot") << inOut << 30 << 66 << Alone(1, 0);

    // The second shot starts at 3 - 1 = 2 s of the timeline, and both play until 3 s. The whole
    // lasts 4 s.
    const Timings fade{Timing(0, 3, 1), Timing(10, 2)};
    // At 48 / 24 = 2 s the weight of the second shot is still 0, so the frame counts as the first
    // shot alone and not as a blend.
    QTest::newRow("fade at 24: its first instant is the first shot alone")
        << fade << 24 << 48 << Alone(0, 2);
    // At 2.5 s half of the fade is over: the first shot is at 2.5 and the second, whose in is 10,
    // at 10.5.
    QTest::newRow("fade at 24: halfway") << fade << 24 << 60 << Blend(0, 2.5, 1, 10.5, 0.5);
    QTest::newRow("fade at 24: a quarter") << fade << 24 << 54 << Blend(0, 2.25, 1, 10.25, 0.25);
    QTest::newRow("fade at 24: over, the second alone") << fade << 24 << 72 << Alone(1, 11);
    QTest::newRow("fade at 24: the end is the second's out") << fade << 24 << 96 << Alone(1, 12);

    // The shots start at 0, 0.5 and 1 s. The middle one fades in until 1 s and begins to fade out
    // at that same instant.
    const Timings chain{Timing(0, 1, 0.5), Timing(0, 1, 0.5), Timing(0, 1)};
    QTest::newRow("two fades at 60: the first's middle")
        << chain << 60 << 45 << Blend(0, 0.75, 1, 0.25, 0.5);
    // At 1 s the first fade is over and the second has weight 0, so neither neighbour may show.
    QTest::newRow("two fades at 60: between them, the middle shot alone")
        << chain << 60 << 60 << Alone(1, 0.5);
    QTest::newRow("two fades at 60: the second's middle")
        << chain << 60 << 75 << Blend(1, 0.75, 2, 0.25, 0.5);
    QTest::newRow("two fades at 60: the end") << chain << 60 << 120 << Alone(2, 1);

    // The cut is at 1.01 s, between frame 25 at 1 s and frame 26 at 1.04 s; the latter is 0.03 s
    // into the second shot.
    const Timings uneven{Timing(0, 1.01), Timing(0, 1)};
    QTest::newRow("uneven at 25: the cut falls between frames")
        << uneven << 25 << 26 << Alone(1, 0.03);
    // 51 / 25 would be 2.04 s, past the end. The last frame is held at the duration of 2.01 s,
    // where the second shot is at 1.
    QTest::newRow("uneven at 25: the end frame at 2.01 s") << uneven << 25 << 51 << Alone(1, 1);
}

void TestStoryboard::framesAreTheShotsAtTheirOwnTimes()
{
    QFETCH(Timings, shots);
    QFETCH(int, fps);
    QFETCH(int, frame);
    QFETCH(StoryboardMoment, expected);
    const StoryboardTimeline timeline(shots);
    const StoryboardMoment moment = timeline.FrameAt(frame, fps);
    QVERIFY2(Near(moment, expected),
             qPrintable(Describe(moment) + QStringLiteral(" instead of ") + Describe(expected)));
    // A single frame and the whole list are two ways to the same moment, so both are checked.
    QVERIFY2(Near(timeline.Frames(fps)[size_t(frame)], expected), "the frame list differs");
}

void TestStoryboard::everyFrameOfACutBelongsToOneShotInOrder()
{
    // 2.2 s at 30 fps and three shots of uneven lengths: no frame lost or doubled at the cuts.
    const StoryboardTimeline timeline({Timing(0, 2.2), Timing(1, 0.7), Timing(0, 1.1)});
    for (int fps : {24, 25, 30, 50, 60}) {
        const std::vector<StoryboardMoment> frames = timeline.Frames(fps);
        // The shot of the frame before. A frame may stay in it or go to the next one; a step back
        // or over a shot fails.
        int shot = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            const StoryboardMoment &frame = frames[i];
            // A negative next means that no second shot is mixed in, as it must be with cuts.
            QVERIFY2(frame.next < 0, qPrintable(Describe(frame)));
            QVERIFY2(
                frame.shot == shot || frame.shot == shot + 1,
                qPrintable(
                    QStringLiteral("%1 fps, frame %2: %3").arg(fps).arg(i).arg(Describe(frame))));
            shot = frame.shot;
            // The shot's own time is the timeline's time less where the shot started.
            const double t = i + 1 == frames.size() ? timeline.Duration() : double(i) / fps;
            // The 1.0 is the in of the middle shot; the others start at 0. At 30 fps frame 72 is
            // at 2.4 s, and with the middle shot starting at 2.2 s its own time is 1 + 2.4 - 2.2 =
            // 1.2 s.
            const double own = (frame.shot == 1 ? 1.0 : 0.0) + t - timeline.Start(frame.shot);
            QVERIFY2(
                std::abs(frame.time - own) < kTolerance,
                qPrintable(
                    QStringLiteral("%1 fps, frame %2: %3").arg(fps).arg(i).arg(Describe(frame))));
        }
        // Together with the steps of at most one, ending in shot 2 proves that each of the three
        // had a frame.
        QCOMPARE(shot, 2);
    }
}

void TestStoryboard::schemeShotsRunFromInToOutWithinTheScheme()
{
    Storyboard storyboard;
    storyboard.shots = {
        Shot::OfScheme(QStringLiteral("A")),        Shot::OfScheme(QStringLiteral("A"), 2, 5),
        Shot::OfScheme(QStringLiteral("A"), 8, 30), Shot::OfScheme(QStringLiteral("A"), 20),
        Shot::Card(QStringLiteral("Bridge"), 3.5),  Shot::OfScheme(QStringLiteral("missing"))};
    // Gives the end of a scheme in seconds, or nothing for a scheme that does not exist.
    const auto end = [](const QString &name) -> std::optional<double> {
        return name == QLatin1String("A") ? std::optional<double>(10.0) : std::nullopt;
    };
    const std::vector<ShotTiming> timings = roamhost::ShotTimings(storyboard, end);
    // The missing scheme keeps its place with no length, so timing i still belongs to shot i.
    QCOMPARE(timings.size(), size_t(6));
    // In and length for each shot. Without an out the shot runs to the scheme's end at 10 s; 8 to
    // 30 is cut to 8 to 10, so 2 s long; an in of 20 is pulled back to 10 and leaves nothing.
    const double expected[][2] = {{0, 10}, {2, 3}, {8, 2}, {10, 0}, {0, 3.5}, {0, 0}};
    for (size_t i = 0; i < timings.size(); ++i) {
        QCOMPARE(timings[i].in, expected[i][0]);
        QCOMPARE(timings[i].length, expected[i][1]);
    }
}

void TestStoryboard::noShotsGiveNoFrames()
{
    const StoryboardTimeline timeline;
    // Not even the end frame, which any timeline with a shot has.
    QCOMPARE(timeline.FrameCount(25), 0);
    QVERIFY(timeline.Frames(25).empty());
    // Callers have to expect -1 here before they use the shot as an index.
    QCOMPARE(timeline.At(1.0).shot, -1);
}

void TestStoryboard::storyboardReadsBackAsWritten()
{
    Storyboard storyboard;
    Shot bridge = Shot::OfScheme(QStringLiteral("A"), 1.5, 7.25);
    bridge.fade = 0.75;
    // A member this program does not know, in a shot and below in the storyboard too, has to
    // survive reading and writing.
    bridge.foreign.insert(QStringLiteral("note"), QStringLiteral("kept"));
    storyboard.shots = {Shot::Card(QStringLiteral("新桥方案\n2027"), 4), bridge,
                        Shot::OfScheme(QStringLiteral("B"))};
    storyboard.foreign.insert(QStringLiteral("title"), QStringLiteral("Hearing"));
    const QJsonObject json = roamhost::StoryboardJson(storyboard);
    // Defaults stay out of the file.
    const QJsonArray shots = json.value(QStringLiteral("shots")).toArray();
    // This shot has neither in, out nor fade set, so its scheme is all that may be written.
    QCOMPARE(shots.at(2).toObject(),
             QJsonObject({{QStringLiteral("scheme"), QStringLiteral("B")}}));
    QStringList problems;
    // The object goes through JSON text and back, as it would through a file. No lookup for scheme
    // names is passed, and A and B must then read without a problem.
    const Storyboard read = roamhost::ReadStoryboard(
        QJsonDocument::fromJson(QJsonDocument(json).toJson()).object(), {}, &problems);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QVERIFY(read == storyboard);
}

// Each row is a bad shot and the one message it must give. The bad shot comes first in the array
// and the messages count from 1, so they all say shot 1.
void TestStoryboard::badShotsAreLeftOutWithTheirReason_data()
{
    QTest::addColumn<QByteArray>("shot"); // JSON, before a good card
    QTest::addColumn<QString>("problem");

    QTest::newRow("not an object") << QByteArray("1") << "shot 1: it is not an object";
    QTest::newRow("neither scheme nor card")
        << QByteArray("{}") << "shot 1: it is neither a scheme nor a title card";
    // A shot has to be exactly one of the two, so having both is refused with the same words as
    // having neither.
    QTest::newRow("both") << QByteArray(R"({"scheme": "A", "card": "x"})")
                          << "shot 1: it is neither a scheme nor a title card";
    QTest::newRow("a scheme the file lacks")
        << QByteArray(R"({"scheme": "环线"})") << "shot 1: there is no scheme named \"环线\"";
    QTest::newRow("a scheme that is no name")
        << QByteArray(R"({"scheme": 3})") << "shot 1: the scheme is not a name";
    QTest::newRow("in as text")
        << QByteArray(R"({"scheme": "A", "in": "5"})")
        << "shot 1: in and out are not a range of seconds from 0 to 86399.99";
    // An out equal to the in would leave a shot of no length; the range has to be a real one.
    QTest::newRow("out not after in")
        << QByteArray(R"({"scheme": "A", "in": 5, "out": 5})")
        << "shot 1: in and out are not a range of seconds from 0 to 86399.99";
    QTest::newRow("a negative fade")
        << QByteArray(R"({"scheme": "A", "fade": -1})") << "shot 1: the fade is not 0 to 60 s";
    QTest::newRow("a card of no time") << QByteArray(R"({"card": "x", "duration": 0})")
                                       << "shot 1: the title card's duration is not 0.1 to 3600 s";
    QTest::newRow("a card without text")
        << QByteArray(R"({"card": null})") << "shot 1: the title card's text is not a text";
}

void TestStoryboard::badShotsAreLeftOutWithTheirReason()
{
    QFETCH(QByteArray, shot);
    QFETCH(QString, problem);
    // The good card after the bad shot shows that reading goes on past it.
    const QJsonObject member =
        QJsonDocument::fromJson("{\"shots\": [" + shot + R"(, {"card": "ok"}]})").object();
    QStringList problems;
    // Only A exists for this reader, whatever kSchemes holds.
    const Storyboard read = roamhost::ReadStoryboard(
        member, [](const QString &name) { return name == QLatin1String("A"); }, &problems);
    // Exactly one problem: a shot is not reported for a second reason as well.
    QCOMPARE(problems, QStringList{problem});
    QCOMPARE(Names(read), QStringList{QStringLiteral("card ok")});
}

void TestStoryboard::aFileWithoutStoryboardIsByteIdenticalOnSave()
{
    QTemporaryDir dir;
    const QString path = Write(dir, QStringLiteral("schemes.json"), kSchemes);
    InstalledStore installed(path);
    // The bytes as the store itself wrote them, not those of kSchemes, whose layout may differ.
    const QByteArray before = Read(path);
    roamhost::StoryboardDocument document;
    QVERIFY(document.Current().IsEmpty());
    // A scheme renamed and renamed back: nothing of a storyboard comes into the file.
    installed.store.Item(QStringLiteral("A"))->SetName(QStringLiteral("Z"));
    installed.store.Item(QStringLiteral("Z"))->SetName(QStringLiteral("A"));
    // Undefined means that the member is absent; an empty storyboard object would already change
    // the file.
    QVERIFY(installed.store.GetDocumentMember(QLatin1String(roamhost::kStoryboardMember))
                .isUndefined());
    QVERIFY(installed.store.Save());
    QCOMPARE(Read(path), before);
}

void TestStoryboard::aStoryboardSurvivesSaveAndLoad()
{
    QTemporaryDir dir;
    const QString path = Write(dir, QStringLiteral("schemes.json"), kSchemes);
    Storyboard storyboard;
    storyboard.shots = {Shot::Card(QStringLiteral("Approach"), 2),
                        Shot::OfScheme(QStringLiteral("A"), 1, 9),
                        Shot::OfScheme(QStringLiteral("B"))};
    storyboard.shots[1].fade = 0.5;
    {
        InstalledStore installed(path);
        roamhost::StoryboardDocument document;
        document.Set(storyboard);
        // Set() hands the storyboard to the store at once and marks it changed; writing the file
        // is left to Save().
        QVERIFY(installed.store.IsModified());
        QVERIFY(installed.store.Save());
    }
    InstalledStore installed(path);
    // Built anew on the reloaded store, so what it holds can have come from the file alone.
    roamhost::StoryboardDocument document;
    QVERIFY(document.Problems().isEmpty());
    QVERIFY(document.Current() == storyboard);
}

void TestStoryboard::anUnchangedStoryboardLeavesTheFileAsItWas()
{
    QTemporaryDir dir;
    // The shot carries a member the program does not know, "extra", which a save must not drop.
    const QString path =
        Write(dir, QStringLiteral("schemes.json"),
              WithStoryboard(R"([{"scheme": "B", "in": 1.0, "extra": [1, 2]}, {"card": "x"}])"));
    InstalledStore installed(path);
    const QByteArray before = Read(path);
    roamhost::StoryboardDocument document;
    QCOMPARE(Names(document.Current()),
             (QStringList{QStringLiteral("B"), QStringLiteral("card x")}));
    // A keyframe put in and taken out again: changes to a scheme that leave the storyboard's part
    // of the file alone.
    installed.store.SetKeyframe(QStringLiteral("A"), 20, {});
    installed.store.RemoveKeyframe(QStringLiteral("A"), 20);
    QVERIFY(installed.store.Save());
    QCOMPARE(Read(path), before);
}

void TestStoryboard::shotsFollowARenamedScheme()
{
    QTemporaryDir dir;
    const QString path =
        Write(dir, QStringLiteral("schemes.json"),
              WithStoryboard(R"([{"scheme": "A"}, {"scheme": "B"}, {"scheme": "A", "in": 2}])"));
    InstalledStore installed(path);
    roamhost::StoryboardDocument document;
    QSignalSpy changed(&document, &roamhost::StoryboardDocument::Changed);
    installed.store.Item(QStringLiteral("A"))->SetName(QStringLiteral("主线"));
    QCOMPARE(Names(document.Current()),
             (QStringList{QStringLiteral("主线"), QStringLiteral("B"), QStringLiteral("主线")}));
    // One rename is one change, though two shots follow it.
    QCOMPARE(changed.count(), 1);
    // The new name is in the store's own member too, without a save, so the next save writes it.
    const QJsonArray shots =
        installed.store.GetDocumentMember(QLatin1String(roamhost::kStoryboardMember))
            .toObject()
            .value(QStringLiteral("shots"))
            .toArray();
    QCOMPARE(shots.at(2).toObject().value(QStringLiteral("scheme")).toString(),
             QStringLiteral("主线"));
}

void TestStoryboard::shotsOfADeletedSchemeLeaveAndComeBackWithIt()
{
    QTemporaryDir dir;
    const QString path = Write(
        dir, QStringLiteral("schemes.json"),
        WithStoryboard(
            R"([{"scheme": "A"}, {"card": "x"}, {"scheme": "B"}, {"scheme": "A", "in": 2}])"));
    InstalledStore installed(path);
    roamhost::StoryboardDocument document;
    const Storyboard before = document.Current();
    // As the panel's delete and its undo do it: the same scheme goes and comes back.
    const std::shared_ptr<quilo::CRoamScheme> pScheme = installed.store.Item(QStringLiteral("A"));
    installed.store.Remove(QStringLiteral("A"));
    QCOMPARE(Names(document.Current()),
             (QStringList{QStringLiteral("card x"), QStringLiteral("B")}));
    QVERIFY(installed.store.Insert(0, pScheme));
    // The shots return to their old places with their in and out, not at the end of the list.
    QVERIFY(document.Current() == before);
    // Gone for good: a new scheme of that name is another one.
    installed.store.Remove(QStringLiteral("A"));
    // The name is the same but the scheme is a new object. Shots come back with the scheme they
    // belonged to, not with its name.
    installed.store.Create(QStringLiteral("A"));
    QCOMPARE(Names(document.Current()),
             (QStringList{QStringLiteral("card x"), QStringLiteral("B")}));
}

void TestStoryboard::anEmptiedStoryboardTakesItsMemberOut()
{
    QTemporaryDir dir;
    const QString path = Write(dir, QStringLiteral("schemes.json"), kSchemes);
    InstalledStore installed(path);
    const QByteArray before = Read(path);
    roamhost::StoryboardDocument document;
    Storyboard storyboard;
    storyboard.shots = {Shot::OfScheme(QStringLiteral("A"))};
    document.Set(storyboard);
    // First make sure that the member was there, or its absence below would prove nothing.
    QVERIFY(!installed.store.GetDocumentMember(QLatin1String(roamhost::kStoryboardMember))
                 .isUndefined());
    document.Set(Storyboard());
    // Emptying the storyboard removes the member instead of leaving an empty one, which is why the
    // file can be the same as before.
    QVERIFY(installed.store.GetDocumentMember(QLatin1String(roamhost::kStoryboardMember))
                .isUndefined());
    QVERIFY(installed.store.Save());
    QCOMPARE(Read(path), before);
}

void TestStoryboard::loadingAnotherFileReadsItsStoryboard()
{
    QTemporaryDir dir;
    const QString first =
        Write(dir, QStringLiteral("first.json"), WithStoryboard(R"([{"scheme": "A"}])"));
    const QString second =
        Write(dir, QStringLiteral("second.json"),
              WithStoryboard(R"([{"card": "two"}, {"scheme": "nowhere"}, {"scheme": "B"}])"));
    InstalledStore installed(first);
    roamhost::StoryboardDocument document;
    // Connected after the document has read the first file, so it counts the second load alone.
    QSignalSpy skipped(&document, &roamhost::StoryboardDocument::ShotsSkipped);
    QCOMPARE(Names(document.Current()), QStringList{QStringLiteral("A")});
    installed.store.SetFilePath(second);
    // The document is not told of the new file; it follows the store's loading by itself.
    QVERIFY(installed.store.Load());
    QCOMPARE(Names(document.Current()),
             (QStringList{QStringLiteral("card two"), QStringLiteral("B")}));
    // One signal for the load; which shots were left out and why is in Problems(), counted from 1
    // by their place in the file.
    QCOMPARE(skipped.count(), 1);
    QCOMPARE(document.Problems(),
             QStringList{QStringLiteral("shot 2: there is no scheme named \"nowhere\"")});
    // Read, not followed: the file is as it was.
    QVERIFY(!installed.store.IsModified());
}

void TestStoryboard::titleCardIsItsGroundWithTheTextInTheMiddle()
{
    // Without text the centre shows plain ground, which on the other card may be covered by a
    // letter. That card is therefore checked near its corner.
    const QImage blank = roamhost::TitleCardImage(QSize(320, 180), QString());
    const QImage card = roamhost::TitleCardImage(QSize(320, 180), QStringLiteral("新桥 Bridge"));
    QCOMPARE(blank.pixelColor(160, 90), roamhost::TitleCardColour());
    QCOMPARE(card.pixelColor(5, 5), roamhost::TitleCardColour());
    // Counts light pixels in the middle 240 by 60 of the picture instead of comparing with a
    // stored one, since the letters' shapes depend on the fonts of the machine. It relies on a
    // ground darker than the limit of 200.
    int light = 0;
    for (int y = 60; y < 120; ++y) {
        for (int x = 40; x < 280; ++x)
            light += qGray(card.pixel(x, y)) > 200 ? 1 : 0;
    }
    QVERIFY2(light > 100, qPrintable(QStringLiteral("%1 light pixels in the middle").arg(light)));
}

void TestStoryboard::blendMixesTheTwoFramesByItsWeight()
{
    QImage base(8, 8, QImage::Format_RGB32);
    base.fill(QColor(200, 0, 0));
    QImage over(8, 8, QImage::Format_RGB32);
    over.fill(QColor(0, 0, 100));
    // BlendInto() changes its first image in place. The copy keeps base as it was for the case of
    // weight 0 below.
    QImage quarter = base;
    roamhost::BlendInto(quarter, over, 0.25);
    const QColor mixed = quarter.pixelColor(3, 3);
    // Three quarters of 200 red are 150 and a quarter of 100 blue is 25; 2 either way allows for
    // rounding in whole colour steps.
    QVERIFY2(std::abs(mixed.red() - 150) <= 2 && std::abs(mixed.blue() - 25) <= 2,
             qPrintable(mixed.name()));
    QImage none = base;
    roamhost::BlendInto(none, over, 0.0);
    // Weight 0 has to leave the image exactly as it was, without any rounding.
    QCOMPARE(none, base);
}

QTEST_MAIN(TestStoryboard)
#include "tst_storyboard.moc"
