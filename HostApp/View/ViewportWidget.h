// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Projection.h"
#include "RendererChoice.h"
#include "SceneGeometry.h"
#include "SightMark.h"

#include <QuiloRoam/CameraPositionParam.h>

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

namespace roamhost {

class GlSceneView;
class PlanView;

// The 3D view in the middle of the host window: the road as the view camera sees it, with the
// plan view in its top right corner. The user flies the view camera with the mouse (left drag
// orbits around the target, or looks around from the standing eye once L switches it to look;
// right drag always looks; middle drag pans; the wheel dollies) and the keyboard (W/S fly along
// the line of sight, A/D sideways, Q/E down and up, Shift faster).
class ViewportWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ViewportWidget(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    void SetScene(std::shared_ptr<const SceneGeometry> scene);
    const SceneGeometry &Scene() const { return *m_scene; }
    // The camera the view shows (the fly-through's at the current time, or the user's).
    void SetCamera(const quilo::CameraPositionParam &camera);
    const quilo::CameraPositionParam &Camera() const { return m_camera; }
    // The vertical field of view the view sees with, degrees (the fly-through's at the time).
    void SetFieldOfView(double degrees);
    double FieldOfView() const { return m_fieldOfView; }
    // What a left drag does: look around from the standing eye, or orbit the target.
    void SetLeftDragLooks(bool looks);
    bool LeftDragLooks() const { return m_leftDragLooks; }
    // The sight line drawn over the picture, whichever renderer draws it; none by default.
    void SetSightMark(const std::optional<SightMark> &mark);
    const std::optional<SightMark> &GetSightMark() const { return m_sightMark; }
    PlanView *GetPlanView() const { return m_pPlanView; }
    // The plan view small in its corner, or large (about half the view) for editing paths.
    void SetPlanViewLarge(bool large);
    bool IsPlanViewLarge() const { return m_planViewLarge; }
    // OpenGL (a child widget under the overlays where the platform has them) or the painter;
    // the program's choice at first.
    void SetRenderer(RendererKind renderer);
    RendererKind Renderer() const { return m_renderer; }
    void SetOptions(const ViewOptions &options);
    const ViewOptions &Options() const { return m_options; }
    GlSceneView *GetGlView() const { return m_pGlView; }

    // The view at size as it would paint (the sight line too), without the plan view.
    QImage RenderImage(const QSize &size) const;
    // With the program's renderer and the default options.
    static QImage RenderFrame(const SceneGeometry &scene, const quilo::CameraPositionParam &camera,
                              const QSize &size,
                              double fieldOfView = Projection::kDefaultFieldOfView);
    // With the painter where OpenGL fails.
    static QImage RenderFrame(const SceneGeometry &scene, const quilo::CameraPositionParam &camera,
                              const QSize &size, double fieldOfView, RendererKind renderer,
                              const ViewOptions &options = ViewOptions());

signals:
    // The user moved the view camera.
    void CameraMoved();
    void LeftDragLooksChanged(bool looks);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    class SightOverlay;

    void MoveCamera(const quilo::CameraPositionParam &camera);
    void PlacePlanView();

    std::shared_ptr<const SceneGeometry> m_scene;
    quilo::CameraPositionParam m_camera;
    double m_fieldOfView;
    bool m_leftDragLooks = false;
    bool m_planViewLarge = false;
    PlanView *m_pPlanView = nullptr;
    RendererKind m_renderer = RendererKind::Painter;
    GlSceneView *m_pGlView = nullptr;
    ViewOptions m_options;
    std::optional<SightMark> m_sightMark;
    SightOverlay *m_pSightOverlay = nullptr;
    QPoint m_lastMousePos;
    Qt::MouseButton m_dragButton = Qt::NoButton;
};

} // namespace roamhost
