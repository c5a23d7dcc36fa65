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
// The whole document is checked before anything is taken: a problem names the
// field it is in ("roads[0].centreline[3] is not an array of two numbers").
namespace scene {

// The road project that belongs with schemeFile: in the same folder, the scheme
// file's base name with a trailing "-schemes" replaced by "-road" (or "-road"
// appended) and ".json": sample-schemes.json -> sample-road.json.
QString RoadFileFor(const QString &schemeFile);

// Reads a document into project. On failure project is left untouched and
// *pProblem (when given) says why.
bool ReadRoadProject(const QByteArray &json, RoadProject &project, QString *pProblem = nullptr);
// The same for a file; a file that cannot be read is a problem naming it.
bool LoadRoadProject(const QString &path, RoadProject &project, QString *pProblem = nullptr);

} // namespace scene
