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
// skirts, bridge parapets and piers, tunnel walls, roof and portals; and the plan outlines.
SceneGeometry BuildSceneGeometry(const scene::RoadProject &project);

} // namespace roamhost
