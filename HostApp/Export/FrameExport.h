#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace roamhost {

struct ExportSettings
{
    QString directory;
    int framesPerSecond = 25;
    QSize size = QSize(1280, 720);
};

struct ExportResult
{
    int framesWritten = 0;
    bool cancelled = false;
    QString error;     // empty when every frame was written
    QString videoFile; // the MP4, when one was made
};

// The frame at a time, rendered at a size.
using FrameRenderer = std::function<QImage(double time, const QSize &size)>;
// Told after each frame; returns false to cancel.
using ExportProgress = std::function<bool(int done, int total)>;

// Frames of a fly-through of duration seconds: one every 1/fps from time 0, at least one.
int FrameCount(double duration, int framesPerSecond);
// "frame-00042.png"
QString FrameFileName(int index);

// Renders and writes the numbered PNG frames into settings.directory. Each frame goes to a
// temporary name and is renamed when complete, so a cancel or failure never leaves a partial
// frame under a frame's name.
ExportResult ExportFrames(const ExportSettings &settings, double duration,
                          const FrameRenderer &render, const ExportProgress &progress);

// Debian's ffmpeg, found at run time; empty when it is not installed.
QString FindFfmpeg();
// Joins the written frames into directory/flythrough.mp4 with ffmpeg. False with *pError.
bool EncodeVideo(const QString &ffmpeg, const ExportSettings &settings, QString *pVideoFile,
                 QString *pError);

} // namespace roamhost
