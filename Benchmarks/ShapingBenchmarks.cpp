// SPDX-License-Identifier: BSD-3-Clause
// The keyframe inspector following a change of the keyframes it shows.
#include "Fixtures.h"
#include "ResultTable.h"
#include "Scenarios.h"

#include "Editing/KeyframeEdits.h"
#include "Inspector/KeyframeInspector.h"
#include "Scene/RoadProjectReader.h"

#include <QDir>
#include <QLineEdit>
#include <QVBoxLayout>

namespace roambench {

namespace {

constexpr int kKeyframes = 100000;
constexpr int kSelected = 100;
constexpr int kIterations = 200;
constexpr int kRepetitions = 5;
constexpr int kFields = 13;             // the inspector's number fields
constexpr double kUpdateTarget = 0.002; // seconds

// The sample road, so that every keyframe gets its chainage, offset and height.
scene::RoadProject SampleRoad()
{
    scene::RoadProject project;
    scene::LoadRoadProject(
        QDir(QStringLiteral(ROAM_EXAMPLES_DIR)).filePath(QStringLiteral("sample-road.json")),
        project);
    return project;
}

// The inspector shown over one scheme of many keyframes, switched between keyframes (one at
// a time, or count of them together) as a selection would switch it.
void InspectorUpdate(benchmark::State &state, int count)
{
    quilo::CRoamSchemeManager store;
    quilo::CRoamSchemeManager::SetInstance(&store);
    FillSchemes(store, 1, kKeyframes);
    std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
    store.Items(schemes);
    const QString name = schemes.front()->GetName();
    const scene::RoadProject road = SampleRoad();
    roamhost::KeyframeEdits edits;
    roamhost::KeyframeInspector inspector(&edits);
    inspector.SetRoadProject(&road);
    inspector.resize(300, 600);
    inspector.show();
    FlushEvents();
    int first = 0;
    for (auto _ : state) {
        first = (first + count) % (kKeyframes - count);
        std::vector<roamhost::KeyframeRef> selection;
        for (int k = first; k < first + count; ++k)
            selection.push_back({name, KeyframeTime(k)});
        const auto start = Clock::now();
        inspector.SetKeyframes(selection);
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
    quilo::CRoamSchemeManager::SetInstance(nullptr);
}

// As many bare line edits given new numbers and repainted: the least the fields cost.
void FieldsFloor(benchmark::State &state)
{
    QWidget widget;
    auto *pLayout = new QVBoxLayout(&widget);
    std::vector<QLineEdit *> fields;
    for (int i = 0; i < kFields; ++i) {
        fields.push_back(new QLineEdit(&widget));
        pLayout->addWidget(fields.back());
    }
    widget.resize(300, 600);
    widget.show();
    FlushEvents();
    int step = 0;
    for (auto _ : state) {
        ++step;
        const auto start = Clock::now();
        for (QLineEdit *pField : fields)
            pField->setText(QString::number(step * 0.001, 'f', 3));
        FlushEvents();
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
}

} // namespace

void RegisterShaping(ResultTable &table)
{
    const std::string keyframes = Thousands(kKeyframes) + " keyframes";
    RegisterTimed(
        "inspector/update/1", [](benchmark::State &s) { InspectorUpdate(s, 1); }, kIterations,
        kRepetitions);
    RegisterTimed(
        "inspector/update/" + std::to_string(kSelected),
        [](benchmark::State &s) { InspectorUpdate(s, kSelected); }, kIterations, kRepetitions);
    RegisterTimed("inspector/floor/fields", FieldsFloor, kIterations, kRepetitions);

    table.AddRow({"inspector update on selection change", "1 of " + keyframes, "inspector/update/1",
                  "inspector/floor/fields", 1.0, Target{0.0, kUpdateTarget}, Unit::Seconds});
    table.AddRow({"inspector update on selection change",
                  std::to_string(kSelected) + " of " + keyframes,
                  "inspector/update/" + std::to_string(kSelected), "inspector/floor/fields", 1.0,
                  Target{0.0, kUpdateTarget}, Unit::Seconds});
    table.AddLegend("inspector update: the shown inspector given other keyframes, read from the "
                    "store, placed on the sample road and repainted; floor 13 bare line edits "
                    "given new numbers and repainted");
}

} // namespace roambench
