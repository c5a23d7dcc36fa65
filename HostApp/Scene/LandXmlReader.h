// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "RoadModel.h"

#include <QByteArray>
#include <QString>

// LandXML 1.0, 1.1 and 1.2 (with or without the schema's namespace) into the road
// model, through QXmlStreamReader:
// - Units: Metric or Imperial, linearUnit meter (also kilometer, centimeter,
//   millimeter), foot or USSurveyFoot; the model is in metres and keeps the file's
//   unit for display;
// - points as LandXML writes them, northing then easting (then elevation), inline
//   or by pntRef to CgPoints;
// - Alignments/Alignment: CoordGeom of Line, Curve and Spiral (clothoid) elements,
//   StaEquation, Profile (the first ProfAlign of PVI, ParaCurve, UnsymParaCurve and
//   CircCurve; ProfSurf as the ground line), DesignSpeed;
// - Surfaces/Surface/Definition surfType="TIN": Pnts/P and Faces/F (i="1" faces
//   are invisible and left out); the first surface is the terrain.
// Everything else is skipped and counted in the project's import report. A road
// read from LandXML gets 2 lanes of 3.75 m each way.
// A problem names the element and its line:
//   Alignment "Main" CoordGeom/Curve[2]: Start is 0.41 m from the previous element's End (line 31)
namespace scene {

constexpr double kLandXmlLaneWidth = 3.75;
constexpr int kLandXmlLanes = 4;

// Whether data looks like a LandXML document (its root element is LandXML).
bool LooksLikeLandXml(const QByteArray &data);

// Reads a document into project. On failure project is left untouched and
// *pProblem (when given) says why.
bool ReadLandXml(const QByteArray &xml, RoadProject &project, QString *pProblem = nullptr);
// The same for a file; a file that cannot be read is a problem naming it.
bool LoadLandXml(const QString &path, RoadProject &project, QString *pProblem = nullptr);

} // namespace scene
