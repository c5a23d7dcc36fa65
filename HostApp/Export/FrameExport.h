// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Overlays.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QProcess;

namespace roamhost {

// How much of the picture the video keeps; each step a halving of the file size, roughly.
enum class VideoQuality { Draft, Good, High, Best };

struct ExportSettings
{
    QString directory;
    int framesPerSecond = 25;
    QSize size = QSize(1280, 720);
    // The range of the fly-through, seconds; a negative end is the fly-through's end.
    double in = 0.0;
    double out = -1.0;
    bool writeFrames = true; // numbered PNGs
    bool writeVideo = true;  // an H.264 MP4, when ffmpeg is there
    VideoQuality quality = VideoQuality::Good;
    QString videoName = QStringLiteral("flythrough.mp4");
    OverlaySwitches overlays; // burned into every frame
};

struct ExportResult
{
    int framesWritten = 0;
    bool cancelled = false;
    QString error;     // empty when every frame was written
    QString videoFile; // the MP4, when one was made
    QString note;      // something the user should know of a good export (a padded size)
};

// The frame at a time, rendered at a size.
using FrameRenderer = std::function<QImage(double time, const QSize &size)>;
// Told after each frame; returns false to cancel.
using ExportProgress = std::function<bool(int done, int total)>;

// Frames of a fly-through of duration seconds: one every 1/fps from its start, and one at its
// end, where the last pose is; at least one.
int FrameCount(double duration, int framesPerSecond);
// The times of those frames from in to out: in + i / fps, the last one out itself.
std::vector<double> FrameTimes(double in, double out, int framesPerSecond);
// "frame-00042.png"
QString FrameFileName(int index);
// The numbered frames an earlier export left in directory, in order.
QStringList FramesIn(const QString &directory);
// Removes them; false with *pError naming the first that stays.
bool RemoveFrames(const QString &directory, QString *pError);
// The size H.264 in 4:2:0 takes: even sides.
QSize VideoSize(const QSize &size);

// Debian's ffmpeg, found at run time; empty when it is not installed.
QString FindFfmpeg();
// What to tell a user who has no ffmpeg.
QString MissingFfmpegText();

// An H.264 MP4 made by the ffmpeg program from frames sent through a pipe. It writes to a
// temporary name beside the video and renames it when finished, so a cancel or a failure
// leaves no partial video under the video's name (nor beside it).
class VideoEncoder
{
public:
    VideoEncoder();
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder &) = delete;
    VideoEncoder &operator=(const VideoEncoder &) = delete;

    bool Start(const QString &ffmpeg, const QString &videoFile, const QSize &frameSize,
               int framesPerSecond, VideoQuality quality);
    // Each frame at the size Start was given.
    bool Write(const QImage &frame);
    // Waits for the encoder and puts the video in place.
    bool Finish();
    // Stops the encoder and removes what it wrote.
    void Cancel();
    QString Error() const { return m_error; }
    QString TemporaryFile() const { return m_temporaryFile; }

private:
    bool Fail(const QString &error);

    std::unique_ptr<QProcess> m_pProcess;
    QString m_videoFile;
    QString m_temporaryFile;
    QSize m_size;
    QString m_error;
};

// Renders the frames of settings.in..settings.out (out clipped to duration) and writes them as
// numbered PNGs into settings.directory and/or through ffmpeg (found by the caller; empty for
// none) into settings.directory/settings.videoName. Each PNG goes to a temporary name and is
// renamed when complete, so a cancel or failure never leaves a partial frame under a frame's
// name. The caller clears frames of an earlier export first (FramesIn).
ExportResult ExportFrames(const ExportSettings &settings, double duration,
                          const FrameRenderer &render, const ExportProgress &progress,
                          const QString &ffmpeg = QString());
// The same for frames the caller counts and renders (a storyboard's).
ExportResult ExportFrameSequence(const ExportSettings &settings, int frameCount,
                                 const std::function<QImage(int frame, const QSize &)> &render,
                                 const ExportProgress &progress, const QString &ffmpeg);

} // namespace roamhost
