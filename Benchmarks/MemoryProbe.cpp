// SPDX-License-Identifier: BSD-3-Clause
#include "MemoryProbe.h"

#include "Fixtures.h"
#include "ResultTable.h"

#include "KeyframeWidget.h"
#include "RoamPanel.h"
#include "RoamWidgetUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QMainWindow>
#include <QProcess>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

namespace roambench {

namespace {

// 100 rows of 1,000 make the 100,000 items by which the measured difference is divided.
constexpr int kSchemes = 100;
constexpr int kKeyframes = 1000;
constexpr int kProbeTimeoutMs = 120000;
constexpr char kPanelKind[] = "panel";
constexpr char kBareKind[] = "bare";
// These names link the table row to the figures and errors set later, so both places must use the
// same constants.
constexpr char kOursName[] = "memory/marker";
constexpr char kFloorName[] = "memory/bare-widget";

// Resident bytes of this process, after handing freed heap back to the system.
qint64 ResidentBytes()
{
    // Without this, heap freed during the build would still count as resident.
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident size in pages: 25,000 pages of 4,096 bytes are
    // 102,400,000 bytes.
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

// Gives for instance "panel:100x1000", the form that RunMemoryProbe takes apart again; the two
// must change together.
QString Spec(const char *kind, int schemes, int keyframes)
{
    return QStringLiteral("%1:%2x%3").arg(QLatin1String(kind)).arg(schemes).arg(keyframes);
}

// Resident bytes a probe process reports, or nothing with the reason in error.
std::optional<qint64> Probe(const QString &spec, std::string &error)
{
    // Runs this same program anew for each figure, so that heap and caches left by an earlier
    // build cannot blur the count. A process that fails to start also ends up in the error branch,
    // since waitForFinished then returns false.
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {kMemoryProbeOption + spec});
    if (!process.waitForFinished(kProbeTimeoutMs) || process.exitCode() != 0) {
        // The probe's last line says why.
        const QByteArrayList lines = process.readAllStandardError().trimmed().split('\n');
        error = "probe " + spec.toStdString() + " failed: " + lines.last().toStdString();
        return std::nullopt;
    }
    bool ok = false;
    const qint64 bytes = process.readAllStandardOutput().trimmed().toLongLong(&ok);
    if (!ok) {
        error = "probe " + spec.toStdString() + " printed no byte count";
        return std::nullopt;
    }
    return bytes;
}

} // namespace

// Runs in the child process. Prints the byte count to standard output and returns 0; on failure
// the reason goes to standard error, with 1 for missing markers and 2 for a bad request.
int RunMemoryProbe(const QString &spec)
{
    const QStringList kindAndSize = spec.split(QLatin1Char(':'));
    // value() yields an empty string for a missing part, so a malformed request gets as far as the
    // check below without an index out of range. Zero keyframes are allowed, as that is the
    // baseline build.
    const QStringList size = kindAndSize.value(1).split(QLatin1Char('x'));
    const int schemes = size.value(0).toInt();
    const int keyframes = size.value(1).toInt();
    if (kindAndSize.size() != 2 || size.size() != 2 || schemes <= 0 || keyframes < 0) {
        std::fprintf(stderr, "bad probe %s\n", qPrintable(spec));
        return 2;
    }

    qint64 before = 0;
    qint64 after = 0;
    if (kindAndSize[0] == QLatin1String(kPanelKind)) {
        MemoryStore store(schemes, keyframes);
        HostWindow host;
        OpenDocument document;
        // Read after the store, the window and the document exist, so that only the panel and its
        // contents are counted.
        before = ResidentBytes();
        quilo::RoamWidgetUtils::ShowRoamPanel(&document);
        FlushEvents();
        // Read before the markers are collected, so that the list of them does not add to the
        // figure.
        after = ResidentBytes();
        quilo::CRoamPanel *pPanel = quilo::RoamWidgetUtils::GetRoamPanel();
        const int markers = pPanel ? pPanel->findChildren<quilo::CKeyframeWidget *>().size() : 0;
        if (markers != schemes * keyframes) {
            std::fprintf(stderr, "the panel shows %d of %d markers\n", markers,
                         schemes * keyframes);
            return 1;
        }
    } else if (kindAndSize[0] == QLatin1String(kBareKind)) {
        HostWindow host;
        before = ResidentBytes();
        BareGrid grid(host.Window(), schemes, MarkerLefts(keyframes, 1.0f));
        FlushEvents();
        after = ResidentBytes();
    } else {
        std::fprintf(stderr, "bad probe kind %s\n", qPrintable(kindAndSize[0]));
        return 2;
    }
    std::printf("%lld\n", static_cast<long long>(after - before));
    return 0;
}

void MeasureMemory(ResultTable &table)
{
    const int items = kSchemes * kKeyframes;
    table.AddRow({"memory per marker", Thousands(items) + " markers", kOursName, kFloorName, 1.0,
                  Target{1.5, 0.0}, Unit::BytesPerItem});
    table.AddLegend("memory: resident bytes added per bare 18 x 18 widget in those rows; both "
                    "figures net of the same build with rows but no keyframes");

    // Every figure is the difference to the same build without keyframes, so
    // the panel, the rows and the host window cancel out.
    const struct
    {
        const char *kind;
        const char *name;
    } measures[] = {{kPanelKind, kOursName}, {kBareKind, kFloorName}};
    for (const auto &measure : measures) {
        std::string error;
        const std::optional<qint64> full = Probe(Spec(measure.kind, kSchemes, kKeyframes), error);
        // The baseline is probed only if the full build succeeded, so error keeps the reason of
        // the first failure.
        const std::optional<qint64> empty =
            full ? Probe(Spec(measure.kind, kSchemes, 0), error) : std::nullopt;
        if (!full || !empty) {
            table.SetError(measure.name, error);
            continue;
        }
        // If the full build added 250,000,000 bytes and the empty one 50,000,000, the figure would
        // be 2,000 bytes per item.
        table.SetFigure(measure.name, double(*full - *empty) / items);
    }
}

} // namespace roambench
