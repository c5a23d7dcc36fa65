// SPDX-License-Identifier: BSD-3-Clause
#include "GlSceneView.h"

#include "Projection.h"

#include <QOpenGLContext>

namespace roamhost {

GlSceneView::GlSceneView(QWidget *parent, bool multisampling)
    : QOpenGLWidget(parent), m_scene(std::make_shared<SceneGeometry>())
{
    setFormat(SceneSurfaceFormat(multisampling));
    m_options.multisampling = multisampling;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

GlSceneView::~GlSceneView()
{
    ReleaseRenderer();
    // The base class destroys the context: by then this part of the widget is gone.
    if (context())
        disconnect(context(), nullptr, this, nullptr);
}

void GlSceneView::SetScene(std::shared_ptr<const SceneGeometry> scene)
{
    m_scene = scene ? std::move(scene) : std::make_shared<SceneGeometry>();
    update();
}

void GlSceneView::SetCamera(const quilo::CameraPositionParam &camera, double fieldOfView)
{
    m_camera = camera;
    m_fieldOfView = fieldOfView;
    update();
}

void GlSceneView::SetOptions(const ViewOptions &options)
{
    // The samples belong to the widget's surface: the view makes a new widget for those.
    m_options = options;
    m_options.multisampling = format().samples() > 0;
    update();
}

const GlSceneRenderer::Statistics &GlSceneView::LastStatistics() const
{
    static const GlSceneRenderer::Statistics none;
    return m_pRenderer ? m_pRenderer->LastStatistics() : none;
}

void GlSceneView::initializeGL()
{
    // A new context (the widget moved to another window) needs new buffers.
    ReleaseRenderer();
    m_pRenderer = std::make_unique<GlSceneRenderer>();
    if (!m_pRenderer->Initialize())
        m_pRenderer.reset();
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &GlSceneView::ReleaseRenderer,
            Qt::UniqueConnection);
}

void GlSceneView::paintGL()
{
    if (!m_pRenderer)
        return;
    const QSize pixels = size() * devicePixelRatioF();
    m_pRenderer->Render(*m_scene, Projection(m_camera, size(), m_fieldOfView), pixels, m_options);
}

void GlSceneView::ReleaseRenderer()
{
    if (!m_pRenderer)
        return;
    makeCurrent();
    m_pRenderer->Release();
    m_pRenderer.reset();
    doneCurrent();
}

} // namespace roamhost
