// SPDX-License-Identifier: BSD-3-Clause
#include "Captions/Caption.h"

#include "Captions/SchemeCaptions.h"
#include "TestFiles.h"
#include "TestSupportWindows.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using roamhost::Caption;
using roamhost::CaptionPosition;
using roamhost::CaptionTrack;
using roamhost::SchemeCaptions;

namespace {

using testsupport::Read;
using testsupport::Write;

// Scheme A has two keyframes and B none, and there is no captions member, so a bench on this text
// starts without captions. The roadProject member has two jobs: the reading test splices a
// captions member in just before it, and the save test looks for it in the written file to see
// that foreign members are kept.
const QByteArray kTwoSchemes = R"({"format": "QuiloRoamSchemes", "version": 1, "schemes": [
    {"name": "A", "keyframes": [{"time": 0, "camera": {"eye": [0, 0, 2], "target": [1, 0, 2], "up": [0, 0, 1]}},
                                {"time": 20, "camera": {"eye": [100, 0, 2], "target": [101, 0, 2], "up": [0, 0, 1]}}]},
    {"name": "B", "keyframes": []}],
    "roadProject": "road.json"})";

// Nothing is checked here, so the refusal tests can build captions that run backwards or have a
// negative fade. The defaults give a caption without a ramp: full from its start, gone at its end.
Caption MakeCaption(const QString &text, double start, double end, double fade = 0.0,
                    CaptionPosition position = CaptionPosition::Bottom)
{
    Caption caption;
    caption.text = text;
    caption.start = start;
    caption.end = end;
    caption.fade = fade;
    caption.position = position;
    return caption;
}

// A real store on a file of two schemes, installed for one test, with the captions on it.
struct CaptionBench
{
    // The order matters. The file has to exist before Load, and the store has to be the installed
    // instance before Sync, because SchemeCaptions is handed no store and reaches it through
    // CRoamSchemeManager. A QVERIFY in here would leave just the constructor and not the test, so
    // the result of Load is kept in loaded for the test to check.
    explicit CaptionBench(const QByteArray &content = kTwoSchemes)
    {
        path = Write(dir, QStringLiteral("schemes.json"), content);
        store.SetFilePath(path);
        loaded = store.Load();
        quilo::CRoamSchemeManager::SetInstance(&store);
        captions.Sync();
    }
    // The body runs before the members are destroyed, so the instance is cleared while the store
    // still exists and never points at a dead one.
    ~CaptionBench() { quilo::CRoamSchemeManager::SetInstance(nullptr); }
    // Gives the captions member as compact JSON, or an empty array when the document has none.
    // QJsonObject keeps its keys sorted, so the result can be compared with a fixed string
    // whatever order the captions were added in.
    QByteArray Member() const
    {
        const QJsonValue member = store.GetDocumentMember(QLatin1String(SchemeCaptions::kMember));
        return member.isUndefined()
                   ? QByteArray()
                   : QJsonDocument(member.toObject()).toJson(QJsonDocument::Compact);
    }
    // Declared first and so destroyed last: the temporary directory stays until the store and the
    // captions that work on its file are gone.
    QTemporaryDir dir;
    QString path;
    quilo::CRoamSchemeManager store;
    bool loaded = false;
    SchemeCaptions captions;
};

// The brightest channel of the image's brightest pixel within area.
int Brightest(const QImage &image, const QRect &area)
{
    int brightest = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=. The
    // area must lie within the image, since pixel() is not valid outside it. QColor::value() is
    // the largest of red, green and blue, so text of any hue counts by its strongest channel.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            brightest = std::max(brightest, QColor(image.pixel(x, y)).value());
    return brightest;
}

} // namespace

// Qt Test calls each slot in turn. Where a slot has a twin ending in _data, the twin fills a table
// first and the slot then runs once per row. The tests go from the plain functions on a Caption,
// through SchemeCaptions on a real file, to painting into a QImage. Those that need a store build
// their own CaptionBench, and what they share is the installed manager instance, so a test must
// not leave one behind.
class TestCaptions : public QObject
{
    Q_OBJECT

private slots:
    void alphaRampsInAndOutOverTheFade_data();
    void alphaRampsInAndOutOverTheFade();
    void captionsAtATimeAreTheVisibleOnesInTrackOrder();
    void readingSkipsWhatIsNoCaptionAndSaysWhy_data();
    void readingSkipsWhatIsNoCaptionAndSaysWhy();
    void captionsSurviveSaveAndLoad();
    void fileWithoutCaptionsStaysByteIdenticalOnSave();
    void captionsFollowTheirSchemeThroughARename();
    void captionsLeaveWithADeletedSchemeAndComeBackWithIt();
    void aNewDocumentIsReadAgain();
    void editsAreUndoStepsOnTheGivenStack();
    void captionsEndingBeforeTheyStartAreRefused_data();
    void captionsEndingBeforeTheyStartAreRefused();
    void paintedCaptionsStandWhereTheirPositionSays_data();
    void paintedCaptionsStandWhereTheirPositionSays();
    void paintedCaptionIsFainterMidFade();
    void paintedCaptionShowsItsWholeLineAtEverySize_data();
    void paintedCaptionShowsItsWholeLineAtEverySize();
};

void TestCaptions::alphaRampsInAndOutOverTheFade_data()
{
    QTest::addColumn<double>("start"); // s
    QTest::addColumn<double>("end");   // s
    QTest::addColumn<double>("fade");  // s
    QTest::addColumn<double>("time");  // s
    QTest::addColumn<double>("alpha");

    // This row and the next both expect 0 for different reasons: 1.99 lies outside the caption,
    // while 2.0 lies inside it at the very bottom of the ramp.
    QTest::newRow("before the start") << 2.0 << 6.0 << 1.0 << 1.99 << 0.0;
    QTest::newRow("at the start, fading in") << 2.0 << 6.0 << 1.0 << 2.0 << 0.0;
    QTest::newRow("halfway through the fade in") << 2.0 << 6.0 << 1.0 << 2.5 << 0.5;
    QTest::newRow("fade in done") << 2.0 << 6.0 << 1.0 << 3.0 << 1.0;
    QTest::newRow("fully shown") << 2.0 << 6.0 << 1.0 << 4.0 << 1.0;
    QTest::newRow("halfway through the fade out") << 2.0 << 6.0 << 1.0 << 5.5 << 0.5;
    QTest::newRow("at the end") << 2.0 << 6.0 << 1.0 << 6.0 << 0.0;
    QTest::newRow("after the end") << 2.0 << 6.0 << 1.0 << 7.0 << 0.0;
    // Without a fade there is no ramp length to divide by, and the bare interval shows: the start
    // at 2.0 belongs to the caption, the end at 6.0 does not.
    QTest::newRow("no fade: full at the start") << 2.0 << 6.0 << 0.0 << 2.0 << 1.0;
    QTest::newRow("no fade: gone at the end") << 2.0 << 6.0 << 0.0 << 6.0 << 0.0;
    // Fades longer than half the caption meet in its middle and never overlap.
    QTest::newRow("long fade: full only in the middle") << 0.0 << 2.0 << 5.0 << 1.0 << 1.0;
    // A fade of 5 s on a 2 s caption is cut to half its length, 1 s. At 0.5 s the ramp gives 0.5 /
    // 1 = 0.5, where the uncut fade would give 0.5 / 5 = 0.1. At 1.5 s the same half second is
    // left to the end, so the way out gives 0.5 as well.
    QTest::newRow("long fade: clamped ramp in") << 0.0 << 2.0 << 5.0 << 0.5 << 0.5;
    QTest::newRow("long fade: clamped ramp out") << 0.0 << 2.0 << 5.0 << 1.5 << 0.5;
}

void TestCaptions::alphaRampsInAndOutOverTheFade()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, fade);
    QFETCH(double, time);
    QFETCH(double, alpha);
    const Caption caption = MakeCaption(QStringLiteral("x"), start, end, fade);
    QCOMPARE(roamhost::CaptionAlpha(caption, time), alpha);
    // Holds for each row, not just the long fades: the caption from 2 to 6 may fade for up to 2 s
    // and asks for 1 or 0, the one from 0 to 2 may fade for 1 s and asks for 5.
    QVERIFY(roamhost::FadeLength(caption) <= 0.5 * (end - start));
}

void TestCaptions::captionsAtATimeAreTheVisibleOnesInTrackOrder()
{
    // At 3.0 s "one" is in its 0 to 4 span with no fade, so its alpha is 1. "two" began at 2 with
    // a 2 s fade and is at (3 - 2) / 2 = 0.5. "three" starts at 5 and is left out.
    const CaptionTrack track = {MakeCaption(QStringLiteral("one"), 0.0, 4.0),
                                MakeCaption(QStringLiteral("two"), 2.0, 6.0, 2.0),
                                MakeCaption(QStringLiteral("three"), 5.0, 8.0)};
    const std::vector<roamhost::ShownCaption> shown = roamhost::CaptionsAt(track, 3.0);
    // A failed QCOMPARE returns from the test, so shown[0] and shown[1] below are reached only
    // when both exist.
    QCOMPARE(int(shown.size()), 2);
    QCOMPARE(shown[0].text, QStringLiteral("one"));
    QCOMPARE(shown[0].alpha, 1.0);
    QCOMPARE(shown[1].text, QStringLiteral("two"));
    QCOMPARE(shown[1].alpha, 0.5);
    // Where one ends the next may start: the first is gone then.
    QCOMPARE(int(roamhost::CaptionsAt(track, 4.0).size()), 1);
    // The end is exclusive for the last caption too: "three" ends at 8.0 and nothing follows it.
    QVERIFY(roamhost::CaptionsAt(track, 8.0).empty());
}

// The messages are compared word for word, so a change to their wording has to be made here as
// well. They count captions from 1, as a user would, while Add, Replace and Remove take indexes
// from 0.
void TestCaptions::readingSkipsWhatIsNoCaptionAndSaysWhy_data()
{
    QTest::addColumn<QByteArray>("member"); // the "captions" member's JSON
    QTest::addColumn<int>("read");          // captions of A read
    QTest::addColumn<QString>("problem");   // the first problem said; empty for none

    QTest::newRow("all fields") << QByteArray(
        R"({"A": [{"text": "Bridge", "start": 1, "end": 3, "position": "top", "fade": 0.2}]})")
                                << 1 << QString();
    QTest::newRow("position and fade left out take the defaults")
        << QByteArray(R"({"A": [{"text": "Bridge", "start": 1, "end": 3}]})") << 1 << QString();
    // One bad entry does not cost its neighbours: the 3 is skipped and reported as caption 1, and
    // the good caption after it is still read, hence a count of 1.
    QTest::newRow("not an object")
        << QByteArray(R"({"A": [3, {"text": "ok", "start": 1, "end": 3}]})") << 1
        << QStringLiteral("Caption 1 of \"A\" skipped: it is not an object");
    QTest::newRow("text not a string")
        << QByteArray(R"({"A": [{"text": 5, "start": 1, "end": 3}]})") << 0
        << QStringLiteral("Caption 1 of \"A\" skipped: its text is not a string");
    // A number in quotes is not converted. It is refused with the same message as a number out of
    // range.
    QTest::newRow("start a string")
        << QByteArray(R"({"A": [{"text": "t", "start": "1", "end": 3}]})") << 0
        << QStringLiteral(
               "Caption 1 of \"A\" skipped: its start and end must be seconds from 0 to 86399.99");
    QTest::newRow("negative start")
        << QByteArray(R"({"A": [{"text": "t", "start": -1, "end": 3}]})") << 0
        << QStringLiteral(
               "Caption 1 of \"A\" skipped: its start and end must be seconds from 0 to 86399.99");
    // 1e300 is a valid, finite JSON number, so the parser lets it through and the range check has
    // to stop it.
    QTest::newRow("end beyond the timeline")
        << QByteArray(R"({"A": [{"text": "t", "start": 1, "end": 1e300}]})") << 0
        << QStringLiteral(
               "Caption 1 of \"A\" skipped: its start and end must be seconds from 0 to 86399.99");
    // Start and end are equal here. A caption of zero length counts as ending before it starts, so
    // the end must be strictly later.
    QTest::newRow("ends before it starts")
        << QByteArray(R"({"A": [{"text": "t", "start": 3, "end": 3}]})") << 0
        << QStringLiteral("Caption 1 of \"A\" skipped: it ends before it starts");
    QTest::newRow("unknown position")
        << QByteArray(R"({"A": [{"text": "t", "start": 1, "end": 3, "position": "left"}]})") << 0
        << QStringLiteral("Caption 1 of \"A\" skipped: its position is not \"bottom\", "
                          "\"lowerThird\" or \"top\"");
    QTest::newRow("negative fade")
        << QByteArray(R"({"A": [{"text": "t", "start": 1, "end": 3, "fade": -1}]})") << 0
        << QStringLiteral("Caption 1 of \"A\" skipped: its fade is not a number of seconds");
    QTest::newRow("track not a list")
        << QByteArray(R"({"A": {"text": "t"}})") << 0
        << QStringLiteral("Captions of \"A\" skipped: they are not a list");
    // The read column counts the captions of A, which has none in this row. The track is refused
    // for its name, although the caption in it is well formed.
    QTest::newRow("scheme the file does not hold")
        << QByteArray(R"({"Z": [{"text": "t", "start": 1, "end": 3}]})") << 0
        << QStringLiteral("Captions of \"Z\" skipped: the file holds no such scheme");
    QTest::newRow("member not an object")
        << QByteArray(R"([1, 2])") << 0
        << QStringLiteral("Captions skipped: \"captions\" is not an object");
}

void TestCaptions::readingSkipsWhatIsNoCaptionAndSaysWhy()
{
    QFETCH(QByteArray, member);
    QFETCH(int, read);
    QFETCH(QString, problem);
    QByteArray content = kTwoSchemes;
    // Turns "roadProject" into "captions": <member>, "roadProject". QByteArray::replace changes
    // all occurrences, so this relies on the quoted name standing in kTwoSchemes just once.
    content.replace(QByteArray("\"roadProject\""), "\"captions\": " + member + ", \"roadProject\"");
    const QByteArray before = content;
    CaptionBench bench(content);
    QVERIFY(bench.loaded);
    QCOMPARE(int(bench.captions.Track(QStringLiteral("A")).size()), read);
    const QStringList problems = bench.captions.LastReadProblems();
    // Only the first problem is compared. A row that expects none has an empty string, which
    // matches when the list is empty.
    QCOMPARE(problems.isEmpty() ? QString() : problems.first(), problem);
    // Reading changes nothing: the file saves as it was.
    QVERIFY(!bench.store.IsModified());
}

void TestCaptions::captionsSurviveSaveAndLoad()
{
    CaptionBench bench;
    // The text goes beyond ASCII and the tunnel's holds a line break, so both the encoding and the
    // JSON escaping are put to the test. The times and the fade are exact in binary, which leaves
    // no rounding to explain a difference.
    const Caption bridge = MakeCaption(QStringLiteral("新桥 over the river"), 2.5, 7.25, 0.75,
                                       CaptionPosition::LowerThird);
    const Caption tunnel =
        MakeCaption(QStringLiteral("Tunnel\nentrance"), 12.0, 15.0, 0.0, CaptionPosition::Top);
    QCOMPARE(bench.captions.Add(QStringLiteral("A"), tunnel), 0);
    // Add returns the index the caption got. The bridge starts at 2.5 and the tunnel at 12, so the
    // bridge goes in front and gets 0 too. The track is read back below in that order, bridge
    // first.
    QCOMPARE(bench.captions.Add(QStringLiteral("A"), bridge), 0);
    QCOMPARE(bench.captions.Add(QStringLiteral("B"), MakeCaption(QStringLiteral("b"), 0, 1)), 0);
    QVERIFY(bench.store.IsModified());
    QVERIFY(bench.store.Save());

    quilo::CRoamSchemeManager again;
    again.SetFilePath(bench.path);
    QVERIFY(again.Load());
    // The second manager has to be the installed one before Sync, or read would take its captions
    // from the bench's store in memory and prove nothing about the file.
    quilo::CRoamSchemeManager::SetInstance(&again);
    SchemeCaptions read;
    read.Sync();
    QCOMPARE(read.Track(QStringLiteral("A")), (CaptionTrack{bridge, tunnel}));
    QCOMPARE(read.Tracks(), bench.captions.Tracks());
    QVERIFY(read.LastReadProblems().isEmpty());
    // again is destroyed before bench, so the instance goes back to the bench's store and does not
    // point at a dead manager in between.
    quilo::CRoamSchemeManager::SetInstance(&bench.store);
    // The other members are kept beside the captions.
    QVERIFY(Read(bench.path).contains("\"roadProject\": \"road.json\""));
}

void TestCaptions::fileWithoutCaptionsStaysByteIdenticalOnSave()
{
    CaptionBench bench;
    QVERIFY(bench.loaded);
    // The file as the store writes it, read again as a user opens it.
    QVERIFY(bench.store.Save());
    // The baseline is the store's own output and not kTwoSchemes, whose spacing and line breaks
    // need not be what Save writes.
    const QByteArray saved = Read(bench.path);
    QVERIFY(bench.store.Load());
    bench.captions.Sync();
    // A rename of a scheme without captions writes no member either.
    bench.store.Item(QStringLiteral("B"))->SetName(QStringLiteral("C"));
    bench.captions.Sync();
    QVERIFY(bench.store.GetDocumentMember(QLatin1String(SchemeCaptions::kMember)).isUndefined());
    // The name goes back to B so that the file can match the baseline again; the one thing that
    // could still differ is something the two Syncs wrote.
    bench.store.Item(QStringLiteral("C"))->SetName(QStringLiteral("B"));
    bench.captions.Sync();
    QVERIFY(bench.store.Save());
    QCOMPARE(Read(bench.path), saved);
    // Captions added and all removed again leave no member behind.
    QCOMPARE(bench.captions.Add(QStringLiteral("A"), MakeCaption(QStringLiteral("x"), 1, 2)), 0);
    // With its last caption gone the track must vanish, and with the last track the member. An
    // empty list or object left in the file would break the comparison below.
    QVERIFY(bench.captions.Remove(QStringLiteral("A"), 0));
    QVERIFY(bench.store.Save());
    QCOMPARE(Read(bench.path), saved);
}

void TestCaptions::captionsFollowTheirSchemeThroughARename()
{
    CaptionBench bench;
    const Caption a = MakeCaption(QStringLiteral("a"), 1, 2);
    const Caption b = MakeCaption(QStringLiteral("b"), 3, 4);
    bench.captions.Add(QStringLiteral("A"), a);
    bench.captions.Add(QStringLiteral("B"), b);
    // The spy starts after the two Adds, so it counts only what the renames set off.
    QSignalSpy changed(&bench.captions, &SchemeCaptions::Changed);
    // Two names swapped in one go, through a third.
    bench.store.Item(QStringLiteral("A"))->SetName(QStringLiteral("tmp"));
    // The name A is free by now because its scheme is called tmp. Tracks matched by name would end
    // up with the wrong scheme here; they have to follow the scheme objects.
    bench.store.Item(QStringLiteral("B"))->SetName(QStringLiteral("A"));
    bench.store.Item(QStringLiteral("tmp"))->SetName(QStringLiteral("B"));
    // The captions catch up by themselves once the event loop turns.
    QTRY_COMPARE(bench.captions.Track(QStringLiteral("B")), CaptionTrack{a});
    QCOMPARE(bench.captions.Track(QStringLiteral("A")), CaptionTrack{b});
    // Three renames make one Changed, since they are taken up together when the event loop turns.
    // No Sync is called in this test: QTRY_COMPARE runs the loop while it waits.
    QCOMPARE(changed.count(), 1);
    // The fields come out in alphabetical order, and fade and position are written even at their
    // default values.
    QCOMPARE(bench.Member(),
             QByteArray(R"({"A":[{"end":4,"fade":0,"position":"bottom","start":3,"text":"b"}],)"
                        R"("B":[{"end":2,"fade":0,"position":"bottom","start":1,"text":"a"}]})"));
}

void TestCaptions::captionsLeaveWithADeletedSchemeAndComeBackWithIt()
{
    CaptionBench bench;
    const Caption a = MakeCaption(QStringLiteral("a"), 1, 2);
    bench.captions.Add(QStringLiteral("A"), a);
    bench.captions.Add(QStringLiteral("B"), MakeCaption(QStringLiteral("b"), 1, 2));
    // As the panel's delete does: the undo step keeps the scheme to put it back.
    const std::shared_ptr<quilo::CRoamScheme> pScheme = bench.store.Item(QStringLiteral("A"));
    // pScheme keeps the object alive past its removal. Its identity is what the captions are found
    // by when it is inserted again below.
    bench.store.Remove(QStringLiteral("A"));
    bench.captions.Sync();
    QVERIFY(bench.captions.Track(QStringLiteral("A")).empty());
    // The quotes in the search make it match the key "A" and not a stray letter.
    QVERIFY(!bench.Member().contains("\"A\""));
    QVERIFY(bench.Member().contains("\"B\""));
    // A new scheme of the name gets none of them.
    bench.store.Create(QStringLiteral("A"));
    bench.captions.Sync();
    QVERIFY(bench.captions.Track(QStringLiteral("A")).empty());
    // The newcomer has to go before the old scheme can take the name A back.
    bench.store.Remove(QStringLiteral("A"));
    bench.captions.Sync();
    // The undo: the same scheme comes back with its captions.
    QVERIFY(bench.store.Insert(0, pScheme));
    bench.captions.Sync();
    QCOMPARE(bench.captions.Track(QStringLiteral("A")), CaptionTrack{a});
    QVERIFY(bench.Member().contains("\"A\""));
}

void TestCaptions::aNewDocumentIsReadAgain()
{
    CaptionBench bench;
    bench.captions.Add(QStringLiteral("A"), MakeCaption(QStringLiteral("a"), 1, 2));
    QVERIFY(bench.store.Save());
    // This second caption is in the document but not in the file, so it tells a real reread from
    // captions merely kept: after Load and Sync it must be gone.
    bench.captions.Add(QStringLiteral("A"), MakeCaption(QStringLiteral("unsaved"), 3, 4));
    // Reverting to the file: the schemes are new objects, the member the file's.
    QVERIFY(bench.store.Load());
    bench.captions.Sync();
    QCOMPARE(bench.captions.Track(QStringLiteral("A")),
             CaptionTrack{MakeCaption(QStringLiteral("a"), 1, 2)});
    // Taking the captions from a freshly loaded document must not write them back, or opening a
    // file would already mark it as changed.
    QVERIFY(!bench.store.IsModified());
}

void TestCaptions::editsAreUndoStepsOnTheGivenStack()
{
    CaptionBench bench;
    QUndoStack stack;
    // The source is a function that is asked for the stack. The lambda holds the local stack by
    // reference, so edits must be made while that stack lives.
    bench.captions.SetStackSource([&stack] { return &stack; });
    const Caption first = MakeCaption(QStringLiteral("first"), 1, 2);
    const Caption edited = MakeCaption(QStringLiteral("edited"), 5, 6, 0.5, CaptionPosition::Top);
    QCOMPARE(bench.captions.Add(QStringLiteral("A"), first), 0);
    // Starts at -1 so that the 0 below proves Replace wrote it. The edited caption moves from 1 to
    // 5 s but is alone in its track, so its index stays 0.
    int index = -1;
    QVERIFY(bench.captions.Replace(QStringLiteral("A"), 0, edited, &index));
    QCOMPARE(index, 0);
    QVERIFY(bench.captions.Remove(QStringLiteral("A"), 0));
    // Each edit is one step. Undoing walks back through them: the removal gives back "edited", the
    // edit gives back "first", and the add leaves the track empty and the member gone.
    QCOMPARE(stack.count(), 3);
    QCOMPARE(stack.text(0), QStringLiteral("Add caption"));
    QCOMPARE(stack.text(1), QStringLiteral("Edit caption"));
    QCOMPARE(stack.text(2), QStringLiteral("Remove caption"));
    stack.undo();
    QCOMPARE(bench.captions.Track(QStringLiteral("A")), CaptionTrack{edited});
    // Undone after a rename the stack did not see, the step finds its scheme by the object.
    bench.store.Item(QStringLiteral("A"))->SetName(QStringLiteral("A2"));
    bench.captions.Sync();
    stack.undo();
    QCOMPARE(bench.captions.Track(QStringLiteral("A2")), CaptionTrack{first});
    stack.undo();
    QVERIFY(bench.captions.Track(QStringLiteral("A2")).empty());
    QVERIFY(bench.store.GetDocumentMember(QLatin1String(SchemeCaptions::kMember)).isUndefined());
    stack.redo();
    QCOMPARE(bench.captions.Track(QStringLiteral("A2")), CaptionTrack{first});
}

// The rows go further than a wrong order: they take in the limits that reading a file applies, so
// an edit cannot store what the next load would skip.
void TestCaptions::captionsEndingBeforeTheyStartAreRefused_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("fade");
    QTest::newRow("zero length") << 2.0 << 2.0 << 0.0;
    QTest::newRow("backwards") << 3.0 << 2.0 << 0.0;
    QTest::newRow("negative start") << -1.0 << 2.0 << 0.0;
    // The timeline ends at 86399.99 s, so 86400 is just past it.
    QTest::newRow("beyond the timeline") << 1.0 << 86400.0 << 0.0;
    QTest::newRow("negative fade") << 1.0 << 2.0 << -0.1;
    // Comparisons with NaN are false, so a check that looks for end <= start would let this one
    // through; it has to be refused in its own right.
    QTest::newRow("not a number") << qQNaN() << 2.0 << 0.0;
}

void TestCaptions::captionsEndingBeforeTheyStartAreRefused()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, fade);
    CaptionBench bench;
    QCOMPARE(
        bench.captions.Add(QStringLiteral("A"), MakeCaption(QStringLiteral("x"), start, end, fade)),
        -1);
    // The caption is a good one here, so the refusal can only come from the scheme's name.
    QCOMPARE(bench.captions.Add(QStringLiteral("no such scheme"),
                                MakeCaption(QStringLiteral("x"), 1, 2)),
             -1);
    QVERIFY(!bench.store.IsModified());
}

void TestCaptions::paintedCaptionsStandWhereTheirPositionSays_data()
{
    QTest::addColumn<int>("position"); // CaptionPosition
    QTest::addColumn<QRect>("inside"); // where its box is, in a 320 x 180 frame
    QTest::addColumn<QRect>("outside");
    // The probes are small strips in the frame. The top and bottom ones span x from 120 to 199,
    // around the middle at 160; the lower third's lies at the left, from x 34. A single changed
    // pixel in inside is enough, whereas outside must be wholly untouched.
    const QRect top(120, 18, 80, 6);
    const QRect bottom(120, 154, 80, 6);
    const QRect lowerThird(34, 122, 30, 6);
    QTest::newRow("bottom centre") << int(CaptionPosition::Bottom) << bottom << top;
    QTest::newRow("top centre") << int(CaptionPosition::Top) << top << bottom;
    QTest::newRow("lower third, left") << int(CaptionPosition::LowerThird) << lowerThird << bottom;
}

void TestCaptions::paintedCaptionsStandWhereTheirPositionSays()
{
    QFETCH(int, position);
    QFETCH(QRect, inside);
    QFETCH(QRect, outside);
    QImage image(320, 180, QImage::Format_RGB32);
    // The background is not black, so a dark box shows as a change even where no letter falls on
    // the probe.
    image.fill(QColor(0, 90, 0));
    // QImage shares its data until one side is written to, so plain keeps the untouched background
    // when the painter draws on image.
    const QImage plain = image;
    {
        QPainter painter(&image);
        roamhost::PaintCaptions(painter, image.rect(),
                                {{QStringLiteral("WWWWWWWWWWWW"), CaptionPosition(position), 1.0}});
    }
    const auto differs = [&](const QRect &area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) != plain.pixel(x, y))
                    return true;
        return false;
    };
    QVERIFY2(differs(inside), "no caption where it should stand");
    QVERIFY2(!differs(outside), "a caption where none should be");
}

void TestCaptions::paintedCaptionIsFainterMidFade()
{
    const auto paint = [](double alpha) {
        QImage image(320, 180, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        roamhost::PaintCaptions(painter, image.rect(),
                                {{QStringLiteral("WWWW"), CaptionPosition::Bottom, alpha}});
        return image;
    };
    // The bottom third of the frame, where a Bottom caption stands. On black, the brightest pixel
    // there is the text's.
    const QRect area(0, 120, 320, 60);
    const int full = Brightest(paint(1.0), area);
    const int half = Brightest(paint(0.5), area);
    QVERIFY2(full > 200, qPrintable(QStringLiteral("full caption's text at %1").arg(full)));
    // The bounds are loose because antialiasing and the box shift the exact value. With the full
    // text at 255, the half faded one must lie above 60 and below 178.5; plain blending of white
    // over black gives about 128.
    QVERIFY2(half > 60 && half < full * 0.7,
             qPrintable(QStringLiteral("half faded at %1, full at %2").arg(half).arg(full)));
}

void TestCaptions::paintedCaptionShowsItsWholeLineAtEverySize_data()
{
    QTest::addColumn<int>("rows"); // of the frame; 16:9 or as wide as a view
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("dpi"); // of the picture
    // Five frame sizes at two densities make ten rows. A font sized in points grows with the
    // density of the picture, so text that fits at 96 dpi could be measured wrongly at 192.
    for (int dpi : {96, 192}) {
        const QByteArray at = " at " + QByteArray::number(dpi) + " dpi";
        QTest::newRow("a small export" + at) << 180 << 320 << dpi;
        QTest::newRow("a low view" + at) << 225 << 800 << dpi;
        QTest::newRow("a view" + at) << 300 << 800 << dpi;
        QTest::newRow("720p" + at) << 720 << 1280 << dpi;
        QTest::newRow("1080p" + at) << 1080 << 1920 << dpi;
    }
}

// The box holds the whole line: a line measured a shade narrower than it draws wraps inside
// its box and loses its last word below the box's edge.
void TestCaptions::paintedCaptionShowsItsWholeLineAtEverySize()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QImage image(columns, rows, QImage::Format_RGB32);
    image.fill(Qt::black);
    QFETCH(int, dpi);
    // Converts dots per inch to dots per metre: 96 / 0.0254 is 3779.5, cut to 3779. This must be
    // set before the painter begins, since fonts take their resolution from the image.
    image.setDotsPerMeterX(int(dpi / 0.0254));
    image.setDotsPerMeterY(int(dpi / 0.0254));
    {
        QPainter painter(&image);
        roamhost::PaintCaptions(
            painter, image.rect(),
            {{QStringLiteral("New bridge over the river"), CaptionPosition::Bottom, 1.0}});
    }
    QRect box;
    QRect text;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            // On a black frame a value above 0 is something the caption drew, box or text, while
            // above 160 is text alone. Both rectangles start empty and grow to the bounds of the
            // pixels found.
            const int value = QColor(image.pixel(x, y)).value();
            if (value > 0)
                box |= QRect(x, y, 1, 1);
            if (value > 160)
                text |= QRect(x, y, 1, 1);
        }
    // The allowance scales with the frame height from 8 pixels at 720 rows: 2 at 180, 12 at 1080.
    // The 4 added below allow for side bearings and soft edges. A line that lost its last word
    // would leave a far wider gap at the right.
    const double padding = 8.0 * rows / 720.0;
    QVERIFY2(!text.isEmpty(), "no text");
    QVERIFY2(box.right() - text.right() <= padding + 4 && text.left() - box.left() <= padding + 4,
             qPrintable(QStringLiteral("text %1..%2 in a box %3..%4")
                            .arg(text.left())
                            .arg(text.right())
                            .arg(box.left())
                            .arg(box.right())));
}

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
