// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "SceneGeometry.h"

namespace scene {
struct RoadProject;
}

namespace roamhost {

// The chord length along an arc of radius that strays at most tolerance from it; straight
// (radius 0 or infinite) and tiny arcs have none (0 means "any length").
double ChordSpacing(double radius, double tolerance);

// Faces for every road of the project: surface segments with their lane markings, embankment
// skirts down to the ground, bridge parapets and piers, tunnel walls, roof and portals; the
// plan outlines; the active terrain surface as a shaded mesh; and the local origin.
SceneGeometry BuildSceneGeometry(const scene::RoadProject &project);

// The local origin for a project: the middle of its roads and terrain, rounded to whole
// hundreds of metres (0 for an empty project).
Vec3 LocalOrigin(const scene::RoadProject &project);

// The colour of a terrain face by its upward unit normal and its height between the
// terrain's lowest (0) and highest (1) point.
QRgb TerrainShade(const std::array<double, 3> &normal, double height);

} // namespace roamhost
