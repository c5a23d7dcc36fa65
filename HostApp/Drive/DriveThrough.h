// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Scene/RoadModel.h"

#include <QuiloRoam/CameraPositionParam.h>

#include <QString>

#include <map>
#include <optional>

// A drive along a road as ordinary keyframes: pure geometry on the road model.
namespace drive {

// More keyframes than this are refused: a scheme that large is not one a
// person edits, and the panel would hold a marker for each.
constexpr int kMaxKeyframes = 100000;
constexpr double kDefaultSpeed = 60.0; // km/h, for a road without a design speed

struct DriveSettings
{
    bool reverse = false;                // drive from the end chainage down to the start
    std::optional<double> startChainage; // default: the road's start
    std::optional<double> endChainage;   // default: the road's end
    double eyeHeight = 1.2;              // above the road surface, m
    // Left of the direction of travel, m; default: the centre of the first lane.
    std::optional<double> lateralOffset;
    double targetDistance = 100.0;      // ahead along the road, m
    std::optional<double> targetHeight; // above the road there; default: eyeHeight
    std::optional<double> speed;        // km/h; default: the design speed, else 60
    // A keyframe wherever the straight line from the last one would leave the
    // eye's path by more than chordTolerance, and at least every maxSpacing
    // metres of that path.
    double chordTolerance = 0.05;
    double maxSpacing = 25.0;
};

struct DriveResult
{
    bool ok = false;
    QString problem; // why it was refused, a plain sentence
    std::map<double, quilo::CameraPositionParam> keyframes;
    double pathLength = 0.0; // of the eye, along the straight lines between keyframes, m
    double speed = 0.0;      // km/h, as used
};

// The length of the longest chord of a circle of radius that stays within
// tolerance of its arc.
double ChordSpacing(double radius, double tolerance);

// The speed a drive on road uses when settings give none.
double DefaultSpeed(const scene::Road &road);

// Eye and target follow the alignment and the height profile; the target stops
// at the road's end; up is +z. Times follow from the speed along the straight
// lines between keyframe eyes (within the chord tolerance of the eye's path),
// so the eye keeps exactly that speed from keyframe to keyframe; the first
// keyframe at 0 s.
DriveResult GenerateDrive(const scene::Road &road, const DriveSettings &settings = DriveSettings());

} // namespace drive
