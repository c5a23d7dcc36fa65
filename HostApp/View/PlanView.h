#pragma once

#include "SceneGeometry.h"

#include <QuiloRoam/CameraPositionParam.h>

#include <QPixmap>
#include <QRectF>
#include <QWidget>

#include <optional>
#include <vector>

namespace roamhost {

// A camera path seen from above.
struct PlanPath
{
    std::vector<QPointF> points;
    bool current = false;
};

// The small top-down map in a corner of the 3D view: the roads, every scheme's eye path with
// the current one emphasised, and the view camera with its view cone.
class PlanView : public QWidget
{
public:
    explicit PlanView(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    void SetRoads(const std::vector<PlanRoad> &roads);
    void SetPaths(const std::vector<PlanPath> &paths);
    void SetCamera(const quilo::CameraPositionParam &camera);

    // Where a plan point (metres) lands in the widget.
    QPointF MapToWidget(const QPointF &plan) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void UpdateBounds();
    // Roads and paths change seldom, the camera every frame: they are drawn once into m_map.
    void PaintMap();

    std::vector<PlanRoad> m_roads;
    std::vector<PlanPath> m_paths;
    std::optional<quilo::CameraPositionParam> m_camera;
    QRectF m_bounds; // plan metres shown
    QPixmap m_map;   // background, roads and paths; null when it must be drawn again
};

} // namespace roamhost
