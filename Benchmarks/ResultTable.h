// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace roambench {

// What a row's figure must meet; a zero field sets no limit.
struct Target
{
    double maxRatio = 0.0;   // ours / floor
    double maxSeconds = 0.0; // ours, absolute
};

enum class Unit { Seconds, BytesPerItem };

// One line of the table: our figure next to its floor.
struct Row
{
    std::string scenario;
    std::string size;
    std::string ours;        // name of the figure measured on our code
    std::string floor;       // name of the figure it is held against
    double floorScale = 1.0; // the floor figure times this (a linear extrapolation)
    Target target;
    Unit unit = Unit::Seconds;
};

// Keeps the best time of every benchmark instead of printing it, and prints
// one table of rows, each figure against its floor.
class ResultTable : public benchmark::BenchmarkReporter
{
public:
    void AddRow(Row row);
    void AddLegend(const std::string &line);
    // A figure measured outside the benchmark library (memory).
    void SetFigure(const std::string &name, double value);
    void SetError(const std::string &name, const std::string &message);

    bool ReportContext(const Context &context) override;
    void ReportRuns(const std::vector<Run> &runs) override;

    // Returns false when a figure misses its target or could not be measured.
    bool Print(std::ostream &out, int cores) const;

private:
    std::vector<Row> m_rows;
    std::vector<std::string> m_legend;
    std::map<std::string, double> m_figures; // best (lowest) value per name
    std::map<std::string, std::string> m_errors;
    int m_fewestRepetitions = 0;
    int m_mostRepetitions = 0;
};

} // namespace roambench
