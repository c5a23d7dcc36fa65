// SPDX-License-Identifier: BSD-3-Clause
#include "Captions/CaptionEditor.h"
#include "Captions/CaptionStrip.h"
#include "Captions/SchemeCaptions.h"
#include "Export/ExportActions.h"
#include "HostWindow.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"
#include "View/ViewportWidget.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUndoStack>
#include <QtTest>

using quilo::RoamWidgetUtils;
using roamhost::Caption;
using roamhost::CaptionPosition;
using roamhost::CaptionTrack;

namespace {

// The sample schemes and road copied into dir, so the test may save over them.
QString CopySample(const QTemporaryDir &dir)
{
    const QString examples = qEnvironmentVariable("ROAM_EXAMPLES_DIR");
    // QFile::copy never overwrites: it returns false if the target exists or the source cannot be
    // read. The first failure ends the copying with a null path, so a path is returned only when
    // both files are in place.
    for (const char *name : {"sample-schemes.json", "sample-road.json"}) {
        if (!QFile::copy(QDir(examples).filePath(QLatin1String(name)),
                         dir.filePath(QLatin1String(name))))
            return QString();
    }
    return dir.filePath(QStringLiteral("sample-schemes.json"));
}

// The sample in a folder of its own, its store installed, the window on it with the roam
// panel shown (and the window shown and exposed, when asked).
struct Workbench
{
    explicit Workbench(bool shown = false) : path(CopySample(dir))
    {
        // The order matters: the store gets its path, then loads, and is installed as the global
        // instance before the window is built, so the window's constructor and the panel already
        // run with this store.
        store.SetFilePath(path);
        store.Load();
        quilo::CRoamSchemeManager::SetInstance(&store);
        pWindow = std::make_unique<HostWindow>(path);
        pWindow->ShowRoamPanel();
        if (shown) {
            pWindow->show();
            // The wait gives false on a timeout. A QVERIFY here would only leave the constructor
            // and let the test run on, so the result is kept in exposed for the test itself to
            // verify.
            exposed = QTest::qWaitForWindowExposed(pWindow.get());
        }
    }
    ~Workbench()
    {
        // The window goes first, while the store is still installed, so nothing in its teardown
        // meets a missing instance. Only then is the global pointer cleared, before the store it
        // points to is destroyed.
        pWindow.reset();
        quilo::CRoamSchemeManager::SetInstance(nullptr);
    }
    QString Scheme() const { return pWindow->CurrentSchemeName(); }
    // The reference belongs to the window, so it must not be kept beyond the window's life.
    roamhost::SchemeCaptions &Captions() const { return *pWindow->Captions(); }

    // Members are initialised in this order, not in that of the initialiser list. dir must stay
    // above path, since CopySample(dir) needs the folder to exist; the folder is also removed
    // last, after the window and store are gone.
    QTemporaryDir dir;
    QString path;
    quilo::CRoamSchemeManager store;
    std::unique_ptr<HostWindow> pWindow;
    bool exposed = false;
};

// Times are in seconds. With the default fade of 0 a caption has no fade time, so tests can
// compare pixels close to its start or end.
Caption MakeCaption(double start, double end, double fade = 0.0)
{
    Caption caption;
    caption.text = QStringLiteral("New bridge over the river");
    caption.start = start;
    caption.end = end;
    caption.fade = fade;
    caption.position = CaptionPosition::Bottom;
    return caption;
}

// True at the first pixel that differs. QRect::bottom() and right() are the last row and column
// inside the rectangle (top + height - 1), hence the <= in both loops. The area must lie inside
// both images and be given in image pixels.
bool Differs(const QImage &image, const QImage &plain, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != plain.pixel(x, y))
                return true;
    return false;
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared, and pairs each _data slot with
// the test of the same name. init() and cleanup() run around every data row as well. Each test
// builds its own Workbench, so the tests share only process-wide state: settings, playing state
// and default locale.
class TestCaptionHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void exportedFrameShowsCaptionsOnlyWhenSwitchedOn_data();
    void exportedFrameShowsCaptionsOnlyWhenSwitchedOn();
    void viewShowsCaptionsByTheViewMenuSwitch();
    void addCaptionAtCurrentTimeIsOneUndoStep();
    void captionDockOpensOverThePanelAsWide();
    void typedTimesTakeEitherDecimalSeparator_data();
    void typedTimesTakeEitherDecimalSeparator();
    void stripPicksACaptionOrATime();
    void editorFollowsTheCurrentScheme();
    void newDocumentHasNoCaptionsAndIsUnmodified();
};

void TestCaptionHost::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // These names decide which settings a plain QSettings() opens. They must be set before the
    // first init(), which clears everything found there.
    QCoreApplication::setOrganizationName(QStringLiteral("QuiloTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_captionhost"));
}

void TestCaptionHost::init()
{
    // Choices kept in the settings by one test would otherwise reach the next, and the view test
    // counts on the captions switch starting in its default state.
    QSettings().clear();
    RoamWidgetUtils::SetPlaying(false);
}

void TestCaptionHost::cleanup()
{
    // typedTimesTakeEitherDecimalSeparator changes the default locale. Restoring it here rather
    // than in the test also covers a failed check, which leaves the test early.
    QLocale::setDefault(QLocale::c());
    // A test's Workbench is a local, so its window has already been destroyed by now, even when a
    // check failed.
    VERIFY_NO_WINDOW_LEFT();
}

void TestCaptionHost::exportedFrameShowsCaptionsOnlyWhenSwitchedOn_data()
{
    QTest::addColumn<bool>("switchedOn");
    QTest::addColumn<double>("time"); // of the exported frame, s
    QTest::addColumn<bool>("shown");  // the caption (1 s to 4 s) is in the frame

    QTest::newRow("on, within the caption") << true << 2.0 << true;
    QTest::newRow("off, within the caption") << false << 2.0 << false;
    QTest::newRow("on, before the caption") << true << 0.5 << false;
    // The end is exclusive: a caption from 1 s to 4 s is already gone at exactly 4.0.
    QTest::newRow("on, at its end") << true << 4.0 << false;
}

void TestCaptionHost::exportedFrameShowsCaptionsOnlyWhenSwitchedOn()
{
    QFETCH(bool, switchedOn);
    QFETCH(double, time);
    QFETCH(bool, shown);
    Workbench bench;
    QVERIFY(bench.Captions().Add(bench.Scheme(), MakeCaption(1.0, 4.0)) >= 0);
    const QSize size(320, 180);
    roamhost::ExportSettings settings;
    settings.directory = bench.dir.filePath(QStringLiteral("frames"));
    settings.size = size;
    // Equal in and out times give a range of one moment, so exactly one frame is written. Its file
    // has index 0 whatever the time is.
    settings.in = settings.out = time;
    settings.overlays.captions = switchedOn;
    const roamhost::ExportResult result = bench.pWindow->ExportFlyThrough(settings, {}, false);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.framesWritten, 1);
    const QImage frame = QImage(QDir(settings.directory).filePath(roamhost::FrameFileName(0)))
                             .convertToFormat(QImage::Format_RGB32);
    // The reference picture must show the same moment as the exported frame, or the moved camera
    // alone would make the two differ. RenderImage gives the scene without captions, at the same
    // size.
    bench.pWindow->SetCurrentTime(time);
    const QImage plain = bench.pWindow->Viewport()->RenderImage(size);
    const QRect safe = roamhost::TitleSafeRect(QRect(QPoint(), size));
    // The bottom centre of the title-safe part.
    const QRect bottom(safe.center().x() - 30, safe.bottom() - 12, 60, 12);
    // Compared both ways: the rows expecting no caption also require this area to match the plain
    // picture exactly.
    QCOMPARE(Differs(frame, plain, bottom), shown);
    // Nothing else burned in.
    QVERIFY(!Differs(frame, plain, QRect(safe.topLeft(), QSize(safe.width(), 30))));
}

void TestCaptionHost::viewShowsCaptionsByTheViewMenuSwitch()
{
    Workbench bench(true);
    QVERIFY(bench.exposed);
    QAction *pSwitch = bench.pWindow->findChild<QAction *>(QStringLiteral("showCaptionsAction"));
    QVERIFY(pSwitch);
    QVERIFY2(pSwitch->isChecked(), "captions are shown unless switched off");
    QVERIFY(
        bench.pWindow->findChild<QMenu *>(QStringLiteral("viewMenu"))->actions().contains(pSwitch));
    // Set before the first grab, so that all grabs up to the move to 5.0 show the same moment and
    // differ only by the caption.
    bench.pWindow->SetCurrentTime(2.0);
    QWidget *pView = bench.pWindow->Viewport();
    pSwitch->setChecked(false);
    // Lets queued updates and repaints run before the view is grabbed; the same holds for the
    // later calls.
    QApplication::processEvents();
    const QImage without = pView->grab().toImage();
    QVERIFY(bench.Captions().Add(bench.Scheme(), MakeCaption(1.0, 4.0)) >= 0);
    QApplication::processEvents();
    // Adding a caption with the switch off must leave every pixel of the view as it was.
    QCOMPARE(pView->grab().toImage(), without);
    pSwitch->setChecked(true);
    QApplication::processEvents();
    const QImage with = pView->grab().toImage();
    // grab() gives device pixels while rect() is in logical ones, so the area is scaled before
    // comparing. At a ratio of 2 the 60 by 12 area becomes 120 by 24.
    const qreal ratio = with.devicePixelRatio();
    const QRect safe = roamhost::TitleSafeRect(pView->rect());
    const QRect bottom(int((safe.center().x() - 30) * ratio), int((safe.bottom() - 12) * ratio),
                       int(60 * ratio), int(12 * ratio));
    QVERIFY2(Differs(with, without, bottom), "no caption at the bottom of the view");
    // Past its end the caption is gone from the view.
    bench.pWindow->SetCurrentTime(5.0);
    QApplication::processEvents();
    const QImage after = pView->grab().toImage();
    // The earlier picture without captions was taken at 2.0 and cannot serve here, so a new one is
    // grabbed at 5.0 with the switch off.
    pSwitch->setChecked(false);
    QApplication::processEvents();
    QCOMPARE(after, pView->grab().toImage());
}

void TestCaptionHost::addCaptionAtCurrentTimeIsOneUndoStep()
{
    Workbench bench;
    roamhost::CaptionEditor *pEditor = bench.pWindow->CaptionEditor();
    QVERIFY(pEditor);
    auto *pDock = bench.pWindow->findChild<QDockWidget *>(QStringLiteral("Captions"));
    QVERIFY(pDock);
    // The window is not shown in this test, so isVisible() would be false in any case. isHidden()
    // tells whether the dock itself is hidden.
    QVERIFY(pDock->isHidden());
    bench.pWindow->SetCurrentTime(6.4);
    QAction *pAdd = pEditor->AddAtCurrentTimeAction();
    QCOMPARE(pAdd->text(), QStringLiteral("Add Caption at &Current Time"));
    pAdd->trigger();
    QVERIFY(!pDock->isHidden());
    // A copy, so it still holds the added caption after the undo and can be compared with what
    // redo brings back.
    const CaptionTrack track = bench.Captions().Track(bench.Scheme());
    QCOMPARE(int(track.size()), 1);
    QCOMPARE(track[0].start, 6.4);
    QCOMPARE(track[0].end, 6.4 + roamhost::CaptionEditor::kNewLength);
    QCOMPARE(pEditor->SelectedIndex(), 0);
    QVERIFY(bench.pWindow->Document().IsModified());
    QUndoStack *pStack = RoamWidgetUtils::GetUndoStack();
    QVERIFY(pStack);
    QCOMPARE(pStack->undoText(), QStringLiteral("Add caption"));
    pStack->undo();
    // One undo must empty the track; a second step left on the stack would show here as a
    // remaining caption.
    QVERIFY(bench.Captions().Track(bench.Scheme()).empty());
    QCOMPARE(pEditor->findChild<QTreeWidget *>(QStringLiteral("captionList"))->topLevelItemCount(),
             0);
    pStack->redo();
    QCOMPARE(bench.Captions().Track(bench.Scheme()), track);
}

void TestCaptionHost::captionDockOpensOverThePanelAsWide()
{
    Workbench bench(true);
    QVERIFY(bench.exposed);
    auto *pCaptions = bench.pWindow->findChild<QDockWidget *>(QStringLiteral("Captions"));
    auto *pPanel = bench.pWindow->findChild<QDockWidget *>(QStringLiteral("RoamPanel"));
    QVERIFY(pCaptions && pPanel);
    pCaptions->show();
    QApplication::processEvents();
    QCOMPARE(bench.pWindow->dockWidgetArea(pCaptions), Qt::BottomDockWidgetArea);
    // Both geometries are relative to the window and y grows downwards, so the captions' last row
    // must come before the panel's first.
    QVERIFY2(pCaptions->geometry().bottom() < pPanel->geometry().top(),
             "the captions are not over the panel");
    QCOMPARE(pCaptions->width(), pPanel->width());
    // A new document's panel goes back under them.
    QVERIFY(bench.pWindow->OpenFile(bench.path));
    QApplication::processEvents();
    // Looked up again because opening a file may replace the panel, leaving the old pointer
    // dangling. The captions dock is expected to stay the same object.
    pPanel = bench.pWindow->findChild<QDockWidget *>(QStringLiteral("RoamPanel"));
    QVERIFY(pCaptions->geometry().bottom() < pPanel->geometry().top());
    QCOMPARE(pCaptions->width(), pPanel->width());
}

void TestCaptionHost::typedTimesTakeEitherDecimalSeparator_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("start");
    QTest::newRow("German, comma") << QStringLiteral("de_DE") << QStringLiteral("2,5") << 2.5;
    QTest::newRow("German, point") << QStringLiteral("de_DE") << QStringLiteral("2.5") << 2.5;
    QTest::newRow("English, comma") << QStringLiteral("en_GB") << QStringLiteral("2,5") << 2.5;
    QTest::newRow("English, point") << QStringLiteral("en_GB") << QStringLiteral("2.5") << 2.5;
}

void TestCaptionHost::typedTimesTakeEitherDecimalSeparator()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(double, start);
    // Must come before the Workbench, since widgets take the default locale when they are created.
    QLocale::setDefault(QLocale(locale));
    Workbench bench(true);
    QVERIFY(bench.exposed);
    roamhost::CaptionEditor *pEditor = bench.pWindow->CaptionEditor();
    bench.pWindow->findChild<QDockWidget *>(QStringLiteral("Captions"))->show();
    QVERIFY(pEditor->AddAfterLast());
    auto *pStart = pEditor->findChild<QDoubleSpinBox *>(QStringLiteral("captionStart"));
    QVERIFY(pStart);
    pStart->setFocus();
    // Selects the old value so that typing replaces it; Return then commits the edit. In German
    // the point, and in English the comma, is the group separator, so a plain locale parse could
    // refuse the text or read 25 instead of 2.5.
    pStart->selectAll();
    QTest::keyClicks(pStart, typed);
    QTest::keyClick(pStart, Qt::Key_Return);
    const CaptionTrack track = bench.Captions().Track(bench.Scheme());
    QCOMPARE(int(track.size()), 1);
    QCOMPARE(track[0].start, start);
    // An end before the start is not taken, and said.
    auto *pEnd = pEditor->findChild<QDoubleSpinBox *>(QStringLiteral("captionEnd"));
    pEnd->setFocus();
    pEnd->selectAll();
    QTest::keyClicks(pEnd, QStringLiteral("1"));
    QTest::keyClick(pEnd, Qt::Key_Return);
    QCOMPARE(bench.Captions().Track(bench.Scheme()), track);
    // isVisible() needs every parent to be shown too, which is why the window and the dock are
    // shown above.
    QVERIFY(pEditor->findChild<QLabel *>(QStringLiteral("captionProblem"))->isVisible());
}

void TestCaptionHost::stripPicksACaptionOrATime()
{
    Workbench bench(true);
    QVERIFY(bench.exposed);
    bench.pWindow->findChild<QDockWidget *>(QStringLiteral("Captions"))->show();
    QVERIFY(bench.Captions().Add(bench.Scheme(), MakeCaption(2.0, 6.0)) >= 0);
    QVERIFY(bench.Captions().Add(bench.Scheme(), MakeCaption(20.0, 24.0)) >= 0);
    roamhost::CaptionEditor *pEditor = bench.pWindow->CaptionEditor();
    roamhost::CaptionStrip *pStrip = pEditor->Strip();
    // The bars' places depend on the strip's width, so the clicks wait until the layout has given
    // it a usable one.
    QTRY_VERIFY(pStrip->isVisible() && pStrip->width() > 50);
    QTest::mouseClick(pStrip, Qt::LeftButton, {}, pStrip->BarRect(1).center());
    QCOMPARE(pEditor->SelectedIndex(), 1);
    // 10.0 lies in the gap between the captions (2 to 6 and 20 to 24), at the height of the bars.
    const QPoint empty(pStrip->TimeToX(10.0), pStrip->BarRect(0).center().y());
    QTest::mouseClick(pStrip, Qt::LeftButton, {}, empty);
    // The click lands on a whole pixel, so the time is seldom exactly 10.0. The expected value is
    // that pixel converted back by XToTime.
    QVERIFY2(std::abs(bench.pWindow->CurrentTime() - pStrip->XToTime(empty.x())) < 1e-9,
             qPrintable(QString::number(bench.pWindow->CurrentTime())));
    // Picking a time leaves the selected caption alone.
    QCOMPARE(pEditor->SelectedIndex(), 1);
}

void TestCaptionHost::editorFollowsTheCurrentScheme()
{
    Workbench bench;
    std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
    bench.store.Items(schemes);
    QVERIFY(schemes.size() >= 2);
    const QString first = schemes[0]->GetName();
    const QString second = schemes[1]->GetName();
    QVERIFY(bench.pWindow->SetCurrentSchemeName(first));
    QVERIFY(bench.Captions().Add(first, MakeCaption(1.0, 2.0)) >= 0);
    roamhost::CaptionEditor *pEditor = bench.pWindow->CaptionEditor();
    auto *pList = pEditor->findChild<QTreeWidget *>(QStringLiteral("captionList"));
    QCOMPARE(pList->topLevelItemCount(), 1);
    QVERIFY(bench.pWindow->SetCurrentSchemeName(second));
    QCOMPARE(pEditor->Scheme(), second);
    QCOMPARE(pList->topLevelItemCount(), 0);
    // Renamed in the panel's store, the scheme keeps its captions in the editor.
    QVERIFY(bench.pWindow->SetCurrentSchemeName(first));
    bench.store.Item(first)->SetName(QStringLiteral("renamed"));
    // The rename is made on the scheme directly, not through the window, so the editor may learn
    // of it only once events run. The TRY forms keep running events until the values match or time
    // runs out.
    QTRY_COMPARE(pEditor->Scheme(), QStringLiteral("renamed"));
    QTRY_COMPARE(pList->topLevelItemCount(), 1);
}

void TestCaptionHost::newDocumentHasNoCaptionsAndIsUnmodified()
{
    Workbench bench;
    const QString scheme = bench.Scheme();
    QVERIFY(bench.Captions().Add(scheme, MakeCaption(1.0, 2.0)) >= 0);
    // Saved first, so that New is triggered with no unsaved changes and the file on disk does hold
    // the caption.
    QVERIFY(bench.pWindow->SaveFile());
    QAction *pNew = nullptr;
    for (QAction *pAction : bench.pWindow->findChildren<QAction *>()) {
        // Found by its text, where the ampersand marks the shortcut letter and is part of the
        // string to match.
        if (pAction->text() == QStringLiteral("&New"))
            pNew = pAction;
    }
    QVERIFY(pNew);
    pNew->trigger();
    QVERIFY(!bench.pWindow->Document().IsModified());
    // Undefined means the key is missing altogether, not present with an empty value.
    QVERIFY(bench.store.GetDocumentMember(QLatin1String(roamhost::SchemeCaptions::kMember))
                .isUndefined());
    // A scheme of the old name is a new scheme, without the old one's captions.
    QVERIFY(bench.store.Create(scheme));
    QApplication::processEvents();
    QVERIFY(bench.Captions().Track(scheme).empty());
    // Looking up the new scheme's empty track must not put the member back into the document.
    QVERIFY(bench.store.GetDocumentMember(QLatin1String(roamhost::SchemeCaptions::kMember))
                .isUndefined());
}

QTEST_MAIN(TestCaptionHost)
#include "tst_captionhost.moc"
