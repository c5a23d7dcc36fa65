// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "GlSceneRenderer.h"
#include "RendererChoice.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <memory>

class QOpenGLFramebufferObject;

namespace quilo {
struct CameraPositionParam;
}

namespace roamhost {

struct SceneGeometry;

// Pictures of the scene without a window: OpenGL into a framebuffer object on an offscreen
// surface, read back as an image. One per program, made on first use.
class GlFrameRenderer
{
public:
    // The program's renderer, or null where no OpenGL context can be made.
    static GlFrameRenderer *Shared();

    ~GlFrameRenderer();
    GlFrameRenderer(const GlFrameRenderer &) = delete;
    GlFrameRenderer &operator=(const GlFrameRenderer &) = delete;

    // Draws and waits for the drawing to finish, reading nothing back: false when it fails.
    bool Draw(const SceneGeometry &scene, const quilo::CameraPositionParam &camera,
              double fieldOfView, const QSize &size, const ViewOptions &options);
    // A null image when rendering fails.
    QImage Render(const SceneGeometry &scene, const quilo::CameraPositionParam &camera,
                  double fieldOfView, const QSize &size, const ViewOptions &options);
    const GlSceneRenderer::Statistics &LastStatistics() const;

private:
    GlFrameRenderer() = default;
    bool Create();
    bool MakeFramebuffers(const QSize &size, bool multisampling);
    // With the context current: the picture in m_pResolved.
    bool DrawCurrent(const SceneGeometry &scene, const quilo::CameraPositionParam &camera,
                     double fieldOfView, const QSize &size, const ViewOptions &options);

    QOpenGLContext m_context;
    QOffscreenSurface m_surface;
    GlSceneRenderer m_renderer;
    std::unique_ptr<QOpenGLFramebufferObject> m_pDrawn;    // multisampled when asked
    std::unique_ptr<QOpenGLFramebufferObject> m_pResolved; // what is read back
    bool m_multisampled = false;
};

} // namespace roamhost
