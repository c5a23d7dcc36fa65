// SPDX-License-Identifier: BSD-3-Clause
#include "Document/FileSizeLimit.h"

#include "Document/RecentFiles.h"
#include "Document/SchemeDocument.h"
#include "TestFiles.h"
#include "TestSupportWindows.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/resource.h>

using roamhost::SchemeDocument;

namespace {

using testsupport::Read;
using testsupport::Write;

// One scheme with one keyframe at time 1. Several tests look it up or change it by the name "A",
// so a rename here breaks them. Its length must also differ from that of kTwoSchemes, because a
// test tells a foreign write by the change of size.
const QByteArray kOneScheme = R"({"format": "QuiloRoamSchemes", "version": 1, "schemes": [
    {"name": "A", "keyframes": [{"time": 1, "camera": {"eye": [0, 0, 2], "target": [1, 0, 2], "up": [0, 0, 1]}}]}]})";
const QByteArray kTwoSchemes = R"({"format": "QuiloRoamSchemes", "version": 1, "schemes": [
    {"name": "B", "keyframes": []}, {"name": "C", "keyframes": []}]})";

// Asks the installed instance and not a store handed in, so the calling test needs an
// InstalledStore alive at that point. The names come in the store's own order, which the
// comparisons rely on.
QStringList Names()
{
    std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
    quilo::CRoamSchemeManager::GetInstance()->Items(schemes);
    QStringList names;
    for (const auto &pScheme : schemes)
        names << pScheme->GetName();
    return names;
}

// A real store installed for one test.
struct InstalledStore
{
    // The member is already constructed when this body runs, so the address handed over is that of
    // a usable store. Tests declare this object before their SchemeDocument, which is therefore
    // destroyed first, while the store is still installed.
    InstalledStore() { quilo::CRoamSchemeManager::SetInstance(&store); }
    // A destructor's body runs before its members are destroyed, so the global pointer is cleared
    // while the store still exists.
    ~InstalledStore() { quilo::CRoamSchemeManager::SetInstance(nullptr); }
    quilo::CRoamSchemeManager store;
};

} // namespace

class TestSchemeDocument : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void openReadsTheFileIntoTheStoreUnmodified();
    void openingABrokenFileKeepsStoreDocumentAndFile();
    void editsMarkTheDocumentModifiedAndSavingClearsIt();
    void editsAreHeardWithoutPollingOncePerBurst();
    void failureReasonComesFromTheStoreWithoutItsSentence();
    void aFileChangedOnDiskIsNotOverwrittenWithoutBeingAsked();
    void aRewriteOfTheSameSizeAndTimeIsSeenByItsContent();
    void saveAsMovesTheDocumentToTheNewFile();
    void newDocumentIsEmptyUntitledAndNeedsAFileToSave();
    void saveUnderAFileSizeLimitFailsWithTheReason();
    void recentFilesPutTheLatestFirstOnceAndKeepEight();
};

// Qt Test calls the slot of this name after each test function, including one that failed, so it
// needs no call from the tests.
void TestSchemeDocument::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestSchemeDocument::openReadsTheFileIntoTheStoreUnmodified()
{
    QTemporaryDir dir;
    InstalledStore installed;
    const QString path = Write(dir, QStringLiteral("one.json"), kOneScheme);
    SchemeDocument document;
    // The spy exists before Open, so it also counts the notice that Open itself sends; one open
    // must give exactly one.
    QSignalSpy paths(&document, &SchemeDocument::FilePathChanged);
    QVERIFY(document.Open(path));
    QCOMPARE(Names(), QStringList{QStringLiteral("A")});
    QCOMPARE(document.FilePath(), path);
    QCOMPARE(document.DisplayName(), QStringLiteral("one.json"));
    QCOMPARE(paths.count(), 1);
    // Open fills the store, and that filling must not pass for an edit by the user.
    QVERIFY(!document.IsModified());
    QVERIFY(!document.IsChangedOnDisk());
}

void TestSchemeDocument::openingABrokenFileKeepsStoreDocumentAndFile()
{
    QTemporaryDir dir;
    InstalledStore installed;
    const QString good = Write(dir, QStringLiteral("two.json"), kTwoSchemes);
    // Well-formed JSON with the right format and version, so the load gets as far as the schemes
    // and fails on their content. The empty name is what the message must point to as
    // schemes[0].name.
    const QByteArray brokenBytes =
        R"({"format": "QuiloRoamSchemes", "version": 1, "schemes": [{"name": ""}]})";
    const QString broken = Write(dir, QStringLiteral("broken.json"), brokenBytes);
    SchemeDocument document;
    QVERIFY(document.Open(good));

    QVERIFY(!document.Open(broken));
    QVERIFY2(document.LastError().startsWith(QStringLiteral("Cannot load roam schemes from")),
             qPrintable(document.LastError()));
    QVERIFY(document.LastError().contains(QStringLiteral("schemes[0].name")));
    // The schemes of the good file are still there, so a failed load must not empty the store or
    // fill it halfway.
    QCOMPARE(Names(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    QCOMPARE(document.FilePath(), good);
    // The store keeps a file path of its own beside the document's. Both must still name the good
    // file, or a later save would go to the broken one.
    QCOMPARE(installed.store.GetFilePath(), good);
    QCOMPARE(Read(broken), brokenBytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no backup copy either
}

void TestSchemeDocument::editsMarkTheDocumentModifiedAndSavingClearsIt()
{
    QTemporaryDir dir;
    InstalledStore installed;
    SchemeDocument document;
    QVERIFY(document.Open(Write(dir, QStringLiteral("one.json"), kOneScheme)));
    QSignalSpy modified(&document, &SchemeDocument::ModifiedChanged);

    // The rename goes through the scheme object and not through a method of the store, and the
    // document must still notice it.
    installed.store.Item(QStringLiteral("A"))->SetName(QStringLiteral("A2"));
    QVERIFY(document.IsModified());
    // IsModified answers at once, while the signal may wait for the event loop. Refresh brings the
    // signal up to date here, so its count can be checked without waiting.
    document.Refresh();
    QCOMPARE(modified.count(), 1);
    QCOMPARE(modified.at(0).at(0).toBool(), true);

    QCOMPARE(document.Save(), SchemeDocument::SaveResult::Saved);
    QVERIFY(!document.IsModified());
    // The second signal is the one for the cleared flag, and it has been sent by the time Save
    // returns.
    QCOMPARE(modified.count(), 2);
    QVERIFY(Read(document.FilePath()).contains("A2"));
}

void TestSchemeDocument::editsAreHeardWithoutPollingOncePerBurst()
{
    QTemporaryDir dir;
    InstalledStore installed;
    SchemeDocument document;
    QVERIFY(document.Open(Write(dir, QStringLiteral("one.json"), kOneScheme)));
    QSignalSpy modified(&document, &SchemeDocument::ModifiedChanged);

    // A thousand writes in one go, as a generated drive makes them: one notice, after them.
    for (int n = 0; n < 1000; ++n)
        installed.store.SetKeyframe(QStringLiteral("A"), 2.0 + n, quilo::CameraPositionParam());
    // No event loop has run since the loop above, so the notice is still outstanding; QTRY_COMPARE
    // then runs events until it arrives.
    QCOMPARE(modified.count(), 0);
    QTRY_COMPARE(modified.count(), 1);
    QCOMPARE(modified.at(0).at(0).toBool(), true);
    QVERIFY(document.IsModified());
    // Events run for another 50 ms, to show that the thousand writes left no second notice waiting
    // behind the first.
    QTest::qWait(50);
    QCOMPARE(modified.count(), 1);

    // Saving clears it at once; the store's next edit is heard again.
    QCOMPARE(document.Save(), SchemeDocument::SaveResult::Saved);
    QCOMPARE(modified.count(), 2);
    // Time 2.0 is the first keyframe the loop wrote (n = 0), so something is really removed. The
    // signals so far are modified, saved and modified again, which makes three.
    installed.store.RemoveKeyframe(QStringLiteral("A"), 2.0);
    QTRY_COMPARE(modified.count(), 3);
}

void TestSchemeDocument::failureReasonComesFromTheStoreWithoutItsSentence()
{
    QTemporaryDir dir;
    InstalledStore installed;
    SchemeDocument document;
    // A folder named so that cutting the warning at its last "\": " would give the wrong part.
    const QString folder = dir.filePath(QStringLiteral("x\": y"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(!document.Open(folder));
    QCOMPARE(document.LastFailureReason(), QStringLiteral("it is a directory, not a regular file"));
    QVERIFY(document.LastError().startsWith(QStringLiteral("Cannot load roam schemes from")));

    // The folder itself exists but "none" inside it does not, so the system's own text for a
    // missing path is expected as the reason.
    QVERIFY(!document.SaveAs(QDir(folder).filePath(QStringLiteral("none/a.json"))));
    QCOMPARE(document.LastFailureReason(), QStringLiteral("No such file or directory"));
    QVERIFY(document.SaveAs(dir.filePath(QStringLiteral("a.json"))));
    // A success must clear the reason of the failure before it, so a caller cannot show an
    // outdated one.
    QCOMPARE(document.LastFailureReason(), QString());
}

void TestSchemeDocument::aFileChangedOnDiskIsNotOverwrittenWithoutBeingAsked()
{
    QTemporaryDir dir;
    InstalledStore installed;
    const QString path = Write(dir, QStringLiteral("one.json"), kOneScheme);
    SchemeDocument document;
    QVERIFY(document.Open(path));
    // An unsaved edit gives the save something of its own to write, and "mine" later shows whose
    // content is in the file.
    installed.store.Create(QStringLiteral("mine"));

    // Another program writes the file (a different size, so no timestamp granularity matters).
    QVERIFY(!Write(dir, QStringLiteral("one.json"), kTwoSchemes).isEmpty());
    QVERIFY(document.IsChangedOnDisk());
    // A result apart from Failed lets the caller ask the user and then call Save(true), which
    // overwrites.
    QCOMPARE(document.Save(), SchemeDocument::SaveResult::ChangedOnDisk);
    QCOMPARE(Read(path), kTwoSchemes);

    QCOMPARE(document.Save(true), SchemeDocument::SaveResult::Saved);
    QVERIFY(Read(path).contains("mine"));
    // After the forced save the document's own file is the new state to compare with, so the next
    // Save does not ask again.
    QVERIFY(!document.IsChangedOnDisk());
}

void TestSchemeDocument::aRewriteOfTheSameSizeAndTimeIsSeenByItsContent()
{
    QTemporaryDir dir;
    InstalledStore installed;
    const QString path = Write(dir, QStringLiteral("one.json"), kOneScheme);
    SchemeDocument document;
    QVERIFY(document.Open(path));
    const QDateTime modified = QFileInfo(path).lastModified();

    // Another program rewrites it: one character other, the same size, the old time set back.
    QByteArray theirs = Read(path);
    // A space goes in before the closing brace and the first space, the one after "format":, comes
    // out. Both spaces lie outside strings, so the text stays valid JSON of the same length with
    // different bytes.
    const int at = theirs.lastIndexOf('}');
    QVERIFY(at > 0);
    theirs.insert(at, ' ');
    theirs.remove(theirs.indexOf(' '), 1);
    QVERIFY(theirs != Read(path));
    QCOMPARE(theirs.size(), Read(path).size());
    {
        QFile file(path);
        // Truncating and writing in place keeps it the same file on disk, so a replaced file
        // cannot be what gives the change away.
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QCOMPARE(file.write(theirs), qint64(theirs.size()));
        QVERIFY(file.flush()); // written before the time is set back, not on close
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    // Checks the test's own setup: with time and size both as before, just the content is left to
    // tell the two states apart.
    QCOMPARE(QFileInfo(path).lastModified(), modified);
    QCOMPARE(QFileInfo(path).size(), qint64(theirs.size()));
    QVERIFY(document.IsChangedOnDisk());
    QCOMPARE(document.Save(), SchemeDocument::SaveResult::ChangedOnDisk);
    QCOMPARE(Read(path), theirs);
}

void TestSchemeDocument::saveAsMovesTheDocumentToTheNewFile()
{
    QTemporaryDir dir;
    InstalledStore installed;
    const QString path = Write(dir, QStringLiteral("one.json"), kOneScheme);
    SchemeDocument document;
    QVERIFY(document.Open(path));
    const QString copy = dir.filePath(QStringLiteral("copy.json"));
    QVERIFY(document.SaveAs(copy));
    QCOMPARE(document.FilePath(), copy);
    // SaveAs must move the store's path together with the document's, and the first file keeps its
    // old bytes.
    QCOMPARE(installed.store.GetFilePath(), copy);
    QCOMPARE(Read(path), kOneScheme);

    // A folder that does not exist: refused, and the document stays where it was.
    QVERIFY(!document.SaveAs(dir.filePath(QStringLiteral("missing/x.json"))));
    QCOMPARE(document.FilePath(), copy);
    QCOMPARE(installed.store.GetFilePath(), copy);
    QVERIFY(document.LastError().startsWith(QStringLiteral("Cannot save roam schemes to")));
}

void TestSchemeDocument::newDocumentIsEmptyUntitledAndNeedsAFileToSave()
{
    QTemporaryDir dir;
    InstalledStore installed;
    SchemeDocument document;
    QVERIFY(document.Open(Write(dir, QStringLiteral("one.json"), kOneScheme)));
    document.New();
    QVERIFY(Names().isEmpty());
    QVERIFY(!document.HasFile());
    QCOMPARE(document.DisplayName(), QStringLiteral("Untitled"));
    QVERIFY(!document.IsModified());
    // Without a path Save has no target and reports Failed; it does not choose a file itself.
    QCOMPARE(document.Save(), SchemeDocument::SaveResult::Failed);
}

void TestSchemeDocument::saveUnderAFileSizeLimitFailsWithTheReason()
{
    QTemporaryDir dir;
    InstalledStore installed;
    SchemeDocument document;
    const QString path = Write(dir, QStringLiteral("one.json"), kOneScheme);
    QVERIFY(document.Open(path));
    installed.store.Create(QStringLiteral("a longer document than the limit allows"));

    // A write past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with EFBIG instead, and the document can report it.
    roamhost::IgnoreFileSizeSignal();
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    rlimit limited = saved;
    // Just the soft limit is lowered. The hard limit stays, so an ordinary process may raise the
    // soft one again afterwards.
    limited.rlim_cur = 64;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    // The result is kept and checked after the limit is restored, because a failing QCOMPARE
    // returns from the function and would leave the 64 bytes in force for the tests that follow.
    const SchemeDocument::SaveResult result = document.Save();
    setrlimit(RLIMIT_FSIZE, &saved);

    QCOMPARE(int(result), int(SchemeDocument::SaveResult::Failed));
    QVERIFY2(document.LastError().contains(QStringLiteral("File too large")),
             qPrintable(document.LastError()));
    // The failed save must leave the old file complete, not cut off at the limit.
    QCOMPARE(Read(path), kOneScheme);
}

void TestSchemeDocument::recentFilesPutTheLatestFirstOnceAndKeepEight()
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    roamhost::RecentFiles recent(settings);
    // After f0 to f9 the eight kept are f9 down to f2. Adding f5 again moves it to the front
    // without a second entry: 5, 9, 8, 7, 6, 4, 3, 2. The files are not created, so the list must
    // not depend on their existence.
    for (int i = 0; i < 10; ++i)
        recent.Add(dir.filePath(QStringLiteral("f%1.json").arg(i)));
    recent.Add(dir.filePath(QStringLiteral("f5.json")));
    QStringList expected;
    for (int i : {5, 9, 8, 7, 6, 4, 3, 2})
        expected << dir.filePath(QStringLiteral("f%1.json").arg(i));
    QCOMPARE(recent.List(), expected);
    recent.Remove(expected.first());
    QCOMPARE(recent.List(), expected.mid(1));
}

QTEST_MAIN(TestSchemeDocument)
#include "tst_schemedocument.moc"
