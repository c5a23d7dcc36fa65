// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Scene/RoadModel.h"

#include <QuiloRoam/CameraPositionParam.h>

#include <QPointF>
#include <QString>

#include <functional>
#include <map>
#include <optional>

// Where a fly-through is on the roads, and when it is at a chainage: pure
// functions on the road model and a scheme's keyframes.
namespace drive {

using Keyframes = std::map<double, quilo::CameraPositionParam>;

struct RoadPosition
{
    int road = -1; // index into the project's roads; -1: no road
    scene::RoadProjection at;
};

// The road nearest to a plan point, and where on it the point lies.
RoadPosition NearestRoad(const scene::RoadProject &project, const QPointF &point);

// The road a scheme runs along: the one its keyframe eyes are nearest to on
// average; -1 without roads or keyframes.
int RoadOfScheme(const scene::RoadProject &project, const Keyframes &keyframes);

// The plan position of the eye at time, straight between keyframes, held
// before the first and after the last.
std::optional<QPointF> EyeAt(const Keyframes &keyframes, double time);

// When the eye, straight between keyframes, comes nearest to the centreline
// point at chainage (the earliest such time); nothing without keyframes.
std::optional<double> TimeNearestChainage(const scene::Road &road, const Keyframes &keyframes,
                                          double chainage);

// "主线  K0+552.3  552.3 m": the road, its station and the plain metres.
QString ChainageLabel(const QString &roadName, double chainage);
// The same in the road's own style: its stations and unit ("Main  12+34.56  1234.56 ft").
QString ChainageLabel(const scene::Road &road, double chainage);

// base when isFree(base), else the first of "base 2", "base 3"... that is.
QString FreeSchemeName(const QString &base, const std::function<bool(const QString &)> &isFree);

} // namespace drive
