// SPDX-License-Identifier: BSD-3-Clause
#include "FrameExport.h"

#include "Limits.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace roamhost {

namespace {
// Turns rendered frames into numbered PNGs, an MP4 made by ffmpeg, or both. ExportFrames clips the
// range, lists the frame times and passes a render-by-index function to ExportFrameSequence, which
// checks the settings, makes the folder, starts the encoder, then renders, stores, pipes and
// reports one frame after another. VideoEncoder needs Start, then Write for each frame, then
// Finish; its process pointer is its state, and while that is null Write and Finish return false.
// Failures travel up as text, from the encoder's m_error into ExportResult::error.
constexpr char kFramePattern[] = "frame-%05d.png";
// Must match whatever kFramePattern can produce: %05d pads to five digits but grows past them, so
// index 100000 gives six digits and the {5,} still accepts it.
constexpr char kFrameNamePattern[] = "^frame-\\d{5,}\\.png$";
constexpr char kFfmpeg[] = "ffmpeg";
constexpr char kTemporarySuffix[] = ".part";
constexpr int kStartTimeout = 30 * 1000;       // ms
// Also the limit on each single wait for the pipe to take bytes, in Write and in Finish, so a
// stalled encoder ends in an error instead of a hang.
constexpr int kFinishTimeout = 10 * 60 * 1000; // ms, for the encoder's tail
// Frames queued in the pipe before the renderer waits for the encoder: enough to keep both
// busy, few enough to bound the memory (32 MiB at 4K).
constexpr qint64 kPipeFrames = 4;
// A frame time within this of the end is the end (no frame a hair before the last).
constexpr double kTimeEpsilon = 1e-9;

QString Tr(const char *text)
{
    // The context must equal the one given to QT_TRANSLATE_NOOP at the callers; the macro only
    // marks the text for extraction, and the lookup happens here at run time.
    return QCoreApplication::translate("FrameExport", text);
}

// x264's constant rate factor and speed for each quality.
int RateFactor(VideoQuality quality)
{
    // A lower factor keeps more detail and makes a bigger file. With no default label a compiler
    // can warn when an enumerator is added; the return after the switch covers values outside the
    // enum and gives them Good's factor.
    switch (quality) {
    case VideoQuality::Draft:
        return 30;
    case VideoQuality::Good:
        return 23;
    case VideoQuality::High:
        return 19;
    case VideoQuality::Best:
        return 16;
    }
    return 23;
}

const char *Preset(VideoQuality quality)
{
    // Draft takes the quicker preset, which compresses less well for the same factor; the other
    // three differ only by RateFactor.
    return quality == VideoQuality::Draft ? "veryfast" : "faster";
}

// Writes the encoded bytes to path under a temporary name, renamed when whole. False with
// *pReason the system's words for what failed ("No space left on device", "File too large").
bool WriteWhole(const QString &path, const QByteArray &bytes, QString *pReason)
{
    QSaveFile file(path);
    // Cleared first because successful calls leave errno alone: an old value would otherwise be
    // reported as the cause of this failure.
    errno = 0;
    // Unbuffered passes the bytes on during write itself, so a full disk shows up there. A short
    // write counts as a failure, and commit is reached only when every byte was taken.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size()
        && file.commit())
        return true;
    // Saved before any further call, since the string and Qt calls below may change errno.
    const int error = errno;
    // Qt's text where it has one that names the cause, else the system's for errno.
    QString reason = file.errorString();
    if (error != 0 && (reason.isEmpty() || reason == QLatin1String("Unknown error")))
        reason = QString::fromLocal8Bit(std::strerror(error));
    *pReason = reason;
    file.cancelWriting();
    return false;
}

bool ReplaceFile(const QString &from, const QString &to, QString *pError)
{
    // rename(2) replaces an earlier video in one step.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (pError)
        *pError = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}
} // namespace

int FrameCount(double duration, int framesPerSecond)
{
    // Written as !(duration > 0) so that NaN is caught too. One frame is the answer for an empty
    // range or an unusable rate, which also keeps FrameTimes from dividing by zero.
    if (!(duration > 0) || framesPerSecond <= 0 || !std::isfinite(duration))
        return 1;
    // Rounding up counts the regular steps before the end, and the 1 adds the end frame. At 25
    // fps, 1.0 s gives 25 + 1 = 26 and 1.01 s gives 26 + 1 = 27. The epsilon absorbs rounding:
    // 0.28 * 25 comes out as slightly more than 7, which without it would give 9 frames instead of
    // 8.
    return int(std::ceil(duration * framesPerSecond - kTimeEpsilon)) + 1;
}

std::vector<double> FrameTimes(double in, double out, int framesPerSecond)
{
    const int count = FrameCount(out - in, framesPerSecond);
    std::vector<double> times;
    times.reserve(size_t(count));
    // Each time is computed from the index, not by adding steps, so rounding errors don't build
    // up. From 2 to 3 at 4 fps: 2, 2.25, 2.5, 2.75, then exactly 3 from the line after the loop.
    for (int i = 0; i + 1 < count; ++i)
        times.push_back(in + double(i) / framesPerSecond);
    // The last gap may be shorter than a full step. With a count of 1 the range was empty or
    // invalid, so the single frame shows its start.
    times.push_back(count > 1 ? out : in);
    return times;
}

QString FrameFileName(int index)
{
    return QString::asprintf(kFramePattern, index);
}

QStringList FramesIn(const QString &directory)
{
    static const QRegularExpression pattern{QLatin1String(kFrameNamePattern)};
    QStringList frames;
    // The glob is only a coarse filter. Hidden and System widen the listing, on Unix to dangling
    // links as well, so that such an entry under a frame's name is found and removed too.
    const QStringList files = QDir(directory).entryList(
        {QStringLiteral("frame-*.png")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &file : files) {
        // Keeps names like frame-cover.png or frame-12.png out of the list. RemoveFrames deletes
        // whatever is returned here, so loosening this test would delete a user's own pictures.
        if (pattern.match(file).hasMatch())
            frames << file;
    }
    return frames;
}

bool RemoveFrames(const QString &directory, QString *pError)
{
    const QDir dir(directory);
    for (const QString &frame : FramesIn(directory)) {
        QFile file(dir.filePath(frame));
        // Stops at the first failure; frames removed before it are gone, and those after it are
        // left untouched.
        if (!file.remove()) {
            if (pError)
                *pError = Tr(QT_TRANSLATE_NOOP("FrameExport", "Cannot remove %1: %2"))
                              .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
            return false;
        }
    }
    return true;
}

QSize VideoSize(const QSize &size)
{
    // Integer division rounds each side up to the next even number: 1281 becomes 1282 / 2 * 2 =
    // 1282, while 1280 becomes 1281 / 2 * 2 = 1280.
    return QSize((size.width() + 1) / 2 * 2, (size.height() + 1) / 2 * 2);
}

QString FindFfmpeg()
{
    return QStandardPaths::findExecutable(QLatin1String(kFfmpeg));
}

QString MissingFfmpegText()
{
    return Tr(QT_TRANSLATE_NOOP("FrameExport",
                                "No video: the ffmpeg program is not installed (Debian package "
                                "ffmpeg). PNG frames can still be exported."));
}

VideoEncoder::VideoEncoder() = default;

VideoEncoder::~VideoEncoder()
{
    // Covers the early returns of ExportFrameSequence, such as a PNG that can't be written while
    // ffmpeg is running. After a successful Finish the pointer is null and nothing is removed.
    if (m_pProcess)
        Cancel();
}

bool VideoEncoder::Fail(const QString &error)
{
    // The process must have ended before its error output is read and its file removed; otherwise
    // the last messages could be missed, or ffmpeg could still be writing.
    if (m_pProcess && m_pProcess->state() != QProcess::NotRunning) {
        m_pProcess->kill();
        m_pProcess->waitForFinished();
    }
    QString output;
    if (m_pProcess)
        output = QString::fromLocal8Bit(m_pProcess->readAllStandardError()).trimmed();
    m_pProcess.reset();
    if (!m_temporaryFile.isEmpty())
        QFile::remove(m_temporaryFile);
    // What ffmpeg printed usually names the cause better than QProcess does, so the caller's text
    // is used only when there was no output.
    m_error = Tr(QT_TRANSLATE_NOOP("FrameExport", "ffmpeg failed: %1"))
                  .arg(output.isEmpty() ? error : output);
    return false;
}

bool VideoEncoder::Start(const QString &ffmpeg, const QString &videoFile, const QSize &frameSize,
                         int framesPerSecond, VideoQuality quality)
{
    m_videoFile = videoFile;
    const QFileInfo info(videoFile);
    // For flythrough.mp4 this is .flythrough.mp4.part in the same folder. Staying in that folder
    // keeps both names on one file system, which the rename in Finish needs.
    m_temporaryFile =
        info.dir().filePath(QLatin1Char('.') + info.fileName() + QLatin1String(kTemporarySuffix));
    m_size = frameSize;
    m_error.clear();
    const QSize videoSize = VideoSize(frameSize);
    // An argument list, never a shell line: the folder name reaches ffmpeg as it is. Raw BGRA
    // frames in (QImage's RGB32 on a little-endian machine), H.264 4:2:0 out.
    QStringList arguments = {
        QStringLiteral("-y"),
        QStringLiteral("-nostdin"),
        QStringLiteral("-loglevel"),
        QStringLiteral("error"),
        QStringLiteral("-f"),
        QStringLiteral("rawvideo"),
        QStringLiteral("-pix_fmt"),
        Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? QStringLiteral("bgra") : QStringLiteral("argb"),
        QStringLiteral("-video_size"),
        QStringLiteral("%1x%2").arg(frameSize.width()).arg(frameSize.height()),
        QStringLiteral("-framerate"),
        QString::number(framesPerSecond),
        QStringLiteral("-i"),
        QStringLiteral("pipe:0"),
        QStringLiteral("-c:v"),
        QStringLiteral("libx264"),
        QStringLiteral("-preset"),
        QLatin1String(Preset(quality)),
        QStringLiteral("-crf"),
        QString::number(RateFactor(quality)),
        QStringLiteral("-pix_fmt"),
        QStringLiteral("yuv420p"),
        QStringLiteral("-movflags"),
        QStringLiteral("+faststart"),
    };
    // pad puts the frame at the top left by default, so an odd size gains one black column at the
    // right, one row at the bottom, or both. Nothing is scaled.
    if (videoSize != frameSize)
        arguments << QStringLiteral("-vf")
                  << QStringLiteral("pad=%1:%2").arg(videoSize.width()).arg(videoSize.height());
    // The format is named because ffmpeg can't infer it from the .part ending. The output file
    // must stay the last argument.
    arguments << QStringLiteral("-f") << QStringLiteral("mp4") << m_temporaryFile;
    m_pProcess = std::make_unique<QProcess>();
    // Error output stays readable for Fail, while standard output is discarded and can't fill up a
    // pipe.
    m_pProcess->setProcessChannelMode(QProcess::SeparateChannels);
    m_pProcess->setStandardOutputFile(QProcess::nullDevice());
    m_pProcess->start(ffmpeg, arguments);
    if (!m_pProcess->waitForStarted(kStartTimeout))
        return Fail(m_pProcess->errorString());
    return true;
}

bool VideoEncoder::Write(const QImage &frame)
{
    if (!m_pProcess)
        return false;
    // ffmpeg cuts the stream into frames by byte count alone, so one image of another size or
    // depth would shift all later ones. Such an image is converted and stretched to the size given
    // to Start.
    const QImage image = frame.format() == QImage::Format_RGB32 && frame.size() == m_size
                             ? frame
                             : frame.convertToFormat(QImage::Format_RGB32)
                                   .scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const qint64 frameBytes = qint64(image.width()) * 4;
    // Sent row by row with exactly four bytes a pixel, so the stream doesn't depend on how QImage
    // lays out its rows in memory.
    for (int y = 0; y < image.height(); ++y) {
        const char *pLine = reinterpret_cast<const char *>(image.constScanLine(y));
        if (m_pProcess->write(pLine, frameBytes) != frameBytes)
            return Fail(m_pProcess->errorString());
    }
    // QProcess::write only queues, so without this wait a fast renderer would pile up frames in
    // memory. At 1280×720 a frame is 3,686,400 bytes, and waiting starts above 14,745,600 queued
    // bytes.
    while (m_pProcess->bytesToWrite() > kPipeFrames * frameBytes * image.height()) {
        if (!m_pProcess->waitForBytesWritten(kFinishTimeout)
            || m_pProcess->state() == QProcess::NotRunning)
            return Fail(m_pProcess->errorString());
    }
    return true;
}

bool VideoEncoder::Finish()
{
    if (!m_pProcess)
        return false;
    // The queue is emptied before the channel closes. Closing it is the end-of-file that tells
    // ffmpeg to encode its last frames and complete the MP4.
    while (m_pProcess->bytesToWrite() > 0) {
        if (!m_pProcess->waitForBytesWritten(kFinishTimeout))
            return Fail(m_pProcess->errorString());
    }
    m_pProcess->closeWriteChannel();
    if (!m_pProcess->waitForFinished(kFinishTimeout))
        return Fail(m_pProcess->errorString());
    // A file from a crashed or failed run is never renamed into place. The text with the code is
    // shown only if ffmpeg printed nothing.
    if (m_pProcess->exitStatus() != QProcess::NormalExit || m_pProcess->exitCode() != 0)
        return Fail(Tr(QT_TRANSLATE_NOOP("FrameExport", "it ended with code %1"))
                        .arg(m_pProcess->exitCode()));
    m_pProcess.reset();
    QString reason;
    if (!ReplaceFile(m_temporaryFile, m_videoFile, &reason)) {
        QFile::remove(m_temporaryFile);
        m_error = Tr(QT_TRANSLATE_NOOP("FrameExport", "Cannot write %1: %2"))
                      .arg(QDir::toNativeSeparators(m_videoFile), reason);
        return false;
    }
    return true;
}

void VideoEncoder::Cancel()
{
    if (m_pProcess) {
        m_pProcess->kill();
        m_pProcess->waitForFinished();
        m_pProcess.reset();
    }
    if (!m_temporaryFile.isEmpty())
        QFile::remove(m_temporaryFile);
}

ExportResult ExportFrameSequence(const ExportSettings &settings, int frameCount,
                                 const std::function<QImage(int, const QSize &)> &render,
                                 const ExportProgress &progress, const QString &ffmpeg)
{
    ExportResult result;
    // Checked before anything is created or started, so a refused export leaves the disk as it
    // was.
    if (!limits::kFramesPerSecond.Contains(settings.framesPerSecond)
        || !limits::kExportSide.Contains(settings.size.width())
        || !limits::kExportSide.Contains(settings.size.height())) {
        result.error =
            Tr(QT_TRANSLATE_NOOP("FrameExport", "Frames must be %1 to %2 pixels a side at %3 to %4 "
                                                "frames per second"))
                .arg(limits::Number(limits::kExportSide.low),
                     limits::Number(limits::kExportSide.high),
                     limits::Number(limits::kFramesPerSecond.low),
                     limits::Number(limits::kFramesPerSecond.high));
        return result;
    }
    // Without ffmpeg a requested video is dropped and the PNGs are still exported, leaving
    // videoFile empty. It is an error only when no frames were requested either.
    const bool video = settings.writeVideo && !ffmpeg.isEmpty();
    if (!settings.writeFrames && !video) {
        result.error = settings.writeVideo
                           ? MissingFfmpegText()
                           : Tr(QT_TRANSLATE_NOOP("FrameExport", "Choose frames, a video or both"));
        return result;
    }
    const QDir dir(settings.directory);
    if (!dir.mkpath(QStringLiteral("."))) {
        result.error = Tr(QT_TRANSLATE_NOOP("FrameExport", "Cannot create the folder %1"))
                           .arg(QDir::toNativeSeparators(settings.directory));
        return result;
    }
    VideoEncoder encoder;
    const QString videoFile = dir.filePath(settings.videoName);
    if (video
        && !encoder.Start(ffmpeg, videoFile, settings.size, settings.framesPerSecond,
                          settings.quality)) {
        result.error = encoder.Error();
        return result;
    }
    // At least one frame is rendered, so render must accept index 0 even when frameCount is 0.
    const int total = std::max(1, frameCount);
    for (int i = 0; i < total; ++i) {
        const QImage image = render(i, settings.size);
        if (settings.writeFrames) {
            // Encoded in memory first: the file's failure is then a plain write with its errno,
            // and the PNG library never meets a failing device (it would print to the terminal).
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            const QString path = dir.filePath(FrameFileName(i));
            // Doubles as the success flag: WriteWhole leaves it untouched when it succeeds, so any
            // text here means that the frame failed.
            QString reason;
            if (!image.save(&buffer, "PNG"))
                reason = Tr(QT_TRANSLATE_NOOP("FrameExport", "the frame could not be encoded"));
            else
                WriteWhole(path, png, &reason);
            if (!reason.isEmpty()) {
                result.error = Tr(QT_TRANSLATE_NOOP("FrameExport", "Cannot write %1: %2"))
                                   .arg(QDir::toNativeSeparators(path), reason);
                return result;
            }
        }
        if (video && !encoder.Write(image)) {
            result.error = encoder.Error();
            return result;
        }
        ++result.framesWritten;
        // Progress is also reported for the last frame, but a false answer is ignored then, as all
        // the frames are done and the video only needs finishing. An earlier cancel drops the
        // video and keeps the PNGs written so far.
        if (progress && !progress(i + 1, total) && i + 1 < total) {
            result.cancelled = true;
            encoder.Cancel();
            return result;
        }
    }
    if (video) {
        if (!encoder.Finish()) {
            result.error = encoder.Error();
            return result;
        }
        result.videoFile = videoFile;
        const QSize videoSize = VideoSize(settings.size);
        if (videoSize != settings.size)
            result.note =
                Tr(QT_TRANSLATE_NOOP("FrameExport", "The video is %1×%2: H.264 takes even sides, "
                                                    "so a black edge pads the %3×%4 frames."))
                    .arg(videoSize.width())
                    .arg(videoSize.height())
                    .arg(settings.size.width())
                    .arg(settings.size.height());
    }
    return result;
}

ExportResult ExportFrames(const ExportSettings &settings, double duration,
                          const FrameRenderer &render, const ExportProgress &progress,
                          const QString &ffmpeg)
{
    // Clamped in this order so that 0 <= in <= out <= end. With a duration of 10, in = 12 and out
    // = -1 both become 10, and an out of 1 with an in of 3 becomes 3; each case gives one frame.
    const double end = std::max(0.0, duration);
    const double in = std::clamp(settings.in, 0.0, end);
    const double out = settings.out < 0 ? end : std::clamp(settings.out, in, end);
    const std::vector<double> times = FrameTimes(in, out, settings.framesPerSecond);
    // The lambda borrows times and render by reference, which holds because ExportFrameSequence
    // calls it only before returning.
    return ExportFrameSequence(
        settings, int(times.size()),
        [&](int frame, const QSize &size) { return render(times[size_t(frame)], size); }, progress,
        ffmpeg);
}

} // namespace roamhost
