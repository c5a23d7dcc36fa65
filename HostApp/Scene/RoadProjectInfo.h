// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QJsonObject>

namespace scene {

struct RoadProject;

// A summary of a road project for scripts (RoamHost --road-info): its unit, each road with
// its name, start and end chainage (as shown and in metres), length, plan elements and
// profile elements counted by kind, design speeds; the terrain surfaces with their point
// and face counts and bounds; and the import report's warnings and skipped elements.
QJsonObject RoadProjectInfo(const RoadProject &project);

} // namespace scene
