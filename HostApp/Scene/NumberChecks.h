// SPDX-License-Identifier: BSD-3-Clause
#pragma once

// The one place where the road readers (the road project JSON, LandXML) decide
// whether a number they read may be taken: every coordinate, length, radius,
// station, elevation and speed goes through NumberProblem before it is used.
namespace scene {

enum class Quantity {
    Number,     // any finite number (a version, a count before its own check)
    Coordinate, // a plan coordinate, metres
    Elevation,  // metres
    Length,     // of a road, an element, a curve; metres, not negative
    Radius,     // of a curve; metres, positive
    Station,    // metres
    Speed,      // km/h, positive
    Width,      // of a road or a lane; metres, positive
};

// Null when value may be taken as quantity, else why not, to follow the name of
// the field or element: "is not finite", "is negative".
const char *NumberProblem(double value, Quantity quantity);

} // namespace scene
