// SPDX-License-Identifier: BSD-3-Clause
#include "TestSupportWindows.h"

#include <QuiloRoam/RoamSchemeManager.h>
#include <pelta/DebugMessageMgr.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#endif

using quilo::CameraPositionParam;
using quilo::CRoamScheme;
using quilo::CRoamSchemeManager;
using quilo::KeyframeAttributes;
using quilo::KeyframeInterpolation;
using quilo::KeyframeRecord;
using SchemeList = std::vector<std::shared_ptr<CRoamScheme>>;

// QTest keeps test table cells in a QVariant, so every type given to addColumn and QFETCH needs a
// metatype. The declarations stand at global scope because Q_DECLARE_METATYPE specialises a
// template of Qt's. They also cover StoreEdit and StoreWrite below, which are only aliases of
// these two function types.
Q_DECLARE_METATYPE(std::function<void(CRoamSchemeManager &)>)
Q_DECLARE_METATYPE(std::function<bool(CRoamSchemeManager &)>)
Q_DECLARE_METATYPE(quilo::KeyframeAttributes)
// Puts a file, folder, pipe or link at a path; whether it could.
using PathMaker = std::function<bool(const QString &path)>;
// Turns a save fault on for a folder and a file in it; how to undo it, or empty to skip.
using SaveFault = std::function<std::function<void()>(const QString &folder, const QString &file)>;
// PathMaker takes a path and StoreWrite takes a store, so although both return bool they are
// different function types and each needs its own declaration.
Q_DECLARE_METATYPE(PathMaker)
Q_DECLARE_METATYPE(SaveFault)

namespace {

using StoreEdit = std::function<void(CRoamSchemeManager &)>;
// A write through the store's own interface; its result.
using StoreWrite = std::function<bool(CRoamSchemeManager &)>;

// Ends right where the reason begins, so a test can check it with startsWith and then look for the
// reason in the rest, or append a full reason and compare the whole text.
const QString kLoadFailurePrefix = QStringLiteral("Cannot load roam schemes from \"%1\": ");
// %1 the file, %2 the reason.
const QString kSaveFailure = QStringLiteral("Cannot save roam schemes to \"%1\": %2");

// Setting the path neither reads nor creates the file and leaves the revision at 0, so tests call
// Load or Save themselves. This lets a test put schemes into the store first and then see what
// Load does with them.
std::unique_ptr<CRoamSchemeManager> StoreAt(const QString &path)
{
    auto pStore = std::make_unique<CRoamSchemeManager>();
    pStore->SetFilePath(path);
    return pStore;
}

// Items appends to the vector it is given, so a new one is used for each call. The result shares
// the scheme objects with the store: a change made through an element is a change of the held
// scheme.
SchemeList ItemsOf(const CRoamSchemeManager &store)
{
    SchemeList schemes;
    store.Items(schemes);
    return schemes;
}

// The order of the list is the store's own order, which is also the order of the schemes in the
// saved document. Comparing two such lists therefore checks names, count and order at once.
QStringList NamesOf(const CRoamSchemeManager &store)
{
    QStringList names;
    for (const auto &pScheme : ItemsOf(store))
        names << pScheme->GetName();
    return names;
}

// Opened without the Text flag, so the bytes go to the file untranslated and byte comparisons and
// offsets hold on each platform. An existing file is cut to nothing first. A short write counts as
// failure.
bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty array as an empty file. Where the difference
// matters, ask QFileInfo::exists as well, or make sure that the expected bytes are not empty.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Saves store to path, applies edit and checks that the next save is refused for
// problem and leaves the saved file as it was.
void VerifyEditRefusedOnSave(CRoamSchemeManager &store, const QString &path, const StoreEdit &edit,
                             const QString &problem)
{
    // The store has to be valid before the edit, since this save supplies the bytes that must
    // survive. A failed QVERIFY or QCOMPARE returns from this helper alone and not from the test
    // that called it, so the callers make the call their last statement.
    QVERIFY(store.Save());
    const QByteArray previous = ReadBytes(path);

    edit(store);
    // Capturing starts after the edit, so the list holds what Save posts and nothing the edit
    // itself may have caused. Comparing the whole list also fails the test when a refusal is
    // reported twice.
    pelta::DebugWarningCapture warnings;
    QVERIFY(!store.Save());
    QCOMPARE(warnings.Texts(), QStringList{kSaveFailure.arg(path, problem)});
    QCOMPARE(ReadBytes(path), previous);
}

// The up vector is fixed at (0, 0, 1). A test that needs another one, such as the row with a NaN
// up component, fills a CameraPositionParam by hand.
CameraPositionParam Camera(double eyeX, double eyeY, double eyeZ, double targetX, double targetY,
                           double targetZ)
{
    return {{eyeX, eyeY, eyeZ}, {targetX, targetY, targetZ}, {0.0, 0.0, 1.0}};
}

// Seventeen significant digits tell any two different doubles apart, so a failure message shows a
// difference in the last bit: the neighbour above 1.0 prints as 1.0000000000000002 and not as 1.
// The price is that 0.1 prints as 0.10000000000000001.
QString Exact(double value)
{
    return QString::number(value, 'g', 17);
}

QString Describe(const pelta::Vector3d &v)
{
    return QStringLiteral("(%1, %2, %3)").arg(Exact(v.x), Exact(v.y), Exact(v.z));
}

// Meant for failure messages and for Snapshot, which compares stores as text. It relies on Exact
// for each component, so rounding here would make different cameras look the same in a snapshot.
QString Describe(const CameraPositionParam &camera)
{
    return QStringLiteral("eye %1 target %2 up %3")
        .arg(Describe(camera.eye), Describe(camera.target), Describe(camera.up));
}

// The first difference between two keyframe maps, or an empty string when they are equal.
QString KeyframeDifference(const std::map<double, CameraPositionParam> &expected,
                           const std::map<double, CameraPositionParam> &actual)
{
    // The sizes are compared first because the loop below walks the second map with a bare
    // iterator. With equal sizes it cannot run past the end.
    if (expected.size() != actual.size())
        return QStringLiteral("%1 keyframes, expected %2").arg(actual.size()).arg(expected.size());
    auto itActual = actual.begin();
    for (const auto &keyframe : expected) {
        // Times and cameras are compared with the plain operators and no tolerance, since saving
        // and loading has to give back the same doubles. A NaN would be reported as a difference
        // even against itself, because it is unequal to everything.
        if (itActual->first != keyframe.first)
            return QStringLiteral("time %1, expected %2")
                .arg(Exact(itActual->first), Exact(keyframe.first));
        if (itActual->second != keyframe.second) {
            return QStringLiteral("at %1: %2, expected %3")
                .arg(Exact(keyframe.first), Describe(itActual->second), Describe(keyframe.second));
        }
        ++itActual;
    }
    return QString();
}

// The first scheme whose keyframes differ between two stores with the same names, or an
// empty string when every scheme holds the same keyframes.
QString SchemesDifference(const CRoamSchemeManager &expectedStore,
                          const CRoamSchemeManager &actualStore)
{
    const SchemeList expected = ItemsOf(expectedStore);
    const SchemeList actual = ItemsOf(actualStore);
    // Stops at the end of the shorter list, so a missing scheme at the end goes unnoticed here.
    // The callers compare NamesOf for both stores first, which settles the count and pairs the
    // schemes up by position.
    for (size_t n = 0; n < expected.size() && n < actual.size(); ++n) {
        const QString difference =
            KeyframeDifference(expected[n]->GetSchemeData(), actual[n]->GetSchemeData());
        if (!difference.isEmpty())
            return QStringLiteral("scheme %1: %2").arg(expected[n]->GetName(), difference);
    }
    return QString();
}

// Schemes enough for a save to spread its work over threads, each with full-precision
// cameras and a few extreme values, named "方案0", "方案1", ...
std::unique_ptr<CRoamSchemeManager> LargeStoreAt(const QString &path)
{
    // Gives 40 schemes of 251 keyframes each, 10,040 in all: 250 from the inner loop and one of
    // extreme values. Other tests rely on these numbers and on scheme n having the index n, so a
    // change here moves the keyframe positions they expect.
    constexpr int kSchemeCount = 40;
    constexpr int kKeyframeCount = 250;
    auto pStore = StoreAt(path);
    for (int nScheme = 0; nScheme < kSchemeCount; ++nScheme) {
        auto pScheme = pStore->Create(QStringLiteral("方案%1").arg(nScheme));
        std::map<double, CameraPositionParam> data;
        for (int nKeyframe = 0; nKeyframe < kKeyframeCount; ++nKeyframe) {
            // The factors have long binary fractions, so most coordinates need many digits in the
            // file. The offset of 250 per scheme gives each scheme its own cameras, and a mix-up
            // between schemes shows as a difference.
            const double along = nKeyframe * 12.3456789012345 + nScheme * 250.0;
            // The 1e-9 per scheme makes the times of two schemes differ in a far digit: keyframe 1
            // is at 0.04 s in scheme 0 and at 0.04 + 3e-9 s in scheme 3. A writer that rounds its
            // times would lose that.
            data.emplace(nKeyframe * 0.04 + nScheme * 1e-9,
                         Camera(500000.0 + along, 3400000.0 + std::sin(along * 0.001) * 80.0,
                                150.0 + std::cos(nKeyframe * 0.01) * 6.0, 1.0 / (nKeyframe + 3.0),
                                -nScheme / 7.0, 0.1 * nKeyframe));
        }
        // Sorts last in its scheme, since the regular times end at 249 * 0.04 = 9.96 s. It holds
        // the largest double, the smallest negative one, an integer above 2^53, a negative zero, a
        // number commonly written with an exponent and the neighbour of 1.
        data.emplace(1e6 + nScheme, Camera(DBL_MAX, -5e-324, 9007199254740994.0, -0.0, 1e21,
                                           std::nextafter(1.0, 2.0)));
        pScheme->SetSchemeData(data);
    }
    return pStore;
}

// A document with the current header around the given scheme entries.
QByteArray Document(const QByteArray &schemes)
{
    // The entries go in as raw text and nothing is checked or escaped, which lets the tests build
    // documents that are wrong in exactly one place. Several schemes are joined by the caller with
    // commas.
    return R"({"format": "QuiloRoamSchemes", "version": 1, "schemes": [)" + schemes + "]}";
}

// A scheme entry whose keyframes are the given entries.
QByteArray Scheme(const QByteArray &name, const QByteArray &keyframes)
{
    return R"({"name": ")" + name + R"(", "keyframes": [)" + keyframes + "]}";
}

// A keyframe entry with the given time text and a valid camera.
QByteArray Keyframe(const QByteArray &time)
{
    // The time is text and not a number so that a row can pass what a double could not express:
    // NaN, null, 1e999, a quoted "1.0", or the same value spelled as 1.50 and 15e-1.
    return R"({"time": )" + time
           + R"(, "camera": {"eye": [0, -50, 12], "target": [0, 0, 0], "up": [0, 0, 1]}})";
}

// A keyframe entry at time 0 with the given camera text.
QByteArray KeyframeWithCamera(const QByteArray &camera)
{
    // The time is fixed at 0, so two of these in one scheme would be refused for their equal times
    // before anything about the second camera is reported.
    return R"({"time": 0, "camera": )" + camera + "}";
}

#ifdef Q_OS_UNIX
// Caps the size of files this process writes, as a full disk would, for one scope.
class ScopedFileSizeLimit
{
public:
    // Going over the limit raises SIGXFSZ, whose default action ends the process. It is ignored
    // before the limit is set, so that a write fails with EFBIG instead. The limit holds for the
    // whole process, a test log written to a file included, so keep the scope down to the save.
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        // Only the soft limit is lowered. A process may raise its soft limit again up to the hard
        // one without privileges, so the destructor can put it back; a lowered hard limit could
        // not be undone by an ordinary user.
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit goes back before the signal handler does. The other way round, a write in between
    // could end the process.
    ~ScopedFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    // False when the system refused the limit. A test has to ask, since without the limit the save
    // would succeed and the test would blame the store.
    bool IsActive() const { return m_active; }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_active = false;
};
#endif

} // namespace

// QTest runs the private slots in the order of their declaration, and a slot with a twin ending in
// _data once for each row of that table. The class has no fields: each test builds its own store,
// and its own temporary folder where files are involved, so tests do not depend on each other. The
// usual course is to fill a store, start a warning capture, act, compare the full list of
// warnings, and then read the result back through a second store on the same path.
class TestSchemeStore : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void savedSchemesLoadIntoAFreshStoreExactly();
    void savedDocumentNamesItsFormatAndListsSchemesInOrder();
    void emptyStoreSavesAndLoadsBackEmpty();
    void missingFileLoadsAsAnEmptyStore();
    void loadWithoutAFilePathKeepsTheSchemesInMemory();

    void loadRejectsAFaultyDocumentAndNamesTheFirstProblem_data();
    void loadRejectsAFaultyDocumentAndNamesTheFirstProblem();
    void loadWarningGivesTheFileAndTheProblemInOneSentence();

    void saveAfterAFailedLoadKeepsTheUnreadableFileUnderABackupName();
    void backupNameIsNumberedWhenTheFirstIsTaken();
    void backupIsMadeOnlyOnceAfterAFailedLoad();
    void failedLoadStillProtectsItsFileAfterAnotherFileLoaded();

    void saveWithoutAFilePathFails();
    void saveIntoAMissingFolderFailsWithQtsReason();
    void saveThatFailsWhileWritingLeavesThePreviousFileByteIdentical_data();
    void saveThatFailsWhileWritingLeavesThePreviousFileByteIdentical();
    void saveRefusesValuesThatCouldNotBeLoadedBack_data();
    void saveRefusesValuesThatCouldNotBeLoadedBack();

    void createWithoutANameTakesTheSmallestUnusedDefaultName();
    void createWithATakenNameGivesNull();
    void namesMatchExactlyAndCaseSensitively();
    void itemsAppendsToTheGivenVectorAndReturnsHowManyItAppended();

    void largeDocumentLoadsCompletely();
    void largeStoreSavesAndLoadsBackExactly();
    void largeStoreSaveNamesTheFirstRefusedValueInDocumentOrder_data();
    void largeStoreSaveNamesTheFirstRefusedValueInDocumentOrder();
    void sampleDocumentIsAValidStore();

    void keyframeWritesChangeExactlyTheirKeyframe();
    void insertPutsTheSchemeAtItsPositionAndIndexOfFindsIt();
    void refusedWriteWarnsAndChangesNothing_data();
    void refusedWriteWarnsAndChangesNothing();
    void revisionAdvancesWithEveryChange_data();
    void revisionAdvancesWithEveryChange();
    void writesThatChangeNothingKeepTheRevision_data();
    void writesThatChangeNothingKeepTheRevision();
    void schemeLeftByItsStoreNoLongerReportsToIt();
    void listenersHearEveryChangeOnceTheStoreIsConsistent_data();
    void listenersHearEveryChangeOnceTheStoreIsConsistent();
    void listenerHandleEndsTheCallsAndMayOutliveTheStore();
    void failureReasonIsTheWarningAfterTheFileName_data();
    void failureReasonIsTheWarningAfterTheFileName();
    void saveAndLoadClearTheModifiedMark();
    void failedSaveKeepsTheModifiedMark();
    void storeSavedAfterEditsReloadsIdentically();

    void namesUtf8CannotCarrySaveAndLoadBackExactly();
    void loadedLoneSurrogatesAreSavedAsTheEscapesTheyCameFrom();
    void saveRefusesADocumentLargerThanLoadReads();
    void saveOfANameBeyondIntSizesFailsCleanly();
    void loadRefusesWhatIsNoRegularFileWithoutBlocking_data();
    void loadRefusesWhatIsNoRegularFileWithoutBlocking();
    void loadRefusesAFileOver256MiBBeforeReadingIt();
    void foreignMembersSurviveLoadAndSaveByteForByte();
    void foreignKeyframeMembersFollowTheirKeyframe();
    void keyframeAttributesSaveBesideTheCameraOnlyWhenNotTheDefaults_data();
    void keyframeAttributesSaveBesideTheCameraOnlyWhenNotTheDefaults();
    void fileWithoutAttributesStaysByteIdenticalOnSave();
    void keyframeAttributesFollowTheirKeyframe();
    void longSchemeLoadsAndRefusesAsAShortOneDoes_data();
    void longSchemeLoadsAndRefusesAsAShortOneDoes();
    void keyframeExtrasTravelWithTheirKeyframeThroughEveryEdit_data();
    void keyframeExtrasTravelWithTheirKeyframeThroughEveryEdit();
    void documentMembersAreSetBesideForeignOnesAndLoadBack();
    void documentMembersTheStoreWritesCannotBeSet_data();
    void documentMembersTheStoreWritesCannotBeSet();
    void loadRefusesADuplicatedKey_data();
    void loadRefusesADuplicatedKey();
    void saveThroughALinkKeepsTheLink();
    void danglingLinkLoadsEmptyAndSaveWritesItsTarget();
    void saveFaultLeavesThePreviousFileByteIdentical_data();
    void saveFaultLeavesThePreviousFileByteIdentical();
    void saveOntoAFullDiskLeavesThePreviousFileByteIdentical();
};

// QTest calls this slot by its name after each test function and after each row of a table, so a
// failure here is reported for the test that has just run.
void TestSchemeStore::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

// The full round trip: whatever doubles and names go in have to come out of a second store bit for
// bit. The second store shares nothing with the first but the file, so values that survive only in
// memory cannot hide a loss.
void TestSchemeStore::savedSchemesLoadIntoAFreshStoreExactly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("schemes.json"));

    auto pStore = StoreAt(path);
    // Not in alphabetical order, so that the order has to be kept, not rebuilt.
    auto pMain = pStore->Create(QStringLiteral("主线漫游"));
    auto pRamp = pStore->Create(QStringLiteral("匝道A漫游"));
    auto pEmpty = pStore->Create(QStringLiteral("空方案"));
    // Each part needs different care in a JSON string: the quote and the backslash, the short
    // escapes for tab and newline, a control character without a short escape, and a character
    // outside the basic plane that QString holds as two code units.
    auto pOdd = pStore->Create(QStringLiteral("Odd \"name\" \\ with\ttab,\nnewline, \x01 and 🚗"));
    QVERIFY(pMain && pRamp && pEmpty && pOdd);

    pMain->SetKeyframe(0.0, Camera(0.0, -50.0, 12.0, 0.0, 0.0, 0.0));
    pMain->SetKeyframe(0.1, Camera(0.1, 0.2, 0.3, 1.0 / 3.0, 2.0 / 3.0, -1e-7));
    // These digits are all needed: a writer that stops at 15 significant digits would give the
    // keyframe another time, and the map another key.
    pMain->SetKeyframe(12.345678901234567,
                       Camera(3520.125, -1280.0625, 45.5, 3600.0, -1290.0, 40.0));
    // The limits of the type: the largest magnitudes of both signs, the smallest normal number and
    // the smallest subnormal ones. A reader that overflows or flushes tiny values to zero shows up
    // here.
    pMain->SetKeyframe(39.99, Camera(DBL_MAX, -DBL_MAX, DBL_MIN, 5e-324, -5e-324, 1e-300));
    // A time just above zero is valid. It must come back as 1e-300 and not as 0, which a writer
    // with fixed decimals would produce.
    pRamp->SetKeyframe(1e-300,
                       Camera(9007199254740994.0, 1e21, -1e22, 123456789.12345679, 0.0, 0.0));
    pRamp->SetKeyframe(86399.99, Camera(1.0, 2.0, 3.0, 4.0, 5.0, 6.0));
    pOdd->SetKeyframe(
        7.0, Camera(std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0), 0.5, 0.0, 0.0, 0.0));

    // One capture spans the save and the load below, so the second comparison with an empty list
    // covers both.
    pelta::DebugWarningCapture warnings;
    QVERIFY(pStore->Save());
    QCOMPARE(warnings.Texts(), QStringList());

    auto pFresh = StoreAt(path);
    QVERIFY(pFresh->Load());
    QCOMPARE(warnings.Texts(), QStringList());
    // Names first: SchemesDifference pairs the schemes by position and compares only as many as
    // both stores have.
    QCOMPARE(NamesOf(*pFresh), NamesOf(*pStore));
    const QString difference = SchemesDifference(*pStore, *pFresh);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// The other round-trip tests would also pass if reader and writer shared a mistake. Here Qt's
// parser reads the file, so member names and nesting are pinned for programs other than this one.
void TestSchemeStore::savedDocumentNamesItsFormatAndListsSchemesInOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    auto pStore = StoreAt(path);
    pStore->Create(QStringLiteral("桥梁俯瞰"))
        ->SetKeyframe(2.5, Camera(10.0, 20.0, 30.0, 1.0, 2.0, 3.0));
    pStore->Create(QStringLiteral("隧道入口"));
    QVERIFY(pStore->Save());

    // Another reader of the file sees the documented layout.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(ReadBytes(path), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject root = document.object();
    QCOMPARE(root.value(QLatin1String("format")).toString(), QStringLiteral("QuiloRoamSchemes"));
    QCOMPARE(root.value(QLatin1String("version")).toInt(), 1);
    const QJsonArray schemes = root.value(QLatin1String("schemes")).toArray();
    QCOMPARE(schemes.size(), 2);
    QCOMPARE(schemes.at(0).toObject().value(QLatin1String("name")).toString(),
             QStringLiteral("桥梁俯瞰"));
    QCOMPARE(schemes.at(1).toObject().value(QLatin1String("name")).toString(),
             QStringLiteral("隧道入口"));
    // A scheme without keyframes still gets the member, as an empty array. Leaving it out would
    // make a file that Load refuses with "keyframes is missing".
    QCOMPARE(schemes.at(1).toObject().value(QLatin1String("keyframes")).toArray().size(), 0);

    const QJsonObject keyframe =
        schemes.at(0).toObject().value(QLatin1String("keyframes")).toArray().at(0).toObject();
    // Compared with == because QCOMPARE allows doubles a small relative difference. 2.5 has an
    // exact binary form, so nothing less than equality is expected.
    QVERIFY(keyframe.value(QLatin1String("time")).toDouble() == 2.5);
    const QJsonObject camera = keyframe.value(QLatin1String("camera")).toObject();
    QCOMPARE(camera.value(QLatin1String("eye")).toArray(), QJsonArray({10, 20, 30}));
    QCOMPARE(camera.value(QLatin1String("target")).toArray(), QJsonArray({1, 2, 3}));
    QCOMPARE(camera.value(QLatin1String("up")).toArray(), QJsonArray({0, 0, 1}));
}

// An empty store writes a complete document with an empty list, and that document is valid input.
// The scheme created before the load shows that Load replaces what the store holds and does not
// add to it.
void TestSchemeStore::emptyStoreSavesAndLoadsBackEmpty()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    QVERIFY(StoreAt(path)->Save());

    auto pFresh = StoreAt(path);
    pFresh->Create(QStringLiteral("before load"));
    QVERIFY(pFresh->Load());
    QCOMPARE(NamesOf(*pFresh), QStringList());
}

// A file that does not exist is the state before the first save and no failure: Load gives true,
// posts nothing and empties the store. The last check makes sure that loading did not create the
// file on the way.
void TestSchemeStore::missingFileLoadsAsAnEmptyStore()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("never-saved.json"));
    auto pStore = StoreAt(path);
    pStore->Create(QStringLiteral("before load"));

    pelta::DebugWarningCapture warnings;
    QVERIFY(pStore->Load());
    QCOMPARE(NamesOf(*pStore), QStringList());
    QCOMPARE(warnings.Texts(), QStringList());
    QVERIFY(!QFileInfo::exists(path));
}

// Without a path there is nothing to read and nothing to replace, so Load succeeds and leaves the
// schemes alone. This differs from a path to a missing file, which empties the store, and from
// Save, which fails without a path.
void TestSchemeStore::loadWithoutAFilePathKeepsTheSchemesInMemory()
{
    CRoamSchemeManager store;
    store.Create(QStringLiteral("主线漫游"))->SetKeyframe(1.0, CameraPositionParam());

    pelta::DebugWarningCapture warnings;
    QVERIFY(store.Load());
    QCOMPARE(NamesOf(store), QStringList{QStringLiteral("主线漫游")});
    QCOMPARE(store.Item(QStringLiteral("主线漫游"))->GetSchemeData().size(), size_t(1));
    QCOMPARE(warnings.Texts(), QStringList());
}

// The rows follow the document from the outside in: the JSON text, the header, the schemes, their
// keyframes, the cameras and the optional members. The expected text needs only to be contained in
// the warning, so some rows leave the byte offset open.
void TestSchemeStore::loadRejectsAFaultyDocumentAndNamesTheFirstProblem_data()
{
    QTest::addColumn<QByteArray>("content"); // the whole file
    QTest::addColumn<QString>("problem");    // expected in the warning after the file name

    const QByteArray good = Keyframe("0");

    QTest::newRow("plain text") << QByteArray("roam schemes")
                                << "not valid JSON (illegal value at offset 1)";
    QTest::newRow("empty file") << QByteArray() << "not valid JSON";
    QTest::newRow("truncated document")
        << QByteArray(R"({"format": "QuiloRoamSchemes", "version": 1, "schemes": [)")
        << "not valid JSON";
    // The expected text stops before the offset, and its bracket stays open on purpose, because
    // the match is on a part of the warning. These three rows fail in the JSON parser, so the
    // reason has no path such as schemes[0].
    QTest::newRow("NaN literal as a time")
        << Document(Scheme("A", Keyframe("NaN"))) << "not valid JSON (illegal number";
    QTest::newRow("time too large for a double")
        << Document(Scheme("A", Keyframe("1e999"))) << "not valid JSON (illegal number";
    QTest::newRow("component too large for a double") << Document(Scheme(
        "A",
        KeyframeWithCamera(R"({"eye": [-1e999, 0, 0], "target": [0, 0, 0], "up": [0, 0, 1]})")))
                                                      << "not valid JSON (illegal number";
    // The 5000 nested arrays sit in a member the store does not know and would otherwise keep. The
    // header and the list of schemes are valid, so the depth alone is what gets the document
    // refused.
    QTest::newRow("nested deeper than the parser allows")
        << QByteArray(R"({"format": "QuiloRoamSchemes", "version": 1, "schemes": [], "x": )"
                      + QByteArray(5000, '[') + QByteArray(5000, ']') + "}")
        << "not valid JSON (too deeply nested document";
    QTest::newRow("top level is an array")
        << QByteArray("[]") << "the document is not a JSON object";

    QTest::newRow("format missing")
        << QByteArray(R"({"version": 1, "schemes": []})") << "format is missing";
    QTest::newRow("format is a number")
        << QByteArray(R"({"format": 7, "version": 1, "schemes": []})") << "format is not a string";
    QTest::newRow("another format")
        << QByteArray(R"({"format": "RoadSchemes", "version": 1, "schemes": []})")
        << R"(format is "RoadSchemes", expected "QuiloRoamSchemes")";
    QTest::newRow("version missing")
        << QByteArray(R"({"format": "QuiloRoamSchemes", "schemes": []})") << "version is missing";
    QTest::newRow("version as text")
        << QByteArray(R"({"format": "QuiloRoamSchemes", "version": "1", "schemes": []})")
        << "version is not a number";
    // Version numbers start at 1 and are whole, so 0 and 1.5 are refused as no version at all.
    // Version 2 is a proper number and gets a message of its own, which tells the user that the
    // file is newer than the program.
    QTest::newRow("version zero") << QByteArray(
        R"({"format": "QuiloRoamSchemes", "version": 0, "schemes": []})")
                                  << "version 0 is not a version number";
    QTest::newRow("fractional version")
        << QByteArray(R"({"format": "QuiloRoamSchemes", "version": 1.5, "schemes": []})")
        << "version 1.5 is not a version number";
    QTest::newRow("newer version")
        << QByteArray(R"({"format": "QuiloRoamSchemes", "version": 2, "schemes": []})")
        << "version 2 is newer than this program reads (1)";
    QTest::newRow("schemes missing")
        << QByteArray(R"({"format": "QuiloRoamSchemes", "version": 1})") << "schemes is missing";
    QTest::newRow("schemes is an object")
        << QByteArray(R"({"format": "QuiloRoamSchemes", "version": 1, "schemes": {}})")
        << "schemes is not an array";

    // The first scheme is valid, so the index in the message has to come from the faulty entry. An
    // index fixed at 0 would pass many of the other rows.
    QTest::newRow("scheme is a string")
        << Document(Scheme("A", good) + R"(, "B")") << "schemes[1] is not an object";
    QTest::newRow("name missing") << Document(R"({"keyframes": []})")
                                  << "schemes[0].name is missing";
    QTest::newRow("name is a number")
        << Document(R"({"name": 3, "keyframes": []})") << "schemes[0].name is not a string";
    QTest::newRow("empty name") << Document(Scheme("A", good) + "," + Scheme("", good))
                                << "schemes[1].name is empty";
    // The message gives both positions, the repeated one and the first holder of the name. A valid
    // scheme between them keeps the two indexes from being neighbours.
    QTest::newRow("duplicate name")
        << Document(Scheme("主线漫游", good) + "," + Scheme("B", good) + ","
                    + Scheme("主线漫游", good))
        << R"(schemes[2].name "主线漫游" is also the name of schemes[0])";
    // The document has to fail for this table, so a third scheme with an empty name is added.
    // Being refused for schemes[2] shows that "a" and "A" got past the check for duplicates.
    QTest::newRow("names differing only in case are not duplicates")
        << Document(Scheme("a", good) + "," + Scheme("A", good) + "," + Scheme("", good))
        << "schemes[2].name is empty";
    QTest::newRow("keyframes missing")
        << Document(R"({"name": "A"})") << "schemes[0].keyframes is missing";
    QTest::newRow("keyframes is an object")
        << Document(R"({"name": "A", "keyframes": {}})") << "schemes[0].keyframes is not an array";

    QTest::newRow("keyframe is a number")
        << Document(Scheme("A", good + ", 5")) << "schemes[0].keyframes[1] is not an object";
    QTest::newRow("time missing") << Document(
        Scheme("A", R"({"camera": {"eye": [0, 0, 0], "target": [0, 0, 0], "up": [0, 0, 1]}})"))
                                  << "schemes[0].keyframes[0].time is missing";
    QTest::newRow("time as text") << Document(Scheme("A", Keyframe(R"("1.0")")))
                                  << "schemes[0].keyframes[0].time is not a number";
    QTest::newRow("time is null") << Document(Scheme("A", Keyframe("null")))
                                  << "schemes[0].keyframes[0].time is not a number";
    // The message counts schemes from 0, so the third one is schemes[2]. Zero itself is a valid
    // time, as the good keyframes in the same row show.
    QTest::newRow("negative time in the third scheme")
        << Document(Scheme("A", good) + "," + Scheme("B", good) + ","
                    + Scheme("C", Keyframe("-0.2")))
        << "schemes[2].keyframes[0].time is negative";
    QTest::newRow("duplicate time")
        << Document(Scheme("A", Keyframe("1.5") + "," + Keyframe("2") + "," + Keyframe("1.5")))
        << "schemes[0].keyframes[2].time 1.5 is also the time of schemes[0].keyframes[0]";
    // Times are compared as numbers after parsing: 1.50 and 15e-1 are both 1.5. The message shows
    // the value and not either spelling, and its position is that of the second one, keyframes[2].
    QTest::newRow("duplicate time written differently")
        << Document(Scheme("A", Keyframe("3") + "," + Keyframe("1.50") + "," + Keyframe("15e-1")))
        << "schemes[0].keyframes[2].time 1.5 is also the time of schemes[0].keyframes[1]";

    QTest::newRow("camera missing")
        << Document(Scheme("A", R"({"time": 0})")) << "schemes[0].keyframes[0].camera is missing";
    QTest::newRow("camera is an array") << Document(Scheme("A", KeyframeWithCamera("[]")))
                                        << "schemes[0].keyframes[0].camera is not an object";
    QTest::newRow("eye missing") << Document(
        Scheme("A", KeyframeWithCamera(R"({"target": [0, 0, 0], "up": [0, 0, 1]})")))
                                 << "schemes[0].keyframes[0].camera.eye is missing";
    QTest::newRow("target is a number") << Document(
        Scheme("A", KeyframeWithCamera(R"({"eye": [0, 0, 0], "target": 5, "up": [0, 0, 1]})")))
                                        << "schemes[0].keyframes[0].camera.target is not an array";
    QTest::newRow("up with two components")
        << Document(Scheme(
               "A", KeyframeWithCamera(R"({"eye": [0, 0, 0], "target": [0, 0, 0], "up": [0, 1]})")))
        << "schemes[0].keyframes[0].camera.up has 2 components, expected 3";
    // The faulty component is in the middle, so the message must carry its index, eye[1], and a
    // number in quotes must not be converted silently.
    QTest::newRow("eye component as text")
        << Document(Scheme(
               "A",
               KeyframeWithCamera(R"({"eye": [0, "1", 0], "target": [0, 0, 0], "up": [0, 0, 1]})")))
        << "schemes[0].keyframes[0].camera.eye[1] is not a number";
    // The scheme with the empty name comes after the negative time in the document, and only the
    // earlier problem is named. Load reports one problem at a time, in document order.
    QTest::newRow("first of two problems is named") << Document(
        Scheme("A", good) + "," + Scheme("B", good + "," + Keyframe("-1")) + "," + Scheme("", good))
                                                    << "schemes[1].keyframes[1].time is negative";

    // Adds one member beside a valid time and a valid camera, so a refusal can only come from that
    // member. The text may hold two members, as the row that gives the field of view twice does.
    const auto withMember = [](const QByteArray &member) {
        return Document(Scheme("A", R"({"time": 0, "camera": {"eye": [0, 0, 0], "target": [1, 0, )"
                                    R"(0], "up": [0, 0, 1]}, )"
                                        + member + "}"));
    };
    QTest::newRow("field of view as text") << withMember(R"("fieldOfView": "45")")
                                           << "schemes[0].keyframes[0].fieldOfView is not a number";
    // Both ends of the range are shut out: 0 and 180 are refused themselves. The eases below
    // differ, for 0 and 1 are allowed there and only values beyond them are refused.
    QTest::newRow("field of view of 0")
        << withMember(R"("fieldOfView": 0)")
        << "schemes[0].keyframes[0].fieldOfView 0 is not between 0 and 180 degrees";
    QTest::newRow("field of view of 180")
        << withMember(R"("fieldOfView": 180)")
        << "schemes[0].keyframes[0].fieldOfView 180 is not between 0 and 180 degrees";
    QTest::newRow("negative field of view")
        << withMember(R"("fieldOfView": -30)")
        << "schemes[0].keyframes[0].fieldOfView -30 is not between 0 and 180 degrees";
    QTest::newRow("interpolation unknown")
        << withMember(R"("interpolation": "bezier")")
        << R"(schemes[0].keyframes[0].interpolation is "bezier", expected "smooth", "linear" or "hold")";
    // The names of the interpolations match by case like scheme names do, so "Linear" is unknown
    // and does not fall back to a default.
    QTest::newRow("interpolation in capitals")
        << withMember(R"("interpolation": "Linear")")
        << R"(schemes[0].keyframes[0].interpolation is "Linear", expected "smooth", "linear" or "hold")";
    QTest::newRow("interpolation as a number")
        << withMember(R"("interpolation": 1)")
        << "schemes[0].keyframes[0].interpolation is not a string";
    QTest::newRow("ease in above 1") << withMember(R"("easeIn": 1.5)")
                                     << "schemes[0].keyframes[0].easeIn 1.5 is not between 0 and 1";
    QTest::newRow("ease out below 0")
        << withMember(R"("easeOut": -0.25)")
        << "schemes[0].keyframes[0].easeOut -0.25 is not between 0 and 1";
    // A null is no way to say "default". A member that is to have its default is left out of the
    // file.
    QTest::newRow("ease out as null")
        << withMember(R"("easeOut": null)") << "schemes[0].keyframes[0].easeOut is not a number";
    QTest::newRow("field of view twice")
        << withMember(R"("fieldOfView": 30, "fieldOfView": 60)")
        << R"(schemes[0].keyframes[0] has the member "fieldOfView" twice)";
}

void TestSchemeStore::loadRejectsAFaultyDocumentAndNamesTheFirstProblem()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    QVERIFY(WriteBytes(path, content));
    auto pStore = StoreAt(path);
    // A failed load must leave the store empty. With nothing in it beforehand the check below
    // would hold even if Load returned without touching the schemes.
    pStore->Create(QStringLiteral("held before the load"));

    pelta::DebugWarningCapture warnings;
    QVERIFY(!pStore->Load());

    QCOMPARE(NamesOf(*pStore), QStringList());
    const QStringList texts = warnings.Texts();
    // One warning and no more: a load that reported each problem, or the same one at several
    // levels, would fail here.
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().startsWith(kLoadFailurePrefix.arg(path)),
             qPrintable(QStringLiteral("warning does not name the file: ") + texts.first()));
    QVERIFY2(texts.first().contains(problem),
             qPrintable(QStringLiteral("warning \"%1\" lacks \"%2\"").arg(texts.first(), problem)));
    // A refused file is left as it was. Moving it aside is the task of a later Save, and only when
    // there is something to write in its place.
    QCOMPARE(ReadBytes(path), content);
}

// The table above searches for part of a warning. This test pins the whole sentence once, so
// nothing may stand between the file name and the reason or after the reason.
void TestSchemeStore::loadWarningGivesTheFileAndTheProblemInOneSentence()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("roam.json"));
    QVERIFY(WriteBytes(path, Document(Scheme("A", Keyframe("0")) + "," + Scheme("B", Keyframe("0"))
                                      + "," + Scheme("C", Keyframe("-3")))));

    pelta::DebugWarningCapture warnings;
    QVERIFY(!StoreAt(path)->Load());
    QCOMPARE(warnings.Texts(),
             QStringList{QStringLiteral("Cannot load roam schemes from \"%1\": "
                                        "schemes[2].keyframes[0].time is negative")
                             .arg(path)});
}

// Covers the case where a user opens a damaged file, goes on working and saves. Without the copy,
// the save would overwrite schemes that could still be repaired by hand.
void TestSchemeStore::saveAfterAFailedLoadKeepsTheUnreadableFileUnderABackupName()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    // A hand edit gone wrong: the schemes are still there for someone to recover.
    const QByteArray original = Document(Scheme("主线漫游", Keyframe("0") + "," + Keyframe("-1")));
    QVERIFY(WriteBytes(path, original));

    auto pStore = StoreAt(path);
    QVERIFY(!pStore->Load());
    // The failed load has emptied the store, so the default name starts at 1 again and the new
    // file holds just this scheme.
    pStore->Create(QString());

    pelta::DebugWarningCapture warnings;
    QVERIFY(pStore->Save());

    const QString backupPath = path + QStringLiteral(".unreadable");
    // The backup must hold the bytes of the file as found and not a document rebuilt from what
    // could be parsed.
    QCOMPARE(ReadBytes(backupPath), original);
    QCOMPARE(warnings.Texts(),
             QStringList{QStringLiteral("Kept \"%1\", which could not be loaded, as \"%2\"")
                             .arg(path, backupPath)});
    auto pFresh = StoreAt(path);
    QVERIFY(pFresh->Load());
    QCOMPARE(NamesOf(*pFresh), QStringList{QStringLiteral("漫游方案1")});
}

// An existing backup is never overwritten. With .unreadable and .unreadable.1 both taken the next
// free name is .unreadable.2, so the numbering tries names in turn and does not stop after the
// first suffix.
void TestSchemeStore::backupNameIsNumberedWhenTheFirstIsTaken()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    const QByteArray olderBackup("an older backup");
    QVERIFY(WriteBytes(path + QStringLiteral(".unreadable"), olderBackup));
    QVERIFY(WriteBytes(path + QStringLiteral(".unreadable.1"), olderBackup));
    QVERIFY(WriteBytes(path, "not json"));

    auto pStore = StoreAt(path);
    QVERIFY(!pStore->Load());
    QVERIFY(pStore->Save());

    QCOMPARE(ReadBytes(path + QStringLiteral(".unreadable")), olderBackup);
    QCOMPARE(ReadBytes(path + QStringLiteral(".unreadable.1")), olderBackup);
    QCOMPARE(ReadBytes(path + QStringLiteral(".unreadable.2")), QByteArray("not json"));
}

// The first save deals with the failed load. After it the file is one the store has written
// itself, so the second save must neither post a warning nor leave another copy, or each save
// would add a file to the folder.
void TestSchemeStore::backupIsMadeOnlyOnceAfterAFailedLoad()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    QVERIFY(WriteBytes(path, "not json"));
    auto pStore = StoreAt(path);
    QVERIFY(!pStore->Load());
    QVERIFY(pStore->Save());
    pStore->Create(QString());

    pelta::DebugWarningCapture warnings;
    QVERIFY(pStore->Save());
    QCOMPARE(warnings.Texts(), QStringList());
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".unreadable.1")));
    QCOMPARE(ReadBytes(path + QStringLiteral(".unreadable")), QByteArray("not json"));
}

// The memory of a failed load belongs to the file and not to the last Load. The store fails on
// bad.json, loads good.json and then returns to bad.json: saving there must still put the
// unreadable file aside, although the latest load succeeded.
void TestSchemeStore::failedLoadStillProtectsItsFileAfterAnotherFileLoaded()
{
    QTemporaryDir dir;
    const QString badPath = dir.filePath(QStringLiteral("bad.json"));
    const QString goodPath = dir.filePath(QStringLiteral("good.json"));
    QVERIFY(WriteBytes(badPath, "not json"));
    QVERIFY(WriteBytes(goodPath, Document(Scheme("A", Keyframe("1")))));

    auto pStore = StoreAt(badPath);
    QVERIFY(!pStore->Load());
    pStore->SetFilePath(goodPath);
    QVERIFY(pStore->Load());
    pStore->SetFilePath(badPath);
    QVERIFY(pStore->Save());

    QCOMPARE(ReadBytes(badPath + QStringLiteral(".unreadable")), QByteArray("not json"));
}

// Save needs a path where Load does not: giving true here would tell the user that the schemes are
// on disk. The warning has its own form without a file name, since there is none to give.
void TestSchemeStore::saveWithoutAFilePathFails()
{
    CRoamSchemeManager store;
    store.Create(QString());

    pelta::DebugWarningCapture warnings;
    QVERIFY(!store.Save());
    QCOMPARE(warnings.Texts(),
             QStringList{QStringLiteral("Cannot save roam schemes: no file path is set")});
}

void TestSchemeStore::saveIntoAMissingFolderFailsWithQtsReason()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no-such-folder/schemes.json"));
    // The wording of the reason depends on Qt and the system, so the expected text is taken from a
    // QSaveFile that fails on the same path and is not written out here.
    QSaveFile probe(path);
    QVERIFY(!probe.open(QIODevice::WriteOnly));
    const QString reason = probe.errorString();
    QVERIFY(!reason.isEmpty());

    auto pStore = StoreAt(path);
    pStore->Create(QString());
    pelta::DebugWarningCapture warnings;
    QVERIFY(!pStore->Save());
    QCOMPARE(warnings.Texts(), QStringList{kSaveFailure.arg(path, reason)});
    // The store must not create the folders of a path on its own, as a mistyped path would then
    // leave a new folder behind.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("no-such-folder"))));
}

void TestSchemeStore::saveThatFailsWhileWritingLeavesThePreviousFileByteIdentical_data()
{
    QTest::addColumn<int>("keyframes"); // in the new scheme that no longer fits

    QTest::newRow("larger than the file buffer") << 2000;
    // Held in QFileDevice's 16 KiB buffer until the commit, whose flush failure Qt ignores.
    QTest::newRow("smaller than the file buffer") << 40;
}

// The old document is kept only if the new one is written elsewhere and put in its place at the
// end, and if a failed write stops that last step. The limit leaves the old size plus 4096 bytes,
// and the smaller row needs a little more than that while it stays below the 16 KiB buffer. Keep
// its keyframe count between those two bounds.
void TestSchemeStore::saveThatFailsWhileWritingLeavesThePreviousFileByteIdentical()
{
#ifdef Q_OS_UNIX
    QFETCH(int, keyframes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    auto pStore = StoreAt(path);
    pStore->Create(QStringLiteral("主线漫游"))
        ->SetKeyframe(0.0, Camera(0.0, -50.0, 12.0, 0.0, 0.0, 0.0));
    QVERIFY(pStore->Save());
    const QByteArray previous = ReadBytes(path);

    auto pLarge = pStore->Create(QStringLiteral("匝道A漫游"));
    for (int n = 0; n < keyframes; ++n)
        pLarge->SetKeyframe(n * 0.2, Camera(n, n + 0.5, 10.0, n + 1.0, n + 1.5, 9.0));
    pelta::DebugWarningCapture warnings;
    // Starts as true, so that the check after the scope fails if the save never ran. The result is
    // only checked once the limit is lifted, when files can grow again.
    bool saved = true;
    {
        // Room for the old document but not the new one: the write fails midway.
        ScopedFileSizeLimit limit(static_cast<rlim_t>(previous.size()) + 4096);
        QVERIFY(limit.IsActive());
        saved = pStore->Save();
    }
    QVERIFY(!saved);
    QCOMPARE(ReadBytes(path), previous);
    // QSaveFile alone would have committed the part that fit.
    QCOMPARE(warnings.Texts(), QStringList{kSaveFailure.arg(path, qt_error_string(EFBIG))});
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("schemes.json")});
#else
    QSKIP("needs a per-process file size limit");
#endif
}

// The edits go through the scheme objects, whose setters take values that the store's own
// SetKeyframe refuses. Save is therefore the last place to catch them, and each row expects the
// position Load would name. The numbers are captured by copy because the edits run after this
// function has returned.
void TestSchemeStore::saveRefusesValuesThatCouldNotBeLoadedBack_data()
{
    QTest::addColumn<StoreEdit>("edit");  // what goes wrong in memory
    QTest::addColumn<QString>("problem"); // expected in the warning after the file name

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();

    QTest::newRow("negative time") << StoreEdit([](CRoamSchemeManager &store) {
        store.Item(QStringLiteral("B"))->SetKeyframe(-0.5, CameraPositionParam());
    }) << "schemes[1].keyframes[0].time is negative";
    // Alone in its map: NaN compares equal to every key, so it cannot join others.
    QTest::newRow("NaN time") << StoreEdit([nan](CRoamSchemeManager &store) {
        store.Item(QStringLiteral("B"))->SetKeyframe(nan, CameraPositionParam());
    }) << "schemes[1].keyframes[0].time is not finite";
    // Infinity sorts behind the keyframe that "A" already has at 1 s, so the message names
    // keyframes[1]. "B" starts without keyframes, so in the rows on "B" the index is 0.
    QTest::newRow("infinite time") << StoreEdit([infinity](CRoamSchemeManager &store) {
        store.Item(QStringLiteral("A"))->SetKeyframe(infinity, CameraPositionParam());
    }) << "schemes[0].keyframes[1].time is not finite";
    QTest::newRow("infinite eye component") << StoreEdit([infinity](CRoamSchemeManager &store) {
        store.Item(QStringLiteral("A"))
            ->SetKeyframe(2.0, Camera(0.0, infinity, 0.0, 0.0, 0.0, 0.0));
    }) << "schemes[0].keyframes[1].camera.eye[1] is not finite";
    // Only the z component of the up vector is bad, which gives up[2]. The time of 2 s is valid,
    // so the check has to go on into the camera.
    QTest::newRow("NaN up component") << StoreEdit([nan](CRoamSchemeManager &store) {
        CameraPositionParam camera;
        camera.up = {0.0, 0.0, nan};
        store.Item(QStringLiteral("B"))->SetKeyframe(2.0, camera);
    }) << "schemes[1].keyframes[0].camera.up[2] is not finite";
    QTest::newRow("empty name") << StoreEdit([](CRoamSchemeManager &store) {
        store.Item(QStringLiteral("B"))->SetName(QString());
    }) << "schemes[1].name is empty";
    // Renaming through the scheme does not look at the other names, so two schemes can share one
    // in memory. In a file that would be refused, and Save names the later scheme and the one that
    // had the name first.
    QTest::newRow("duplicate name") << StoreEdit([](CRoamSchemeManager &store) {
        store.Item(QStringLiteral("B"))->SetName(QStringLiteral("A"));
    }) << R"(schemes[1].name "A" is also the name of schemes[0])";
}

// The tables count on this store: "A" at index 0 with one keyframe at 1 s, "B" at index 1 with
// none.
void TestSchemeStore::saveRefusesValuesThatCouldNotBeLoadedBack()
{
    QFETCH(StoreEdit, edit);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    auto pStore = StoreAt(path);
    pStore->Create(QStringLiteral("A"))->SetKeyframe(1.0, CameraPositionParam());
    pStore->Create(QStringLiteral("B"));
    VerifyEditRefusedOnSave(*pStore, path, edit, problem);
}

// The number is the smallest one not in use and no running counter. With 1, 2, 3 and 5 taken and 2
// and 1 removed, four more creations give 1, 2, 4 and 6: the gaps first, then past the 5.
void TestSchemeStore::createWithoutANameTakesTheSmallestUnusedDefaultName()
{
    CRoamSchemeManager store;
    QCOMPARE(store.Create(QString())->GetName(), QStringLiteral("漫游方案1"));
    QCOMPARE(store.Create(QString())->GetName(), QStringLiteral("漫游方案2"));
    QCOMPARE(store.Create(QString())->GetName(), QStringLiteral("漫游方案3"));
    QVERIFY(store.Create(QStringLiteral("漫游方案5")));

    // Gaps are filled from the smallest number up.
    store.Remove(QStringLiteral("漫游方案2"));
    store.Remove(QStringLiteral("漫游方案1"));
    QCOMPARE(store.Create(QString())->GetName(), QStringLiteral("漫游方案1"));
    QCOMPARE(store.Create(QString())->GetName(), QStringLiteral("漫游方案2"));
    QCOMPARE(store.Create(QString())->GetName(), QStringLiteral("漫游方案4"));
    QCOMPARE(store.Create(QString())->GetName(), QStringLiteral("漫游方案6"));

    // New schemes go to the end, whatever their number.
    QCOMPARE(NamesOf(store),
             (QStringList{QStringLiteral("漫游方案3"), QStringLiteral("漫游方案5"),
                          QStringLiteral("漫游方案1"), QStringLiteral("漫游方案2"),
                          QStringLiteral("漫游方案4"), QStringLiteral("漫游方案6")}));
}

// A taken name is refused with a null pointer and does not give the existing scheme, so a caller
// that goes on without a check cannot edit that one by mistake.
void TestSchemeStore::createWithATakenNameGivesNull()
{
    CRoamSchemeManager store;
    QVERIFY(store.Create(QStringLiteral("主线漫游")));
    QVERIFY(!store.Create(QStringLiteral("主线漫游")));
    QCOMPARE(NamesOf(store), QStringList{QStringLiteral("主线漫游")});
}

// CheckName answers whether a name is free, so false means taken. Neither case nor a space at the
// end is ignored, and CheckName, Item, Create and Remove have to agree on that, or a name could be
// free for one and taken for another.
void TestSchemeStore::namesMatchExactlyAndCaseSensitively()
{
    CRoamSchemeManager store;
    auto pRamp = store.Create(QStringLiteral("Ramp A"));

    QVERIFY(!store.CheckName(QStringLiteral("Ramp A")));
    QVERIFY(store.CheckName(QStringLiteral("ramp a")));
    QVERIFY(store.CheckName(QStringLiteral("Ramp A ")));
    QCOMPARE(store.Item(QStringLiteral("Ramp A")), pRamp);
    QVERIFY(!store.Item(QStringLiteral("RAMP A")));
    QVERIFY(store.Create(QStringLiteral("ramp a")));

    // Removing a name that differs only in case must remove nothing. The list after it still has
    // both schemes.
    store.Remove(QStringLiteral("RAMP A"));
    QCOMPARE(NamesOf(store), (QStringList{QStringLiteral("Ramp A"), QStringLiteral("ramp a")}));
    store.Remove(QStringLiteral("Ramp A"));
    QCOMPARE(NamesOf(store), QStringList{QStringLiteral("ramp a")});
}

void TestSchemeStore::itemsAppendsToTheGivenVectorAndReturnsHowManyItAppended()
{
    CRoamSchemeManager store;
    auto pFirst = store.Create(QStringLiteral("A"));
    auto pSecond = store.Create(QStringLiteral("B"));

    // The null entry stands for what a caller already had in the vector. It must stay in front,
    // and the count returned is 2, the number added, while the vector then has 3 entries.
    SchemeList schemes{nullptr};
    QCOMPARE(store.Items(schemes), 2);
    QCOMPARE(schemes.size(), size_t(3));
    QVERIFY(!schemes[0]);
    QCOMPARE(schemes[1], pFirst);
    QCOMPARE(schemes[2], pSecond);

    store.Clear();
    SchemeList none;
    QCOMPARE(store.Items(none), 0);
    QVERIFY(none.empty());
}

// One hundred schemes of 1000 keyframes, 100,000 in all, in a file the store did not write. The
// same two lambdas supply the file and the expected values, so both sides start from identical
// doubles and can be compared exactly.
void TestSchemeStore::largeDocumentLoadsCompletely()
{
    constexpr int kSchemeCount = 100;
    constexpr int kKeyframeCount = 1000;
    const auto timeOf = [](int nKeyframe) { return nKeyframe * 0.037; };
    const auto cameraOf = [](int nScheme, int nKeyframe) {
        return Camera(nScheme * 1000.0 + nKeyframe * 0.25, -nKeyframe / 3.0, 12.5, nScheme,
                      nKeyframe, 0.1 * nKeyframe);
    };

    // Written by Qt's own JSON writer, as another program would.
    QJsonArray schemes;
    // QJsonObject writes its members sorted by key, so here "camera" comes before "time" and
    // "schemes" before "version". The loader may not depend on the order in which Save writes
    // them.
    for (int nScheme = 0; nScheme < kSchemeCount; ++nScheme) {
        QJsonArray keyframes;
        for (int nKeyframe = 0; nKeyframe < kKeyframeCount; ++nKeyframe) {
            const CameraPositionParam camera = cameraOf(nScheme, nKeyframe);
            const auto vector = [](const pelta::Vector3d &v) { return QJsonArray{v.x, v.y, v.z}; };
            keyframes.append(
                QJsonObject{{QStringLiteral("time"), timeOf(nKeyframe)},
                            {QStringLiteral("camera"),
                             QJsonObject{{QStringLiteral("eye"), vector(camera.eye)},
                                         {QStringLiteral("target"), vector(camera.target)},
                                         {QStringLiteral("up"), vector(camera.up)}}}});
        }
        schemes.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("方案%1").arg(nScheme)},
                                   {QStringLiteral("keyframes"), keyframes}});
    }
    const QJsonObject root{{QStringLiteral("format"), QStringLiteral("QuiloRoamSchemes")},
                           {QStringLiteral("version"), 1},
                           {QStringLiteral("schemes"), schemes}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.json"));
    QVERIFY(WriteBytes(path, QJsonDocument(root).toJson(QJsonDocument::Compact)));

    auto pStore = StoreAt(path);
    QVERIFY(pStore->Load());
    const SchemeList loaded = ItemsOf(*pStore);
    QCOMPARE(loaded.size(), size_t(kSchemeCount));
    for (int nScheme = 0; nScheme < kSchemeCount; ++nScheme) {
        const CRoamScheme &scheme = *loaded[static_cast<size_t>(nScheme)];
        QCOMPARE(scheme.GetName(), QStringLiteral("方案%1").arg(nScheme));
        // The expected map is built anew for each scheme, so a loader that puts keyframes into a
        // neighbouring scheme fails with the name of the scheme in the message.
        std::map<double, CameraPositionParam> expected;
        for (int nKeyframe = 0; nKeyframe < kKeyframeCount; ++nKeyframe)
            expected.emplace(timeOf(nKeyframe), cameraOf(nScheme, nKeyframe));
        const QString difference = KeyframeDifference(expected, scheme.GetSchemeData());
        QVERIFY2(difference.isEmpty(),
                 qPrintable(scheme.GetName() + QStringLiteral(": ") + difference));
    }
}

// The small round trip repeated with enough data for the threaded path of the writer. Pieces
// joined in the wrong order would change the names or the keyframes, and a missing comma between
// two of them would fail the parse by Qt.
void TestSchemeStore::largeStoreSavesAndLoadsBackExactly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.json"));
    auto pStore = LargeStoreAt(path);
    pelta::DebugWarningCapture warnings;
    QVERIFY(pStore->Save());
    QJsonParseError parseError;
    // Read by Qt first: the store's own loader could accept text that is no strict JSON, and the
    // result is wanted before it is used.
    QJsonDocument::fromJson(ReadBytes(path), &parseError);
    QCOMPARE(parseError.error, QJsonParseError::NoError);

    auto pFresh = StoreAt(path);
    QVERIFY(pFresh->Load());
    QCOMPARE(warnings.Texts(), QStringList());
    QCOMPARE(NamesOf(*pFresh), NamesOf(*pStore));
    const QString difference = SchemesDifference(*pStore, *pFresh);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// With the work spread over threads a later scheme may be found faulty before an earlier one. The
// refusal must still name the first problem in the document, so each row puts faults in two
// places, and the edit does not always set the earlier one first.
void TestSchemeStore::largeStoreSaveNamesTheFirstRefusedValueInDocumentOrder_data()
{
    QTest::addColumn<StoreEdit>("edit");  // faults in several schemes of a large store
    QTest::addColumn<QString>("problem"); // the first of them in the document

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Looks the scheme up by its name, so it stops finding a scheme once the edit has renamed it.
    // In LargeStoreAt the number in the name is also the index in the store.
    const auto scheme = [](CRoamSchemeManager &store, int n) {
        return store.Item(QStringLiteral("方案%1").arg(n));
    };

    // Scheme 3 has keyframes at 0.04 s steps, and numbers 0 to 62 lie below 2.5 s (62 * 0.04 =
    // 2.48). The new one at 2.5 s therefore becomes keyframes[63]. The negative time in scheme 37
    // comes later in the document and is not mentioned.
    QTest::newRow("bad values in an early and a late scheme")
        << StoreEdit([=](CRoamSchemeManager &store) {
               scheme(store, 37)->SetKeyframe(-1.0, CameraPositionParam());
               scheme(store, 3)->SetKeyframe(2.5, Camera(0.0, 0.0, nan, 0.0, 0.0, 0.0));
           })
        << "schemes[3].keyframes[63].camera.eye[2] is not finite";
    QTest::newRow("empty name before a bad value") << StoreEdit([=](CRoamSchemeManager &store) {
        scheme(store, 30)->SetKeyframe(infinity, CameraPositionParam());
        scheme(store, 4)->SetName(QString());
    }) << "schemes[4].name is empty";
    // Scheme 20 takes the name of scheme 2, but the negative time in scheme 10 stands earlier. A
    // check that went through all names before any keyframes would report the wrong one.
    QTest::newRow("bad value before a duplicate name") << StoreEdit([=](CRoamSchemeManager &store) {
        scheme(store, 20)->SetName(QStringLiteral("方案2"));
        scheme(store, 10)->SetKeyframe(-0.5, CameraPositionParam());
    }) << "schemes[10].keyframes[0].time is negative";
    // Within one scheme the name comes before its keyframes, so the duplicate name wins. The
    // keyframe has to be set before the rename, because the lookup by "方案25" would find nothing
    // afterwards.
    QTest::newRow("duplicate name before a bad value in its own scheme")
        << StoreEdit([=](CRoamSchemeManager &store) {
               scheme(store, 25)->SetKeyframe(1.0, Camera(infinity, 0.0, 0.0, 0.0, 0.0, 0.0));
               scheme(store, 25)->SetName(QStringLiteral("方案2"));
           })
        << R"(schemes[25].name "方案2" is also the name of schemes[2])";
}

void TestSchemeStore::largeStoreSaveNamesTheFirstRefusedValueInDocumentOrder()
{
    QFETCH(StoreEdit, edit);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.json"));
    auto pStore = LargeStoreAt(path);
    VerifyEditRefusedOnSave(*pStore, path, edit, problem);
}

void TestSchemeStore::sampleDocumentIsAValidStore()
{
    // The folder comes from the environment, set by whoever runs the test. A missing variable or
    // file fails the test and does not skip it, so a sample that is not found cannot pass
    // unnoticed.
    const QString examplesDir = qEnvironmentVariable("ROAM_EXAMPLES_DIR");
    QVERIFY2(!examplesDir.isEmpty(), "ROAM_EXAMPLES_DIR is not set");
    const QString path = QDir(examplesDir).filePath(QStringLiteral("sample-schemes.json"));
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));

    auto pStore = StoreAt(path);
    pelta::DebugWarningCapture warnings;
    QVERIFY(pStore->Load());
    QCOMPARE(warnings.Texts(), QStringList());
    QCOMPARE(NamesOf(*pStore),
             (QStringList{QStringLiteral("主线漫游"), QStringLiteral("匝道A漫游"),
                          QStringLiteral("桥梁俯瞰"), QStringLiteral("隧道入口")}));

    bool hasTimeOffTicks = false;
    for (const auto &pScheme : ItemsOf(*pStore)) {
        const auto &data = pScheme->GetSchemeData();
        // The sample has to stay small enough to read as an example, so the bounds apply to each
        // scheme.
        QVERIFY2(
            data.size() >= 3 && data.size() <= 8,
            qPrintable(
                QStringLiteral("%1 has %2 keyframes").arg(pScheme->GetName()).arg(data.size())));
        for (const auto &keyframe : data) {
            const double time = keyframe.first;
            QVERIFY2(time >= 0.0 && time <= 40.0,
                     qPrintable(QStringLiteral("%1 at %2 s").arg(pScheme->GetName(), Exact(time))));
            // Times on a 0.2 s tick give whole numbers when multiplied by 5: 12.4 gives 62, while
            // 12.34 gives 61.7, which is 0.3 away from the nearest one. The 1e-6 takes up
            // rounding. One time off the ticks in the whole sample is enough.
            hasTimeOffTicks =
                hasTimeOffTicks || std::abs(time * 5.0 - std::round(time * 5.0)) > 1e-6;
            const CameraPositionParam &camera = keyframe.second;
            // An eye on its target or a zero up vector gives no view direction or no orientation.
            // The loader does not refuse these, as the tables load cameras with both points at the
            // origin, so the sample is checked here.
            QVERIFY2(camera.eye != camera.target && camera.up != pelta::Vector3d(),
                     qPrintable(QStringLiteral("%1 at %2 s: %3")
                                    .arg(pScheme->GetName(), Exact(time), Describe(camera))));
        }
    }
    QVERIFY2(hasTimeOffTicks, "every sample time lies on a 0.2 s tick");
}

namespace {

// Scheme "A" with keyframes at 1 s and 2 s, scheme "B" without any.
std::unique_ptr<CRoamSchemeManager> EditableStore(const QString &path = QString())
{
    // The tables further down are written against this store, with their times, indexes and
    // messages. Without a path it lives in memory only; a test that saves has to pass one.
    // Building it already counts as changes, so tests take the revision after the call.
    auto pStore = StoreAt(path);
    auto pA = pStore->Create(QStringLiteral("A"));
    pA->SetKeyframe(1.0, Camera(1.0, 2.0, 3.0, 4.0, 5.0, 6.0));
    pA->SetKeyframe(2.0, Camera(7.0, 8.0, 9.0, 10.0, 11.0, 12.0));
    pStore->Create(QStringLiteral("B"));
    return pStore;
}

std::map<double, CameraPositionParam> KeyframesOf(CRoamSchemeManager &store, const QString &name)
{
    // Gives a copy, which stays as it was while the store is edited. An unknown name gives an
    // empty map just like a scheme without keyframes, and at() on it throws.
    const auto pScheme = store.Item(name);
    return pScheme ? pScheme->GetSchemeData() : std::map<double, CameraPositionParam>();
}

// Names and keyframes of every scheme, to tell whether a store changed.
QString Snapshot(const CRoamSchemeManager &store)
{
    // Covers names, their order, times and cameras at full precision. Keyframe attributes and
    // foreign members are not part of it; tests about those compare the saved bytes or ask the
    // scheme.
    QString text;
    for (const auto &pScheme : ItemsOf(store)) {
        text += pScheme->GetName() + QLatin1Char(':');
        for (const auto &keyframe : pScheme->GetSchemeData())
            text += QLatin1Char(' ') + Exact(keyframe.first) + QLatin1Char('=')
                    + Describe(keyframe.second);
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace

// Goes through the store's keyframe writes one after the other and compares the whole map after
// the steps that change its times. "A" starts with 1 s and 2 s, gets one at 1.5 s, has the one at
// 2 s replaced, loses 1.5 s and ends with 2 s and 86400.5 s.
void TestSchemeStore::keyframeWritesChangeExactlyTheirKeyframe()
{
    auto pStore = EditableStore();
    const CameraPositionParam camera = Camera(500.5, -20.25, 31.0, 510.0, -20.0, 30.0);
    // Both cameras are copied before the first write, since the one at 2 s is overwritten below
    // and is needed again for the retimed map.
    const CameraPositionParam first = KeyframesOf(*pStore, QStringLiteral("A")).at(1.0);
    const CameraPositionParam second = KeyframesOf(*pStore, QStringLiteral("A")).at(2.0);
    pelta::DebugWarningCapture warnings;

    QVERIFY(pStore->SetKeyframe(QStringLiteral("B"), 0.0, camera));
    QVERIFY(pStore->SetKeyframe(QStringLiteral("A"), 1.5, camera));
    QCOMPARE(KeyframeDifference({{1.0, first}, {1.5, camera}, {2.0, second}},
                                KeyframesOf(*pStore, QStringLiteral("A"))),
             QString());
    QVERIFY(pStore->SetKeyframe(QStringLiteral("A"), 2.0, camera));
    QCOMPARE(KeyframesOf(*pStore, QStringLiteral("A")).at(2.0), camera);

    QVERIFY(pStore->RemoveKeyframe(QStringLiteral("A"), 1.5));
    // The moved keyframe ends up behind the one at 2 s, so a move may change the order. Its camera
    // goes along unchanged.
    QVERIFY(pStore->MoveKeyframe(QStringLiteral("A"), 1.0, 86400.5));
    QCOMPARE(KeyframeDifference({{2.0, camera}, {86400.5, first}},
                                KeyframesOf(*pStore, QStringLiteral("A"))),
             QString());
    // A move onto its own time is nothing to do, and no refusal.
    QVERIFY(pStore->MoveKeyframe(QStringLiteral("A"), 2.0, 2.0));
    QCOMPARE(KeyframesOf(*pStore, QStringLiteral("A")).at(2.0), camera);

    // The new map takes over as a whole: the times 2 s and 86400.5 s are gone afterwards. An empty
    // map is valid too and leaves the scheme in place without keyframes.
    const std::map<double, CameraPositionParam> retimed{{0.0, second}, {3.25, first}};
    QVERIFY(pStore->SetKeyframes(QStringLiteral("A"), retimed));
    QCOMPARE(KeyframeDifference(retimed, KeyframesOf(*pStore, QStringLiteral("A"))), QString());
    QVERIFY(pStore->SetKeyframes(QStringLiteral("A"), {}));
    QVERIFY(KeyframesOf(*pStore, QStringLiteral("A")).empty());

    // "B" was given a single keyframe at the start. Finding just that one shows that none of the
    // writes to "A" reached it.
    QCOMPARE(KeyframeDifference({{0.0, camera}}, KeyframesOf(*pStore, QStringLiteral("B"))),
             QString());
    QCOMPARE(NamesOf(*pStore), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(warnings.Texts(), QStringList());
}

// A position counts in the list as it is at the time of the call. From A, B the first call gives
// first, A, B, the second puts middle at index 2, and the third uses 4, the size of the list at
// that moment, which means the end.
void TestSchemeStore::insertPutsTheSchemeAtItsPositionAndIndexOfFindsIt()
{
    auto pStore = EditableStore();
    auto pFirst = std::make_shared<CRoamScheme>(QStringLiteral("first"));
    auto pMiddle = std::make_shared<CRoamScheme>(QStringLiteral("middle"));
    auto pLast = std::make_shared<CRoamScheme>(QStringLiteral("last"));
    pMiddle->SetKeyframe(4.0, Camera(1.0, 1.0, 1.0, 0.0, 0.0, 0.0));
    pelta::DebugWarningCapture warnings;

    QVERIFY(pStore->Insert(0, pFirst));
    QVERIFY(pStore->Insert(2, pMiddle));
    QVERIFY(pStore->Insert(4, pLast));
    QCOMPARE(warnings.Texts(), QStringList());
    QCOMPARE(NamesOf(*pStore),
             (QStringList{QStringLiteral("first"), QStringLiteral("A"), QStringLiteral("middle"),
                          QStringLiteral("B"), QStringLiteral("last")}));
    // The store takes over the very object and makes no copy, so the caller's pointer and the one
    // Item gives are the same.
    QCOMPARE(pStore->Item(QStringLiteral("middle")), pMiddle);
    QVERIFY(!pStore->CheckName(QStringLiteral("middle")));
    QCOMPARE(pStore->IndexOf(QStringLiteral("first")), 0);
    QCOMPARE(pStore->IndexOf(QStringLiteral("middle")), 2);
    QCOMPARE(pStore->IndexOf(QStringLiteral("last")), 4);
    QCOMPARE(pStore->IndexOf(QStringLiteral("MIDDLE")), -1);
    QCOMPARE(pStore->IndexOf(QString()), -1);

    // A removed scheme goes back where it was, keyframes and all (undo of a delete).
    pStore->Remove(QStringLiteral("middle"));
    // Everything behind the removed scheme moves up by one, so "B" goes from 3 to 2. That makes 2
    // the position to give when the scheme is put back.
    QCOMPARE(pStore->IndexOf(QStringLiteral("middle")), -1);
    QCOMPARE(pStore->IndexOf(QStringLiteral("B")), 2);
    QVERIFY(pStore->Insert(2, pMiddle));
    QCOMPARE(pStore->IndexOf(QStringLiteral("middle")), 2);
    QCOMPARE(pStore->Item(QStringLiteral("middle"))->GetSchemeData().size(), size_t(1));
}

void TestSchemeStore::refusedWriteWarnsAndChangesNothing_data()
{
    QTest::addColumn<StoreWrite>("write"); // a write on EditableStore() that must be refused
    QTest::addColumn<QString>("warning");  // the whole warning it posts

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const CameraPositionParam camera = Camera(1.0, 1.0, 1.0, 0.0, 0.0, 0.0);
    // Each kind of write has its own sentence with a place for the time as the user would write
    // it. Numbers appear in the shortest form that reads back to the same double, so 1.0 is "1"
    // here while Exact would give more digits for many values.
    const QString set = QStringLiteral("Cannot set the keyframe at %1 s of roam scheme \"%2\": %3");
    const QString remove =
        QStringLiteral("Cannot remove the keyframe at %1 s of roam scheme \"%2\": %3");
    const QString move =
        QStringLiteral("Cannot move the keyframe at %1 s of roam scheme \"%2\" to %3 s: %4");
    const QString setAll = QStringLiteral("Cannot set the keyframes of roam scheme \"%1\": %2");
    const QString insert = QStringLiteral("Cannot insert roam scheme \"%1\" at position %2: %3");
    const QString noScheme = QStringLiteral("there is no scheme of this name");
    const QString noKeyframe = QStringLiteral("the scheme has no keyframe at this time");

    // The store has "A" and not "a", so this is also the case check for keyframe writes.
    QTest::newRow("set in an unknown scheme") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.SetKeyframe(QStringLiteral("a"), 1.0, camera);
    }) << set.arg(QStringLiteral("1"), QStringLiteral("a"), noScheme);
    QTest::newRow("set at NaN") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.SetKeyframe(QStringLiteral("B"), nan, camera);
    })
                                << set.arg(QStringLiteral("nan"), QStringLiteral("B"),
                                           QStringLiteral("the time is not finite"));
    QTest::newRow("set at infinity") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.SetKeyframe(QStringLiteral("A"), infinity, camera);
    })
                                     << set.arg(QStringLiteral("inf"), QStringLiteral("A"),
                                                QStringLiteral("the time is not finite"));
    QTest::newRow("set at minus infinity") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.SetKeyframe(QStringLiteral("A"), -infinity, camera);
    })
                                           << set.arg(QStringLiteral("-inf"), QStringLiteral("A"),
                                                      QStringLiteral("the time is not finite"));
    QTest::newRow("set at a negative time") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.SetKeyframe(QStringLiteral("A"), -0.25, camera);
    })
                                            << set.arg(QStringLiteral("-0.25"), QStringLiteral("A"),
                                                       QStringLiteral("the time is negative"));
    // The smallest negative double there is. The limit is exactly zero and has no tolerance, and
    // the message must not round the time to 0.
    QTest::newRow("set just below zero") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.SetKeyframe(QStringLiteral("A"), -5e-324, camera);
    })
                                         << set.arg(QStringLiteral("-5e-324"), QStringLiteral("A"),
                                                    QStringLiteral("the time is negative"));

    QTest::newRow("remove from an unknown scheme") << StoreWrite([](CRoamSchemeManager &store) {
        return store.RemoveKeyframe(QStringLiteral("C"), 1.0);
    }) << remove.arg(QStringLiteral("1"), QStringLiteral("C"), noScheme);
    QTest::newRow("remove where there is no keyframe") << StoreWrite([](CRoamSchemeManager &store) {
        return store.RemoveKeyframe(QStringLiteral("A"), 1.5);
    }) << remove.arg(QStringLiteral("1.5"), QStringLiteral("A"), noKeyframe);
    // The neighbour of 1.0 is another time. Keyframes are found by exact equality, and a search
    // that allowed for rounding would remove the wrong one without a word.
    QTest::newRow("remove next to a keyframe") << StoreWrite([](CRoamSchemeManager &store) {
        return store.RemoveKeyframe(QStringLiteral("A"), std::nextafter(1.0, 2.0));
    }) << remove.arg(QStringLiteral("1.0000000000000002"), QStringLiteral("A"), noKeyframe);
    QTest::newRow("remove from a scheme without keyframes")
        << StoreWrite([](CRoamSchemeManager &store) {
               return store.RemoveKeyframe(QStringLiteral("B"), 1.0);
           })
        << remove.arg(QStringLiteral("1"), QStringLiteral("B"), noKeyframe);
    // NaN is no smaller and no greater than any key, so a plain map lookup would find one.
    QTest::newRow("remove at NaN") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.RemoveKeyframe(QStringLiteral("A"), nan);
    }) << remove.arg(QStringLiteral("nan"), QStringLiteral("A"), noKeyframe);
    QTest::newRow("move from NaN") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.MoveKeyframe(QStringLiteral("A"), nan, 5.0);
    }) << move.arg(QStringLiteral("nan"), QStringLiteral("A"), QStringLiteral("5"), noKeyframe);

    QTest::newRow("move in an unknown scheme") << StoreWrite([](CRoamSchemeManager &store) {
        return store.MoveKeyframe(QStringLiteral("C"), 1.0, 3.0);
    }) << move.arg(QStringLiteral("1"), QStringLiteral("C"), QStringLiteral("3"), noScheme);
    QTest::newRow("move a missing keyframe") << StoreWrite([](CRoamSchemeManager &store) {
        return store.MoveKeyframe(QStringLiteral("A"), 3.0, 4.0);
    }) << move.arg(QStringLiteral("3"), QStringLiteral("A"), QStringLiteral("4"), noKeyframe);
    // Moving a keyframe onto its own time is accepted as nothing to do, but only if there is one.
    // The keyframe has to be looked up before the two times are compared.
    QTest::newRow("move a missing keyframe onto itself")
        << StoreWrite([](CRoamSchemeManager &store) {
               return store.MoveKeyframe(QStringLiteral("A"), 3.0, 3.0);
           })
        << move.arg(QStringLiteral("3"), QStringLiteral("A"), QStringLiteral("3"), noKeyframe);
    QTest::newRow("move to NaN") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.MoveKeyframe(QStringLiteral("A"), 1.0, nan);
    })
                                 << move.arg(QStringLiteral("1"), QStringLiteral("A"),
                                             QStringLiteral("nan"),
                                             QStringLiteral("the new time is not finite"));
    QTest::newRow("move to infinity")
        << StoreWrite([=](CRoamSchemeManager &store) {
               return store.MoveKeyframe(QStringLiteral("A"), 2.0, infinity);
           })
        << move.arg(QStringLiteral("2"), QStringLiteral("A"), QStringLiteral("inf"),
                    QStringLiteral("the new time is not finite"));
    QTest::newRow("move to a negative time")
        << StoreWrite([](CRoamSchemeManager &store) {
               return store.MoveKeyframe(QStringLiteral("A"), 1.0, -1.0);
           })
        << move.arg(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("-1"),
                    QStringLiteral("the new time is negative"));
    // A single move does not replace the keyframe at the new time, since that one would be lost.
    // Swapping two needs the group move.
    QTest::newRow("move onto another keyframe")
        << StoreWrite([](CRoamSchemeManager &store) {
               return store.MoveKeyframe(QStringLiteral("A"), 1.0, 2.0);
           })
        << move.arg(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("2"),
                    QStringLiteral("the scheme already has a keyframe at the new time"));

    const QString moveAll = QStringLiteral("Cannot move the keyframes of roam scheme \"%1\": %2");
    QTest::newRow("group move in an unknown scheme") << StoreWrite([](CRoamSchemeManager &store) {
        return store.MoveKeyframes(QStringLiteral("C"), {{1.0, 3.0}});
    }) << moveAll.arg(QStringLiteral("C"), noScheme);
    // The pair in the middle is the bad one: "A" has 1 s and 2 s but no 3 s. The good pair before
    // it must not have been carried out either, so all pairs have to be checked before the first
    // keyframe moves.
    QTest::newRow("group move of a missing keyframe among good ones") << StoreWrite(
        [](CRoamSchemeManager &store) {
            return store.MoveKeyframes(QStringLiteral("A"), {{1.0, 1.5}, {3.0, 3.5}, {2.0, 2.5}});
        }) << moveAll.arg(QStringLiteral("A"), QStringLiteral("there is no keyframe at 3 s"));
    QTest::newRow("group move of a missing keyframe onto itself")
        << StoreWrite([](CRoamSchemeManager &store) {
               return store.MoveKeyframes(QStringLiteral("A"), {{1.5, 1.5}});
           })
        << moveAll.arg(QStringLiteral("A"), QStringLiteral("there is no keyframe at 1.5 s"));
    QTest::newRow("group move from NaN") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.MoveKeyframes(QStringLiteral("A"), {{1.0, 1.5}, {nan, 5.0}});
    }) << moveAll.arg(QStringLiteral("A"), QStringLiteral("there is no keyframe at nan s"));
    // One keyframe cannot go to both 4 s and 5 s. The pairs are not in time order, so the repeated
    // source has to be found wherever it stands.
    QTest::newRow("group move of one keyframe twice") << StoreWrite([](CRoamSchemeManager &store) {
        return store.MoveKeyframes(QStringLiteral("A"), {{2.0, 4.0}, {1.0, 3.0}, {2.0, 5.0}});
    }) << moveAll.arg(QStringLiteral("A"), QStringLiteral("the keyframe at 2 s is moved twice"));
    QTest::newRow("group move to a negative time") << StoreWrite([](CRoamSchemeManager &store) {
        return store.MoveKeyframes(QStringLiteral("A"), {{1.0, -0.5}, {2.0, 0.5}});
    }) << moveAll.arg(QStringLiteral("A"), QStringLiteral("the new time -0.5 is negative"));
    QTest::newRow("group move to infinity") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.MoveKeyframes(QStringLiteral("A"), {{1.0, 1.5}, {2.0, infinity}});
    }) << moveAll.arg(QStringLiteral("A"), QStringLiteral("the new time inf is not finite"));
    // 2 s is taken by a keyframe that is not among the pairs. Were it moved away in the same call,
    // the move onto 2 s would be fine, so the message says that it stays.
    QTest::newRow("group move onto a keyframe that stays")
        << StoreWrite([](CRoamSchemeManager &store) {
               return store.MoveKeyframes(QStringLiteral("A"), {{1.0, 2.0}});
           })
        << moveAll.arg(QStringLiteral("A"), QStringLiteral("the keyframe at 2 s stays there"));
    QTest::newRow("group move of two onto one time") << StoreWrite([](CRoamSchemeManager &store) {
        return store.MoveKeyframes(QStringLiteral("A"), {{1.0, 3.0}, {2.0, 3.0}});
    }) << moveAll.arg(QStringLiteral("A"), QStringLiteral("two keyframes would move to 3 s"));
    // The pair from 2 s to 2 s makes that keyframe part of the group. The clash is then between
    // two targets and gets the message for those, not the one about a keyframe that stays.
    QTest::newRow("group move onto a keyframe that moves onto itself")
        << StoreWrite([](CRoamSchemeManager &store) {
               return store.MoveKeyframes(QStringLiteral("A"), {{1.0, 2.0}, {2.0, 2.0}});
           })
        << moveAll.arg(QStringLiteral("A"), QStringLiteral("two keyframes would move to 2 s"));

    QTest::newRow("set all in an unknown scheme") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.SetKeyframes(QStringLiteral("C"), {{1.0, camera}});
    }) << setAll.arg(QStringLiteral("C"), noScheme);
    // The bad time comes first in the map and two good ones follow. The scheme must keep its old
    // keyframes and not end up with the good part of the new ones.
    QTest::newRow("set all with a negative time among good ones")
        << StoreWrite([=](CRoamSchemeManager &store) {
               return store.SetKeyframes(QStringLiteral("A"),
                                         {{-2.0, camera}, {0.0, camera}, {5.0, camera}});
           })
        << setAll.arg(QStringLiteral("A"), QStringLiteral("the time -2 is negative"));
    QTest::newRow("set all with an infinite last time")
        << StoreWrite([=](CRoamSchemeManager &store) {
               return store.SetKeyframes(QStringLiteral("B"), {{0.0, camera}, {infinity, camera}});
           })
        << setAll.arg(QStringLiteral("B"), QStringLiteral("the time inf is not finite"));
    // NaN stands alone in its map. It is neither less nor greater than another key, so a map would
    // take it for a duplicate of whatever it is compared with.
    QTest::newRow("set all with a NaN time") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.SetKeyframes(QStringLiteral("B"), {{nan, camera}});
    }) << setAll.arg(QStringLiteral("B"), QStringLiteral("the time nan is not finite"));

    QTest::newRow("insert null") << StoreWrite([](CRoamSchemeManager &store) {
        return store.Insert(0, nullptr);
    }) << QStringLiteral("Cannot insert a roam scheme: the scheme is null");
    QTest::newRow("insert without a name") << StoreWrite([](CRoamSchemeManager &store) {
        return store.Insert(0, std::make_shared<CRoamScheme>());
    }) << insert.arg(QString(), QStringLiteral("0"), QStringLiteral("its name is empty"));
    QTest::newRow("insert under a taken name")
        << StoreWrite([](CRoamSchemeManager &store) {
               return store.Insert(1, std::make_shared<CRoamScheme>(QStringLiteral("B")));
           })
        << insert.arg(QStringLiteral("B"), QStringLiteral("1"),
                      QStringLiteral("another scheme has this name"));
    // With two schemes the valid positions are 0, 1 and 2, where 2 puts the new one at the end.
    // The rows try the first value outside on either side.
    QTest::newRow("insert before the first position")
        << StoreWrite([](CRoamSchemeManager &store) {
               return store.Insert(-1, std::make_shared<CRoamScheme>(QStringLiteral("C")));
           })
        << insert.arg(QStringLiteral("C"), QStringLiteral("-1"),
                      QStringLiteral("the position is outside 0 to 2"));
    QTest::newRow("insert after the end")
        << StoreWrite([](CRoamSchemeManager &store) {
               return store.Insert(3, std::make_shared<CRoamScheme>(QStringLiteral("C")));
           })
        << insert.arg(QStringLiteral("C"), QStringLiteral("3"),
                      QStringLiteral("the position is outside 0 to 2"));
    // "A" is a taken name as well. The message about the scheme already being held is the more
    // exact one, so that check has to come before the one for names.
    QTest::newRow("insert a scheme the store holds")
        << StoreWrite([](CRoamSchemeManager &store) {
               return store.Insert(2, store.Item(QStringLiteral("A")));
           })
        << insert.arg(QStringLiteral("A"), QStringLiteral("2"),
                      QStringLiteral("the store already holds it"));
    // The other store lives until the lambda returns, so it still holds the scheme while Insert
    // runs. A scheme belongs to one store at a time, the one it reports its changes to.
    QTest::newRow("insert a scheme another store holds")
        << StoreWrite([](CRoamSchemeManager &store) {
               CRoamSchemeManager other;
               return store.Insert(0, other.Create(QStringLiteral("C")));
           })
        << insert.arg(QStringLiteral("C"), QStringLiteral("0"),
                      QStringLiteral("another store holds it"));

    const QString setAttributes = QStringLiteral(
        "Cannot set the attributes of the keyframe at %1 s of roam scheme \"%2\": %3");
    // Takes the field of view first, because the rows about it are the most frequent; the eases
    // and the interpolation have defaults that are valid. A refusal then names the one value a row
    // has made wrong.
    const auto attributes = [](double fieldOfView, double easeIn = 0.0, double easeOut = 0.0,
                               KeyframeInterpolation interpolation =
                                   KeyframeInterpolation::Smooth) {
        KeyframeAttributes result;
        result.fieldOfView = fieldOfView;
        result.easeIn = easeIn;
        result.easeOut = easeOut;
        result.interpolation = interpolation;
        return result;
    };
    QTest::newRow("attributes in an unknown scheme") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.SetKeyframeAttributes(QStringLiteral("C"), 1.0, attributes(30.0));
    }) << setAttributes.arg(QStringLiteral("1"), QStringLiteral("C"), noScheme);
    QTest::newRow("attributes where there is no keyframe")
        << StoreWrite([=](CRoamSchemeManager &store) {
               return store.SetKeyframeAttributes(QStringLiteral("A"), 1.5, attributes(30.0));
           })
        << setAttributes.arg(QStringLiteral("1.5"), QStringLiteral("A"), noKeyframe);
    QTest::newRow("attributes at NaN") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.SetKeyframeAttributes(QStringLiteral("A"), nan, attributes(30.0));
    }) << setAttributes.arg(QStringLiteral("nan"), QStringLiteral("A"), noKeyframe);
    QTest::newRow("field of view of 0")
        << StoreWrite([=](CRoamSchemeManager &store) {
               return store.SetKeyframeAttributes(QStringLiteral("A"), 1.0, attributes(0.0));
           })
        << setAttributes.arg(
               QStringLiteral("1"), QStringLiteral("A"),
               QStringLiteral("the field of view 0 is not between 0 and 180 degrees"));
    // NaN fails each comparison, so a check written as "less than 0 or greater than 180" would let
    // it through. The range has to be tested for being met, not for being missed.
    QTest::newRow("field of view NaN")
        << StoreWrite([=](CRoamSchemeManager &store) {
               return store.SetKeyframeAttributes(QStringLiteral("A"), 1.0, attributes(nan));
           })
        << setAttributes.arg(
               QStringLiteral("1"), QStringLiteral("A"),
               QStringLiteral("the field of view nan is not between 0 and 180 degrees"));
    QTest::newRow("field of view of 180")
        << StoreWrite([=](CRoamSchemeManager &store) {
               return store.SetKeyframeAttributes(QStringLiteral("A"), 2.0, attributes(180.0));
           })
        << setAttributes.arg(
               QStringLiteral("2"), QStringLiteral("A"),
               QStringLiteral("the field of view 180 is not between 0 and 180 degrees"));
    QTest::newRow("ease in above 1")
        << StoreWrite([=](CRoamSchemeManager &store) {
               return store.SetKeyframeAttributes(QStringLiteral("A"), 1.0, attributes(45.0, 1.25));
           })
        << setAttributes.arg(QStringLiteral("1"), QStringLiteral("A"),
                             QStringLiteral("the ease in 1.25 is not between 0 and 1"));
    QTest::newRow("ease out infinite")
        << StoreWrite([=](CRoamSchemeManager &store) {
               return store.SetKeyframeAttributes(QStringLiteral("A"), 1.0,
                                                  attributes(45.0, 0.0, -infinity));
           })
        << setAttributes.arg(QStringLiteral("1"), QStringLiteral("A"),
                             QStringLiteral("the ease out -inf is not between 0 and 1"));
    // A scoped enumeration can hold a number that is none of its names when it is cast. Save has
    // no word for such a value, so it is refused when set and the message gives the number.
    QTest::newRow("interpolation out of the enumeration")
        << StoreWrite([=](CRoamSchemeManager &store) {
               return store.SetKeyframeAttributes(
                   QStringLiteral("A"), 1.0,
                   attributes(45.0, 0.0, 0.0, static_cast<KeyframeInterpolation>(7)));
           })
        << setAttributes.arg(QStringLiteral("1"), QStringLiteral("A"),
                             QStringLiteral("the interpolation 7 is not smooth, linear or hold"));
    QTest::newRow("record in an unknown scheme") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.SetKeyframeRecord(QStringLiteral("C"), 1.0, KeyframeRecord(camera));
    }) << set.arg(QStringLiteral("1"), QStringLiteral("C"), noScheme);
    QTest::newRow("record at a negative time") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.SetKeyframeRecord(QStringLiteral("A"), -1.0, KeyframeRecord(camera));
    })
                                               << set.arg(QStringLiteral("-1"), QStringLiteral("A"),
                                                          QStringLiteral("the time is negative"));
    // A record brings a camera together with attributes, and both are checked. The message is the
    // one for setting a keyframe, with the attribute's problem as the reason.
    QTest::newRow("record with a bad ease")
        << StoreWrite([=](CRoamSchemeManager &store) {
               return store.SetKeyframeRecord(QStringLiteral("B"), 1.0,
                                              KeyframeRecord(camera, attributes(45.0, 2.0)));
           })
        << set.arg(QStringLiteral("1"), QStringLiteral("B"),
                   QStringLiteral("the ease in 2 is not between 0 and 1"));
    QTest::newRow("records in an unknown scheme") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.SetKeyframeRecords(QStringLiteral("C"), {{1.0, KeyframeRecord(camera)}});
    }) << setAll.arg(QStringLiteral("C"), noScheme);
    QTest::newRow("records with an infinite time") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.SetKeyframeRecords(QStringLiteral("A"), {{0.0, KeyframeRecord(camera)},
                                                              {infinity, KeyframeRecord(camera)}});
    }) << setAll.arg(QStringLiteral("A"), QStringLiteral("the time inf is not finite"));
    // In a map of records the faulty one has to be found again, so the reason begins with its
    // time, "at 2.5 s". With a bad time, as in the row before, the time itself is the reason.
    QTest::newRow("records with a bad field of view")
        << StoreWrite([=](CRoamSchemeManager &store) {
               return store.SetKeyframeRecords(QStringLiteral("A"),
                                               {{0.0, KeyframeRecord(camera)},
                                                {2.5, KeyframeRecord(camera, attributes(200.0))}});
           })
        << setAll.arg(
               QStringLiteral("A"),
               QStringLiteral("at 2.5 s the field of view 200 is not between 0 and 180 degrees"));
}

// Four things have to hold for a refused write: it returns false, posts exactly this one warning,
// leaves names and keyframes alone and leaves the revision alone. The last is what keeps listeners
// and the modified mark from reacting to nothing.
void TestSchemeStore::refusedWriteWarnsAndChangesNothing()
{
    QFETCH(StoreWrite, write);
    QFETCH(QString, warning);

    auto pStore = EditableStore();
    const QString before = Snapshot(*pStore);
    pelta::DebugWarningCapture warnings;
    const quint64 revision = pStore->GetRevision();

    QVERIFY(!write(*pStore));
    QCOMPARE(warnings.Texts(), QStringList{warning});
    QCOMPARE(Snapshot(*pStore), before);
    QCOMPARE(pStore->GetRevision(), revision);
}

// Lists the ways to change a store, through the store itself and through a scheme it holds. The
// second kind matters because a scheme is changed without the store being called, so it has to
// report the change. A new way to write belongs in this table.
void TestSchemeStore::revisionAdvancesWithEveryChange_data()
{
    QTest::addColumn<StoreEdit>("edit"); // one change of EditableStore()

    const CameraPositionParam camera = Camera(1.0, 1.0, 1.0, 0.0, 0.0, 0.0);
    QTest::newRow("create") << StoreEdit(
        [](CRoamSchemeManager &store) { store.Create(QString()); });
    QTest::newRow("remove") << StoreEdit(
        [](CRoamSchemeManager &store) { store.Remove(QStringLiteral("A")); });
    QTest::newRow("insert") << StoreEdit([](CRoamSchemeManager &store) {
        store.Insert(1, std::make_shared<CRoamScheme>(QStringLiteral("C")));
    });
    QTest::newRow("clear") << StoreEdit([](CRoamSchemeManager &store) { store.Clear(); });
    QTest::newRow("store sets a keyframe") << StoreEdit(
        [=](CRoamSchemeManager &store) { store.SetKeyframe(QStringLiteral("B"), 0.5, camera); });
    QTest::newRow("store replaces a keyframe") << StoreEdit(
        [=](CRoamSchemeManager &store) { store.SetKeyframe(QStringLiteral("A"), 1.0, camera); });
    QTest::newRow("store removes a keyframe") << StoreEdit(
        [](CRoamSchemeManager &store) { store.RemoveKeyframe(QStringLiteral("A"), 2.0); });
    QTest::newRow("store moves a keyframe") << StoreEdit(
        [](CRoamSchemeManager &store) { store.MoveKeyframe(QStringLiteral("A"), 2.0, 2.2); });
    QTest::newRow("store moves keyframes together") << StoreEdit([](CRoamSchemeManager &store) {
        store.MoveKeyframes(QStringLiteral("A"), {{1.0, 1.2}, {2.0, 2.2}});
    });
    QTest::newRow("store sets all keyframes") << StoreEdit([=](CRoamSchemeManager &store) {
        store.SetKeyframes(QStringLiteral("A"), {{0.0, camera}});
    });
    QTest::newRow("scheme renamed") << StoreEdit([](CRoamSchemeManager &store) {
        store.Item(QStringLiteral("B"))->SetName(QStringLiteral("隧道入口"));
    });
    QTest::newRow("scheme sets a keyframe") << StoreEdit([=](CRoamSchemeManager &store) {
        store.Item(QStringLiteral("B"))->SetKeyframe(3.0, camera);
    });
    QTest::newRow("scheme data replaced") << StoreEdit([=](CRoamSchemeManager &store) {
        store.Item(QStringLiteral("A"))->SetSchemeData({{4.0, camera}});
    });
    // SetSchemeData is called with a map that may be moved from, which can select another overload
    // than the row before. Both have to report.
    QTest::newRow("scheme data moved in") << StoreEdit([=](CRoamSchemeManager &store) {
        std::map<double, CameraPositionParam> data{{4.0, camera}};
        store.Item(QStringLiteral("A"))->SetSchemeData(std::move(data));
    });
    // The assigned scheme comes from outside and belongs to no store. The held one must take over
    // its name and keyframes and still report to its own store.
    QTest::newRow("scheme assigned") << StoreEdit([](CRoamSchemeManager &store) {
        *store.Item(QStringLiteral("A")) = CRoamScheme(QStringLiteral("A2"));
    });
    QTest::newRow("store sets attributes") << StoreEdit([](CRoamSchemeManager &store) {
        KeyframeAttributes attributes;
        attributes.interpolation = KeyframeInterpolation::Hold;
        store.SetKeyframeAttributes(QStringLiteral("A"), 2.0, attributes);
    });
    QTest::newRow("store sets a record") << StoreEdit([=](CRoamSchemeManager &store) {
        store.SetKeyframeRecord(QStringLiteral("B"), 0.5, KeyframeRecord(camera));
    });
    QTest::newRow("store sets all records") << StoreEdit([=](CRoamSchemeManager &store) {
        store.SetKeyframeRecords(QStringLiteral("A"), {{0.0, KeyframeRecord(camera)}});
    });
    // The insert alone would already satisfy the test, so the revision is taken again after it and
    // the save clears the modified mark. What the caller then sees comes from the rename. A
    // failing QVERIFY in here leaves only the lambda, but the test still counts as failed.
    QTest::newRow("inserted scheme renamed") << StoreEdit([](CRoamSchemeManager &store) {
        auto pScheme = std::make_shared<CRoamScheme>(QStringLiteral("C"));
        store.Insert(0, pScheme);
        const quint64 afterInsert = store.GetRevision();
        store.Save();
        pScheme->SetName(QStringLiteral("D"));
        QVERIFY(store.GetRevision() > afterInsert);
    });
}

// Saved first, so that IsModified starts as false and its change can be tied to the edit. The
// revision is only required to grow: one edit may count as more than one step.
void TestSchemeStore::revisionAdvancesWithEveryChange()
{
    QFETCH(StoreEdit, edit);

    QTemporaryDir dir;
    auto pStore = EditableStore(dir.filePath(QStringLiteral("schemes.json")));
    QVERIFY(pStore->Save());
    QVERIFY(!pStore->IsModified());
    const quint64 revision = pStore->GetRevision();

    edit(*pStore);
    QVERIFY2(
        pStore->GetRevision() > revision,
        qPrintable(QStringLiteral("revision %1, was %2").arg(pStore->GetRevision()).arg(revision)));
    QVERIFY(pStore->IsModified());
}

// Each of these looks like a write or works next to one. A revision that advanced for them would
// mark a store as modified with nothing to save, and a move back onto the same time would count as
// an edit.
void TestSchemeStore::writesThatChangeNothingKeepTheRevision_data()
{
    QTest::addColumn<StoreEdit>("edit"); // something done to EditableStore() that changes nothing

    QTest::newRow("remove an unknown name")
        << StoreEdit([](CRoamSchemeManager &store) { store.Remove(QStringLiteral("a")); });
    QTest::newRow("move a keyframe onto its own time") << StoreEdit(
        [](CRoamSchemeManager &store) { store.MoveKeyframe(QStringLiteral("A"), 1.0, 1.0); });
    // Here the calls have to succeed as well, since a group of pairs that change nothing is valid,
    // just as an empty list of pairs is. A refusal would keep the revision too and make the row
    // meaningless.
    QTest::newRow("move keyframes onto their own times")
        << StoreEdit([](CRoamSchemeManager &store) {
               QVERIFY(store.MoveKeyframes(QStringLiteral("A"), {{2.0, 2.0}, {1.0, 1.0}}));
               QVERIFY(store.MoveKeyframes(QStringLiteral("B"), {}));
           });
    QTest::newRow("create under a taken name")
        << StoreEdit([](CRoamSchemeManager &store) { store.Create(QStringLiteral("A")); });
    QTest::newRow("look up, check and list") << StoreEdit([](CRoamSchemeManager &store) {
        store.Item(QStringLiteral("A"));
        store.CheckName(QStringLiteral("C"));
        store.IndexOf(QStringLiteral("B"));
        ItemsOf(store);
    });
    // A copy has the same contents but no tie to the store. If the copy kept the tie, changing it
    // would advance the revision of a store that has not changed.
    QTest::newRow("edit a copy of a held scheme") << StoreEdit([](CRoamSchemeManager &store) {
        CRoamScheme copy(*store.Item(QStringLiteral("A")));
        copy.SetName(QStringLiteral("copy"));
        copy.SetKeyframe(9.0, CameraPositionParam());
    });
    // The keyframe at 1 s has never been given attributes, so it has the defaults, and setting the
    // defaults is no change.
    QTest::newRow("set the attributes a keyframe has") << StoreEdit([](CRoamSchemeManager &store) {
        store.SetKeyframeAttributes(QStringLiteral("A"), 1.0, KeyframeAttributes());
    });
    QTest::newRow("edit a scheme of another store") << StoreEdit([](CRoamSchemeManager &) {
        CRoamSchemeManager other;
        other.Create(QStringLiteral("A"))->SetName(QStringLiteral("C"));
    });
}

void TestSchemeStore::writesThatChangeNothingKeepTheRevision()
{
    QFETCH(StoreEdit, edit);

    auto pStore = EditableStore();
    const quint64 revision = pStore->GetRevision();
    edit(*pStore);
    QCOMPARE(pStore->GetRevision(), revision);
}

// Follows the tie between a scheme and its store through its whole life: cut by Remove and by
// Clear, made again by Insert, and cut once more when the store goes. The schemes are shared
// pointers and may well live longer than the store.
void TestSchemeStore::schemeLeftByItsStoreNoLongerReportsToIt()
{
    auto pStore = EditableStore();
    const auto pRemoved = pStore->Item(QStringLiteral("A"));
    pStore->Remove(QStringLiteral("A"));
    auto pCleared = pStore->Item(QStringLiteral("B"));
    pStore->Clear();
    // Taken after the removal and the clearing, which are changes themselves. From here on only
    // the two loose schemes are edited, and the store must not notice.
    const quint64 revision = pStore->GetRevision();
    pRemoved->SetName(QStringLiteral("A2"));
    pCleared->SetKeyframe(1.0, CameraPositionParam());
    QCOMPARE(pStore->GetRevision(), revision);

    // A removed scheme can go back in and reports again.
    QVERIFY(pStore->Insert(0, pRemoved));
    const quint64 inserted = pStore->GetRevision();
    pRemoved->SetKeyframe(5.0, CameraPositionParam());
    QVERIFY(pStore->GetRevision() > inserted);

    // Schemes shared with the panel outlive their store (the sanitizer build checks this).
    pStore.reset();
    pRemoved->SetName(QStringLiteral("after the store"));
    pRemoved->SetKeyframe(6.0, CameraPositionParam());
    // The scheme started with keyframes at 1 s and 2 s and got one at 5 s while held and one at 6
    // s after the store was gone. All four are there, so it goes on working without a store.
    QCOMPARE(pRemoved->GetSchemeData().size(), size_t(4));
}

void TestSchemeStore::listenersHearEveryChangeOnceTheStoreIsConsistent_data()
{
    QTest::addColumn<StoreEdit>("edit");    // done to EditableStore(), saved to a file
    QTest::addColumn<int>("calls");         // how many calls the listener hears
    QTest::addColumn<bool>("modifiedThen"); // what IsModified() says inside the last call

    const CameraPositionParam camera = Camera(1.0, 1.0, 1.0, 0.0, 0.0, 0.0);
    QTest::newRow("one keyframe write") << StoreEdit([=](CRoamSchemeManager &store) {
        store.SetKeyframe(QStringLiteral("A"), 5.0, camera);
    }) << 1 << true;
    // Writes through the store and through a held scheme reach the listener the same way, one call
    // for each. The rename in the third line is made on the scheme.
    QTest::newRow("three writes") << StoreEdit([=](CRoamSchemeManager &store) {
        store.SetKeyframe(QStringLiteral("A"), 5.0, camera);
        store.MoveKeyframe(QStringLiteral("A"), 5.0, 6.0);
        store.Item(QStringLiteral("B"))->SetName(QStringLiteral("C"));
    }) << 3 << true;
    QTest::newRow("a group move, told once") << StoreEdit([](CRoamSchemeManager &store) {
        store.MoveKeyframes(QStringLiteral("A"), {{1.0, 5.0}, {2.0, 6.0}});
    }) << 1 << true;
    // None of the three does anything: the first is refused, the second moves a keyframe onto its
    // own time and the third names no scheme. The listener must stay silent for each of them.
    QTest::newRow("refused and empty writes") << StoreEdit([=](CRoamSchemeManager &store) {
        pelta::DebugWarningCapture warnings;
        store.SetKeyframe(QStringLiteral("none"), 5.0, camera);
        store.MoveKeyframe(QStringLiteral("A"), 1.0, 1.0);
        store.Remove(QStringLiteral("none"));
    }) << 0 << false;
    // Load replaces both schemes but is told as one change, and by then the store matches its file
    // again. A listener called halfway would see an emptied store or one marked as modified.
    QTest::newRow("load, told once and unmodified")
        << StoreEdit([](CRoamSchemeManager &store) { store.Load(); }) << 1 << false;
    QTest::newRow("save changes nothing")
        << StoreEdit([](CRoamSchemeManager &store) { store.Save(); }) << 0 << false;
}

void TestSchemeStore::listenersHearEveryChangeOnceTheStoreIsConsistent()
{
    QFETCH(StoreEdit, edit);
    QFETCH(int, calls);
    QFETCH(bool, modifiedThen);

    QTemporaryDir dir;
    auto pStore = EditableStore(dir.filePath(QStringLiteral("schemes.json")));
    QVERIFY(pStore->Save());
    int heard = 0;
    bool modified = false;
    quint64 revision = 0;
    // The listener asks the store for its state from inside the call, which is how real ones use
    // it. It hears changes only as long as the handle lives, so the handle needs a name; a dropped
    // return value would end the calls at once.
    const auto pHandle = pStore->AddChangeListener([&] {
        ++heard;
        modified = pStore->IsModified();
        revision = pStore->GetRevision();
    });
    edit(*pStore);
    QCOMPARE(heard, calls);
    QCOMPARE(modified, modifiedThen);
    // The revision seen in the last call must be the final one. If the store told its listeners
    // first and counted afterwards, it would be one step behind. Without calls there is nothing to
    // compare, since the variable still has its starting value.
    if (calls > 0)
        QCOMPARE(revision, pStore->GetRevision());
}

void TestSchemeStore::listenerHandleEndsTheCallsAndMayOutliveTheStore()
{
    auto pStore = EditableStore();
    int first = 0;
    int second = 0;
    // Declared before the first listener is added, because that listener refers to it. It is still
    // empty then and is filled by the second call of AddChangeListener.
    std::shared_ptr<CRoamSchemeManager::ChangeListener> pSecond;
    // The first drops the second's handle on its first call: the second hears nothing more.
    auto pFirst = pStore->AddChangeListener([&] {
        ++first;
        pSecond.reset();
    });
    pSecond = pStore->AddChangeListener([&] { ++second; });
    pStore->Create(QString());
    QCOMPARE(first, 1);
    QCOMPARE(second, 0);

    // A listener that drops its own handle while it is called.
    int own = 0;
    // The handle has to exist before the listener that captures it, so it is declared on its own
    // and assigned in the next statement. The store must keep the function alive until the call is
    // over, although its handle goes away in the middle of it.
    std::shared_ptr<CRoamSchemeManager::ChangeListener> pOwn;
    pOwn = pStore->AddChangeListener([&] {
        ++own;
        pOwn.reset();
    });
    pStore->Create(QString());
    pStore->Create(QString());
    QCOMPARE(own, 1);
    // Three schemes have been created so far and the first listener heard each one, so dropping
    // other handles during a call did not cost it any.
    QCOMPARE(first, 3);

    pFirst.reset();
    pStore->Create(QString());
    QCOMPARE(first, 3);

    // A handle kept after its store is gone is harmless (the sanitizer build checks this).
    auto pLate = pStore->AddChangeListener([] {});
    pStore.reset();
    pLate.reset();
}

// The reason is offered apart from the warning, for callers that show it without the file name.
// Some rows change the path of the store first, so the test must not assume that it is still the
// one it set up.
void TestSchemeStore::failureReasonIsTheWarningAfterTheFileName_data()
{
    QTest::addColumn<StoreWrite>("action"); // a Load or Save on a store at the path, failing
    QTest::addColumn<QString>("reason");    // its reason; %1 the folder

    QTest::newRow("load of no JSON") << StoreWrite([](CRoamSchemeManager &store) {
        return WriteBytes(store.GetFilePath(), "roam schemes") && store.Load();
    }) << QStringLiteral("not valid JSON (illegal value at offset 1)");
    QTest::newRow("load of a negative time") << StoreWrite([](CRoamSchemeManager &store) {
        return WriteBytes(store.GetFilePath(), Document(Scheme("A", Keyframe("-1"))))
               && store.Load();
    }) << QStringLiteral("schemes[0].keyframes[0].time is negative");
    // A path with the separator the warning uses between file and reason.
    QTest::newRow("load of a folder") << StoreWrite([](CRoamSchemeManager &store) {
        store.SetFilePath(QFileInfo(store.GetFilePath()).path() + QStringLiteral("/a\": b"));
        return QDir().mkpath(store.GetFilePath()) && store.Load();
    }) << QStringLiteral("it is a directory, not a regular file");
    QTest::newRow("save into a missing folder") << StoreWrite([](CRoamSchemeManager &store) {
        store.SetFilePath(QFileInfo(store.GetFilePath()).path() + QStringLiteral("/none/x.json"));
        return store.Save();
    }) << QStringLiteral("No such file or directory");
    QTest::newRow("save without a path") << StoreWrite([](CRoamSchemeManager &store) {
        store.SetFilePath(QString());
        return store.Save();
    }) << QStringLiteral("no file path is set");
    QTest::newRow("save of a value Load would refuse") << StoreWrite([](CRoamSchemeManager &store) {
        store.Item(QStringLiteral("B"))->SetName(QStringLiteral("A"));
        return store.Save();
    }) << QStringLiteral("schemes[1].name \"A\" is also the name of schemes[0]");
}

// The first save puts a valid file at the path and leaves no reason behind. Then one failing
// action sets the reason, and the warning has to end with the same words.
void TestSchemeStore::failureReasonIsTheWarningAfterTheFileName()
{
    QFETCH(StoreWrite, action);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    auto pStore = EditableStore(dir.filePath(QStringLiteral("schemes.json")));
    QVERIFY(pStore->Save());
    QCOMPARE(pStore->GetLastFailureReason(), QString());
    pelta::DebugWarningCapture warnings;
    QVERIFY(!action(*pStore));
    QCOMPARE(pStore->GetLastFailureReason(), reason);
    QCOMPARE(warnings.Texts().size(), 1);
    QVERIFY2(warnings.Texts().first().endsWith(reason), qPrintable(warnings.Texts().first()));

    // The next success clears it.
    pStore->SetFilePath(dir.filePath(QStringLiteral("good.json")));
    pStore->Clear();
    QVERIFY(pStore->Save());
    QCOMPARE(pStore->GetLastFailureReason(), QString());
}

// The revision and the modified mark are separate: saving clears the mark and keeps the revision,
// while loading clears the mark and advances the revision, because the contents may be different
// now.
void TestSchemeStore::saveAndLoadClearTheModifiedMark()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    auto pStore = StoreAt(path);
    QVERIFY(!pStore->IsModified());
    QCOMPARE(pStore->GetRevision(), quint64(0));

    pStore->Create(QStringLiteral("A"));
    QVERIFY(pStore->IsModified());
    QVERIFY(pStore->Save());
    QVERIFY(!pStore->IsModified());
    const quint64 saved = pStore->GetRevision();

    QVERIFY(pStore->SetKeyframe(QStringLiteral("A"), 1.0, CameraPositionParam()));
    QVERIFY(pStore->IsModified());
    // The file still holds "A" as it was saved, without keyframes. Loading drops the keyframe set
    // since then, which the empty map below shows.
    QVERIFY(pStore->Load());
    QVERIFY(!pStore->IsModified());
    QVERIFY(pStore->GetRevision() > saved);
    QVERIFY(KeyframesOf(*pStore, QStringLiteral("A")).empty());

    // Loaded schemes report their changes like created ones.
    pStore->Item(QStringLiteral("A"))->SetName(QStringLiteral("B"));
    QVERIFY(pStore->IsModified());

    // A missing file loads as an empty store, which matches it.
    pStore->SetFilePath(dir.filePath(QStringLiteral("missing.json")));
    QVERIFY(pStore->Load());
    QVERIFY(!pStore->IsModified());
    QVERIFY(NamesOf(*pStore).isEmpty());
}

// After a failed save the mark has to stay, or a program that asks it before closing would let the
// schemes go without a question.
void TestSchemeStore::failedSaveKeepsTheModifiedMark()
{
    QTemporaryDir dir;
    auto pStore = EditableStore(dir.filePath(QStringLiteral("no-such-folder/schemes.json")));
    pelta::DebugWarningCapture warnings;
    QVERIFY(!pStore->Save());
    QVERIFY(pStore->IsModified());

    // A failed load drops the held schemes, which is a change the file does not hold.
    const QString badPath = dir.filePath(QStringLiteral("bad.json"));
    QVERIFY(WriteBytes(badPath, "not json"));
    pStore->SetFilePath(badPath);
    QVERIFY(!pStore->Load());
    QVERIFY(pStore->IsModified());
}

// A mixed run of edits, and then the same contents from the file. "A" loses 1 s, has 2 s moved to
// 12.3 s and gets a new name; "B" gets two keyframes, the later time first; and a scheme goes in
// between them at position 1.
void TestSchemeStore::storeSavedAfterEditsReloadsIdentically()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    auto pStore = EditableStore(path);
    QVERIFY(pStore->Save());
    const CameraPositionParam camera = Camera(123.456, -7.5, 18.0, 130.0, -7.5, 17.0);
    QVERIFY(pStore->SetKeyframe(QStringLiteral("B"), 0.2, camera));
    QVERIFY(pStore->SetKeyframe(QStringLiteral("B"), 1e-7, Camera(0.1, 0.2, 0.3, 0.4, 0.5, 0.6)));
    QVERIFY(pStore->MoveKeyframe(QStringLiteral("A"), 2.0, 12.345678901234567));
    QVERIFY(pStore->RemoveKeyframe(QStringLiteral("A"), 1.0));
    QVERIFY(pStore->Insert(1, std::make_shared<CRoamScheme>(QStringLiteral("匝道A漫游"))));
    QVERIFY(pStore->SetKeyframes(QStringLiteral("匝道A漫游"), {{0.0, camera}, {86399.99, camera}}));
    pStore->Item(QStringLiteral("A"))->SetName(QStringLiteral("主线漫游"));
    QVERIFY(pStore->Save());

    auto pFresh = StoreAt(path);
    QVERIFY(pFresh->Load());
    QCOMPARE(NamesOf(*pFresh), (QStringList{QStringLiteral("主线漫游"), QStringLiteral("匝道A漫游"),
                                            QStringLiteral("B")}));
    QCOMPARE(Snapshot(*pFresh), Snapshot(*pStore));

    // Saving what was loaded writes the same bytes again.
    const QString againPath = dir.filePath(QStringLiteral("again.json"));
    // A second file is used so that both documents can be compared. Equal bytes mean that loading
    // and saving settle at once: a file does not change merely because it was opened and saved.
    pFresh->SetFilePath(againPath);
    QVERIFY(pFresh->Save());
    QCOMPARE(ReadBytes(againPath), ReadBytes(path));
}

namespace {

// Names that UTF-8 cannot hold as they are: lone and misordered surrogates.
const QString kLoneHigh = QStringLiteral("A") + QChar(0xD800);
// A low surrogate with an ordinary letter before it. It differs from the name above only in the
// last code unit, so a conversion that replaces both by the same mark would make the two names
// equal.
const QString kLoneLow = QStringLiteral("A") + QChar(0xDC00);
// Low before high, then a letter: both are surrogates and yet form no pair, so each has to be
// treated as lone.
const QString kMisordered = QString(QChar(0xDC00)) + QChar(0xD83D) + QStringLiteral("x");
// The high surrogate is the last unit of the name. A writer that looks at the next unit to find a
// pair must stop at the end of the string.
const QString kTrailingHigh = QStringLiteral("主线") + QChar(0xDBFF);
// A proper pair with a lone low surrogate behind it. The pair can be written as one character, and
// only the third unit needs an escape.
const QString kPair = QStringLiteral("🚗") + QChar(0xDFFF);
// Qt's parser drops a byte order mark that opens a string written without escapes.
const QString kLeadingMark = QString(QChar(0xFEFF)) + QStringLiteral("÷");
// The same mark at the end of a string instead of the beginning. It has to come back as well, so a
// reader may not remove it wherever it appears.
const QString kInnerMark = QStringLiteral("÷") + QChar(0xFEFF);

#ifdef Q_OS_LINUX
// Takes away, for one scope, what lets root write past file permissions, so that a
// read-only file or folder refuses root as it refuses everyone else.
class ScopedFilePermissionsEnforced
{
public:
    // Does nothing for an ordinary user, whom permissions bind anyway. The header names version 3
    // of the interface, which describes the capabilities in two blocks of 32 bits, hence the
    // arrays of two; the three capabilities used here lie in the first block.
    ScopedFilePermissionsEnforced()
    {
        if (geteuid() != 0)
            return;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        // Only the effective set is reduced. The permitted set stays, and it is what allows the
        // destructor to switch the same capabilities on again.
        reduced[0].effective &=
            ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        m_reduced = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    // Puts back the saved sets only if the constructor has changed them. A failed or skipped
    // constructor leaves nothing to undo.
    ~ScopedFilePermissionsEnforced()
    {
        if (m_reduced)
            syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_reduced = false;
};

// A small tmpfs mounted on a folder for one scope; root only.
class ScopedSmallDisk
{
public:
    // The mount hides the folder's former contents until it ends, and everything written to it
    // lives in memory. Without root, or where mounting is not allowed, the object is still valid
    // and IsMounted gives false, so a test has to ask before it relies on the size.
    ScopedSmallDisk(const QString &folder, const char *size) : m_folder(QFile::encodeName(folder))
    {
        const QByteArray options = QByteArray("size=") + size;
        m_mounted = geteuid() == 0
                    && mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    // The mount has to end before the temporary folder around it is deleted. Declaring this object
    // after the QTemporaryDir ensures that, because locals are destroyed in reverse order.
    ~ScopedSmallDisk()
    {
        if (m_mounted)
            umount(m_folder.constData());
    }
    bool IsMounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};
#endif

// Writes to store's file what the store holds, then adds a scheme large enough that a
// later save takes far more room than this one.
QByteArray SaveSmallThenGrow(CRoamSchemeManager &store)
{
    // Expects an empty store whose path is set. The bytes returned are those of the small
    // document, which the following failed save must leave alone; an empty array means that this
    // first save has failed. The store is left modified, with 2000 keyframes not yet in the file.
    store.Create(QStringLiteral("主线漫游"))->SetKeyframe(0.0, Camera(0.0, -50.0, 12.0, 0, 0, 0));
    if (!store.Save())
        return QByteArray();
    const QByteArray saved = ReadBytes(store.GetFilePath());
    std::map<double, CameraPositionParam> data;
    // The map is filled first and given to the scheme in one call, so the store hears of one
    // change and not of 2000.
    for (int n = 0; n < 2000; ++n)
        data.emplace(n * 0.2, Camera(n, n + 0.5, 10.0, n + 1.0, n + 1.5, 9.0));
    store.Create(QStringLiteral("匝道A漫游"))->SetSchemeData(data);
    return saved;
}

} // namespace

void TestSchemeStore::namesUtf8CannotCarrySaveAndLoadBackExactly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    auto pStore = StoreAt(path);
    const QStringList names{kLoneHigh, kLoneLow,     kMisordered, kTrailingHigh,
                            kPair,     kLeadingMark, kInnerMark};
    for (const QString &name : names)
        QVERIFY(pStore->Create(name));
    pStore->Item(kLoneLow)->SetKeyframe(1.0, CameraPositionParam());

    pelta::DebugWarningCapture warnings;
    QVERIFY(pStore->Save());
    auto pFresh = StoreAt(path);
    QVERIFY(pFresh->Load());
    QCOMPARE(warnings.Texts(), QStringList());
    // Several names would become equal if their surrogates were replaced, and the load would then
    // be refused for a duplicate. Comparing the full list also keeps the order.
    QCOMPARE(NamesOf(*pFresh), names);
    QCOMPARE(Snapshot(*pFresh), Snapshot(*pStore));

    const QByteArray saved = ReadBytes(path);
    // The escapes are written with small hexadecimal digits. Characters that UTF-8 can carry stay
    // as they are in the same string, as the names with Chinese text and the car show.
    QVERIFY(saved.contains(R"("A\ud800")"));
    QVERIFY(saved.contains(R"("A\udc00")"));
    QVERIFY(saved.contains(R"("\udc00\ud83dx")"));
    QVERIFY(saved.contains("\"主线\\udbff\""));
    QVERIFY(saved.contains("\"🚗\\udfff\""));
    QVERIFY(saved.contains("\"\\ufeff÷\""));
}

void TestSchemeStore::loadedLoneSurrogatesAreSavedAsTheEscapesTheyCameFrom()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    // The raw strings put the six characters of each escape into the file. The first two names
    // come from lone halves, the third from two escapes that together form one character, which
    // has to arrive as that character.
    QVERIFY(WriteBytes(path, Document(Scheme(R"(A\ud800)", Keyframe("0")) + ","
                                      + Scheme(R"(A\udc00)", Keyframe("0")) + ","
                                      + Scheme(R"(\ud83d\ude97)", ""))));
    auto pStore = StoreAt(path);
    QVERIFY(pStore->Load());
    QCOMPARE(NamesOf(*pStore), (QStringList{kLoneHigh, kLoneLow, QStringLiteral("🚗")}));

    const QString savedPath = dir.filePath(QStringLiteral("saved.json"));
    pStore->SetFilePath(savedPath);
    QVERIFY(pStore->Save());
    auto pFresh = StoreAt(savedPath);
    QVERIFY(pFresh->Load());
    QCOMPARE(NamesOf(*pFresh), NamesOf(*pStore));
    // A lone surrogate differs from every other name, as the rename check sees it.
    QVERIFY(!pFresh->CheckName(kLoneHigh));
    // A lossy conversion would turn the surrogate into a question mark or a similar substitute,
    // and "A?" would then count as taken. It has to be free, for no scheme has that name.
    QVERIFY(pFresh->CheckName(QStringLiteral("A?")));
}

// What Save writes Load must be able to read, so the limit on the size of a file applies to both.
// The test needs a document over 256 MiB from a name of moderate size.
void TestSchemeStore::saveRefusesADocumentLargerThanLoadReads()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    auto pStore = StoreAt(path);
    pStore->Create(QStringLiteral("A"));
    // Each control character takes six bytes as an escape: 45 Mi of them make 270 MiB.
    const QString hugeName(45 * 1024 * 1024, QChar(0x01));
    // 47,185,920 characters at six bytes each give 283,115,520 bytes, above the 268,435,456
    // allowed. The valid scheme "A" comes first, so the message must name schemes[1]. The lambda
    // may hold the name by reference since it runs before the call returns.
    VerifyEditRefusedOnSave(
        *pStore, path, [&hugeName](CRoamSchemeManager &store) { store.Create(hugeName); },
        QStringLiteral("schemes[1] makes the document larger than the 268435456 bytes (256 MiB) "
                       "a scheme file may hold"));
}

void TestSchemeStore::saveOfANameBeyondIntSizesFailsCleanly()
{
    // 360 million characters: sizes of six bytes each overflowed an int in the writer.
    if (qEnvironmentVariableIsEmpty("ROAM_LARGE_TESTS"))
        QSKIP("allocates 720 MB; set ROAM_LARGE_TESTS=1 to run it");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    auto pStore = StoreAt(path);
    // QString takes two bytes a character, which makes the 720 MB. At six bytes each the worst
    // case is 2,160,000,000 bytes, more than the 2,147,483,647 an int can hold. Written as plain
    // letters the name still takes 360 MB, so the document is refused for its size either way.
    pStore->Create(QString(360 * 1000 * 1000, QLatin1Char('x')));
    pelta::DebugWarningCapture warnings;
    QVERIFY(!pStore->Save());
    QCOMPARE(warnings.Texts(), QStringList{kSaveFailure.arg(
                                   path, QStringLiteral("schemes[0] makes the document "
                                                        "larger than the 268435456 bytes "
                                                        "(256 MiB) a scheme file may hold"))});
    QVERIFY(!QFileInfo::exists(path));
}

// A path may lead to something that is no file. Reading a pipe without a writer waits, and a
// device such as /dev/zero never ends, so the kind has to be known before the file is opened. Each
// row puts one kind in place and names the words expected for it.
void TestSchemeStore::loadRefusesWhatIsNoRegularFileWithoutBlocking_data()
{
    QTest::addColumn<PathMaker>("make");  // puts the thing at the scheme path
    QTest::addColumn<QString>("problem"); // in the warnings of Load and Save

#ifdef Q_OS_UNIX
    using Make = PathMaker;
    const auto native = [](const QString &path) { return QFile::encodeName(path); };
    QTest::newRow("named pipe") << Make([=](const QString &path) {
        return mkfifo(native(path).constData(), 0600) == 0;
    }) << "it is a named pipe, not a regular file";
    QTest::newRow("directory") << Make([](const QString &path) { return QDir().mkdir(path); })
                               << "it is a directory, not a regular file";
    QTest::newRow("link to /dev/zero")
        << Make([](const QString &path) { return QFile::link(QStringLiteral("/dev/zero"), path); })
        << "it is a character device, not a regular file";
    // The link itself is acceptable, as the tests on links show. What counts is where it leads, so
    // the message speaks of the pipe and not of the link.
    QTest::newRow("link to a named pipe") << Make([=](const QString &path) {
        return mkfifo(native(path + QStringLiteral(".fifo")).constData(), 0600) == 0
               && QFile::link(path + QStringLiteral(".fifo"), path);
    }) << "it is a named pipe, not a regular file";
    QTest::newRow("socket") << Make([=](const QString &path) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = native(path);
        // The address has a small fixed space for the name. The test for >= keeps one byte for the
        // closing zero, which is already there because the structure starts zeroed. A long
        // temporary path makes the row fail and not write past the end.
        if (fd < 0 || size_t(name.size()) >= sizeof(address.sun_path))
            return false;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const bool bound = bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
        // Closing the descriptor does not remove the socket's name from the folder, so the entry
        // stays for the test to find. The result of bind is kept first.
        close(fd);
        return bound;
    }) << "it is a socket, not a regular file";
    QTest::newRow("link to itself")
        << Make([](const QString &path) { return QFile::link(path, path); })
        << "it is a symbolic link that leads round in a loop";
    // The first link is made while its target does not exist yet, which is allowed. With the
    // second one each leads to the other, so following them never arrives at a file.
    QTest::newRow("two links leading to each other") << Make([](const QString &path) {
        return QFile::link(path + QStringLiteral(".other"), path)
               && QFile::link(path, path + QStringLiteral(".other"));
    }) << "it is a symbolic link that leads round in a loop";
#endif
}

void TestSchemeStore::loadRefusesWhatIsNoRegularFileWithoutBlocking()
{
#ifdef Q_OS_UNIX
    QFETCH(PathMaker, make);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    QVERIFY(make(path));
    const QFileInfo before(path);
    auto pStore = StoreAt(path);
    pStore->Create(QStringLiteral("held before the load"));

    pelta::DebugWarningCapture warnings;
    QVERIFY(!pStore->Load());
    // The full warning is compared and the reason is the same for Load and Save below, each with
    // its own opening words.
    QCOMPARE(warnings.Texts(), QStringList{kLoadFailurePrefix.arg(path) + problem});
    QCOMPARE(NamesOf(*pStore), QStringList());

    // Nor does Save replace it with a file.
    warnings.Clear();
    pStore->Create(QStringLiteral("A"));
    QVERIFY(!pStore->Save());
    QCOMPARE(warnings.Texts(), QStringList{kSaveFailure.arg(path, problem)});
    const QFileInfo after(path);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isFile(), false);
    // A failed load normally makes the next save put the file aside under the .unreadable name. A
    // pipe or a folder must not be moved that way. The System filter is needed for the list to
    // contain pipes, sockets and broken links at all.
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::Files | QDir::System | QDir::Hidden)
                 .filter(QStringLiteral(".unreadable")),
             QStringList());
#else
    QSKIP("named pipes, sockets and links are POSIX files");
#endif
}

void TestSchemeStore::loadRefusesAFileOver256MiBBeforeReadingIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    {
        // Sparse: no disk and no memory is spent on it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 268,435,457 bytes, one more than allowed, which tests the edge of the limit. The block
        // around it closes the file before the load.
        QVERIFY(file.resize(qint64(256) * 1024 * 1024 + 1));
    }
    pelta::DebugWarningCapture warnings;
    QVERIFY(!StoreAt(path)->Load());
    QCOMPARE(warnings.Texts(),
             QStringList{kLoadFailurePrefix.arg(path)
                         + QStringLiteral("it holds 268435457 bytes, more than the 268435456 "
                                          "bytes (256 MiB) a scheme file may hold")});
}

void TestSchemeStore::foreignMembersSurviveLoadAndSaveByteForByte()
{
    // Members a newer writer or another tool added, at every level, written in their own way.
    const QByteArray documentMember = R"("writer": {"tool": "road designer", "build": [4, 2]})";
    const QByteArray schemeMember = R"("colour":"#52915d")";
    const QByteArray keyframeMember = R"("easing" :  "ease-in\u0041")";
    const QByteArray cameraMember = R"("fov": 45.000)";
    const QByteArray bigInteger = R"("id": 12345678901234567890)";
    const QByteArray nested = "\"extra\": [\n  {\"a\": null, \"b\": [true, false, -0.0e-0]}\n]";
    // The foreign members stand before, between and after the known ones, in the document, in a
    // scheme, in a keyframe and in a camera. The second keyframe and scheme "B" have none, so a
    // member that strays has somewhere to go.
    const QByteArray content = "{\"format\": \"QuiloRoamSchemes\", " + documentMember
                               + ", \"version\": 1, \"schemes\": [{\"name\": \"A\", " + schemeMember
                               + ", " + bigInteger + ", \"keyframes\": [{" + keyframeMember
                               + R"(, "time": 1.5, "camera": {"eye": [1, 2, 3], )" + cameraMember
                               + R"(, "target": [4, 5, 6], "up": [0, 0, 1]}}, )" + Keyframe("2")
                               + "]}, " + Scheme("B", "") + "], " + nested + "}";

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    QVERIFY(WriteBytes(path, content));
    auto pStore = StoreAt(path);
    pelta::DebugWarningCapture warnings;
    QVERIFY(pStore->Load());
    QCOMPARE(NamesOf(*pStore), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QVERIFY(pStore->Save());
    QCOMPARE(warnings.Texts(), QStringList());

    const QByteArray saved = ReadBytes(path);
    for (const QByteArray &member :
         {documentMember, schemeMember, keyframeMember, cameraMember, bigInteger, nested}) {
        QVERIFY2(saved.contains(member), member.constData());
    }
    // Each stays in its object.
    QVERIFY(saved.contains(R"("up": [0, 0, 1], "fov": 45.000 }, "easing" :  "ease-in\u0041" })"));
    QVERIFY(saved.contains(R"("colour":"#52915d", "id": 12345678901234567890)"));

    auto pFresh = StoreAt(path);
    QVERIFY(pFresh->Load());
    QCOMPARE(Snapshot(*pFresh), Snapshot(*pStore));
    const QString againPath = dir.filePath(QStringLiteral("again.json"));
    pFresh->SetFilePath(againPath);
    QVERIFY(pFresh->Save());
    // The second round has to give the same bytes, so moving the foreign members to the end
    // happens once and they do not wander further with each save.
    QCOMPARE(ReadBytes(againPath), saved);

    // A rename keeps the scheme's members; a scheme made here has none.
    pFresh->Item(QStringLiteral("A"))->SetName(QStringLiteral("A2"));
    pFresh->Create(QStringLiteral("C"));
    QVERIFY(pFresh->Save());
    const QByteArray renamed = ReadBytes(againPath);
    QVERIFY(renamed.contains(R"("colour":"#52915d")"));
    // Exactly one: the renamed scheme still has its member, and the new one did not inherit it
    // from there.
    QCOMPARE(renamed.count("colour"), 1);
}

// A program can keep data of its own in the scheme file through these members. They share the
// document with foreign ones, so setting one must leave the text of the others alone.
void TestSchemeStore::documentMembersAreSetBesideForeignOnesAndLoadBack()
{
    const QByteArray writer = R"("writer": {"tool": "road designer", "build": [4, 2]})";
    // The value of "note" has a comma and brackets inside a string. Code that looks for the end of
    // a member by those characters alone would cut it short.
    const QByteArray content = "{\"format\": \"QuiloRoamSchemes\", \"version\": 1, \"schemes\": ["
                               + Scheme("A", Keyframe("1")) + "], " + writer
                               + R"(, "note": "a, [b] {c}")" + "}";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    QVERIFY(WriteBytes(path, content));
    auto pStore = StoreAt(path);
    QVERIFY(pStore->Load());
    QCOMPARE(pStore->GetDocumentMember(QStringLiteral("note")).toString(),
             QStringLiteral("a, [b] {c}"));
    QVERIFY(pStore->GetDocumentMember(QStringLiteral("captions")).isUndefined());

    const quint64 revision = pStore->GetRevision();
    const QJsonObject captions{{QStringLiteral("A"), QJsonArray{QStringLiteral("over the river")}}};
    QVERIFY(pStore->SetDocumentMember(QStringLiteral("captions"), captions));
    QVERIFY(pStore->GetRevision() > revision);
    QVERIFY(pStore->IsModified());
    // The new value may be of another kind than the old: text becomes a number here. The member is
    // replaced, since a second one of the same name would make the file unreadable for Load.
    QVERIFY(pStore->SetDocumentMember(QStringLiteral("note"), 7));
    QVERIFY(pStore->Save());
    const QByteArray saved = ReadBytes(path);
    // Compared as bytes, because "writer" was neither set nor read here and must keep the form in
    // which it was found.
    QVERIFY2(saved.contains(writer), saved.constData());

    auto pFresh = StoreAt(path);
    QVERIFY(pFresh->Load());
    QCOMPARE(pFresh->GetDocumentMember(QStringLiteral("captions")).toObject(), captions);
    QCOMPARE(pFresh->GetDocumentMember(QStringLiteral("note")).toInt(), 7);
    QCOMPARE(NamesOf(*pFresh), QStringList{QStringLiteral("A")});

    // Setting what it holds changes nothing; an undefined value removes the member.
    const quint64 loaded = pFresh->GetRevision();
    QVERIFY(pFresh->SetDocumentMember(QStringLiteral("captions"), captions));
    QCOMPARE(pFresh->GetRevision(), loaded);
    QVERIFY(pFresh->SetDocumentMember(QStringLiteral("captions"), QJsonValue::Undefined));
    QVERIFY(pFresh->SetDocumentMember(QStringLiteral("note"), QJsonValue::Undefined));
    QVERIFY(pFresh->Save());
    QVERIFY(pFresh->GetDocumentMember(QStringLiteral("captions")).isUndefined());
    const QByteArray removed = ReadBytes(path);
    QVERIFY(!removed.contains("captions"));
    QVERIFY(!removed.contains("note"));
    QVERIFY(removed.contains(writer));
}

// The three names in the loop are the members Save writes itself. A second one of the same name
// would be a duplicate key, which Load refuses, so they are turned down when set and not first at
// the save.
void TestSchemeStore::documentMembersTheStoreWritesCannotBeSet_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("warning");

    QTest::newRow("empty") << QString()
                           << QStringLiteral(
                                  "Cannot set the document member \"\": the key is empty");
    for (const char *own : {"format", "version", "schemes"}) {
        QTest::newRow(own) << QString::fromLatin1(own)
                           << QStringLiteral("Cannot set the document member \"%1\": the store "
                                             "writes it itself")
                                  .arg(QLatin1String(own));
    }
}

// No path and no schemes are needed, as the refusal depends on the key alone. The value 2 would be
// a legal one for a free key.
void TestSchemeStore::documentMembersTheStoreWritesCannotBeSet()
{
    QFETCH(QString, key);
    QFETCH(QString, warning);
    CRoamSchemeManager store;
    const quint64 revision = store.GetRevision();
    pelta::DebugWarningCapture warnings;
    QVERIFY(!store.SetDocumentMember(key, 2));
    QCOMPARE(warnings.Texts(), QStringList{warning});
    QCOMPARE(store.GetRevision(), revision);
}

// Two foreign members at different depths, one in the keyframe and one in its camera. Both belong
// to the keyframe, so they move with it in time, and a new camera replaces the coordinates without
// taking "lens" away.
void TestSchemeStore::foreignKeyframeMembersFollowTheirKeyframe()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    const QByteArray tagged = R"({"time": 1, "tag": 1, "camera": {"eye": [0, 0, 0], "target": )"
                              R"([1, 0, 0], "up": [0, 0, 1], "lens": "wide"}})";
    QVERIFY(WriteBytes(path, Document(Scheme("A", tagged + "," + Keyframe("2")))));
    auto pStore = StoreAt(path);
    QVERIFY(pStore->Load());

    QVERIFY(pStore->MoveKeyframe(QStringLiteral("A"), 1.0, 3.0));
    QVERIFY(pStore->SetKeyframe(QStringLiteral("A"), 3.0, Camera(5, 5, 5, 6, 6, 6)));
    QVERIFY(pStore->Save());
    QByteArray saved = ReadBytes(path);
    QVERIFY2(saved.contains(R"({ "time": 3, "camera": { "eye": [5, 5, 5], "target": [6, 6, 6], )"
                            R"("up": [0, 0, 1], "lens": "wide" }, "tag": 1 })"),
             saved.constData());
    // The keyframe at 2 s never had foreign members. Its whole entry is compared, closing braces
    // included, so anything passed on to it would show.
    QVERIFY(saved.contains(R"({ "time": 2, "camera": { "eye": [0, -50, 12], "target": [0, 0, 0], )"
                           R"("up": [0, 0, 1] } })"));

    // Gone with their keyframe, not passed on to another at its time.
    QVERIFY(pStore->RemoveKeyframe(QStringLiteral("A"), 3.0));
    QVERIFY(pStore->SetKeyframe(QStringLiteral("A"), 3.0, CameraPositionParam()));
    QVERIFY(pStore->Save());
    saved = ReadBytes(path);
    QVERIFY(!saved.contains("tag"));
    QVERIFY(!saved.contains("lens"));
}

// The defaults are a field of view of 45 degrees, smooth interpolation and no ease, and a member
// appears only where the value differs. Files without attributes thus look the same as before
// anyone set some. The members column holds the exact text, with the comma in front.
void TestSchemeStore::keyframeAttributesSaveBesideTheCameraOnlyWhenNotTheDefaults_data()
{
    QTest::addColumn<KeyframeAttributes>("attributes"); // given to the keyframe at 1 s
    QTest::addColumn<QByteArray>("members"); // what the save writes after the camera's object

    const auto make = [](double fieldOfView, KeyframeInterpolation interpolation, double easeIn,
                         double easeOut) {
        KeyframeAttributes attributes;
        attributes.fieldOfView = fieldOfView;
        attributes.interpolation = interpolation;
        attributes.easeIn = easeIn;
        attributes.easeOut = easeOut;
        return attributes;
    };
    const auto smooth = KeyframeInterpolation::Smooth;
    QTest::newRow("defaults") << KeyframeAttributes() << QByteArray();
    QTest::newRow("wide field of view")
        << make(90.0, smooth, 0.0, 0.0) << QByteArray(R"(, "fieldOfView": 90)");
    // The neighbour below 45 differs in the last bit and is therefore not the default. It must be
    // written, with just the digits needed to read it back.
    QTest::newRow("field of view at full precision")
        << make(std::nextafter(45.0, 0.0), smooth, 0.0, 0.0)
        << QByteArray(R"(, "fieldOfView": 44.99999999999999)");
    QTest::newRow("linear") << make(45.0, KeyframeInterpolation::Linear, 0.0, 0.0)
                            << QByteArray(R"(, "interpolation": "linear")");
    QTest::newRow("hold") << make(45.0, KeyframeInterpolation::Hold, 0.0, 0.0)
                          << QByteArray(R"(, "interpolation": "hold")");
    QTest::newRow("ease in") << make(45.0, smooth, 0.25, 0.0) << QByteArray(R"(, "easeIn": 0.25)");
    QTest::newRow("full ease out")
        << make(45.0, smooth, 0.0, 1.0) << QByteArray(R"(, "easeOut": 1)");
    // The order in the file is fixed by the writer: field of view, interpolation, ease in, ease
    // out. Full eases are written as 1 and not as 1.0, like any whole number.
    QTest::newRow("all of them, in a fixed order")
        << make(12.5, KeyframeInterpolation::Hold, 1.0, 0.125)
        << QByteArray(R"(, "fieldOfView": 12.5, "interpolation": "hold", "easeIn": 1, )"
                      R"("easeOut": 0.125)");
    // -0 equals the default, so it is no attribute to keep.
    QTest::newRow("negative zero ease") << make(45.0, smooth, -0.0, -0.0) << QByteArray();
}

void TestSchemeStore::keyframeAttributesSaveBesideTheCameraOnlyWhenNotTheDefaults()
{
    QFETCH(KeyframeAttributes, attributes);
    QFETCH(QByteArray, members);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    auto pStore = EditableStore(path);
    pelta::DebugWarningCapture warnings;
    QVERIFY(pStore->SetKeyframeAttributes(QStringLiteral("A"), 1.0, attributes));
    QVERIFY(pStore->Save());
    const QByteArray saved = ReadBytes(path);
    // The text runs from the opening brace to the comma after the keyframe, so an extra member
    // anywhere in between makes the search fail. The comma is there because the keyframe at 2 s
    // follows.
    const QByteArray line = R"({ "time": 1, "camera": { "eye": [1, 2, 3], "target": [4, 5, 6], )"
                            R"("up": [0, 0, 1] })"
                            + members + " },";
    QVERIFY2(saved.contains(line), saved.constData());
    // The other keyframe has none.
    QVERIFY(saved.contains(R"("up": [0, 0, 1] } })"));

    auto pLoaded = StoreAt(path);
    QVERIFY(pLoaded->Load());
    const auto pScheme = pLoaded->Item(QStringLiteral("A"));
    QVERIFY(pScheme->GetKeyframeAttributes(1.0) == attributes);
    QVERIFY(pScheme->GetKeyframeAttributes(2.0) == KeyframeAttributes());
    // The map lists only keyframes whose attributes differ from the defaults, so giving a keyframe
    // the defaults leaves it empty. That holds after loading too.
    QCOMPARE(pScheme->GetKeyframeAttributeMap().size(),
             size_t(attributes == KeyframeAttributes() ? 0 : 1));
    QCOMPARE(Snapshot(*pLoaded), Snapshot(*pStore));
    pLoaded->SetFilePath(dir.filePath(QStringLiteral("again.json")));
    QVERIFY(pLoaded->Save());
    QCOMPARE(ReadBytes(pLoaded->GetFilePath()), saved);
    QCOMPARE(warnings.Texts(), QStringList());
}

// Opening and saving an older file must not change it, even with thousands of keyframes. The store
// from LargeStoreAt holds a negative zero, which would make the first load and save differ, so the
// reference is the file after one such round.
void TestSchemeStore::fileWithoutAttributesStaysByteIdenticalOnSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    // Written by this program without attributes; one load first, as the parser reads -0 as 0.
    QVERIFY(LargeStoreAt(path)->Save());
    auto pFirst = StoreAt(path);
    QVERIFY(pFirst->Load());
    QVERIFY(pFirst->Save());
    const QByteArray original = ReadBytes(path);
    QVERIFY(!original.contains("fieldOfView"));

    auto pStore = StoreAt(path);
    QVERIFY(pStore->Load());
    QVERIFY(pStore->Save());
    QCOMPARE(ReadBytes(path), original);

    // Given and taken back, attributes leave no trace.
    KeyframeAttributes attributes;
    attributes.fieldOfView = 60.0;
    attributes.easeOut = 0.5;
    // This is keyframe 1 of scheme 3 in LargeStoreAt, at 1 * 0.04 + 3 * 1e-9. The time has to be
    // the same double, as the store does not look for a near one and would refuse the write.
    QVERIFY(pStore->SetKeyframeAttributes(QStringLiteral("方案3"), 0.04 + 3e-9, attributes));
    QVERIFY(pStore->Save());
    QVERIFY(ReadBytes(path).contains(R"("fieldOfView": 60, "easeOut": 0.5 })"));
    QVERIFY(
        pStore->SetKeyframeAttributes(QStringLiteral("方案3"), 0.04 + 3e-9, KeyframeAttributes()));
    QVERIFY(pStore->Item(QStringLiteral("方案3"))->GetKeyframeAttributeMap().empty());
    QVERIFY(pStore->Save());
    QCOMPARE(ReadBytes(path), original);
}

// Long lists have to behave like short ones: the same messages, the same positions and the first
// problem in the document named. A fault is placed deep in the list or far from its partner, so a
// loader that works through the list in parts must still count from its beginning.
void TestSchemeStore::longSchemeLoadsAndRefusesAsAShortOneDoes_data()
{
    QTest::addColumn<QByteArray>("content"); // keyframe n at time n, 20,000 of them, with changes
    QTest::addColumn<QString>("problem");    // the whole reason, or empty when it loads

    constexpr int kCount = 20000;
    // Builds one scheme from a function that gives the text for each position. In a row without
    // changes the time equals the position, which makes the expected indexes easy to follow.
    const auto document = [](const std::function<QByteArray(int)> &keyframe) {
        QByteArray keyframes;
        for (int n = 0; n < kCount; ++n)
            keyframes += (n > 0 ? "," : "") + keyframe(n);
        return Document(Scheme("A", keyframes));
    };
    const auto plain = [](int n) { return Keyframe(QByteArray::number(n)); };
    QTest::newRow("plain") << document(plain) << QString();
    QTest::newRow("negative time deep in")
        << document([&](int n) { return n == 17001 ? Keyframe("-1") : plain(n); })
        << QStringLiteral("schemes[0].keyframes[17001].time is negative");
    QTest::newRow("two problems, the first named") << document([&](int n) {
        return n == 3000 ? Keyframe("\"3000\"") : n == 15000 ? Keyframe("-1") : plain(n);
    }) << QStringLiteral("schemes[0].keyframes[3000].time is not a number");
    // Keyframe 16000 gets the time 2000, which keyframe 2000 already has. Both positions must come
    // out right although 14,000 others lie between them.
    QTest::newRow("a time twice, far apart")
        << document([&](int n) { return n == 16000 ? Keyframe("2000") : plain(n); })
        << QStringLiteral("schemes[0].keyframes[16000].time 2000 is also the time of "
                          "schemes[0].keyframes[2000]");
    QTest::newRow("a bad attribute deep in") << document([&](int n) {
        return n == 19999 ? QByteArray(R"({"time": 19999, "easeIn": 2, "camera": {"eye": [0, 0, )"
                                       R"(0], "target": [1, 0, 0], "up": [0, 0, 1]}})")
                          : plain(n);
    }) << QStringLiteral("schemes[0].keyframes[19999].easeIn 2 is not between 0 and 1");
    // Multiples of 4999 below 20,000 are 0, 4999, 9998, 14997 and 19996, so five keyframes spread
    // over the list carry an attribute and a foreign member. The tag repeats the time, which shows
    // later whether it stayed where it belongs.
    QTest::newRow("attributes and foreign members across the list") << document([&](int n) {
        return n % 4999 == 0 ? R"({"time": )" + QByteArray::number(n)
                                   + R"(, "fieldOfView": 30, "tag": )" + QByteArray::number(n)
                                   + R"(, "camera": {"eye": [0, 0, 0], "target": [1, 0, 0], )"
                                     R"("up": [0, 0, 1]}})"
                             : plain(n);
    }) << QString();
}

void TestSchemeStore::longSchemeLoadsAndRefusesAsAShortOneDoes()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.json"));
    QVERIFY(WriteBytes(path, content));
    auto pStore = StoreAt(path);
    pelta::DebugWarningCapture warnings;
    // One test serves both kinds of row: an empty problem means that the load must succeed, and
    // GetLastFailureReason is then empty too. Rows with a problem end after the warning has been
    // compared.
    QCOMPARE(pStore->Load(), problem.isEmpty());
    QCOMPARE(pStore->GetLastFailureReason(), problem);
    if (!problem.isEmpty()) {
        QCOMPARE(warnings.Texts(), QStringList{kLoadFailurePrefix.arg(path) + problem});
        return;
    }
    const auto pScheme = pStore->Item(QStringLiteral("A"));
    QCOMPARE(pScheme->GetSchemeData().size(), size_t(20000));
    QCOMPARE(pScheme->GetSchemeData().rbegin()->first, 19999.0);
    // The map is empty for the plain document, so the loop does nothing there. With attributes,
    // each entry must lie at a multiple of 4999.
    for (const auto &attributes : pScheme->GetKeyframeAttributeMap()) {
        QCOMPARE(int(attributes.first) % 4999, 0);
        QCOMPARE(attributes.second.fieldOfView, 30.0);
    }
    // The foreign members stay with their keyframe, as in a short scheme.
    QVERIFY(pStore->Save());
    const QByteArray saved = ReadBytes(path);
    // Comparing the counts covers both rows, as the plain one has no tags in either file. The
    // entry at 14997 s is then checked in full, so a tag moved to another keyframe would be
    // noticed.
    QCOMPARE(saved.count("\"tag\""), content.count("\"tag\""));
    if (content.contains("\"tag\""))
        QVERIFY(saved.contains(R"({ "time": 14997, "camera": { "eye": [0, 0, 0], "target": [1, 0, )"
                               R"(0], "up": [0, 0, 1] }, "fieldOfView": 30, "tag": 14997 })"));
    QCOMPARE(warnings.Texts(), QStringList());
}

// The attributes have a map of their own beside the cameras, so each edit has to keep the two in
// step. The scheme pointer is taken once and stays valid, since the edits change the held scheme
// and do not replace it.
void TestSchemeStore::keyframeAttributesFollowTheirKeyframe()
{
    auto pStore = EditableStore();
    const auto pScheme = pStore->Item(QStringLiteral("A"));
    KeyframeAttributes attributes;
    attributes.fieldOfView = 30.0;
    attributes.interpolation = KeyframeInterpolation::Linear;
    pelta::DebugWarningCapture warnings;
    QVERIFY(pStore->SetKeyframeAttributes(QStringLiteral("A"), 1.0, attributes));

    QVERIFY(pStore->MoveKeyframe(QStringLiteral("A"), 1.0, 3.0));
    QVERIFY(pScheme->GetKeyframeAttributes(3.0) == attributes);
    // The old time must be free of attributes. A move that copied them would pass them to the next
    // keyframe set at 1 s.
    QVERIFY(pScheme->GetKeyframeAttributes(1.0) == KeyframeAttributes());
    // A new camera for the keyframe leaves how it flies alone.
    QVERIFY(pStore->SetKeyframe(QStringLiteral("A"), 3.0, Camera(9, 9, 9, 0, 0, 0)));
    QVERIFY(pScheme->GetKeyframeAttributes(3.0) == attributes);
    QCOMPARE(pScheme->GetKeyframeRecord(3.0)->GetCamera(), Camera(9, 9, 9, 0, 0, 0));

    // Gone with their keyframe, not passed on to the next one at its time.
    QVERIFY(pStore->RemoveKeyframe(QStringLiteral("A"), 3.0));
    QVERIFY(pStore->SetKeyframe(QStringLiteral("A"), 3.0, CameraPositionParam()));
    QVERIFY(pScheme->GetKeyframeAttributes(3.0) == KeyframeAttributes());
    QVERIFY(pScheme->GetKeyframeAttributeMap().empty());

    // Replacing all cameras keeps the attributes of the times that stay.
    QVERIFY(pStore->SetKeyframeAttributes(QStringLiteral("A"), 2.0, attributes));
    QVERIFY(pStore->SetKeyframeAttributes(QStringLiteral("A"), 3.0, attributes));
    // Only 2 s is in the new map, so its attributes stay and those of 3 s go with their keyframe.
    // SetKeyframes gives cameras alone and says nothing of attributes, unlike SetKeyframeRecords.
    QVERIFY(pStore->SetKeyframes(QStringLiteral("A"), {{2.0, Camera(1, 1, 1, 0, 0, 0)}}));
    QCOMPARE(pScheme->GetKeyframeAttributeMap().size(), size_t(1));
    QVERIFY(pScheme->GetKeyframeAttributes(2.0) == attributes);
    QVERIFY(!pScheme->GetKeyframeRecord(3.0));
    QCOMPARE(warnings.Texts(), QStringList());
}

namespace {

// The document Save writes for schemes "A" and "B" with the given keyframe lines.
QByteArray SavedDocument(const QByteArrayList &keyframesOfA, const QByteArrayList &keyframesOfB)
{
    // Repeats the writer's layout by hand: four spaces a level, each keyframe on a line of its
    // own, and "[]" with nothing inside for a scheme without keyframes. Comparing with it pins the
    // whole file, so a change in the writer's format has to be made here too.
    const auto scheme = [](const QByteArray &name, const QByteArrayList &keyframes) {
        QByteArray text =
            "        {\n            \"name\": \"" + name + "\",\n            \"keyframes\": [";
        for (int n = 0; n < keyframes.size(); ++n)
            text += (n > 0 ? ",\n                " : "\n                ") + keyframes[n];
        if (!keyframes.isEmpty())
            text += "\n            ";
        return text + "]\n        }";
    };
    return "{\n    \"format\": \"QuiloRoamSchemes\",\n    \"version\": 1,\n    \"schemes\": [\n"
           + scheme("A", keyframesOfA) + ",\n" + scheme("B", keyframesOfB) + "\n    ]\n}\n";
}

// A keyframe line as Save writes it; %1 the time.
QByteArray TaggedLine(const QByteArray &time)
{
    // The members stand in the order Save uses: time, camera, attributes, then foreign ones. The
    // line matches the tagged keyframe of the test below, which has the same members in another
    // order.
    return R"({ "time": )" + time
           + R"(, "camera": { "eye": [0, 0, 0], "target": [1, 0, 0], "up": [0, 0, 1], "lens": )"
             R"("wide" }, "fieldOfView": 30, "interpolation": "hold", "tag": 1 })";
}

QByteArray PlainLine(const QByteArray &time)
{
    // What Save makes of an entry from Keyframe, with the same camera and no extras. Any extra
    // that strays from another keyframe makes the line differ.
    return R"({ "time": )" + time
           + R"(, "camera": { "eye": [0, -50, 12], "target": [0, 0, 0], "up": [0, 0, 1] } })";
}

QByteArray EasedLine(const QByteArray &time)
{
    // Has another camera, another attribute and another foreign member than TaggedLine, so that
    // the two cannot be mistaken for each other after they swap places.
    return R"({ "time": )" + time
           + R"(, "camera": { "eye": [4, 4, 4], "target": [5, 5, 5], "up": [0, 0, 1] }, )"
             R"("easeIn": 0.5, "note": "x" })";
}

// Every record of the scheme at its time times factor.
bool ScaleTimes(CRoamSchemeManager &store, const QString &name, double factor)
{
    // Builds the new map in full before it writes, since changing times one by one could hit a
    // time that is still taken. A record carries the camera, the attributes and the foreign
    // members. The scheme must exist, and the factor must keep the times apart.
    std::map<double, KeyframeRecord> scaled;
    for (const auto &record : store.Item(name)->GetKeyframeRecords())
        scaled.emplace(record.first * factor, record.second);
    return store.SetKeyframeRecords(name, scaled);
}

} // namespace

// Extras are the attributes and the foreign members. Each row gives an edit, the way back, and the
// lines expected in between. Both the edit and its undo are real store calls, so what an undo in
// the program needs to restore a keyframe is tested along with it.
void TestSchemeStore::keyframeExtrasTravelWithTheirKeyframeThroughEveryEdit_data()
{
    QTest::addColumn<StoreWrite>("edit");       // on the store of the file below
    QTest::addColumn<StoreWrite>("undo");       // what puts the store back
    QTest::addColumn<QByteArrayList>("linesA"); // the keyframe lines of "A" saved after the edit
    QTest::addColumn<QByteArrayList>("linesB"); // and of "B"

    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    QTest::newRow("move") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.MoveKeyframe(a, 1.0, 3.0);
    }) << StoreWrite([=](CRoamSchemeManager &store) { return store.MoveKeyframe(a, 3.0, 1.0); })
                          << QByteArrayList{PlainLine("2"), TaggedLine("3"), EasedLine("4")}
                          << QByteArrayList();
    // Together, one onto the time another leaves, one past the other, given out of order.
    QTest::newRow("group move") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.MoveKeyframes(a, {{4.0, 0.5}, {1.0, 2.0}, {2.0, 3.0}});
    }) << StoreWrite([=](CRoamSchemeManager &store) {
        return store.MoveKeyframes(a, {{0.5, 4.0}, {2.0, 1.0}, {3.0, 2.0}});
    }) << QByteArrayList{EasedLine("0.5"), TaggedLine("2"), PlainLine("3")}
                                << QByteArrayList();
    // The same call is its own undo: the keyframes at 1 s and 4 s change places, and doing it
    // again brings them back.
    QTest::newRow("group move swapping two") << StoreWrite([=](CRoamSchemeManager &store) {
        return store.MoveKeyframes(a, {{1.0, 4.0}, {4.0, 1.0}});
    }) << StoreWrite([=](CRoamSchemeManager &store) {
        return store.MoveKeyframes(a, {{1.0, 4.0}, {4.0, 1.0}});
    }) << QByteArrayList{EasedLine("1"), PlainLine("2"), TaggedLine("4")}
                                             << QByteArrayList();
    // Each keyframe to twice its time: 2 s and 4 s then hold other keyframes than before.
    QTest::newRow("retime") << StoreWrite([=](CRoamSchemeManager &store) {
        return ScaleTimes(store, a, 2.0);
    }) << StoreWrite([=](CRoamSchemeManager &store) { return ScaleTimes(store, a, 0.5); })
                            << QByteArrayList{TaggedLine("2"), PlainLine("4"), EasedLine("8")}
                            << QByteArrayList();
    // Held by a shared pointer, as the edit stores a record that the undo reads later, long after
    // this function has returned. The row on pasting over a keyframe uses the same one, which
    // works because each edit fills it before its own undo runs.
    const auto taken = std::make_shared<KeyframeRecord>();
    QTest::newRow("delete and its undo") << StoreWrite([=](CRoamSchemeManager &store) {
        *taken = *store.Item(a)->GetKeyframeRecord(1.0);
        return store.RemoveKeyframe(a, 1.0);
    }) << StoreWrite([=](CRoamSchemeManager &store) {
        return store.SetKeyframeRecord(a, 1.0, *taken);
    }) << QByteArrayList{PlainLine("2"), EasedLine("4")}
                                         << QByteArrayList();
    // The copy is a value, taken once and written to both schemes. Extras are copied with the
    // record and not moved, so the line at 1 s is still complete afterwards.
    QTest::newRow("copy and paste") << StoreWrite([=](CRoamSchemeManager &store) {
        const KeyframeRecord copied = *store.Item(a)->GetKeyframeRecord(1.0);
        return store.SetKeyframeRecord(b, 10.0, copied) && store.SetKeyframeRecord(a, 6.0, copied);
    }) << StoreWrite([=](CRoamSchemeManager &store) {
        return store.RemoveKeyframe(b, 10.0) && store.RemoveKeyframe(a, 6.0);
    }) << QByteArrayList{TaggedLine("1"), PlainLine("2"), EasedLine("4"), TaggedLine("6")}
                                    << QByteArrayList{TaggedLine("10")};
    // The pasted record replaces the whole keyframe, so "easeIn" and "note" disappear with the old
    // camera. SetKeyframe would have kept them, and the undo needs the full old record to bring
    // them back.
    QTest::newRow("pasted over another keyframe") << StoreWrite([=](CRoamSchemeManager &store) {
        *taken = *store.Item(a)->GetKeyframeRecord(4.0);
        return store.SetKeyframeRecord(a, 4.0, *store.Item(a)->GetKeyframeRecord(2.0));
    }) << StoreWrite([=](CRoamSchemeManager &store) {
        return store.SetKeyframeRecord(a, 4.0, *taken);
    }) << QByteArrayList{TaggedLine("1"), PlainLine("2"), PlainLine("4")}
                                                  << QByteArrayList();
}

// The first load and save bring the file into the store's own layout, and only that version serves
// as the reference. After the undo the bytes must be the same again, which also proves that
// nothing was left behind in "B".
void TestSchemeStore::keyframeExtrasTravelWithTheirKeyframeThroughEveryEdit()
{
    QFETCH(StoreWrite, edit);
    QFETCH(StoreWrite, undo);
    QFETCH(QByteArrayList, linesA);
    QFETCH(QByteArrayList, linesB);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    // Attributes and foreign members where another writer put them, in its own order.
    const QByteArray tagged =
        R"({"interpolation": "hold", "time": 1, "tag": 1, "fieldOfView": 30, )"
        R"("camera": {"eye": [0, 0, 0], "target": [1, 0, 0], "up": [0, 0, 1], )"
        R"("lens": "wide"}})";
    const QByteArray eased = R"({"time": 4, "easeIn": 0.5, "camera": {"eye": [4, 4, 4], )"
                             R"("target": [5, 5, 5], "up": [0, 0, 1]}, "note": "x"})";
    QVERIFY(WriteBytes(path, Document(Scheme("A", tagged + "," + Keyframe("2") + "," + eased) + ","
                                      + Scheme("B", ""))));
    auto pStore = StoreAt(path);
    pelta::DebugWarningCapture warnings;
    QVERIFY(pStore->Load());
    QVERIFY(pStore->Save());
    const QByteArray original = ReadBytes(path);
    QCOMPARE(original,
             SavedDocument({TaggedLine("1"), PlainLine("2"), EasedLine("4")}, QByteArrayList()));

    QVERIFY(edit(*pStore));
    QVERIFY(pStore->Save());
    QCOMPARE(ReadBytes(path), SavedDocument(linesA, linesB));
    QVERIFY(undo(*pStore));
    QVERIFY(pStore->Save());
    QCOMPARE(ReadBytes(path), original);
    QCOMPARE(warnings.Texts(), QStringList());
}

// Most parsers keep one of two equal keys and drop the other without a word, so a file with a
// duplicate would lose data when it is saved again. The whole file is refused instead, and the
// offset tells where the second key stands.
void TestSchemeStore::loadRefusesADuplicatedKey_data()
{
    QTest::addColumn<QByteArray>("content"); // the whole file
    QTest::addColumn<QByteArray>("second");  // where the second of the keys begins
    QTest::addColumn<QString>("problem");    // the reason in the warning; %1 the offset

    QTest::newRow("format twice") << QByteArray(
        R"({"format": "QuiloRoamSchemes", "format": "QuiloRoamSchemes", )"
        R"("version": 1, "schemes": []})")
                                  << QByteArray(R"("format": "QuiloRoamSchemes", "version")")
                                  << R"(the document has the member "format" twice (offset %1))";
    QTest::newRow("schemes twice, the first lost to Qt")
        << QByteArray(R"({"format": "QuiloRoamSchemes", "version": 1, "schemes": [)"
                      + Scheme("A", "") + R"(], "schemes": []})")
        << QByteArray(R"("schemes": []})")
        << R"(the document has the member "schemes" twice (offset %1))";
    QTest::newRow("name twice") << Document(Scheme("A", "")
                                            + R"(, {"name": "B", "keyframes": [], "name": "C"})")
                                << QByteArray(R"("name": "C")")
                                << R"(schemes[1] has the member "name" twice (offset %1))";
    // The camera of this keyframe is empty and would be refused for its missing eye. The duplicate
    // is reported and not that, although the camera comes after it in the text as well.
    QTest::newRow("time twice in the second keyframe")
        << Document(Scheme("A", Keyframe("0") + "," + R"({"time": 1, "time": 2, "camera": {}})"))
        << QByteArray(R"("time": 2)")
        << R"(schemes[0].keyframes[1] has the member "time" twice (offset %1))";
    QTest::newRow("eye twice")
        << Document(Scheme(
               "A", KeyframeWithCamera(R"({"eye": [0, 0, 0], "eye": [1, 1, 1], "target": [0, 0, )"
                                       R"(0], "up": [0, 0, 1]})")))
        << QByteArray(R"("eye": [1, 1, 1])")
        << R"(schemes[0].keyframes[0].camera has the member "eye" twice (offset %1))";
    // Both keys spell "name" once the escape is read. Comparing the raw text would miss it, and
    // the message gives the key in its plain form.
    QTest::newRow("the same key written with an escape")
        << Document(R"({"name": "A", "n\u0061me": "B", "keyframes": []})")
        << QByteArray(R"("n\u0061me")") << R"(schemes[0] has the member "name" twice (offset %1))";
    // Foreign members are kept as text, yet their contents are searched too. The path leads
    // through the array, x[1], and the "a" in the first object is no duplicate because it stands
    // in another object.
    QTest::newRow("twice inside a foreign member")
        << QByteArray(R"({"format": "QuiloRoamSchemes", "version": 1, "schemes": [], )"
                      R"("x": [{"a": 1}, {"b": [], "b": {}}]})")
        << QByteArray(R"("b": {})") << R"(x[1] has the member "b" twice (offset %1))";
    // The keys run from k0 to k29 and then start again at k0 with the value 30, so k0 to k9 appear
    // twice. Only the first repetition is named. The number of keys matters where a search treats
    // small and large objects differently.
    QByteArray manyKeys = R"({"format": "QuiloRoamSchemes", "version": 1, "schemes": [])";
    for (int n = 0; n < 40; ++n)
        manyKeys += ", \"k" + QByteArray::number(n % 30) + "\": " + QByteArray::number(n);
    QTest::newRow("among many keys") << manyKeys + "}" << QByteArray(R"("k0": 30)")
                                     << R"(the document has the member "k0" twice (offset %1))";
}

void TestSchemeStore::loadRefusesADuplicatedKey()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, second);
    QFETCH(QString, problem);
    // The offset counts bytes in the file and not characters. The marker text must occur exactly
    // once, or the expected offset could belong to another place, and the next line makes sure of
    // it.
    const int offset = content.indexOf(second);
    QVERIFY(offset >= 0 && content.indexOf(second, offset + 1) < 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schemes.json"));
    QVERIFY(WriteBytes(path, content));
    pelta::DebugWarningCapture warnings;
    QVERIFY(!StoreAt(path)->Load());
    QCOMPARE(warnings.Texts(), QStringList{kLoadFailurePrefix.arg(path) + problem.arg(offset)});
}

// Replacing the file in one step would normally replace the link itself and leave the real file
// with the old contents. The link has to be followed first, so that the new document lands at its
// target.
void TestSchemeStore::saveThroughALinkKeepsTheLink()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("real/schemes.json"));
    const QString link = dir.filePath(QStringLiteral("schemes.json"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
    QVERIFY(WriteBytes(target, Document(Scheme("A", Keyframe("1")))));
    // The link holds a relative path, which counts from the folder of the link and not from the
    // working directory of the process.
    QVERIFY(QFile::link(QStringLiteral("real/schemes.json"), link));

    auto pStore = StoreAt(link);
    QVERIFY(pStore->Load());
    QCOMPARE(NamesOf(*pStore), QStringList{QStringLiteral("A")});
    pStore->Create(QStringLiteral("B"));
    QVERIFY(pStore->Save());

    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    auto pFresh = StoreAt(target);
    QVERIFY(pFresh->Load());
    QCOMPARE(NamesOf(*pFresh), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

// A link whose target does not exist is treated like a missing file and not like the loops above:
// it loads as empty, and the save creates the file it points to. The link stays.
void TestSchemeStore::danglingLinkLoadsEmptyAndSaveWritesItsTarget()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("not-yet.json"));
    const QString link = dir.filePath(QStringLiteral("schemes.json"));
    QVERIFY(QFile::link(QStringLiteral("not-yet.json"), link));

    auto pStore = StoreAt(link);
    pelta::DebugWarningCapture warnings;
    QVERIFY(pStore->Load());
    QCOMPARE(NamesOf(*pStore), QStringList());
    pStore->Create(QStringLiteral("A"));
    QVERIFY(pStore->Save());
    QCOMPARE(warnings.Texts(), QStringList());

    QVERIFY(QFileInfo(link).isSymLink());
    // Loaded through the target's own path, so the file really is where the link points and not in
    // the link's place.
    auto pFresh = StoreAt(target);
    QVERIFY(pFresh->Load());
    QCOMPARE(NamesOf(*pFresh), QStringList{QStringLiteral("A")});
}

// A fault is a function that makes something unwritable and returns how to lift it again. The
// returned function holds its path by copy, because it outlives the call that made it. An empty
// one would tell the test to skip the row.
void TestSchemeStore::saveFaultLeavesThePreviousFileByteIdentical_data()
{
    using Fault = SaveFault;
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("problem"); // %1 the folder

#ifdef Q_OS_UNIX
    // The folder keeps its read and execute rights, so the old file can still be reached and read;
    // only creating files in it is forbidden. The "%1" is passed in for itself: the two-argument
    // arg fills in the system's reason and leaves a place for the folder, which the test knows
    // only later.
    QTest::newRow("read-only folder") << Fault([](const QString &folder, const QString &) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        return std::function<void()>([folder] {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
    })
                                      << QStringLiteral("the folder \"%1\" is read-only (%2)")
                                             .arg(QStringLiteral("%1"), qt_error_string(EACCES));
    // The folder stays writable here, so a new file could be created and moved over the old one
    // without the system objecting. The store has to look at the old file's own permissions to
    // respect them.
    QTest::newRow("read-only file") << Fault([](const QString &, const QString &file) {
        QFile::setPermissions(file, QFile::ReadOwner);
        return std::function<void()>(
            [file] { QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner); });
    }) << QStringLiteral("the file is read-only (%1)").arg(qt_error_string(EACCES));
    // A file size limit: saveThatFailsWhileWritingLeavesThePreviousFileByteIdentical.
#endif
}

void TestSchemeStore::saveFaultLeavesThePreviousFileByteIdentical()
{
#ifdef Q_OS_UNIX
    QFETCH(SaveFault, fault);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("store"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("store")));
    const QString path = QDir(folder).filePath(QStringLiteral("schemes.json"));
    auto pStore = StoreAt(path);
    const QByteArray previous = SaveSmallThenGrow(*pStore);
    QVERIFY(!previous.isEmpty());

    pelta::DebugWarningCapture warnings;
    // The result leaves the scope in a variable, and the checks come after the fault has been
    // undone. A check that failed inside would return early, with the folder still read-only when
    // its removal is due.
    bool saved = true;
    {
#ifdef Q_OS_LINUX
        // Declared first in the scope, so that it is the last to go: the fault is made, met and
        // undone while root is bound by permissions as well. Taking the write right away or giving
        // it back needs only ownership of the files.
        ScopedFilePermissionsEnforced enforced;
#endif
        const std::function<void()> undo = fault(folder, path);
        if (!undo)
            QSKIP("the fault cannot be made here");
        saved = pStore->Save();
        undo();
    }
    QVERIFY(!saved);
    QCOMPARE(warnings.Texts(), QStringList{kSaveFailure.arg(path, problem.arg(folder))});
    QCOMPARE(ReadBytes(path), previous);
    // Hidden files are listed too, so a temporary file left under a name with a leading dot would
    // be found.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("schemes.json")});
    // The fault is over, but the large scheme is still only in memory. The mark has to say so.
    QVERIFY(pStore->IsModified());
#else
    QSKIP("needs POSIX permissions and limits");
#endif
}

void TestSchemeStore::saveOntoAFullDiskLeavesThePreviousFileByteIdentical()
{
#ifdef Q_OS_LINUX
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("disk")));
    // Room for the small document, not for the grown one (about 400 kB).
    ScopedSmallDisk disk(folder, "64k");
    if (!disk.IsMounted())
        QSKIP("mounting a small tmpfs needs root");
    const QString path = QDir(folder).filePath(QStringLiteral("schemes.json"));
    auto pStore = StoreAt(path);
    // The small document fits the 64 kB, and the save of it is the first one on this disk. An
    // empty result here would mean that already this one failed, and the test would have nothing
    // to compare.
    const QByteArray previous = SaveSmallThenGrow(*pStore);
    QVERIFY(!previous.isEmpty());

    pelta::DebugWarningCapture warnings;
    QVERIFY(!pStore->Save());
    QCOMPARE(warnings.Texts(), QStringList{kSaveFailure.arg(path, qt_error_string(ENOSPC))});
    // The new document runs out of space while the old one is still needed, so the old file may
    // not be emptied to make room. The space a partial file took must be given back as well, which
    // the list of files below shows.
    QCOMPARE(ReadBytes(path), previous);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("schemes.json")});
#else
    QSKIP("needs a tmpfs");
#endif
}

// Supplies main with a QCoreApplication and no window system, so the tests run on machines without
// a display. The include after it brings in what moc makes of the class; with Q_OBJECT used in a
// .cpp file it has to be included there, or the link fails.
QTEST_GUILESS_MAIN(TestSchemeStore)
#include "tst_schemestore.moc"
