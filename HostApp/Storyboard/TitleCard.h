// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

namespace roamhost {

// The title card's ground: a dark slate, so that white text reads and a fade from a scene
// passes through no flash.
inline QColor TitleCardColour()
{
    return QColor(22, 30, 40);
}

// A storyboard's title card over the whole of frame: the ground, and the text centred within
// the title-safe part, sized to the frame's height and wrapped at its width.
void PaintTitleCard(QPainter &painter, const QRect &frame, const QString &text);
QImage TitleCardImage(const QSize &size, const QString &text);

// over drawn on base with opacity weight (0..1): a cross-fade's frame. Both of base's size.
void BlendInto(QImage &base, const QImage &over, double weight);

} // namespace roamhost
