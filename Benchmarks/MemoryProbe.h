// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QString>

namespace roambench {

class ResultTable;

// The command-line option that turns the program into a memory probe.
inline const QString kMemoryProbeOption = QStringLiteral("--memory-probe=");

// In a probe process: builds what spec names ("panel:100x1000", "bare:100x0") and
// prints the resident bytes it added. Returns the process exit code.
int RunMemoryProbe(const QString &spec);

// Runs the probes in fresh processes, so that no earlier scenario's heap is
// reused, and puts bytes per marker and per bare widget into the table.
void MeasureMemory(ResultTable &table);

} // namespace roambench
