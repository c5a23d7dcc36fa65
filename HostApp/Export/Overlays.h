// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Captions/Caption.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QPainter;

namespace roamhost {

// Which overlays are burned into the picture (and shown over the 3D view).
struct OverlaySwitches
{
    bool title = false;      // the scheme's name, top left
    bool chainage = false;   // the chainage box, bottom left
    bool northArrow = false; // top right
    bool captions = false;   // the scheme's captions of the moment
};

// What the overlays say at one moment.
struct OverlayContent
{
    QString title;
    QString chainage;
    double heading = 0.0; // degrees clockwise from north (+y) of the camera's line of sight
    std::vector<ShownCaption> captions;
};

// The export's picture inside a view of viewSize: its aspect, as high as the view (the
// picture's field of view is vertical, so the export shows exactly this), centred.
QRect ExportFrameRect(const QSize &viewSize, const QSize &exportSize);
// The title-safe part of a frame: 10 % in from each side.
QRect TitleSafeRect(const QRect &frame);
// The heading of a line of sight from eye to target, degrees clockwise from +y.
double Heading(double eyeX, double eyeY, double targetX, double targetY);

// Paints the switched-on overlays within frame, sized to its height (as at 720 rows).
void PaintOverlays(QPainter &painter, const QRect &frame, const OverlayContent &content,
                   const OverlaySwitches &switches);
// Dims the view outside frame and outlines frame and its title-safe part.
void PaintExportFrame(QPainter &painter, const QRect &view, const QRect &frame);

} // namespace roamhost
