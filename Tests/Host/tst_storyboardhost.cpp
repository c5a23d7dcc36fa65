// SPDX-License-Identifier: BSD-3-Clause
#include "Captions/SchemeCaptions.h"
#include "TestVideo.h"

#include "Document/FileActions.h"
#include "Export/ExportDialog.h"
#include "HostWindow.h"
#include "Path/CameraPath.h"
#include "RoamWidgetUtils.h"
#include "Storyboard/StoryboardActions.h"
#include "Storyboard/StoryboardDocument.h"
#include "Storyboard/StoryboardEditor.h"
#include "Storyboard/TitleCard.h"
#include "TestFiles.h"
#include "TestSupport.h"
#include "View/ViewportWidget.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using roamhost::Shot;
using roamhost::Storyboard;
using roamhost::StoryboardActions;

namespace {

using testsupport::Write;

// Two schemes along the x axis, the eye 2 m up: A over 0..4 s, B over 0..2 s; C without
// keyframes.
const QByteArray kSchemes = R"({
    "format": "QuiloRoamSchemes",
    "version": 1,
    "schemes": [
        {"name": "A", "keyframes": [
            {"time": 0, "camera": {"eye": [0, 0, 2], "target": [50, 0, 2], "up": [0, 0, 1]}},
            {"time": 4, "camera": {"eye": [40, 0, 2], "target": [90, 0, 2], "up": [0, 0, 1]}}]},
        {"name": "B", "keyframes": [
            {"time": 0, "camera": {"eye": [0, 30, 20], "target": [50, 30, 0], "up": [0, 0, 1]}},
            {"time": 2, "camera": {"eye": [20, 30, 20], "target": [70, 30, 0], "up": [0, 0, 1]}}]},
        {"name": "C", "keyframes": []}
    ]SHOTS
}
)";
// Every export test writes at this size, and the pixel tests depend on it too: the sample points
// (4, 4) and (32, 30) must lie inside it, and the video probe's expected text repeats it as 64x36.
constexpr QSize kFrame(64, 36);

// Empty shots leave the storyboard member out of the file altogether, while "[]" writes a member
// whose list is empty, so a test can ask for either case.
QByteArray Schemes(const QByteArray &shots)
{
    // The replacement works in place, so it is made on a copy and the shared template keeps its
    // marker for the next test.
    QByteArray bytes = kSchemes;
    return bytes.replace("SHOTS", shots.isEmpty()
                                      ? QByteArray()
                                      : ",\n    \"storyboard\": {\"shots\": " + shots + "}");
}

// A scheme file of shots in a folder of its own, its store installed, the window on it with
// the panel shown, as RoamHost starts.
struct Workbench
{
    // The comma expression loads the file into the store and installs the store as the global
    // instance before the window is constructed from the same path. The initialisers run in the
    // order the members are declared, not in the order written here.
    explicit Workbench(const QByteArray &shots)
        : path(Write(dir, QStringLiteral("schemes.json"), Schemes(shots))),
          installed(
              (store.SetFilePath(path), quilo::CRoamSchemeManager::SetInstance(&store), true)),
          window(path)
    {
        window.ShowRoamPanel();
    }
    // The destructor's body runs before any member is destroyed, so the global pointer is already
    // null while the window goes, and never points at a dead store.
    ~Workbench() { quilo::CRoamSchemeManager::SetInstance(nullptr); }
    StoryboardActions &Storyboard() { return *window.Storyboard(); }
    // Every call on one bench names the same export folder, so a test can call this again with any
    // frame rate just to find the files. The folder is only named here, not created.
    roamhost::ExportSettings Settings(int fps, bool frames = true, bool video = false) const
    {
        roamhost::ExportSettings settings;
        settings.directory = dir.filePath(QStringLiteral("export"));
        settings.framesPerSecond = fps;
        settings.size = kFrame;
        settings.writeFrames = frames;
        settings.writeVideo = video;
        settings.videoName = QLatin1String(StoryboardActions::kVideoName);
        return settings;
    }

    // The order of these members matters. Construction goes from the folder to the file in it, the
    // store, its installation and at last the window; destruction runs the other way, so the
    // window goes before the store and the folder is deleted last.
    QTemporaryDir dir;
    QString path;
    quilo::CRoamSchemeManager store;
    // Always true. It exists to give the installation a place in the initialiser list after the
    // store is constructed and before the window is.
    bool installed;
    HostWindow window;
};

// Each channel may differ by the tolerance itself: with 3, a red of 100 matches 103 but not 104.
// Alpha is not compared.
bool NearColour(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

QString ColourText(const QColor &colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

// The rows' texts in list order, so that a whole list can be compared in one go and a failure
// shows up as a difference between string lists.
QStringList Rows(const QListWidget &list)
{
    QStringList rows;
    for (int i = 0; i < list.count(); ++i)
        rows << list.item(i)->text();
    return rows;
}

} // namespace

// Each test builds a Workbench of its own, so no file, store or window carries over from one to
// the next. What does outlive a test, the settings and the global playing flag, is reset in
// init().
class TestStoryboardHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theFilesStoryboardIsInTheDockAndTheMenus();
    void exportWritesEveryFrameOfTheTimeline_data();
    void exportWritesEveryFrameOfTheTimeline();
    void aCrossFadeFrameIsTheTwoShotsMixed();
    void aSchemeShotBurnsInItsSchemesCaptions_data();
    void aSchemeShotBurnsInItsSchemesCaptions();
    void twoSecondsAndACardEncodeAndDecodeToTheirFrames();
    void whatCannotPlayIsRefusedWithItsReason_data();
    void whatCannotPlayIsRefusedWithItsReason();
    void playingShowsTheShotsInTheViewUntilStopped();
    void theEditorAddsMovesEditsAndRemovesShots();
    void openingAnotherFileShowsItsStoryboard();
    void theStoryboardsExportDialogHasNoRange();
};

// The two names decide where a default QSettings keeps its values. They must be set before init()
// first clears it, so that the clearing touches this test's settings and no other application's.
void TestStoryboardHost::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("QuiloTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_storyboardhost"));
}

// Runs before every data row too. A failed check leaves its test function at once, possibly in the
// middle of playback, so the global flag is reset here rather than at the end of the test that set
// it.
void TestStoryboardHost::init()
{
    QSettings().clear();
    quilo::RoamWidgetUtils::SetPlaying(false);
}

// Runs once the test function has returned and its Workbench is destroyed, so the bench's own
// window should be gone by now.
void TestStoryboardHost::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestStoryboardHost::theFilesStoryboardIsInTheDockAndTheMenus()
{
    // The card gives no duration, and the list below shows it with the default of 3 s. The 0.5 s
    // fade belongs to the first shot and runs into the second.
    Workbench bench(R"([{"scheme": "A", "in": 1, "out": 3, "fade": 0.5}, {"card": "新桥"}])");
    auto *pList = bench.window.findChild<QListWidget *>(QStringLiteral("storyboardShots"));
    QVERIFY(pList);
    QCOMPARE(Rows(*pList),
             (QStringList{QStringLiteral("1. A, 1.00 to 3.00 s, fading 0.50 s into the next"),
                          QStringLiteral("2. Title card \"新桥\", 3.00 s")}));
    // The actions are looked up by object name, not by their visible text, and only directly in
    // the top menus: one moved into a submenu would not be found.
    QStringList menus;
    for (QAction *pMenu : bench.window.menuBar()->actions()) {
        for (QAction *pAction : pMenu->menu()->actions())
            menus << pAction->objectName();
    }
    QVERIFY(menus.contains(QStringLiteral("playStoryboardAction")));
    QVERIFY(menus.contains(QStringLiteral("exportStoryboardAction")));
    // Reading the storyboard and filling the dock must not count as an edit.
    QVERIFY(!bench.store.IsModified());
}

// A timeline has a frame at both of its ends, so the count is duration times rate plus one: 1 s at
// 10 gives 11, and 3 s at 25 gives 76. In the last row B's 2 s and A's 1 s, from 3 to its end at
// 4, overlap by the 0.5 s fade, which leaves 2.5 s and 2.5 * 30 + 1 = 76.
void TestStoryboardHost::exportWritesEveryFrameOfTheTimeline_data()
{
    QTest::addColumn<QByteArray>("shots");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("frames");

    QTest::newRow("a card alone, 1 s at 10")
        << QByteArray(R"([{"card": "x", "duration": 1}])") << 10 << 11;
    QTest::newRow("2 s of A and a 1 s card at 25")
        << QByteArray(R"([{"scheme": "A", "out": 2}, {"card": "x", "duration": 1}])") << 25 << 76;
    QTest::newRow("B whole fading 0.5 s into A's 1 s at 30")
        << QByteArray(R"([{"scheme": "B", "fade": 0.5}, {"scheme": "A", "in": 3}])") << 30 << 76;
}

// The same count is checked in four places: the export's result, the total passed to the progress
// callback, the timeline's own reckoning and the files in the folder.
void TestStoryboardHost::exportWritesEveryFrameOfTheTimeline()
{
    QFETCH(QByteArray, shots);
    QFETCH(int, fps);
    QFETCH(int, frames);
    Workbench bench(shots);
    int reported = 0;
    const roamhost::ExportResult result =
        bench.Storyboard().ExportStoryboard(bench.Settings(fps), [&reported](int done, int total) {
            reported = total;
            return done <= total;
        });
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.framesWritten, frames);
    QCOMPARE(reported, frames);
    QCOMPARE(bench.Storyboard().Timeline().FrameCount(fps), frames);
    const QStringList written = roamhost::FramesIn(bench.Settings(fps).directory);
    // This check also guards the next line, which takes the last name of the list and needs it not
    // to be empty.
    QCOMPARE(written.size(), frames);
    // An image that cannot be read has the size 0x0, so this also fails on a broken last frame.
    QCOMPARE(QImage(QDir(bench.Settings(fps).directory).filePath(written.last())).size(), kFrame);
}

void TestStoryboardHost::aCrossFadeFrameIsTheTwoShotsMixed()
{
    // A's 4 s and the card's 2 s overlap by the 1 s fade, 5 s in all. The fade runs from 3 s to 4
    // s, so 3.5 s is its middle, with a blend of 0.5.
    Workbench bench(R"([{"scheme": "A", "fade": 1}, {"card": "", "duration": 2}])");
    StoryboardActions &storyboard = bench.Storyboard();
    const roamhost::StoryboardTimeline timeline = storyboard.Timeline();
    QCOMPARE(timeline.Duration(), 5.0);
    const roamhost::StoryboardMoment middle = timeline.At(3.5);
    QCOMPARE(middle.shot, 0);
    QCOMPARE(middle.next, 1);
    QCOMPARE(middle.blend, 0.5);
    const QImage mixed = storyboard.RenderMoment(middle, kFrame, {});
    // The same moment without a following shot gives A's picture unmixed, the one half of the
    // expected colour.
    roamhost::StoryboardMoment alone = middle;
    alone.next = -1;
    const QImage scene = storyboard.RenderMoment(alone, kFrame, {});
    // The other half is taken as the plain card colour, so both sample points must be where the
    // card shows nothing else.
    const QColor card = roamhost::TitleCardColour();
    for (const QPoint &point : {QPoint(4, 4), QPoint(32, 30)}) {
        const QColor a = scene.pixelColor(point);
        // The integer division drops a half, for example (201 + 60) / 2 gives 130 instead of
        // 130.5. The tolerance in NearColour() absorbs that and the rounding in the mix.
        const QColor expected((a.red() + card.red()) / 2, (a.green() + card.green()) / 2,
                              (a.blue() + card.blue()) / 2);
        QVERIFY2(NearColour(mixed.pixelColor(point), expected),
                 qPrintable(QStringLiteral("%1 at (%2, %3) instead of %4")
                                .arg(ColourText(mixed.pixelColor(point)))
                                .arg(point.x())
                                .arg(point.y())
                                .arg(ColourText(expected))));
    }
}

// B lasts 2 s, so 1.8 s is still within the shot but past its caption. A difference in that row
// could not come from B's own caption.
void TestStoryboardHost::aSchemeShotBurnsInItsSchemesCaptions_data()
{
    QTest::addColumn<bool>("switchedOn");
    QTest::addColumn<double>("time"); // the shot's own, of B; its caption runs 0.5 s to 1.5 s
    QTest::addColumn<bool>("shown");

    QTest::newRow("on, within the caption") << true << 1.0 << true;
    QTest::newRow("off, within the caption") << false << 1.0 << false;
    QTest::newRow("on, after the caption") << true << 1.8 << false;
}

void TestStoryboardHost::aSchemeShotBurnsInItsSchemesCaptions()
{
    QFETCH(bool, switchedOn);
    QFETCH(double, time);
    QFETCH(bool, shown);
    // B stands second, after a 1 s card, so the shot's own time and the storyboard's time differ
    // by a second.
    Workbench bench(R"([{"card": "x", "duration": 1}, {"scheme": "B"}])");
    roamhost::Caption caption;
    caption.text = QStringLiteral("New bridge over the river");
    caption.start = 0.5;
    caption.end = 1.5;
    caption.fade = 0.0;
    QVERIFY(bench.window.Captions()->Add(QStringLiteral("B"), caption) >= 0);
    // Captions of A at that time would be the wrong scheme's.
    caption.text = QStringLiteral("Wrong scheme");
    // It spans the whole of A, both tested times included. Were A's captions drawn over B, the row
    // at 1.8 s would find a difference where none is expected.
    caption.start = 0.0;
    caption.end = 4.0;
    QVERIFY(bench.window.Captions()->Add(QStringLiteral("A"), caption) >= 0);
    // The moment is filled in by hand instead of being asked of the timeline, so the time is
    // directly the one within B.
    roamhost::StoryboardMoment moment;
    moment.shot = 1;
    moment.time = time;
    const QSize size(320, 180);
    roamhost::OverlaySwitches overlays;
    overlays.captions = switchedOn;
    const QImage frame = bench.Storyboard().RenderMoment(moment, size, overlays);
    // The reference is the same moment with the default switches, so the scene behind is identical
    // and any differing pixel comes from the overlays.
    const QImage plain = bench.Storyboard().RenderMoment(moment, size, {});
    const QRect safe = roamhost::TitleSafeRect(QRect(QPoint(), size));
    // A box of 60 by 12 pixels, centred at the foot of the title-safe area, where the caption's
    // lettering is expected. One differing pixel in it is enough.
    const QRect bottom(safe.center().x() - 30, safe.bottom() - 12, 60, 12);
    bool differs = false;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
    // in both loops.
    for (int y = bottom.top(); y <= bottom.bottom(); ++y) {
        for (int x = bottom.left(); x <= bottom.right(); ++x)
            differs = differs || frame.pixel(x, y) != plain.pixel(x, y);
    }
    QCOMPARE(differs, shown);
}

void TestStoryboardHost::twoSecondsAndACardEncodeAndDecodeToTheirFrames()
{
    // Encoding needs ffmpeg and the check of the result needs ffprobe, so the test is skipped if
    // either is missing.
    if (roamhost::FindFfmpeg().isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
        QSKIP("ffmpeg is not installed; the storyboard exports frames only");
    Workbench bench(R"([{"scheme": "A", "out": 2}, {"card": "Bridge", "duration": 1}])");
    // Frames off and video on: the export must deliver the video alone, and the last check makes
    // sure that no frame images stay behind in the folder.
    const roamhost::ExportResult result =
        bench.Storyboard().ExportStoryboard(bench.Settings(25, false, true), {});
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.videoFile,
             QDir(bench.Settings(25).directory).filePath(QStringLiteral("storyboard.mp4")));
    // 2 s of A and the 1 s card at 25 frames a second are 3 * 25 + 1 = 76 frames, as many as the
    // frame export writes for the same timeline.
    QCOMPARE(testsupport::ProbeVideo(result.videoFile), QStringLiteral("76 64x36"));
    QVERIFY(roamhost::FramesIn(bench.Settings(25).directory).isEmpty());
}

void TestStoryboardHost::whatCannotPlayIsRefusedWithItsReason_data()
{
    QTest::addColumn<QByteArray>("shots");
    QTest::addColumn<QString>("problem");

    QTest::newRow("no storyboard") << QByteArray() << "The storyboard is empty";
    QTest::newRow("no shots") << QByteArray("[]") << "The storyboard is empty";
    // No scheme is named Z, so the shot is dropped on loading and the storyboard ends up empty. C
    // does exist, so its shot in the next row is kept and refused only for having nothing to play;
    // its number in the message counts from 1.
    QTest::newRow("every shot left out")
        << QByteArray(R"([{"scheme": "Z"}])") << "The storyboard is empty";
    QTest::newRow("a scheme without keyframes") << QByteArray(R"([{"card": "x"}, {"scheme": "C"}])")
                                                << "Shot 2: the scheme \"C\" has no keyframes";
}

// One reason has to come out of all three ways in: Problem(), the export's error and the status
// bar after Play(). A refused export must not even create its folder, and a refused Play() must
// leave the clock stopped.
void TestStoryboardHost::whatCannotPlayIsRefusedWithItsReason()
{
    QFETCH(QByteArray, shots);
    QFETCH(QString, problem);
    Workbench bench(shots);
    QCOMPARE(bench.Storyboard().Problem(), problem);
    const roamhost::ExportResult result =
        bench.Storyboard().ExportStoryboard(bench.Settings(25), {});
    QCOMPARE(result.error, problem);
    QCOMPARE(result.framesWritten, 0);
    QVERIFY(!QDir(bench.Settings(25).directory).exists());
    QVERIFY(!bench.Storyboard().Play());
    QCOMPARE(bench.window.statusBar()->currentMessage(), problem);
    QVERIFY(!bench.window.Clock().IsRunning());
}

void TestStoryboardHost::playingShowsTheShotsInTheViewUntilStopped()
{
    Workbench bench(R"([{"card": "Bridge", "duration": 1}, {"scheme": "B"}])");
    bench.window.resize(900, 700);
    bench.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bench.window));
    roamhost::PlaybackClock &clock = bench.window.Clock();
    // Time in milliseconds, moved by hand. The clock reads it through the lambda at each Tick(),
    // so the test decides exactly which moment is shown and never waits.
    qint64 elapsed = 0;
    clock.SetElapsedSource([&elapsed] { return elapsed; });
    // A copy taken before playback starts, to be compared with the camera once it has ended.
    const quilo::CameraPositionParam before = bench.window.Viewport()->Camera();
    auto *pLayer = bench.window.Viewport()->findChild<QWidget *>(QStringLiteral("storyboardLayer"));
    QVERIFY(pLayer);

    bench.window.findChild<QAction *>(QStringLiteral("playStoryboardAction"))->trigger();
    QVERIFY(clock.IsRunning());
    QVERIFY(quilo::RoamWidgetUtils::IsPlaying());
    // The card over the whole view.
    elapsed = 500;
    clock.Tick();
    QVERIFY(pLayer->isVisible());
    const QImage card = bench.window.Viewport()->grab().toImage();
    // Worked out from the grabbed image, whose pixels may outnumber the widget's on a scaled
    // screen. A fifth of the way down keeps the sample away from the middle of the card and its
    // text.
    const QPoint middle(card.width() / 2, card.height() / 5);
    QVERIFY2(NearColour(card.pixelColor(middle), roamhost::TitleCardColour()),
             qPrintable(ColourText(card.pixelColor(middle))));
    // B at 0.5 s of its own in the view's own picture; the panel's time stays.
    elapsed = 1500;
    clock.Tick();
    QVERIFY(!pLayer->isVisible());
    // The expected camera is computed with the window's own interpolation, so the test holds
    // whichever one is set.
    const auto expected = roamhost::CameraAt(bench.store.Item(QStringLiteral("B"))->GetSchemeData(),
                                             {}, 0.5, bench.window.Interpolation());
    QVERIFY(expected);
    QCOMPARE(bench.window.Viewport()->Camera().eye.x, expected->camera.eye.x);
    // The height tells the schemes apart: B's eye is at 20 and A's at 2.
    QCOMPARE(bench.window.Viewport()->Camera().eye.z, expected->camera.eye.z);
    QCOMPARE(bench.window.CurrentTime(), 0.0);
    auto *pList = bench.window.findChild<QListWidget *>(QStringLiteral("storyboardShots"));
    // The list follows the playback and has moved on to the second shot.
    QCOMPARE(pList->currentRow(), 1);
    // To its end, then back on the panel's scheme where it stood.
    elapsed = 5000;
    clock.Tick();
    QVERIFY(!clock.IsRunning());
    QVERIFY(!bench.Storyboard().IsPlaying());
    QVERIFY(!quilo::RoamWidgetUtils::IsPlaying());
    QCOMPARE(bench.window.Viewport()->Camera().eye.x, before.eye.x);
    QCOMPARE(bench.window.Viewport()->Camera().eye.y, before.eye.y);
}

void TestStoryboardHost::theEditorAddsMovesEditsAndRemovesShots()
{
    // The braces are needed: with round brackets this line would declare a function instead of a
    // bench.
    Workbench bench{QByteArray()};
    // A scheme shot is added for the window's current scheme, so this choice is what makes the new
    // shot one of B.
    QVERIFY(bench.window.SetCurrentSchemeName(QStringLiteral("B")));
    auto *pEditor = bench.Storyboard().Editor();
    const auto button = [pEditor](const char *name) {
        return pEditor->findChild<QPushButton *>(QLatin1String(name));
    };
    // A new shot becomes the selected one and stays selected when it moves. The text and duration
    // therefore go to the card just added, and the fade still reaches it after it has moved up
    // from second to first.
    button("addShotButton")->click();
    button("addCardButton")->click();
    auto *pText = pEditor->findChild<QPlainTextEdit *>(QStringLiteral("cardText"));
    // Asks whether the field would show if the editor did, which does not depend on the window
    // being on screen.
    QVERIFY(pText->isVisibleTo(pEditor));
    pText->setPlainText(QStringLiteral("隧道入口"));
    pEditor->findChild<QDoubleSpinBox *>(QStringLiteral("cardDuration"))->setValue(2.5);
    button("moveShotUpButton")->click();
    pEditor->findChild<QDoubleSpinBox *>(QStringLiteral("shotFade"))->setValue(0.75);
    // A reference to the document's live storyboard, not a snapshot: the checks further down see
    // later edits through it.
    const Storyboard &storyboard = bench.Storyboard().Document().Current();
    QCOMPARE(int(storyboard.shots.size()), 2);
    QVERIFY(storyboard.shots[0].IsCard());
    QCOMPARE(storyboard.shots[0].text, QStringLiteral("隧道入口"));
    QCOMPARE(storyboard.shots[0].duration, 2.5);
    QCOMPARE(storyboard.shots[0].fade, 0.75);
    QCOMPARE(storyboard.shots[1].scheme, QStringLiteral("B"));
    // The scheme shot's range, by its fields.
    auto *pList = pEditor->findChild<QListWidget *>(QStringLiteral("storyboardShots"));
    pList->setCurrentRow(1);
    // While this box is ticked the shot runs to the scheme's end, so it is cleared before an end
    // of its own is set.
    pEditor->findChild<QCheckBox *>(QStringLiteral("shotToEnd"))->setChecked(false);
    pEditor->findChild<QDoubleSpinBox *>(QStringLiteral("shotIn"))->setValue(0.5);
    pEditor->findChild<QDoubleSpinBox *>(QStringLiteral("shotOut"))->setValue(1.5);
    QCOMPARE(storyboard.shots[1].in, 0.5);
    QCOMPARE(storyboard.shots[1].out, 1.5);
    QCOMPARE(Rows(*pList),
             (QStringList{
                 QStringLiteral("1. Title card \"隧道入口\", 2.50 s, fading 0.75 s into the next"),
                 QStringLiteral("2. B, 0.50 to 1.50 s")}));
    // Into the file's document as it is edited.
    QVERIFY(bench.store.IsModified());
    const QJsonArray shots =
        bench.store.GetDocumentMember(QLatin1String(roamhost::kStoryboardMember))
            .toObject()
            .value(QStringLiteral("shots"))
            .toArray();
    // QJsonObject keeps its keys sorted, which makes the compact text fit for an exact comparison.
    // Only what applies is written: the card has no range and B, the last shot, no fade.
    QCOMPARE(
        QJsonDocument(shots).toJson(QJsonDocument::Compact),
        QByteArray(
            R"([{"card":"隧道入口","duration":2.5,"fade":0.75},{"in":0.5,"out":1.5,"scheme":"B"}])"));
    // After the first removal the remaining shot must be selected, or the second click would have
    // nothing to remove.
    button("removeShotButton")->click();
    button("removeShotButton")->click();
    QVERIFY(storyboard.shots.empty());
    // Removing the last shot takes the whole member out of the document instead of leaving an
    // empty list, so the file is again like one that never had a storyboard.
    QVERIFY(
        bench.store.GetDocumentMember(QLatin1String(roamhost::kStoryboardMember)).isUndefined());
    QVERIFY(!button("removeShotButton")->isEnabled());
}

void TestStoryboardHost::openingAnotherFileShowsItsStoryboard()
{
    // The first file has one scheme shot and the second ends up with one card, so the count alone
    // would not show the change; the card's text does.
    Workbench bench(R"([{"scheme": "A"}])");
    const QString other = Write(bench.dir, QStringLiteral("other.json"),
                                Schemes(R"([{"card": "other"}, {"scheme": "missing"}])"));
    QVERIFY(bench.window.OpenFile(other));
    const Storyboard &storyboard = bench.Storyboard().Document().Current();
    QCOMPARE(int(storyboard.shots.size()), 1);
    QCOMPARE(storyboard.shots[0].text, QStringLiteral("other"));
    // Dropping the shot of the missing scheme changes what is loaded, yet it must not mark the
    // window as modified. The loss is reported in Problems() instead, with the shot numbered from
    // 1 as it stood in the file.
    QVERIFY(!bench.window.isWindowModified());
    QCOMPARE(bench.Storyboard().Document().Problems(),
             QStringList{QStringLiteral("shot 2: there is no scheme named \"missing\"")});
}

void TestStoryboardHost::theStoryboardsExportDialogHasNoRange()
{
    // The range from 0 to -1 has to come back from Settings() unchanged although its fields are
    // hidden.
    roamhost::ExportSettings settings;
    settings.in = 0.0;
    settings.out = -1.0;
    roamhost::ExportDialog dialog(settings, false, -1.0);
    // The dialog is never shown, so isVisible() would be false for every field. isVisibleTo()
    // tells whether the field would appear along with the dialog, and only that proves it was
    // hidden on purpose.
    for (const char *name : {"exportIn", "exportOut"})
        QVERIFY(!dialog.findChild<QWidget *>(QLatin1String(name))->isVisibleTo(&dialog));
    QCOMPARE(dialog.Settings().in, 0.0);
    QCOMPARE(dialog.Settings().out, -1.0);
}

// The application object is created here, before initTestCase() runs. The moc output is included
// below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestStoryboardHost)
#include "tst_storyboardhost.moc"
