// SPDX-License-Identifier: BSD-3-Clause
#include "ResultTable.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <sstream>

namespace roambench {

namespace {
// Collects benchmark results by name and prints them as one table that compares each figure with
// its floor. ReportRuns receives the library's results and passes them to SetFigure or SetError,
// which callers may also use directly. Rows hold only figure names, so they can be added before
// anything is measured; Print looks the names up, and must therefore come after the runs. Its
// return value sums up all verdicts.
constexpr int kScenarioWidth = 22;
constexpr int kSizeWidth = 18;
constexpr int kFigureWidth = 12;
constexpr int kRatioWidth = 8;
constexpr int kTargetWidth = 14;

std::string FormatValue(double value, Unit unit)
{
    char text[32];
    if (unit == Unit::BytesPerItem) {
        std::snprintf(text, sizeof text, "%.0f B", value);
    } else if (value >= 1.0) {
        std::snprintf(text, sizeof text, "%.3f s", value);
    } else if (value >= 1e-3) {
        std::snprintf(text, sizeof text, "%.2f ms", value * 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.1f us", value * 1e6);
    }
    return text;
}

std::string FormatTarget(const Target &target)
{
    // Both limits set, as in {1.5, 0.05}, give "<= 1.5x, < 50.00 ms"; none gives "-". The signs
    // match the comparisons in Print.
    std::ostringstream text;
    if (target.maxRatio > 0.0)
        text << "<= " << target.maxRatio << "x";
    if (target.maxSeconds > 0.0)
        text << (target.maxRatio > 0.0 ? ", " : "") << "< "
             << FormatValue(target.maxSeconds, Unit::Seconds);
    return text.str().empty() ? "-" : text.str();
}

// Pads to a column width counted in code points, so that "×" takes one column.
std::string Pad(const std::string &text, int width)
{
    // In UTF-8 the bytes after the first of a character have 10 as their top bits, so they are
    // left out. "100 × 1,000" is 12 bytes but counts as 11, and gets 7 spaces in a column of 18.
    const int length =
        int(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    // At least one space, so an overlong text still stands apart from the next column, which it
    // pushes to the right.
    return text + std::string(size_t(std::max(1, width - length)), ' ');
}
} // namespace

void ResultTable::AddRow(Row row)
{
    m_rows.push_back(std::move(row));
}

void ResultTable::AddLegend(const std::string &line)
{
    m_legend.push_back(line);
}

void ResultTable::SetFigure(const std::string &name, double value)
{
    const auto it = m_figures.find(name);
    // The lowest value wins whatever the order: 12, 10 and 11 ms leave 10 ms.
    if (it == m_figures.end() || value < it->second)
        m_figures[name] = value;
}

void ResultTable::SetError(const std::string &name, const std::string &message)
{
    m_errors[name] = message;
}

bool ResultTable::ReportContext(const Context &)
{
    // The library goes on to run the benchmarks only if this returns true.
    return true;
}

void ResultTable::ReportRuns(const std::vector<Run> &runs)
{
    // A full run takes a few minutes: show that it progresses.
    GetErrorStream() << '.' << std::flush;
    for (const Run &run : runs) {
        // Skips aggregates such as mean and median, which are not measurements of their own.
        if (run.run_type != Run::RT_Iteration)
            continue;
        // The name as registered, without the suffixes the library adds for iterations and
        // repetitions, so it matches the names in the rows.
        const std::string name = run.run_name.function_name;
        if (run.error_occurred) {
            SetError(name, run.error_message);
            continue;
        }
        // Noise on a shared machine only ever adds time: keep the best repetition.
        SetFigure(name, run.real_accumulated_time / double(run.iterations));
        // Zero stands for no run seen yet; without that case the minimum would stay at zero.
        m_fewestRepetitions = m_fewestRepetitions == 0
                                  ? int(run.repetitions)
                                  : std::min<int>(m_fewestRepetitions, int(run.repetitions));
        m_mostRepetitions = std::max<int>(m_mostRepetitions, int(run.repetitions));
    }
}

bool ResultTable::Print(std::ostream &out, int cores) const
{
    out << "RoamBenchmarks: offscreen platform, " << cores << " cores, the best of "
        << m_fewestRepetitions;
    if (m_mostRepetitions != m_fewestRepetitions)
        out << " to " << m_mostRepetitions;
    out << " repetitions of each figure\n\n";
    out << Pad("scenario", kScenarioWidth) << Pad("size", kSizeWidth) << Pad("ours", kFigureWidth)
        << Pad("floor", kFigureWidth) << Pad("ratio", kRatioWidth) << Pad("target", kTargetWidth)
        << "verdict\n";
    // The 7 is the length of "verdict", the last heading, which is not padded.
    out << std::string(
        kScenarioWidth + kSizeWidth + 2 * kFigureWidth + kRatioWidth + kTargetWidth + 7, '-')
        << '\n';

    bool allMet = true;
    std::vector<std::string> problems;
    for (const Row &row : m_rows) {
        out << Pad(row.scenario, kScenarioWidth) << Pad(row.size, kSizeWidth);
        const auto ours = m_figures.find(row.ours);
        const auto floor = m_figures.find(row.floor);
        for (const std::string *name : {&row.ours, &row.floor}) {
            const auto error = m_errors.find(*name);
            const std::string problem =
                *name + ": " + (error == m_errors.end() ? "" : error->second);
            // Several rows may share a floor, so its error would otherwise be listed once for each
            // of them.
            if (error != m_errors.end()
                && std::find(problems.begin(), problems.end(), problem) == problems.end())
                problems.push_back(problem);
        }
        // One missing figure is enough to leave out the ratio. The other is still shown, and the
        // table as a whole counts as not met.
        if (ours == m_figures.end() || floor == m_figures.end()) {
            out << Pad(ours == m_figures.end() ? "n/a" : FormatValue(ours->second, row.unit),
                       kFigureWidth)
                << Pad(floor == m_figures.end()
                           ? "n/a"
                           : FormatValue(floor->second * row.floorScale, row.unit),
                       kFigureWidth)
                << Pad("-", kRatioWidth) << Pad(FormatTarget(row.target), kTargetWidth)
                << "not measured\n";
            allMet = false;
            continue;
        }
        const double floorValue = floor->second * row.floorScale;
        const double ratio = ours->second / floorValue;
        bool met = true;
        // Compared before rounding: a ratio of 1.504 prints as 1.50 yet misses a limit of 1.5. A
        // ratio equal to its limit passes, while a time equal to its limit does not.
        if (row.target.maxRatio > 0.0 && ratio > row.target.maxRatio)
            met = false;
        if (row.target.maxSeconds > 0.0 && ours->second >= row.target.maxSeconds)
            met = false;
        allMet = allMet && met;
        std::ostringstream ratioText;
        ratioText << std::fixed << std::setprecision(2) << ratio;
        out << Pad(FormatValue(ours->second, row.unit), kFigureWidth)
            << Pad(FormatValue(floorValue, row.unit), kFigureWidth)
            << Pad(ratioText.str(), kRatioWidth) << Pad(FormatTarget(row.target), kTargetWidth)
            << (met ? "ok" : "MISSED") << '\n';
    }
    if (!m_legend.empty()) {
        out << "\nFloors:\n";
        for (const std::string &line : m_legend)
            out << "  " << line << '\n';
    }
    if (!problems.empty()) {
        out << "\nNot measured:\n";
        for (const std::string &line : problems)
            out << "  " << line << '\n';
    }
    return allMet;
}

} // namespace roambench
