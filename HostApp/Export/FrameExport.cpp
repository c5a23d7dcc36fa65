#include "FrameExport.h"

#include "Limits.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace roamhost {

namespace {
constexpr char kFramePattern[] = "frame-%05d.png";
constexpr char kVideoName[] = "flythrough.mp4";
constexpr char kFfmpeg[] = "ffmpeg";
constexpr int kEncodeTimeout = 10 * 60 * 1000; // ms

QString Tr(const char *text)
{
    return QCoreApplication::translate("FrameExport", text);
}

// Writes the encoded bytes to path under a temporary name, renamed when whole. False with
// *pReason the system's words for what failed ("No space left on device", "File too large").
bool WriteWhole(const QString &path, const QByteArray &bytes, QString *pReason)
{
    QSaveFile file(path);
    errno = 0;
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size()
        && file.commit())
        return true;
    const int error = errno;
    // Qt's text where it has one that names the cause, else the system's for errno.
    QString reason = file.errorString();
    if (error != 0 && (reason.isEmpty() || reason == QLatin1String("Unknown error")))
        reason = QString::fromLocal8Bit(std::strerror(error));
    *pReason = reason;
    file.cancelWriting();
    return false;
}
} // namespace

int FrameCount(double duration, int framesPerSecond)
{
    if (!(duration > 0) || framesPerSecond <= 0)
        return 1;
    return std::max(1, int(std::lround(duration * framesPerSecond)));
}

QString FrameFileName(int index)
{
    return QString::asprintf(kFramePattern, index);
}

ExportResult ExportFrames(const ExportSettings &settings, double duration,
                          const FrameRenderer &render, const ExportProgress &progress)
{
    ExportResult result;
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
    const QDir dir(settings.directory);
    if (!dir.mkpath(QStringLiteral("."))) {
        result.error = Tr(QT_TRANSLATE_NOOP("FrameExport", "Cannot create the folder %1"))
                           .arg(QDir::toNativeSeparators(settings.directory));
        return result;
    }
    const int total = FrameCount(duration, settings.framesPerSecond);
    for (int i = 0; i < total; ++i) {
        const QImage image = render(double(i) / settings.framesPerSecond, settings.size);
        // Encoded in memory first: the file's failure is then a plain write with its errno,
        // and the PNG library never meets a failing device (it would print to the terminal).
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        const QString path = dir.filePath(FrameFileName(i));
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
        ++result.framesWritten;
        if (progress && !progress(i + 1, total)) {
            result.cancelled = i + 1 < total;
            return result;
        }
    }
    return result;
}

QString FindFfmpeg()
{
    return QStandardPaths::findExecutable(QLatin1String(kFfmpeg));
}

bool EncodeVideo(const QString &ffmpeg, const ExportSettings &settings, QString *pVideoFile,
                 QString *pError)
{
    const QDir dir(settings.directory);
    const QString video = dir.filePath(QLatin1String(kVideoName));
    // An argument list, never a shell line: the folder name reaches ffmpeg as it is.
    const QStringList arguments = {
        QStringLiteral("-y"),
        QStringLiteral("-loglevel"),
        QStringLiteral("error"),
        QStringLiteral("-framerate"),
        QString::number(settings.framesPerSecond),
        QStringLiteral("-i"),
        dir.filePath(QLatin1String(kFramePattern)),
        QStringLiteral("-c:v"),
        QStringLiteral("libx264"),
        QStringLiteral("-pix_fmt"),
        QStringLiteral("yuv420p"),
        QStringLiteral("-vf"),
        QStringLiteral("pad=ceil(iw/2)*2:ceil(ih/2)*2"),
        video,
    };
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ffmpeg, arguments);
    const bool finished = process.waitForStarted() && process.waitForFinished(kEncodeTimeout);
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (!finished)
            process.kill();
        const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
        if (pError)
            *pError = Tr(QT_TRANSLATE_NOOP("FrameExport", "ffmpeg failed: %1"))
                          .arg(output.isEmpty() ? process.errorString() : output);
        return false;
    }
    if (pVideoFile)
        *pVideoFile = video;
    return true;
}

} // namespace roamhost
