// SPDX-License-Identifier: BSD-3-Clause
// Loading and saving the JSON scheme store, against parsing and writing the same bytes;
// keyframe writes, against finding the scheme and changing its map by hand.
#include "Fixtures.h"
#include "ResultTable.h"
#include "Scenarios.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace roambench {

namespace {

// 100 schemes of 1,000 keyframes hold 100,000 in all, as many as the one long scheme below, so the
// two Load rows differ in how the keyframes are spread over schemes and not in their number.
constexpr int kSchemes = 100;
constexpr int kKeyframes = 1000;
constexpr int kIterations = 3;
constexpr int kRepetitions = 5;
constexpr char kStoreFile[] = "schemes.json";
// Lies in the same temporary directory as the store file; the name differs so that the floor's
// writes leave the saved store alone.
constexpr char kFloorFile[] = "floor.json";
// Keyframe writes timed together, each on the last scheme (the longest name lookup).
constexpr int kEdits = 1000;
// With kEdits writes to an iteration, 20 iterations make 20,000 writes.
constexpr int kEditIterations = 20;
constexpr double kMoveOffset = 0.001; // between two ticks, so never onto another keyframe

// One long drive-through: the shape whose Load is most the reader's own work.
constexpr int kLongSchemes = 1;
constexpr int kLongKeyframes = 100000;

// A saved store file of schemes x keyframes in a directory of its own.
class SavedStore
{
public:
    // The path has to be set before Save, which takes none. A failure is kept in m_saved instead
    // of thrown, so that a benchmark can report it through Problem.
    SavedStore(int schemes, int keyframes) : m_schemes(schemes), m_keyframes(keyframes)
    {
        m_store.SetFilePath(m_dir.filePath(kStoreFile));
        FillSchemes(m_store, schemes, keyframes);
        m_saved = m_dir.isValid() && m_store.Save();
    }

    // Why the fixture cannot be used, or empty.
    std::string Problem()
    {
        // Checked first, because after a failed save there may be no file to open below.
        if (!m_saved)
            return "the store could not save " + m_store.GetFilePath().toStdString();
        QFile file(m_store.GetFilePath());
        // fromJson gives a null document when the bytes do not parse, so an empty or cut-off file
        // is caught here, before anything is timed.
        if (!file.open(QIODevice::ReadOnly) || QJsonDocument::fromJson(file.readAll()).isNull())
            return "the saved store file is no JSON document";
        return {};
    }

    // Whether a Load brought back every scheme with every keyframe.
    bool HoldsEverything() const
    {
        std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
        // The number Items returns is compared as well, so schemes added beside the old ones
        // instead of replacing them (200 for 100) fail the check.
        if (m_store.Items(schemes) != m_schemes)
            return false;
        for (const auto &scheme : schemes) {
            // Counts keyframes per scheme; their times and cameras are not compared.
            if (!scheme || scheme->GetSchemeData().size() != size_t(m_keyframes))
                return false;
        }
        return true;
    }

    quilo::CRoamSchemeManager &Store() { return m_store; }
    QString FilePath() const { return m_store.GetFilePath(); }
    QString FloorPath() const { return m_dir.filePath(kFloorFile); }

private:
    // Declared before m_store, so the directory exists before the store and outlives it. Its
    // destructor deletes the directory with both files in it.
    QTemporaryDir m_dir;
    quilo::CRoamSchemeManager m_store;
    int m_schemes = 0;
    int m_keyframes = 0;
    bool m_saved = false;
};

// An unreadable file gives an empty array, the same as an empty file. The benchmarks call this
// after Usable, which has already opened and parsed that file.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Skips the benchmark with the fixture's problem when there is one.
bool Usable(SavedStore &saved, benchmark::State &state)
{
    const std::string problem = saved.Problem();
    if (problem.empty())
        return true;
    state.SkipWithError(problem.c_str());
    return false;
}

// The sizes are template arguments, so each instantiation is a plain function of the benchmark
// state and can be registered like the others.
template <int kSchemeCount, int kKeyframeCount>
void StoreLoad(benchmark::State &state)
{
    SavedStore saved(kSchemeCount, kKeyframeCount);
    if (!Usable(saved, state))
        return;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool loaded = saved.Store().Load();
        state.SetIterationTime(Seconds(Clock::now() - start));
        // Checked after the time is recorded, so walking all the schemes is not charged to Load.
        if (!loaded || !saved.HoldsEverything()) {
            state.SkipWithError("Load did not bring back every keyframe");
            // SkipWithError does not leave a range-based loop by itself, so the break is needed.
            break;
        }
    }
}

template <int kSchemeCount, int kKeyframeCount>
void StoreLoadFloor(benchmark::State &state)
{
    SavedStore saved(kSchemeCount, kKeyframeCount);
    if (!Usable(saved, state))
        return;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The file is read inside the timed part, because Load has to read it too. The document is
        // freed at the end of the loop body, after the time is taken.
        const QJsonDocument document = QJsonDocument::fromJson(ReadAll(saved.FilePath()));
        state.SetIterationTime(Seconds(Clock::now() - start));
        // Uses the result, so that the parse cannot be optimised away.
        benchmark::DoNotOptimize(document.isNull());
    }
}

void StoreSave(benchmark::State &state)
{
    SavedStore saved(kSchemes, kKeyframes);
    if (!Usable(saved, state))
        return;
    for (auto _ : state) {
        const auto start = Clock::now();
        // Writes to the path the fixture already saved to, so the first timed Save also meets an
        // existing file.
        const bool written = saved.Store().Save();
        state.SetIterationTime(Seconds(Clock::now() - start));
        if (!written) {
            state.SkipWithError("Save failed");
            break;
        }
    }
}

void StoreSaveFloor(benchmark::State &state)
{
    SavedStore saved(kSchemes, kKeyframes);
    if (!Usable(saved, state))
        return;
    // Read before the loop, so that the timed part is writing alone.
    const QByteArray bytes = ReadAll(saved.FilePath());
    for (auto _ : state) {
        const auto start = Clock::now();
        // QSaveFile writes to a temporary file and puts it in place of the target at commit. A
        // failed open or a short write stops the chain before commit, and the old file stays as it
        // was.
        QSaveFile file(saved.FloorPath());
        const bool written =
            file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
        state.SetIterationTime(Seconds(Clock::now() - start));
        if (!written) {
            state.SkipWithError("QSaveFile could not write the floor file");
            break;
        }
    }
}

using KeyframeMap = std::map<double, quilo::CameraPositionParam>;

// A camera that differs for each n: n = 5 gives the eye (5, 6, 12) and the target (65, 6, 11), 60
// along x and 1 down.
quilo::CameraPositionParam EditedCamera(int n)
{
    quilo::CameraPositionParam camera;
    camera.eye = pelta::Vector3d(n, n + 1.0, 12.0);
    camera.target = pelta::Vector3d(n + 60.0, n + 1.0, 11.0);
    camera.up = pelta::Vector3d(0.0, 0.0, 1.0);
    return camera;
}

// The writes' floor: schemes as a plain list of named maps, looked up by name.
class BareSchemes
{
public:
    // Filled through a temporary store, so that the floor works on the same names, times and
    // cameras as the store it is compared with.
    BareSchemes()
    {
        quilo::CRoamSchemeManager store;
        FillSchemes(store, kSchemes, kKeyframes);
        std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
        store.Items(schemes);
        for (const auto &scheme : schemes)
            m_schemes.emplace_back(scheme->GetName(), scheme->GetSchemeData());
    }
    QString LastName() const { return m_schemes.back().first; }
    // Walks the list from the front, so the last name is compared after all the others. The
    // pointer stays valid because the list does not grow after construction. An unknown name gives
    // null; the floors pass LastName and use the result unchecked.
    KeyframeMap *Find(const QString &name)
    {
        for (auto &scheme : m_schemes) {
            if (scheme.first == name)
                return &scheme.second;
        }
        return nullptr;
    }

private:
    std::vector<std::pair<QString, KeyframeMap>> m_schemes;
};

// A store of kSchemes x kKeyframes and the name of its last scheme.
struct EditedStore
{
    EditedStore()
    {
        FillSchemes(store, kSchemes, kKeyframes);
        std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
        store.Items(schemes);
        name = schemes.back()->GetName();
        // Taken before any edit, so that StoreRemove can put the keyframes back.
        original = schemes.back()->GetSchemeData();
    }
    quilo::CRoamSchemeManager store;
    QString name;
    KeyframeMap original;
};

// Moves keyframes 0 .. kEdits - 1 off their ticks and, the next iteration, back.
void StoreMove(benchmark::State &state)
{
    EditedStore edited;
    // Says which way this iteration moves: t to t + 0.001 when false, t + 0.001 to t when true.
    // Each iteration starts from the keys the one before it left, so it has to flip once per
    // iteration.
    bool back = false;
    for (auto _ : state) {
        bool moved = true;
        const auto start = Clock::now();
        for (int k = 0; k < kEdits; ++k) {
            const double time = KeyframeTime(k);
            // The &= does not short-circuit, so all kEdits calls are made and timed even after one
            // is refused. Both directions compute time + kMoveOffset alike, which gives the exact
            // double that is the key.
            moved &= back ? edited.store.MoveKeyframe(edited.name, time + kMoveOffset, time)
                          : edited.store.MoveKeyframe(edited.name, time, time + kMoveOffset);
        }
        state.SetIterationTime(Seconds(Clock::now() - start));
        back = !back;
        if (!moved) {
            state.SkipWithError("MoveKeyframe refused a move");
            break;
        }
    }
}

void StoreMoveFloor(benchmark::State &state)
{
    BareSchemes bare;
    const QString name = bare.LastName();
    bool back = false;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int k = 0; k < kEdits; ++k) {
            // Looked up again for each write, since the store is also given the name with each
            // call; moving this out of the loop would lower the floor.
            KeyframeMap *pData = bare.Find(name);
            const double time = KeyframeTime(k);
            // Taking the node out, changing its key and putting it back moves a keyframe without
            // copying its camera or allocating. The key must be present, because an empty node
            // handle has no key to change.
            auto node = pData->extract(back ? time + kMoveOffset : time);
            node.key() = back ? time : time + kMoveOffset;
            pData->insert(std::move(node));
        }
        state.SetIterationTime(Seconds(Clock::now() - start));
        back = !back;
    }
}

// Replaces the cameras of keyframes 0 .. kEdits - 1.
void StoreSet(benchmark::State &state)
{
    EditedStore edited;
    // Shifts the cameras by one each iteration, so a keyframe gets another value than the time
    // before: keyframe 5 gets EditedCamera(5), then EditedCamera(6).
    int round = 0;
    for (auto _ : state) {
        bool set = true;
        const auto start = Clock::now();
        for (int k = 0; k < kEdits; ++k)
            set &= edited.store.SetKeyframe(edited.name, KeyframeTime(k), EditedCamera(k + round));
        state.SetIterationTime(Seconds(Clock::now() - start));
        ++round;
        if (!set) {
            state.SkipWithError("SetKeyframe refused a keyframe");
            break;
        }
    }
}

void StoreSetFloor(benchmark::State &state)
{
    BareSchemes bare;
    const QString name = bare.LastName();
    int round = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The keyframes exist already, so operator[] finds and assigns, as a replacement should.
        // Building the camera is timed here as it is in StoreSet.
        for (int k = 0; k < kEdits; ++k)
            (*bare.Find(name))[KeyframeTime(k)] = EditedCamera(k + round);
        state.SetIterationTime(Seconds(Clock::now() - start));
        ++round;
    }
}

// Removes keyframes 0 .. kEdits - 1; they come back untimed.
void StoreRemove(benchmark::State &state)
{
    EditedStore edited;
    for (auto _ : state) {
        bool removed = true;
        const auto start = Clock::now();
        for (int k = 0; k < kEdits; ++k)
            removed &= edited.store.RemoveKeyframe(edited.name, KeyframeTime(k));
        state.SetIterationTime(Seconds(Clock::now() - start));
        // Restoring comes after the time is recorded and is needed for the next iteration to have
        // keyframes to remove. After a refused removal it is skipped, as the benchmark ends there.
        if (!removed || !edited.store.SetKeyframes(edited.name, edited.original)) {
            state.SkipWithError("RemoveKeyframe refused a keyframe");
            break;
        }
    }
}

void StoreRemoveFloor(benchmark::State &state)
{
    BareSchemes bare;
    const QString name = bare.LastName();
    // A copy and not a reference, since the erasing below would otherwise empty it too.
    const KeyframeMap original = *bare.Find(name);
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int k = 0; k < kEdits; ++k)
            bare.Find(name)->erase(KeyframeTime(k));
        state.SetIterationTime(Seconds(Clock::now() - start));
        *bare.Find(name) = original;
    }
}

} // namespace

void RegisterStore(ResultTable &table)
{
    RegisterTimed("store/load", StoreLoad<kSchemes, kKeyframes>, kIterations, kRepetitions);
    RegisterTimed("store/load-floor", StoreLoadFloor<kSchemes, kKeyframes>, kIterations,
                  kRepetitions);
    RegisterTimed("store/load-long", StoreLoad<kLongSchemes, kLongKeyframes>, kIterations,
                  kRepetitions);
    RegisterTimed("store/load-long-floor", StoreLoadFloor<kLongSchemes, kLongKeyframes>,
                  kIterations, kRepetitions);
    RegisterTimed("store/save", StoreSave, kIterations, kRepetitions);
    RegisterTimed("store/save-floor", StoreSaveFloor, kIterations, kRepetitions);
    const std::string size = Thousands(kSchemes) + " × " + Thousands(kKeyframes);
    // The names given to AddRow must match those registered above, as they tie the row to its
    // benchmark and its floor.
    table.AddRow({"store Load", size, "store/load", "store/load-floor", 1.0, Target{2.0, 0.0},
                  Unit::Seconds});
    table.AddRow({"store Load", Thousands(kLongSchemes) + " × " + Thousands(kLongKeyframes),
                  "store/load-long", "store/load-long-floor", 1.0, Target{2.0, 0.0},
                  Unit::Seconds});
    table.AddRow({"store Save", size, "store/save", "store/save-floor", 1.0, Target{2.0, 0.0},
                  Unit::Seconds});
    // The plural goes into the row's text and the singular into the benchmark names: "moves" and
    // "move" give a row about moves, fed by store/move and store/move-floor.
    const struct
    {
        const char *scenario;
        const char *name;
        void (*ours)(benchmark::State &);
        void (*floor)(benchmark::State &);
    } writes[] = {{"moves", "move", StoreMove, StoreMoveFloor},
                  {"sets", "set", StoreSet, StoreSetFloor},
                  {"removes", "remove", StoreRemove, StoreRemoveFloor}};
    for (const auto &write : writes) {
        const std::string ours = std::string("store/") + write.name;
        RegisterTimed(ours, write.ours, kEditIterations, kRepetitions);
        RegisterTimed(ours + "-floor", write.floor, kEditIterations, kRepetitions);
        table.AddRow({"store " + Thousands(kEdits) + " " + write.scenario, size, ours,
                      ours + "-floor", 1.0, Target{1.5, 2e-3}, Unit::Seconds});
    }
    table.AddLegend("store Load: reading the saved file and parsing it with QJsonDocument");
    table.AddLegend("store Save: writing the same bytes with QSaveFile");
    table.AddLegend("store moves, sets, removes: MoveKeyframe, SetKeyframe, RemoveKeyframe on "
                    "the last scheme; floor: finding it by name in a plain list and changing its "
                    "std::map");
}

} // namespace roambench
