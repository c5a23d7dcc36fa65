// Loading and saving the JSON scheme store, against parsing and writing the same bytes.
#include "Fixtures.h"
#include "ResultTable.h"
#include "Scenarios.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>

namespace roambench {

namespace {

constexpr int kSchemes = 100;
constexpr int kKeyframes = 1000;
constexpr int kIterations = 3;
constexpr int kRepetitions = 5;
constexpr char kStoreFile[] = "schemes.json";
constexpr char kFloorFile[] = "floor.json";

// A saved store file of kSchemes x kKeyframes in a directory of its own.
class SavedStore
{
public:
    SavedStore()
    {
        m_store.SetFilePath(m_dir.filePath(kStoreFile));
        FillSchemes(m_store, kSchemes, kKeyframes);
        m_saved = m_dir.isValid() && m_store.Save();
    }

    // Why the fixture cannot be used, or empty.
    std::string Problem()
    {
        if (!m_saved)
            return "the store could not save " + m_store.GetFilePath().toStdString();
        QFile file(m_store.GetFilePath());
        if (!file.open(QIODevice::ReadOnly) || QJsonDocument::fromJson(file.readAll()).isNull())
            return "the saved store file is no JSON document";
        return {};
    }

    // Whether a Load brought back every scheme with every keyframe.
    bool HoldsEverything() const
    {
        std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
        if (m_store.Items(schemes) != kSchemes)
            return false;
        for (const auto &scheme : schemes) {
            if (!scheme || scheme->GetSchemeData().size() != size_t(kKeyframes))
                return false;
        }
        return true;
    }

    quilo::CRoamSchemeManager &Store() { return m_store; }
    QString FilePath() const { return m_store.GetFilePath(); }
    QString FloorPath() const { return m_dir.filePath(kFloorFile); }

private:
    QTemporaryDir m_dir;
    quilo::CRoamSchemeManager m_store;
    bool m_saved = false;
};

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

void StoreLoad(benchmark::State &state)
{
    SavedStore saved;
    if (!Usable(saved, state))
        return;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool loaded = saved.Store().Load();
        state.SetIterationTime(Seconds(Clock::now() - start));
        if (!loaded || !saved.HoldsEverything()) {
            state.SkipWithError("Load did not bring back every keyframe");
            break;
        }
    }
}

void StoreLoadFloor(benchmark::State &state)
{
    SavedStore saved;
    if (!Usable(saved, state))
        return;
    for (auto _ : state) {
        const auto start = Clock::now();
        const QJsonDocument document = QJsonDocument::fromJson(ReadAll(saved.FilePath()));
        state.SetIterationTime(Seconds(Clock::now() - start));
        benchmark::DoNotOptimize(document.isNull());
    }
}

void StoreSave(benchmark::State &state)
{
    SavedStore saved;
    if (!Usable(saved, state))
        return;
    for (auto _ : state) {
        const auto start = Clock::now();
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
    SavedStore saved;
    if (!Usable(saved, state))
        return;
    const QByteArray bytes = ReadAll(saved.FilePath());
    for (auto _ : state) {
        const auto start = Clock::now();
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

} // namespace

void RegisterStore(ResultTable &table)
{
    RegisterTimed("store/load", StoreLoad, kIterations, kRepetitions);
    RegisterTimed("store/load-floor", StoreLoadFloor, kIterations, kRepetitions);
    RegisterTimed("store/save", StoreSave, kIterations, kRepetitions);
    RegisterTimed("store/save-floor", StoreSaveFloor, kIterations, kRepetitions);
    const std::string size = Thousands(kSchemes) + " × " + Thousands(kKeyframes);
    table.AddRow({"store Load", size, "store/load", "store/load-floor", 1.0, Target{2.0, 0.0},
                  Unit::Seconds});
    table.AddRow({"store Save", size, "store/save", "store/save-floor", 1.0, Target{2.0, 0.0},
                  Unit::Seconds});
    table.AddLegend("store Load: reading the saved file and parsing it with QJsonDocument");
    table.AddLegend("store Save: writing the same bytes with QSaveFile");
}

} // namespace roambench
