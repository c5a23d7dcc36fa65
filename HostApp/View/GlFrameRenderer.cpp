// SPDX-License-Identifier: BSD-3-Clause
#include "GlFrameRenderer.h"

#include "Projection.h"

#include <QCoreApplication>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

namespace roamhost {

namespace {

GlFrameRenderer *g_pShared = nullptr;
// Remembers a failed attempt as well, so that a machine without OpenGL is not probed again at each
// call.
bool g_sharedTried = false;

// Its context must go while the platform that made it is still there.
void DeleteShared()
{
    delete g_pShared;
    g_pShared = nullptr;
    // Lets a later application object in the same process make a new renderer.
    g_sharedTried = false;
}

} // namespace

GlFrameRenderer *GlFrameRenderer::Shared()
{
    // A call before the application object exists returns null without using up the one attempt.
    if (!g_sharedTried && QCoreApplication::instance()) {
        g_sharedTried = true;
        if (OpenGLAvailable()) {
            auto *pRenderer = new GlFrameRenderer;
            if (pRenderer->Create()) {
                g_pShared = pRenderer;
                // Post routines run while the application object is being destroyed, earlier than
                // static destructors would.
                qAddPostRoutine(DeleteShared);
            } else {
                delete pRenderer;
            }
        }
    }
    return g_pShared;
}

GlFrameRenderer::~GlFrameRenderer()
{
    // OpenGL objects can only be freed with their context current, so they go here, before the
    // members are destroyed.
    if (m_context.makeCurrent(&m_surface)) {
        m_pDrawn.reset();
        m_pResolved.reset();
        m_renderer.Release();
        m_context.doneCurrent();
    }
}

bool GlFrameRenderer::Create()
{
    m_context.setFormat(SceneSurfaceFormat(false));
    if (!m_context.create())
        return false;
    // The surface takes the format the context really got, which may differ from the one
    // requested, so that the two fit together.
    m_surface.setFormat(m_context.format());
    m_surface.create();
    if (!m_context.makeCurrent(&m_surface))
        return false;
    const bool initialized = m_renderer.Initialize();
    m_context.doneCurrent();
    return initialized;
}

// Needs the context current. Both framebuffers are kept from call to call until the size or the
// multisampling choice changes.
bool GlFrameRenderer::MakeFramebuffers(const QSize &size, bool multisampling)
{
    if (m_pResolved && m_pResolved->size() == size && m_multisampled == multisampling)
        return true;
    m_pDrawn.reset();
    m_pResolved.reset();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    if (multisampling) {
        format.setSamples(SceneSurfaceFormat(true).samples());
        m_pDrawn = std::make_unique<QOpenGLFramebufferObject>(size, format);
        // Without a valid multisampled buffer the scene is drawn straight into m_pResolved, giving
        // a picture without smoothed edges.
        if (!m_pDrawn->isValid())
            m_pDrawn.reset();
    }
    QOpenGLFramebufferObjectFormat plain;
    // Depth is needed here too, since this buffer is the drawing target whenever m_pDrawn is null.
    plain.setAttachment(QOpenGLFramebufferObject::Depth);
    m_pResolved = std::make_unique<QOpenGLFramebufferObject>(size, plain);
    // Holds what was asked for, not what was obtained, so the fallback above is not retried every
    // frame.
    m_multisampled = multisampling;
    return m_pResolved->isValid();
}

bool GlFrameRenderer::DrawCurrent(const SceneGeometry &scene,
                                  const quilo::CameraPositionParam &camera, double fieldOfView,
                                  const QSize &size, const ViewOptions &options)
{
    if (!MakeFramebuffers(size, options.multisampling))
        return false;
    QOpenGLFramebufferObject &target = m_pDrawn ? *m_pDrawn : *m_pResolved;
    target.bind();
    m_renderer.Render(scene, Projection(camera, size, fieldOfView), size, options);
    // The blit merges the samples of each pixel into one; a multisampled buffer cannot be read
    // back directly.
    if (m_pDrawn)
        QOpenGLFramebufferObject::blitFramebuffer(m_pResolved.get(), m_pDrawn.get());
    return true;
}

bool GlFrameRenderer::Draw(const SceneGeometry &scene, const quilo::CameraPositionParam &camera,
                           double fieldOfView, const QSize &size, const ViewOptions &options)
{
    if (size.isEmpty() || !m_context.makeCurrent(&m_surface))
        return false;
    const bool drawn = DrawCurrent(scene, camera, fieldOfView, size, options);
    // Blocks until the commands are carried out, so that a caller timing Draw measures the drawing
    // and not just its queueing.
    m_context.functions()->glFinish();
    QOpenGLFramebufferObject::bindDefault();
    m_context.doneCurrent();
    return drawn;
}

QImage GlFrameRenderer::Render(const SceneGeometry &scene, const quilo::CameraPositionParam &camera,
                               double fieldOfView, const QSize &size, const ViewOptions &options)
{
    if (size.isEmpty() || !m_context.makeCurrent(&m_surface))
        return QImage();
    QImage image;
    // Reading the pixels back already waits for the drawing, so no glFinish is needed.
    if (DrawCurrent(scene, camera, fieldOfView, size, options))
        image = m_pResolved->toImage().convertToFormat(QImage::Format_RGB32);
    QOpenGLFramebufferObject::bindDefault();
    m_context.doneCurrent();
    return image;
}

const GlSceneRenderer::Statistics &GlFrameRenderer::LastStatistics() const
{
    // Draw and Render share m_renderer, so these figures belong to whichever drew last.
    return m_renderer.LastStatistics();
}

} // namespace roamhost
