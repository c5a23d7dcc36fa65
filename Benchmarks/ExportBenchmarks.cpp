// SPDX-License-Identifier: BSD-3-Clause
// The export of a fly-through at 1280 x 720 with every overlay into an MP4, against encoding
// the same frames alone.
#include "Fixtures.h"
#include "ResultTable.h"
#include "SampleWorkbench.h"
#include "Scenarios.h"

#include "Export/ExportActions.h"
#include "Path/CameraPath.h"

#include <QDir>
#include <QTemporaryDir>

namespace roambench {

namespace {

// Measures what one frame costs when a two-second fly-through is exported to video, and what the
// same frames cost when only encoded. Export times the whole run of the window and divides by the
// frame count. EncodeFloor lets the window write the frames as images first, loads them, and times
// just the encoder. Both start from Settings, so size, rate and overlays agree, and both skip with
// an error when ffmpeg is not found.
constexpr QSize kFrameSize(1280, 720);
constexpr int kFramesPerSecond = 25;
constexpr double kDuration = 2.0; // seconds of the fly-through: 51 frames
constexpr int kIterations = 1;
constexpr int kRepetitions = 3;
// 1 / 25 = 0.04 seconds for each frame.
constexpr double kFrameTarget = 1.0 / kFramesPerSecond; // real time
constexpr double kEncodeShareTarget = 1.5;

// Set up for a video without image files; EncodeFloor turns both switches round to get its frames.
roamhost::ExportSettings Settings(const QString &directory)
{
    roamhost::ExportSettings settings;
    settings.directory = directory;
    settings.size = kFrameSize;
    settings.framesPerSecond = kFramesPerSecond;
    settings.in = 0.0;
    settings.out = kDuration;
    settings.writeFrames = false;
    settings.overlays = {true, true, true};
    return settings;
}

// Taken from the exporter's own function, so that the divisor follows its way of counting: 51 for
// 2 seconds at 25 fps, with a frame at both ends.
int FrameCount()
{
    return roamhost::FrameCount(kDuration, kFramesPerSecond);
}

// Rendering with the overlays and encoding, per frame.
void Export(benchmark::State &state)
{
    if (roamhost::FindFfmpeg().isEmpty()) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    // Built before the loop, so that starting the workbench is not part of the time.
    SampleWorkbench bench;
    QTemporaryDir dir;
    for (auto _ : state) {
        const auto start = Clock::now();
        const roamhost::ExportResult result =
            bench.Window().ExportFlyThrough(Settings(dir.path()), {});
        state.SetIterationTime(Seconds(Clock::now() - start) / FrameCount());
        // A run that names no video file counts as failed even when it reports no error.
        if (!result.error.isEmpty() || result.videoFile.isEmpty()) {
            state.SkipWithError(qPrintable(result.error));
            return;
        }
    }
}

// The same frames, rendered beforehand, through the encoder alone, per frame.
void EncodeFloor(benchmark::State &state)
{
    const QString ffmpeg = roamhost::FindFfmpeg();
    if (ffmpeg.isEmpty()) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    std::vector<QImage> frames;
    {
        // The workbench and the directory live only in this block. By the time the clock starts
        // they are gone and the frames are in memory.
        SampleWorkbench bench;
        QTemporaryDir dir;
        roamhost::ExportSettings settings = Settings(dir.path());
        settings.writeVideo = false;
        settings.writeFrames = true;
        bench.Window().ExportFlyThrough(settings, {}, false);
        // Reading and converting the images happens here, which leaves nothing but encoder calls
        // in the timed loop.
        for (int i = 0; i < FrameCount(); ++i)
            frames.push_back(QImage(QDir(dir.path()).filePath(roamhost::FrameFileName(i)))
                                 .convertToFormat(QImage::Format_RGB32));
    }
    QTemporaryDir dir;
    for (auto _ : state) {
        const auto start = Clock::now();
        roamhost::VideoEncoder encoder;
        bool ok = encoder.Start(ffmpeg, dir.filePath(QStringLiteral("floor.mp4")), kFrameSize,
                                kFramesPerSecond, roamhost::VideoQuality::Good);
        // After the first failure ok stays false, so the remaining frames and Finish are passed
        // over and the error is reported below.
        for (const QImage &frame : frames)
            ok = ok && encoder.Write(frame);
        // Finishing belongs to the timed part, as the video is not complete before it.
        ok = ok && encoder.Finish();
        state.SetIterationTime(Seconds(Clock::now() - start) / FrameCount());
        if (!ok) {
            state.SkipWithError(qPrintable(encoder.Error()));
            return;
        }
    }
}

} // namespace

void RegisterExport(ResultTable &table)
{
    RegisterTimed("export/frame/1280x720", Export, kIterations, kRepetitions);
    RegisterTimed("export/floor/encode", EncodeFloor, kIterations, kRepetitions);
    table.AddRow({"export frame, overlays, MP4", "1280 x 720, 25 fps", "export/frame/1280x720",
                  "export/floor/encode", 1.0, Target{0.0, kFrameTarget}, Unit::Seconds});
    // The same two measurements as the row above with another target: there 0.04 seconds a frame,
    // here 1.5 times the floor.
    table.AddRow({"export frame, encode share", "1280 x 720, 25 fps", "export/frame/1280x720",
                  "export/floor/encode", 1.0, Target{kEncodeShareTarget, 0.0}, Unit::Seconds});
    table.AddLegend("export frame: 2 s of the sample's main line rendered with title, chainage "
                    "and north arrow and piped into ffmpeg (H.264, Good), per frame; target real "
                    "time at 25 fps; floor the same frames, rendered beforehand, encoded alone");
}

} // namespace roambench
