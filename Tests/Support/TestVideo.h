// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace testsupport {

// The frames and size of a video as ffprobe counts them by decoding: "50 64x36".
inline QString ProbeVideo(const QString &video)
{
    QProcess process;
    // findExecutable gives an empty path when ffprobe is not on the PATH. The process then fails
    // to start, and the wait below returns false at once.
    process.start(QStandardPaths::findExecutable(QStringLiteral("ffprobe")),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                   QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                   QStringLiteral("-show_entries"),
                   QStringLiteral("stream=nb_read_frames,width,height"), QStringLiteral("-of"),
                   QStringLiteral("default=noprint_wrappers=1"), video});
    // The limit is 60 s. A start that failed ends here too, so the text returned covers both
    // cases.
    if (!process.waitForFinished(60000))
        return QStringLiteral("ffprobe did not finish");
    QMap<QString, QString> values;
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput())
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // "width=64" has its '=' at 5, which gives key "width" and value "64".
        const int at = line.indexOf(QLatin1Char('='));
        values.insert(line.left(at), line.mid(at + 1).trimmed());
    }
    // A key ffprobe did not print becomes an empty string, so a file without a video stream reads
    // " x".
    return QStringLiteral("%1 %2x%3")
        .arg(values.value(QStringLiteral("nb_read_frames")), values.value(QStringLiteral("width")),
             values.value(QStringLiteral("height")));
}

} // namespace testsupport
