// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "GlSceneRenderer.h"
#include "RendererChoice.h"
#include "SceneGeometry.h"

#include <QuiloRoam/CameraPositionParam.h>

#include <QOpenGLWidget>

#include <memory>

namespace roamhost {

// The 3D view's picture drawn with OpenGL: a child filling the view, under its overlays,
// leaving the mouse and keyboard to the view.
class GlSceneView : public QOpenGLWidget
{
public:
    explicit GlSceneView(QWidget *parent, bool multisampling);
    ~GlSceneView() override;

    void SetScene(std::shared_ptr<const SceneGeometry> scene);
    void SetCamera(const quilo::CameraPositionParam &camera, double fieldOfView);
    void SetOptions(const ViewOptions &options);
    const GlSceneRenderer::Statistics &LastStatistics() const;

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void ReleaseRenderer();

    std::shared_ptr<const SceneGeometry> m_scene;
    quilo::CameraPositionParam m_camera;
    double m_fieldOfView = 45.0;
    ViewOptions m_options;
    std::unique_ptr<GlSceneRenderer> m_pRenderer;
};

} // namespace roamhost
