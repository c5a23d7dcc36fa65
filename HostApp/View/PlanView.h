// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "PlanMapping.h"
#include "SceneGeometry.h"

#include <QuiloRoam/CameraPositionParam.h>

#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace roamhost {

// A keyframe seen from above: where its eye stands and where it looks.
struct PlanKeyframe
{
    double time = 0.0;
    QPointF eye;
    QPointF target;
};

// A camera path seen from above, with its keyframes as handles.
struct PlanPath
{
    std::vector<QPointF> points;
    bool current = false;
    QString scheme;
    std::vector<PlanKeyframe> keyframes;
};

// Which handle of a keyframe.
enum class PlanHandle { Eye, Target };

// A handle dragged in the plan view: how far, in plan metres, from where it was pressed.
struct PlanDrag
{
    QString scheme;
    double time = 0.0;
    PlanHandle handle = PlanHandle::Eye;
    bool wholeKeyframe = false; // Shift: eye and target together
    QPointF offset;
};

// The top-down map in a corner of the 3D view: the roads, every scheme's eye path with its
// keyframes as handles (the current scheme's emphasised, with its lines of sight), and the view
// camera with its view cone. The wheel zooms about the cursor, a drag off the handles pans,
// a double click fits everything in again. Pressing a handle tells which keyframe it is;
// while editable, dragging an eye or target handle moves it, with Shift the keyframe moves
// whole, and Escape during the drag puts it back.
class PlanView : public QWidget
{
    Q_OBJECT

public:
    // Above this many keyframes a path shows no handles: they would be a smear, and slow.
    static constexpr size_t kMaxHandles = 2000;

    explicit PlanView(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    void SetRoads(const std::vector<PlanRoad> &roads);
    void SetPaths(const std::vector<PlanPath> &paths);
    void SetCamera(const quilo::CameraPositionParam &camera);
    void SetEditable(bool editable);
    bool IsEditable() const { return m_editable; }

    // Where a plan point (metres) lands in the widget, and back.
    QPointF MapToWidget(const QPointF &plan) const;
    QPointF MapToPlan(const QPointF &widget) const;
    const PlanMapping &Mapping() const { return m_mapping; }
    // Zooms about a widget point (factor > 1 nearer); the view stops following the content.
    void ZoomBy(double factor, const QPointF &anchor);
    // Shows every road and path whole again, and follows them as they change.
    void FitAll();

    // The handle at a widget point, the current scheme's first; none farther than a few pixels.
    std::optional<PlanDrag> HandleAt(const QPointF &widget) const;

signals:
    // A handle was pressed: its keyframe is the one to show.
    void HandlePressed(const roamhost::PlanDrag &handle);
    // While a handle is dragged, and once when it is released or the drag is cancelled.
    void HandleDragged(const roamhost::PlanDrag &drag);
    void HandleDropped(const roamhost::PlanDrag &drag, bool cancelled);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void UpdateBounds();
    void SetMapping(const PlanMapping &mapping);
    // After a handle's drag: a map that follows its content fits it again.
    void EndHandleDrag();
    // Roads, paths and handles change seldom, the camera every frame: they are drawn once
    // into m_map.
    void PaintMap();
    void PaintHandles(QPainter &painter, const PlanPath &path) const;

    std::vector<PlanRoad> m_roads;
    std::vector<PlanPath> m_paths;
    std::optional<quilo::CameraPositionParam> m_camera;
    QRectF m_bounds; // plan metres of everything shown
    PlanMapping m_mapping;
    bool m_fitting = true; // the mapping follows the bounds until the user zooms or pans
    bool m_editable = false;
    QPixmap m_map; // background, roads, paths and handles; null when it must be drawn again

    enum class Gesture { None, Pan, Handle };
    Gesture m_gesture = Gesture::None;
    QPointF m_pressPos;
    QPointF m_lastPos;
    PlanDrag m_drag;
};

} // namespace roamhost

Q_DECLARE_METATYPE(roamhost::PlanDrag)
