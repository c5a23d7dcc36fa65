// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Vec3.h"

#include <QString>
#include <QSurfaceFormat>

#include <optional>

namespace roamhost {

// How the 3D view is drawn: on the graphics card, or by QPainter in software.
enum class RendererKind { OpenGL, Painter };

// What the pictures of the 3D view look like beyond the camera; both renderers take it, the
// painter only what it can show.
struct ViewOptions
{
    double sunAzimuth = 135.0;  // degrees clockwise from north (+y) towards the sun
    double sunElevation = 50.0; // degrees above the horizon
    bool multisampling = true;  // smooth edges (OpenGL)
    bool culling = true;        // skip tiles out of sight (OpenGL); off only to compare
    bool operator==(const ViewOptions &o) const;
    bool operator!=(const ViewOptions &o) const { return !(*this == o); }
};

// Unit vector towards the sun.
Vec3 SunDirection(const ViewOptions &options);

// The surface the OpenGL renderer asks for: OpenGL 3.3 core, or OpenGL ES 3.0 where Qt's
// OpenGL is ES; a depth buffer, and samples when multisampling.
QSurfaceFormat SceneSurfaceFormat(bool multisampling);

// Whether an OpenGL context of that kind can be made here (asked once, then remembered);
// otherwise why not, in the user's words.
bool OpenGLAvailable(QString *reason = nullptr);
// Whether that OpenGL draws on the processor (Mesa's llvmpipe, say): smooth edges cost it
// several times a frame there, so they are off unless the settings ask for them.
bool SoftwareOpenGL();

// Whether the platform composes OpenGL widgets into its windows (Qt 6's offscreen platform
// does not; there the OpenGL renderer's pictures are drawn as images).
bool OpenGLWidgetsSupported();

// The renderer the program uses: forced by --renderer, else OpenGL where it is available.
void SetRendererRequest(std::optional<RendererKind> forced);
std::optional<RendererKind> RendererRequest();
RendererKind ChosenRenderer();
// A line for the status bar when the program fell back to the painter by itself (the reason is
// OpenGLAvailable's); else empty.
QString RendererNote();

} // namespace roamhost
