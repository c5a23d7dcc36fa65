// SPDX-License-Identifier: BSD-3-Clause
// RoamBenchmarks: fill, zoom, ruler paint, indicator drag, store and memory at
// scale, each figure against a floor measured in the same run.
#include "MemoryProbe.h"
#include "ResultTable.h"
#include "Scenarios.h"

#include <QApplication>
#include <QThread>

#include <benchmark/benchmark.h>

#include <iostream>
#include <regex>
#include <vector>

namespace {
constexpr char kPlatformVariable[] = "QT_QPA_PLATFORM";
constexpr char kOffscreen[] = "offscreen";
// Floors and scenarios see the same noise when their repetitions interleave.
constexpr char kInterleaveFlag[] = "--benchmark_enable_random_interleaving=true";
constexpr char kMemoryRowName[] = "memory/marker";
// What the offscreen platform says about every window: no news for a benchmark.
constexpr const char *kPlatformNoise[] = {"does not support propagateSizeHints",
                                          "XDG_RUNTIME_DIR not set"};

QtMessageHandler g_defaultHandler = nullptr;

void FilterPlatformNoise(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    for (const char *noise : kPlatformNoise) {
        if (text.contains(QLatin1String(noise)))
            return;
    }
    g_defaultHandler(type, context, text);
}
} // namespace

int main(int argc, char **argv)
{
    // The figures are taken without a display; a real one would add its own costs.
    if (!qEnvironmentVariableIsSet(kPlatformVariable))
        qputenv(kPlatformVariable, kOffscreen);
    g_defaultHandler = qInstallMessageHandler(FilterPlatformNoise);

    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(roambench::kMemoryProbeOption)) {
            QApplication app(argc, argv);
            return roambench::RunMemoryProbe(argument.mid(roambench::kMemoryProbeOption.size()));
        }
    }

    std::vector<char *> arguments(argv, argv + argc);
    std::string interleave = kInterleaveFlag;
    arguments.insert(arguments.begin() + 1, interleave.data());
    int argumentCount = int(arguments.size());
    QApplication app(argumentCount, arguments.data());
    benchmark::Initialize(&argumentCount, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(argumentCount, arguments.data()))
        return 2;

    roambench::ResultTable table;
    roambench::RegisterFillAndZoom(table);
    roambench::RegisterRuler(table);
    roambench::RegisterIndicator(table);
    roambench::RegisterStore(table);
    roambench::RegisterDrive(table);
    roambench::RegisterTerrain(table);
    roambench::RegisterPlayback(table);
    roambench::RegisterEditing(table);
    roambench::RegisterNavigation(table);
    roambench::RegisterGrowth(table);
    roambench::RegisterShaping(table);
    roambench::RegisterSelection(table);
    roambench::RegisterExport(table);
    roambench::RegisterStoryboard(table);
    roambench::RegisterView(table);
    roambench::RegisterSight(table);
    benchmark::RunSpecifiedBenchmarks(&table);
    std::cerr << '\n';

    const std::string filter = benchmark::GetBenchmarkFilter();
    if (filter.empty() || filter == "all" || std::regex_search(kMemoryRowName, std::regex(filter)))
        roambench::MeasureMemory(table);

    table.Print(std::cout, QThread::idealThreadCount());
    benchmark::Shutdown();
    return 0;
}
