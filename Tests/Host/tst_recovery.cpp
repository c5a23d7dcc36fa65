// SPDX-License-Identifier: BSD-3-Clause
#include "Document/Autosave.h"

#include "Document/SchemeDocument.h"
#include "HostWindow.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using testsupport::Read;

// An upper limit for each wait, not a delay: the waits end as soon as their condition holds.
constexpr int kRunTimeout = 60000; // ms
// Has to be the name of a scheme in the sample file, as the helpers below look it up by this name.
const QString kScheme = QStringLiteral("主线漫游");

// A short write counts as a failure. Opening with WriteOnly empties an existing file first, so
// nothing of the old content is left behind.
bool Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The keyframe times of the scheme in a scheme document's bytes.
QList<double> TimesIn(const QByteArray &bytes, const QString &scheme = kScheme)
{
    // Bytes that don't parse give an empty document and so an empty list. That lets a test poll a
    // copy that is still being written.
    QList<double> times;
    const QJsonArray schemes =
        QJsonDocument::fromJson(bytes).object().value(QLatin1String("schemes")).toArray();
    for (const QJsonValue &value : schemes) {
        if (value.toObject().value(QLatin1String("name")).toString() != scheme)
            continue;
        for (const QJsonValue &keyframe :
             value.toObject().value(QLatin1String("keyframes")).toArray())
            times << keyframe.toObject().value(QLatin1String("time")).toDouble();
    }
    return times;
}

// Reads the installed store rather than a file. Without a store or without the scheme the list is
// empty, so a comparison with real times fails instead of crashing.
QList<double> StoreTimes(const QString &scheme = kScheme)
{
    QList<double> times;
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    const auto pScheme = pStore ? pStore->Item(scheme) : nullptr;
    if (pScheme) {
        for (const auto &keyframe : pScheme->GetSchemeData())
            times << keyframe.first;
    }
    return times;
}

// The real store on a file, installed for one test.
struct FileStore
{
    explicit FileStore(const QString &path)
    {
        // The path is set before the store is installed, so nobody can reach it through
        // GetInstance() while it has no file.
        store.SetFilePath(path);
        quilo::CRoamSchemeManager::SetInstance(&store);
    }
    // The destructor's body runs before the member is destroyed, so the instance pointer is
    // cleared while the store still exists. Declare a FileStore before the HostWindow that uses
    // it: the window then goes first.
    ~FileStore() { quilo::CRoamSchemeManager::SetInstance(nullptr); }
    quilo::CRoamSchemeManager store;
};

// Answers the recovery boxes as they come up with the button of that object name, and keeps
// what they said.
class RecoveryAnswers : public QObject
{
public:
    // The box blocks the code that opens it in an event loop of its own, so the answer has to come
    // from a timer. Create this object before the call that opens the box.
    explicit RecoveryAnswers(const QString &button) : m_button(button)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Nothing modal, another kind of widget or a box not shown yet: the next tick looks
            // again.
            auto *pBox = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!pBox || !pBox->isVisible())
                return;
            // Everything is noted before the click, because the click closes the box.
            objectNames << pBox->objectName();
            texts << pBox->text() + QLatin1Char('\n') + pBox->informativeText();
            for (QAbstractButton *pButton : pBox->buttons())
                buttons << pButton->text();
            // The button is found by object name, which doesn't change with the caption's
            // language. If it's missing the box is rejected, so the test fails on its checks
            // rather than hanging.
            if (auto *pButton = pBox->findChild<QPushButton *>(m_button))
                pButton->click();
            else
                pBox->reject();
        });
        m_timer.start(10);
    }
    // Names and texts get one entry for each box, while buttons collects the captions of the boxes
    // together.
    QStringList objectNames;
    QStringList texts;
    QStringList buttons;

private:
    QString m_button;
    QTimer m_timer;
};

// Changes of the document the way an edit makes them: keyframes added after the last one.
void AddKeyframes(int count)
{
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    for (int i = 0; i < count; ++i) {
        // The data is fetched anew on each pass, so each keyframe lands 1 s after the one just
        // added and none is overwritten: a last time of 12 with a count of 2 gives 13 and 14. The
        // scheme must exist and have at least one keyframe.
        const auto data = pStore->Item(kScheme)->GetSchemeData();
        pStore->SetKeyframe(kScheme, data.rbegin()->first + 1.0, data.rbegin()->second);
    }
}

} // namespace

// A crash is played in two ways: one test kills a real host process, the others destroy a
// HostWindow without closing it. A second window on the same file then stands for the next start.
// The temporary folder serves the whole run, and the tests take fresh copies of the samples in it,
// so copies left by one don't turn up in another.
class TestRecovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void editsOfAKilledHostAreOfferedAtTheNextStart_data();
    void editsOfAKilledHostAreOfferedAtTheNextStart();
    void aSaveOrACleanCloseRemovesTheCopy();
    void laterKeepsTheCopyAndTheSessionWritesBesideIt();
    void aCopyOlderThanItsFileOrOfAnotherFileIsNotOffered();
    void anUntitledDocumentIsCopiedToTheDataFolder();
    void aCopyThatDoesNotLoadChangesNothing();

private:
    QString CopySample();
    QTemporaryDir m_dir;
    QString m_schemes;
};

void TestRecovery::initTestCase()
{
    // Settings and data folder of this run only: another build's run may go on beside it.
    QVERIFY(m_dir.isValid());
    // Set before the first use of QSettings or QStandardPaths, so settings and application data go
    // below the temporary folder on platforms that follow these variables.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
    // Both names become part of the settings and data paths, so they are set before a path is
    // asked for.
    QCoreApplication::setOrganizationName(QStringLiteral("QuiloTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_recovery"));
    // An empty path stands for the untitled document. If its copy were placed outside the
    // temporary folder, the run would touch the user's own data, so it stops here.
    QVERIFY(roamhost::Autosave::RecoveryPathFor(QString()).startsWith(m_dir.path()));
}

void TestRecovery::init()
{
    QSettings().clear();
    // The untitled document's copy has one place for the whole run, unlike those beside the scheme
    // files. One left behind would be offered to the next test's window too.
    QFile::remove(roamhost::Autosave::RecoveryPathFor(QString()));
}

void TestRecovery::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

// The sample schemes and road in a fresh folder of their own.
QString TestRecovery::CopySample()
{
    // The counter goes up with each call, so each data row gets its own folder as well.
    static int count = 0;
    const QString folder = m_dir.filePath(QString::number(++count));
    QDir().mkpath(folder);
    // The road goes along under its own name, because a road file is looked up by the name of its
    // scheme file.
    for (const char *name : {"sample-schemes.json", "sample-road.json"})
        QFile::copy(QDir(qEnvironmentVariable("ROAM_EXAMPLES_DIR")).filePath(QLatin1String(name)),
                    QDir(folder).filePath(QLatin1String(name)));
    return QDir(folder).filePath(QStringLiteral("sample-schemes.json"));
}

void TestRecovery::editsOfAKilledHostAreOfferedAtTheNextStart_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("edits");
    QTest::addColumn<QString>("answer");
    // Five edits wait for the interval; fifty are copied at once, long before an hour.
    QTest::newRow("after the interval, recovered") << 200 << 5 << QStringLiteral("recoverButton");
    // With an interval of an hour, the copy can arrive in time only through the number of edits.
    QTest::newRow("after 50 edits, recovered") << 3600000 << 50 << QStringLiteral("recoverButton");
    QTest::newRow("discarded") << 200 << 5 << QStringLiteral("discardButton");
    QTest::newRow("later") << 200 << 5 << QStringLiteral("laterButton");
}

void TestRecovery::editsOfAKilledHostAreOfferedAtTheNextStart()
{
    QFETCH(int, interval);
    QFETCH(int, edits);
    QFETCH(QString, answer);
    const QString schemes = CopySample();
    // The suffix is spelled out here, where other tests ask RecoveryPathFor(), so this test also
    // holds the name used on disk.
    const QString recovery = schemes + QStringLiteral(".recovery");
    const QByteArray original = Read(schemes);
    const QList<double> originalTimes = TimesIn(original);
    QVERIFY(!originalTimes.isEmpty());

    // A real RoamHost, edited, then killed before it could save.
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child needs no display this way. Its settings and data go to the folder of this row,
    // apart from those of the test process.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QFileInfo(schemes).path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QFileInfo(schemes).path());
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(ROAM_HOST_EXECUTABLE),
               {QStringLiteral("--autosave-interval"), QString::number(interval),
                QStringLiteral("--test-edits"), QString::number(edits), schemes});
    QByteArray output;
    // Output is gathered whenever the event loop runs, which the waiting macro below takes care
    // of.
    connect(&host, &QProcess::readyReadStandardOutput, this,
            [&] { output += host.readAllStandardOutput(); });
    QVERIFY2(host.waitForStarted(kRunTimeout), qPrintable(host.errorString()));
    // The wait also ends when the process does, so an early exit is reported at once with its
    // output instead of after a minute.
    QTRY_VERIFY2_WITH_TIMEOUT(output.contains("test edits made")
                                  || host.state() != QProcess::Running,
                              output.constData(), kRunTimeout);
    QVERIFY2(host.state() == QProcess::Running, output.constData());
    // Reaching the size of the original plus the edits shows that the copy has the last of them,
    // so the kill can't come in the middle of the autosave.
    QTRY_COMPARE_WITH_TIMEOUT(TimesIn(Read(recovery)).size(), originalTimes.size() + edits,
                              kRunTimeout);
    host.kill(); // SIGKILL
    QVERIFY(host.waitForFinished(kRunTimeout));
    // A kill must show up as a crash exit. A normal exit would mean the host had its chance to
    // clean up, and the test would prove nothing.
    QCOMPARE(host.exitStatus(), QProcess::CrashExit);
    // Autosaving has left the user's own file alone, byte for byte.
    QCOMPARE(Read(schemes), original);
    const QList<double> editedTimes = TimesIn(Read(recovery));

    // The next start offers it, with both times.
    QCOMPARE(roamhost::Autosave::FindRecoveries(schemes).size(), size_t(1));
    FileStore files(schemes);
    HostWindow window(schemes);
    window.ShowRoamPanel();
    {
        // The inner scope ends the polling timer as soon as the box is answered.
        RecoveryAnswers answers(answer);
        window.OfferRecoveries();
        QCOMPARE(answers.objectNames, QStringList{QStringLiteral("recoveryBox")});
        // The order of buttons depends on the platform's dialog layout, so they are compared
        // sorted.
        answers.buttons.sort();
        QCOMPARE(answers.buttons, (QStringList{QStringLiteral("Discard"), QStringLiteral("Later"),
                                               QStringLiteral("Recover")}));
        const QString text = answers.texts.first();
        QVERIFY2(text.contains(QDir::toNativeSeparators(schemes))
                     && text.contains(QStringLiteral("The recovery copy was written "))
                     && text.contains(QStringLiteral("The file was last saved ")),
                 qPrintable(text));
    }
    if (answer == QLatin1String("recoverButton")) {
        // The edits, as unsaved changes of the user's file; saving writes that file.
        QCOMPARE(StoreTimes(), editedTimes);
        QVERIFY(window.Document().IsModified());
        QCOMPARE(window.Document().FilePath(), schemes);
        QVERIFY(window.isWindowModified());
        // The member that marks a copy must not come along into the document, or the next save
        // would write it into the user's file.
        QVERIFY(!files.store.GetDocumentMember(QStringLiteral("recoveryOf")).isString());
        // Recovering alone writes nothing to the user's file; the save below does.
        QCOMPARE(Read(schemes), original);
        QVERIFY(window.SaveFile());
        QCOMPARE(TimesIn(Read(schemes)), editedTimes);
        QVERIFY(!Read(schemes).contains("recovery"));
        QVERIFY(!QFileInfo::exists(recovery));
    } else if (answer == QLatin1String("discardButton")) {
        QCOMPARE(StoreTimes(), originalTimes);
        QVERIFY(!window.Document().IsModified());
        QVERIFY(!QFileInfo::exists(recovery));
    } else {
        // Putting the decision off leaves both sides as they were: the document shows the saved
        // state, the copy still has the edits.
        QCOMPARE(StoreTimes(), originalTimes);
        QVERIFY(!window.Document().IsModified());
        QCOMPARE(TimesIn(Read(recovery)), editedTimes);
        // Offered again at the start after.
        QCOMPARE(roamhost::Autosave::FindRecoveries(schemes).size(), size_t(1));
    }
}

void TestRecovery::aSaveOrACleanCloseRemovesTheCopy()
{
    const QString schemes = CopySample();
    const QString recovery = roamhost::Autosave::RecoveryPathFor(schemes);
    FileStore files(schemes);
    HostWindow window(schemes);
    window.ShowRoamPanel();
    // With 20 ms instead of the usual interval, the copies arrive well within the default patience
    // of QTRY_VERIFY.
    window.Autosaver()->SetInterval(20);
    AddKeyframes(1);
    QTRY_VERIFY(QFileInfo::exists(recovery));
    QVERIFY(window.SaveFile());
    QVERIFY(!QFileInfo::exists(recovery));

    // Written again with the next change; the changes discarded on close take it along.
    AddKeyframes(1);
    QTRY_VERIFY(QFileInfo::exists(recovery));
    // Closing a modified document asks first, in a modal box, so the driver must be in place
    // before close() is called.
    testsupport::MessageBoxDriver boxes({QMessageBox::Discard});
    QVERIFY(window.close());
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY(!QFileInfo::exists(recovery));
}

void TestRecovery::laterKeepsTheCopyAndTheSessionWritesBesideIt()
{
    const QString schemes = CopySample();
    const QString recovery = roamhost::Autosave::RecoveryPathFor(schemes);
    {
        FileStore files(schemes);
        HostWindow window(schemes);
        window.ShowRoamPanel();
        // This scope plays the session that crashes. Its window is destroyed without close(), so
        // the clean-up of a normal close doesn't run and the copy stays.
        window.Autosaver()->SetInterval(20);
        AddKeyframes(2);
        QTRY_VERIFY(QFileInfo::exists(recovery));
        // Gone without a close: as after a crash.
    }
    // The exact bytes are kept, so even a rewrite with the same content in another form would be
    // noticed.
    const QByteArray kept = Read(recovery);
    FileStore files(schemes);
    HostWindow window(schemes);
    window.ShowRoamPanel();
    window.Autosaver()->SetInterval(20);
    {
        RecoveryAnswers answers(QStringLiteral("laterButton"));
        window.OfferRecoveries();
        QCOMPARE(answers.texts.size(), 1);
    }
    AddKeyframes(1);
    // The postponed copy still holds the usual name, so this session has to move to another one,
    // or its first autosave would destroy the edits the user wanted to keep.
    const QString beside = window.Autosaver()->RecoveryPath();
    QVERIFY(beside != recovery);
    QTRY_VERIFY(QFileInfo::exists(beside));
    QCOMPARE(Read(recovery), kept);
    // Both are offered next time, newest first.
    const std::vector<roamhost::Recovery> found = roamhost::Autosave::FindRecoveries(schemes);
    QCOMPARE(found.size(), size_t(2));
    QCOMPARE(found.front().path, beside);
    // A save removes this session's copy only.
    QVERIFY(window.SaveFile());
    // The session cleans up after itself, but the postponed copy still awaits its answer.
    QVERIFY(!QFileInfo::exists(beside));
    QCOMPARE(Read(recovery), kept);
}

void TestRecovery::aCopyOlderThanItsFileOrOfAnotherFileIsNotOffered()
{
    const QString schemes = CopySample();
    const QString recovery = roamhost::Autosave::RecoveryPathFor(schemes);
    {
        FileStore files(schemes);
        HostWindow window(schemes);
        window.ShowRoamPanel();
        AddKeyframes(1);
        // Writes the copy at once, with no wait for the interval.
        QVERIFY(window.Autosaver()->WriteNow());
    }
    QCOMPARE(roamhost::Autosave::FindRecoveries(schemes).size(), size_t(1));
    // Saved since (by another program, say): the copy is stale.
    QFile file(schemes);
    // Changing the file time needs an open file, and ReadWrite, unlike WriteOnly, doesn't empty
    // it.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(10),
                             QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(roamhost::Autosave::FindRecoveries(schemes).empty());
    // A copy that names another file is not this file's.
    QVERIFY(file.open(QIODevice::ReadWrite));
    // An hour in the past the file is older than the copy again. That the copy is offered once
    // more shows that being stale hid it without deleting it.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                             QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(roamhost::Autosave::FindRecoveries(schemes).size(), size_t(1));
    QByteArray bytes = Read(recovery);
    // Changes the path the copy names while leaving it in place beside the file, so place and
    // content disagree; the content decides.
    bytes.replace(QFile::encodeName(schemes), "/elsewhere/schemes.json");
    QVERIFY(Write(recovery, bytes));
    QVERIFY(roamhost::Autosave::FindRecoveries(schemes).empty());
    // The store's document alone (killed between the copy's two writes): named by its name.
    QVERIFY(Write(recovery, Read(schemes)));
    // The plain document has no member naming its file, so the name is taken from the copy's own,
    // less the suffix.
    const std::vector<roamhost::Recovery> bare = roamhost::Autosave::FindRecoveries(schemes);
    QCOMPARE(bare.size(), size_t(1));
    QCOMPARE(bare.front().userFile, schemes);
    // Not a regular file: never opened.
    QVERIFY(QFile::remove(recovery));
    // A folder now has the very name a copy would have.
    QVERIFY(QDir().mkpath(recovery));
    QVERIFY(roamhost::Autosave::FindRecoveries(schemes).empty());
}

void TestRecovery::anUntitledDocumentIsCopiedToTheDataFolder()
{
    const QString schemes = CopySample();
    const QString untitled = roamhost::Autosave::RecoveryPathFor(QString());
    QVERIFY(untitled.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    {
        FileStore files(schemes);
        HostWindow window(schemes);
        window.ShowRoamPanel();
        window.Autosaver()->SetInterval(20);
        // From here on the document has no file, so the autosave must go to the data folder and
        // not beside the file that was open before.
        window.Document().New();
        QVERIFY(files.store.Create(QStringLiteral("New")));
        QVERIFY(files.store.SetKeyframe(QStringLiteral("New"), 2.0, {}));
        QTRY_VERIFY(QFileInfo::exists(untitled));
        QVERIFY(!QFileInfo::exists(roamhost::Autosave::RecoveryPathFor(schemes)));
    }
    FileStore files(schemes);
    HostWindow window(schemes);
    window.ShowRoamPanel();
    {
        RecoveryAnswers answers(QStringLiteral("recoverButton"));
        window.OfferRecoveries();
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY2(answers.texts.first().contains(QStringLiteral("untitled")),
                 qPrintable(answers.texts.first()));
    }
    // The recovered document stays untitled and modified. The empty store path makes sure a plain
    // save can't write it over the sample that was open.
    QVERIFY(!window.Document().HasFile());
    QVERIFY(window.Document().IsModified());
    QCOMPARE(StoreTimes(QStringLiteral("New")), QList<double>{2.0});
    QVERIFY(files.store.GetFilePath().isEmpty());
    // Nothing here saves or discards the recovered document, so its copy is removed by hand.
    QFile::remove(untitled);
}

void TestRecovery::aCopyThatDoesNotLoadChangesNothing()
{
    const QString schemes = CopySample();
    const QString recovery = roamhost::Autosave::RecoveryPathFor(schemes);
    // Ours by its members, but no scheme document: the store refuses it.
    const QJsonObject copy{
        {QStringLiteral("recoveryOf"), schemes},
        {QStringLiteral("recoveryWritten"),
         QDateTime::currentDateTimeUtc().addSecs(60).toString(Qt::ISODateWithMs)},
        {QStringLiteral("format"), QStringLiteral("QuiloRoamSchemes")},
        {QStringLiteral("version"), 1}};
    QVERIFY(Write(recovery, QJsonDocument(copy).toJson()));
    FileStore files(schemes);
    HostWindow window(schemes);
    window.ShowRoamPanel();
    // Taken after the panel is shown, as the state that the failed recovery has to leave
    // untouched.
    const QList<double> times = StoreTimes();
    {
        RecoveryAnswers answers(QStringLiteral("recoverButton"));
        window.OfferRecoveries();
        QCOMPARE(answers.texts.size(), 1);
    }
    QCOMPARE(StoreTimes(), times);
    QVERIFY(!window.Document().IsModified());
    // The store still points at the user's file and not at the copy it tried to load.
    QCOMPARE(files.store.GetFilePath(), schemes);
    // Kept for a look by hand.
    QVERIFY(QFileInfo::exists(recovery));
}

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
