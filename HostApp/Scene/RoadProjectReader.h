// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "RoadModel.h"

#include <QByteArray>
#include <QString>

// The road project document: JSON beside the scheme file,
//   {"format": "QuiloRoadProject", "version": 1,
//    "terrain": {"elevation": 144.0},                       (optional)
//    "roads": [{"name": "...", "centreline": [[x, y], ...],
//               "radii": [0, 800, ..., 0],                  (optional, one per point)
//               "width": 15.0, "lanes": 4, "oneWay": false,  (oneWay optional)
//               "designSpeed": 80,                           (optional, km/h)
//               "profile": [{"chainage": 0, "elevation": 155.3, "curveLength": 0}, ...],
//               "structures": [{"kind": "bridge" | "tunnel", "name": "...",
//                               "start": 600, "end": 720}]}]}  (optional)
// Version 2 may point at a LandXML file instead of listing roads:
//   {"format": "QuiloRoadProject", "version": 2, "landxml": "design.xml",
//    "terrain": "surface name",                              (optional; or {"elevation": 144})
//    "roads": [{"alignment": "Main", "lanes": 3, "laneWidth": 3.5, "oneWay": true,
//               "width": 12, "designSpeed": 100, "name": "..."}]}  (each override optional)
// The roads of the file stay as it has them unless listed; a relative path is
// relative to the road project.
// The whole document is checked before anything is taken: a problem names the
// field it is in ("roads[0].centreline[3] is not an array of two numbers").
namespace scene {

// The road project that belongs with schemeFile: in the same folder, the scheme
// file's base name with a trailing "-schemes" replaced by "-road" (or "-road"
// appended) and ".json": sample-schemes.json -> sample-road.json.
QString RoadFileFor(const QString &schemeFile);

// Reads a document into project. On failure project is left untouched and
// *pProblem (when given) says why. baseDirectory resolves a relative "landxml".
bool ReadRoadProject(const QByteArray &json, RoadProject &project, QString *pProblem = nullptr,
                     const QString &baseDirectory = QString());
// The same for a file: a road project, or a LandXML file as it is. A file that
// cannot be read is a problem naming it.
bool LoadRoadProject(const QString &path, RoadProject &project, QString *pProblem = nullptr);

} // namespace scene
