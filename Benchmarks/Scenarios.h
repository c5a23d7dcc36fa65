// SPDX-License-Identifier: BSD-3-Clause
#pragma once

namespace roambench {

class ResultTable;

// Each registers its benchmarks and adds its rows (and floor legends) to the table.
void RegisterFillAndZoom(ResultTable &table);
void RegisterRuler(ResultTable &table);
void RegisterIndicator(ResultTable &table);
void RegisterStore(ResultTable &table);
void RegisterDrive(ResultTable &table);
void RegisterTerrain(ResultTable &table);
void RegisterPlayback(ResultTable &table);
void RegisterEditing(ResultTable &table);
void RegisterNavigation(ResultTable &table);
void RegisterGrowth(ResultTable &table);
void RegisterShaping(ResultTable &table);
void RegisterSelection(ResultTable &table);
void RegisterExport(ResultTable &table);
void RegisterStoryboard(ResultTable &table);
void RegisterView(ResultTable &table);
void RegisterSight(ResultTable &table);

} // namespace roambench
