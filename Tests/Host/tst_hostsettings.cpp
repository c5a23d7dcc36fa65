// SPDX-License-Identifier: BSD-3-Clause
#include "HostSettings.h"

#include "HostWindow.h"
#include "Settings/SavedLayout.h"
#include "Settings/SettingsFile.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QAction>
#include <QDockWidget>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>

namespace {

using testsupport::Read;

// Limit for a child RoamHost to end. A start that blocks on a named pipe then fails the test
// instead of hanging it.
constexpr int kRunTimeout = 60000; // ms
constexpr char kDropped[] = "The saved window layout did not check out";

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The file type at path itself, links not followed; 0 when nothing is there.
mode_t TypeAt(const QString &path)
{
    // The mask leaves the type bits alone, so results compare with S_IFREG or S_IFLNK directly. A
    // save that put a plain file in a link's place would show here as S_IFREG.
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// Takes away whatever is at path (not what a link there points to).
void Clear(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // unlink refuses a folder, and rmdir then takes it if it is empty. Both fail when nothing is
    // there, which is fine for init().
    if (::unlink(native.constData()) != 0)
        ::rmdir(native.constData());
}

// A socket bound at path, open while it lives.
struct BoundSocket
{
    // Binding makes the node in the file system and closing the descriptor leaves it there, so the
    // test has to clear it. False for a path that is too long or a failed system call.
    bool Bind(const QString &path)
    {
        const QByteArray native = QFile::encodeName(path);
        sockaddr_un address = {};
        // Keeps room for the closing zero: with Linux's 108 bytes of sun_path, a path of 107 still
        // fits and one of 108 does not.
        if (native.size() >= int(sizeof(address.sun_path)))
            return false;
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, native.constData(), sizeof(address.sun_path));
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        return fd >= 0
               && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    }
    ~BoundSocket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd = -1;
};

// A window as RoamHost starts it, on an empty store.
struct Start
{
    // Members are built in the order store, install, window, so the window finds its store from
    // the start. The destructor's body runs before the members go, which takes the store out while
    // the window still lives.
    Start() : window(QString()) { window.ShowRoamPanel(); }
    ~Start() { quilo::CRoamSchemeManager::SetInstance(nullptr); }
    // A member whose constructor installs the store between the building of the store and of the
    // window; a call in Start's body would come too late.
    struct Install
    {
        explicit Install(quilo::CRoamSchemeManager *pStore)
        {
            quilo::CRoamSchemeManager::SetInstance(pStore);
        }
    };
    quilo::CRoamSchemeManager store;
    Install install{&store};
    HostWindow window;
};

QDockWidget *Inspector(HostWindow &window)
{
    return window.findChild<QDockWidget *>(QStringLiteral("KeyframeInspector"));
}

} // namespace

// Runs the host window, and in one test the program itself, against a settings file prepared in a
// temporary folder. The usual way is to put something at m_path, build a Start, which reads it,
// close the window, which saves, and then look at the file again.
class TestHostSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void settingsAreWhereQSettingsKeepsThem();
    void nothingButARegularFileIsReadOrWritten_data();
    void nothingButARegularFileIsReadOrWritten();
    void aLinkIsFollowedToARegularFile();
    void savedLayoutRoundTripsAndMutatedCopiesFallBackToTheDefaults();
    void anOversizedFileIsNotReadNorWrittenOver();
    void variantValuesAreNotRead();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void TestHostSettings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The settings of this test only, where a child RoamHost finds them too.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    // QSettings makes its file name from these two and the folder set above. They have to match
    // the program's own, or the child would look at another file.
    QCoreApplication::setOrganizationName(QStringLiteral("Quilo"));
    QCoreApplication::setApplicationName(QStringLiteral("RoamHost"));
    m_path = roamhost::SettingsFile::DefaultPath();
    // Stops here if the path lies outside the temporary folder, before a test clears or writes a
    // user's real settings.
    QVERIFY2(m_path.startsWith(m_dir.path()), qPrintable(m_path));
    // The tests make nodes, links and files at m_path directly, and none of those calls creates a
    // missing folder.
    QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
}

void TestHostSettings::init()
{
    Clear(m_path);
}

void TestHostSettings::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestHostSettings::settingsAreWhereQSettingsKeepsThem()
{
    QCOMPARE(roamhost::SettingsFile::DefaultPath(), QSettings().fileName());
}

void TestHostSettings::nothingButARegularFileIsReadOrWritten_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<QString>("reason");
    // Four kinds, each at the settings path itself and behind a link there: eight rows.
    for (bool linked : {false, true}) {
        const char *via = linked ? ", linked" : "";
        QTest::addRow("named pipe%s", via) << "fifo" << linked << "a named pipe";
        QTest::addRow("folder%s", via) << "folder" << linked << "a folder";
        QTest::addRow("socket%s", via) << "socket" << linked << "a socket";
        QTest::addRow("device%s", via) << "device" << linked << "a character device";
    }
}

// A pipe there would block the start, a device act on being opened; a save must never rename a
// file over any of them.
void TestHostSettings::nothingButARegularFileIsReadOrWritten()
{
    QFETCH(QString, kind);
    QFETCH(bool, linked);
    QFETCH(QString, reason);
    const QString node = linked ? m_dir.filePath(QStringLiteral("node-") + kind) : m_path;
    Clear(node);
    BoundSocket socket;
    const QByteArray native = QFile::encodeName(node);
    if (kind == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(native.constData(), 0600) == 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(node));
    } else if (kind == QLatin1String("socket")) {
        QVERIFY(socket.Bind(node));
    } else {
        if (::geteuid() != 0)
            QSKIP("making a device node needs root");
        // A private node of the null device, in the test's own folder.
        QVERIFY(::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0);
    }
    // Taken before the host runs; the same type after it shows that the node was not replaced,
    // first by the window and later by the child process.
    const mode_t type = TypeAt(node);
    if (linked)
        QVERIFY(QFile::link(node, m_path));

    {
        // The window reads the settings as it starts and saves them as it closes, so both have to
        // leave the node alone within this block.
        Start start;
        const QString message = start.window.statusBar()->currentMessage();
        QVERIFY2(message.contains(QStringLiteral("was not read (%1)").arg(reason)),
                 qPrintable(message));
        start.window.show();
        QVERIFY(start.window.close());
    }
    QCOMPARE(TypeAt(node), type);
    if (linked) {
        QCOMPARE(TypeAt(m_path), mode_t(S_IFLNK));
        QCOMPARE(QFileInfo(m_path).symLinkTarget(), node);
    }

    // The program itself starts, shows, saves its settings on the way out and ends.
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(ROAM_HOST_EXECUTABLE),
               {QStringLiteral("--screenshot"), m_dir.filePath(QStringLiteral("shot.png"))});
    const bool finished = host.waitForFinished(kRunTimeout);
    if (!finished)
        host.kill();
    QVERIFY2(finished, "RoamHost did not finish");
    QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0,
             host.readAll().constData());
    QCOMPARE(TypeAt(node), type);
    Clear(m_path);
    Clear(node);
}

void TestHostSettings::aLinkIsFollowedToARegularFile()
{
    const QString target = m_dir.filePath(QStringLiteral("elsewhere.conf"));
    QVERIFY(Write(target, "[view]\nloopPlayback=true\n"));
    QVERIFY(QFile::link(target, m_path));
    {
        Start start;
        auto *pLoop = start.window.findChild<QAction *>(QStringLiteral("loopPlaybackAction"));
        QVERIFY(pLoop);
        QVERIFY(pLoop->isChecked());
        start.window.show();
        QVERIFY(start.window.close());
    }
    QCOMPARE(TypeAt(m_path), mode_t(S_IFLNK));
    // The saved geometry landed in the target while m_path is still a link, so the save wrote
    // through it.
    QVERIFY(Read(target).contains("geometry="));

    // A link to nothing yet: the settings make the file it names.
    QVERIFY(QFile::remove(target));
    {
        Start start;
        start.window.show();
        QVERIFY(start.window.close());
    }
    QCOMPARE(TypeAt(m_path), mode_t(S_IFLNK));
    QCOMPARE(TypeAt(target), mode_t(S_IFREG));
    QFile::remove(target);
}

void TestHostSettings::savedLayoutRoundTripsAndMutatedCopiesFallBackToTheDefaults()
{
    const QString geometryKey = QLatin1String(roamhost::settings::kWindowGeometry);
    const QString stateKey = QLatin1String(roamhost::settings::kWindowState);
    {
        // A real window's layout: resized, the inspector closed.
        Start start;
        // Neither value is the default: the window would start at 1200 by 800 with the inspector
        // open, so a restored layout can be told from a dropped one.
        start.window.resize(900, 640);
        start.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&start.window));
        Inspector(start.window)->close();
        QVERIFY(start.window.close());
    }
    QByteArray geometry;
    QByteArray state;
    {
        QSettings saved(m_path, QSettings::IniFormat);
        geometry = saved.value(geometryKey).toByteArray();
        state = saved.value(stateKey).toByteArray();
    }
    QVERIFY(roamhost::layout::Unwrap(roamhost::layout::Kind::Geometry, geometry));
    QVERIFY(roamhost::layout::Unwrap(roamhost::layout::Kind::State, state));
    // Writes the two values and starts a window on them. The inner block ends the QSettings
    // object, which flushes it to the file before the new window reads.
    const auto restart = [&](const QByteArray &geometryValue, const QByteArray &stateValue) {
        {
            QSettings settings(m_path, QSettings::IniFormat);
            settings.setValue(geometryKey, geometryValue);
            settings.setValue(stateKey, stateValue);
        }
        return std::make_unique<Start>();
    };
    {
        auto pStart = restart(geometry, state);
        QCOMPARE(pStart->window.size(), QSize(900, 640));
        QVERIFY(Inspector(pStart->window)->isHidden());
        QVERIFY(!pStart->window.statusBar()->currentMessage().contains(QLatin1String(kDropped)));
    }

    // Byte-mutated copies, and what an older program or another one might have left.
    QRandomGenerator random(25);
    // Changes one to four bytes of a copy. XOR with 1 to 255 never leaves the byte as it was at
    // that step, as with 0x41 and 0x01 giving 0x40. The fixed seed gives the same copies on each
    // run.
    const auto mutate = [&random](QByteArray value) {
        const int count = 1 + int(random.bounded(4));
        for (int i = 0; i < count; ++i) {
            const int at = int(random.bounded(value.size()));
            value[at] = char(value.at(at) ^ char(1 + random.bounded(255)));
        }
        return value;
    };
    std::vector<std::pair<QByteArray, QByteArray>> copies;
    for (int i = 0; i < 200; ++i) {
        copies.emplace_back(mutate(geometry), state);
        copies.emplace_back(geometry, mutate(state));
    }
    // The content without its wrapper. The result can be dereferenced here because the same values
    // passed Unwrap() above.
    const QByteArray rawGeometry =
        *roamhost::layout::Unwrap(roamhost::layout::Kind::Geometry, geometry);
    const QByteArray rawState = *roamhost::layout::Unwrap(roamhost::layout::Kind::State, state);
    copies.emplace_back(rawGeometry, state);
    copies.emplace_back(geometry, rawState);
    copies.emplace_back(geometry.left(geometry.size() / 2), state);
    copies.emplace_back(geometry, state.left(state.size() - 1));
    copies.emplace_back(state, geometry); // each in the other's place
    for (const auto &[geometryValue, stateValue] : copies) {
        auto pStart = restart(geometryValue, stateValue);
        HostWindow &window = pStart->window;
        // Each half is judged alone: a damaged geometry gives 1200 by 800 while an intact state
        // still hides the inspector, and the other way round. The swapped pair loses both.
        const bool geometryDropped = geometryValue != geometry;
        const bool stateDropped = stateValue != state;
        QCOMPARE(window.size(), geometryDropped ? QSize(1200, 800) : QSize(900, 640));
        QCOMPARE(Inspector(window)->isHidden(), !stateDropped);
        QVERIFY2(window.statusBar()->currentMessage().startsWith(QLatin1String(kDropped)),
                 qPrintable(window.statusBar()->currentMessage()));
    }
}

void TestHostSettings::anOversizedFileIsNotReadNorWrittenOver()
{
    QByteArray bytes = "[view]\nloopPlayback=true\n";
    // The filling alone is as long as the limit, so the 25 bytes in front take the file over it.
    // They hold a valid setting, which would show if the beginning were used.
    bytes += QByteArray(int(roamhost::SettingsFile::kMaxSize), '#');
    QVERIFY(Write(m_path, bytes));
    {
        Start start;
        QVERIFY2(start.window.statusBar()->currentMessage().contains(QStringLiteral("larger than")),
                 qPrintable(start.window.statusBar()->currentMessage()));
        QVERIFY(
            !start.window.findChild<QAction *>(QStringLiteral("loopPlaybackAction"))->isChecked());
        start.window.show();
        QVERIFY(start.window.close());
    }
    QCOMPARE(Read(m_path), bytes);
}

// Qt reads "@Variant(…)" through QDataStream into whatever type and size the bytes say; none of
// the host's settings is written so.
void TestHostSettings::variantValuesAreNotRead()
{
    {
        QSettings settings(m_path, QSettings::IniFormat);
        // A QPointF has no text form of its own in an INI file, so QSettings writes it as
        // @Variant; the check below makes sure of that.
        settings.setValue(QStringLiteral("view/loopPlayback"), QVariant(QPointF(1, 2)));
        settings.setValue(QStringLiteral("view/speedStrip"), true);
    }
    QVERIFY(Read(m_path).contains("@Variant("));
    {
        Start start;
        QVERIFY(start.window.findChild<QAction *>(QStringLiteral("speedStripAction"))->isChecked());
        start.window.show();
        QVERIFY(start.window.close());
    }
    // Saving on close has taken the refused value out of the file and kept the other.
    QVERIFY(!Read(m_path).contains("@Variant("));
    QVERIFY(Read(m_path).contains("speedStrip=true"));
}

QTEST_MAIN(TestHostSettings)
#include "tst_hostsettings.moc"
