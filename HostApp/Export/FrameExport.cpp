#include "FrameExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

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
    if (settings.framesPerSecond <= 0 || settings.size.isEmpty()) {
        result.error = Tr(QT_TRANSLATE_NOOP("FrameExport", "Frame rate and size must be positive"));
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
        QSaveFile file(dir.filePath(FrameFileName(i)));
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
            result.error = Tr(QT_TRANSLATE_NOOP("FrameExport", "Cannot write %1: %2"))
                               .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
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
