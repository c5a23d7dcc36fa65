// SPDX-License-Identifier: BSD-3-Clause
#pragma once

// Every QSettings key the host reads or writes.
namespace roamhost::settings {

constexpr char kOrganisation[] = "Quilo";
constexpr char kApplication[] = "RoamHost";

constexpr char kWindowGeometry[] = "window/geometry";
constexpr char kWindowState[] = "window/state";
constexpr char kRecentFiles[] = "files/recent";
constexpr char kLoopPlayback[] = "view/loopPlayback";
constexpr char kLinearInterpolation[] = "view/linearInterpolation";
constexpr char kSpeedStrip[] = "view/speedStrip";
constexpr char kSightStrip[] = "view/sightStrip";
constexpr char kSightLine[] = "view/sightLine";
constexpr char kSunAzimuth[] = "view/sunAzimuth";     // degrees clockwise from north
constexpr char kSunElevation[] = "view/sunElevation"; // degrees above the horizon
constexpr char kMultisampling[] = "view/multisampling";
constexpr char kExportDirectory[] = "export/directory";
constexpr char kExportFrameRate[] = "export/frameRate";
constexpr char kExportSize[] = "export/size";
constexpr char kExportFrames[] = "export/frames";
constexpr char kExportVideo[] = "export/video";
constexpr char kExportQuality[] = "export/quality";
constexpr char kShowExportFrame[] = "view/exportFrame";
constexpr char kShowTitle[] = "view/overlayTitle";
constexpr char kShowNorthArrow[] = "view/overlayNorthArrow";
constexpr char kShowCaptions[] = "view/overlayCaptions";
constexpr char kExportTitle[] = "export/overlayTitle";
constexpr char kExportChainage[] = "export/overlayChainage";
constexpr char kExportNorthArrow[] = "export/overlayNorthArrow";
constexpr char kExportCaptions[] = "export/overlayCaptions";
// The sight distance check: the preset's name, then what the user changed of it.
constexpr char kSightStandard[] = "sight/standard"; // "JTG" | "AASHTO"
constexpr char kSightEyeHeight[] = "sight/eyeHeight";
constexpr char kSightObjectHeight[] = "sight/objectHeight";
constexpr char kSightTable[] = "sight/table"; // "120:210 100:160 …" km/h:m; empty: the formula
constexpr char kSightReactionTime[] = "sight/reactionTime"; // s, for the formula
constexpr char kSightDeceleration[] = "sight/deceleration"; // m/s^2, for the formula

} // namespace roamhost::settings
