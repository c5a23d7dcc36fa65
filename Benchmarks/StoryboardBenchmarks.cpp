// SPDX-License-Identifier: BSD-3-Clause
// A storyboard's export at 1280 x 720 with every overlay into an MP4: cut into shots, and
// cross-fading all the way, against the fly-through's export of as many frames.
#include "Fixtures.h"
#include "ResultTable.h"
#include "SampleWorkbench.h"
#include "Scenarios.h"

#include "Storyboard/StoryboardActions.h"
#include "Storyboard/StoryboardDocument.h"

#include <QTemporaryDir>

namespace roambench {

namespace {

constexpr QSize kFrameSize(1280, 720);
constexpr int kFramesPerSecond = 25;
constexpr double kDuration = 2.0; // seconds of every timeline: 51 frames
constexpr int kIterations = 1;
constexpr int kRepetitions = 3;
constexpr double kCutTarget = 1.2;  // the storyboard's own cost on top of the fly-through's
constexpr double kFadeTarget = 2.2; // two pictures a frame and their blend
const QString kMainLine = QStringLiteral("主线漫游");
const QString kRamp = QStringLiteral("匝道A漫游");

// The sample's window, a storyboard given.
class StoryboardBench : public SampleWorkbench
{
public:
    void SetShots(const std::vector<roamhost::Shot> &shots)
    {
        roamhost::Storyboard storyboard;
        storyboard.shots = shots;
        Window().Storyboard()->Document().Set(storyboard);
    }
    static roamhost::ExportSettings Settings(const QString &directory)
    {
        roamhost::ExportSettings settings;
        settings.directory = directory;
        settings.size = kFrameSize;
        settings.framesPerSecond = kFramesPerSecond;
        settings.in = 0.0;
        settings.out = kDuration;
        settings.writeFrames = false;
        settings.overlays = {true, true, true};
        settings.videoName = QLatin1String(roamhost::StoryboardActions::kVideoName);
        return settings;
    }
};

int FrameCount()
{
    return roamhost::FrameCount(kDuration, kFramesPerSecond);
}

// Times one export per iteration, per frame; run renders into directory.
template <typename Run>
void TimePerFrame(benchmark::State &state, Run run)
{
    if (roamhost::FindFfmpeg().isEmpty()) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    QTemporaryDir dir;
    for (auto _ : state) {
        const auto start = Clock::now();
        const roamhost::ExportResult result = run(StoryboardBench::Settings(dir.path()));
        state.SetIterationTime(Seconds(Clock::now() - start) / FrameCount());
        if (!result.error.isEmpty() || result.framesWritten != FrameCount()) {
            state.SkipWithError(qPrintable(
                result.error.isEmpty() ? QStringLiteral("%1 frames").arg(result.framesWritten)
                                       : result.error));
            return;
        }
    }
}

// The main line's first 2 s as two shots cut at 1 s.
void CutStoryboard(benchmark::State &state)
{
    StoryboardBench bench;
    bench.SetShots({roamhost::Shot::OfScheme(kMainLine, 0.0, 1.0),
                    roamhost::Shot::OfScheme(kMainLine, 1.0, 2.0)});
    TimePerFrame(state, [&bench](const roamhost::ExportSettings &settings) {
        return bench.Window().Storyboard()->ExportStoryboard(settings, {});
    });
}

// The main line cross-fading into the ramp over the whole 2 s: two pictures every frame.
void FadeStoryboard(benchmark::State &state)
{
    StoryboardBench bench;
    roamhost::Shot main = roamhost::Shot::OfScheme(kMainLine, 0.0, kDuration);
    main.fade = kDuration;
    bench.SetShots({main, roamhost::Shot::OfScheme(kRamp, 0.0, kDuration)});
    TimePerFrame(state, [&bench](const roamhost::ExportSettings &settings) {
        return bench.Window().Storyboard()->ExportStoryboard(settings, {});
    });
}

// The fly-through's export of the same 2 s of the main line.
void FlyThroughFloor(benchmark::State &state)
{
    StoryboardBench bench;
    TimePerFrame(state, [&bench](roamhost::ExportSettings settings) {
        settings.videoName = QStringLiteral("flythrough.mp4");
        return bench.Window().ExportFlyThrough(settings, {});
    });
}

} // namespace

void RegisterStoryboard(ResultTable &table)
{
    RegisterTimed("storyboard/cut/1280x720", CutStoryboard, kIterations, kRepetitions);
    RegisterTimed("storyboard/fade/1280x720", FadeStoryboard, kIterations, kRepetitions);
    RegisterTimed("storyboard/floor/flythrough", FlyThroughFloor, kIterations, kRepetitions);
    table.AddRow({"storyboard frame, cut, MP4", "1280 x 720, 25 fps", "storyboard/cut/1280x720",
                  "storyboard/floor/flythrough", 1.0, Target{kCutTarget, 0.0}, Unit::Seconds});
    table.AddRow({"storyboard frame, cross-fade", "1280 x 720, 25 fps", "storyboard/fade/1280x720",
                  "storyboard/floor/flythrough", 1.0, Target{kFadeTarget, 0.0}, Unit::Seconds});
    table.AddLegend("storyboard frame: 2 s of the sample as a storyboard exported with title, "
                    "chainage and north arrow into an MP4, per frame: the main line cut into two "
                    "shots, or cross-fading into the ramp throughout (two pictures a frame); "
                    "floor the fly-through's export of the same 2 s of the main line");
}

} // namespace roambench
