// SPDX-License-Identifier: BSD-3-Clause
#include "Storyboard/TitleCard.h"

#include "Export/Overlays.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace roamhost {

namespace {
// Paints title cards and mixes two pictures for a cross-fade. PaintTitleCard does the drawing on a
// painter it is given, TitleCardImage runs it on a new image, and BlendInto changes its base image
// in place. Text size follows the frame's height, so a card keeps its proportions from one
// resolution to another.
constexpr double kReferenceRows = 720.0;
constexpr double kTextPixels = 54.0; // at 720 rows
constexpr int kSmallestPixels = 6;
const QColor kTextColour(255, 255, 255);
} // namespace

void PaintTitleCard(QPainter &painter, const QRect &frame, const QString &text)
{
    if (frame.isEmpty())
        return;
    painter.save();
    painter.fillRect(frame, TitleCardColour());
    if (!text.trimmed().isEmpty()) {
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font = painter.font();
        // A frame 1080 high gives 54 * 1080 / 720 = 81 pixels.
        font.setPixelSize(std::max(
            kSmallestPixels, int(std::lround(kTextPixels * frame.height() / kReferenceRows))));
        font.setBold(true);
        const QRect safe = TitleSafeRect(frame);
        const int flags = Qt::AlignCenter | Qt::TextWordWrap;
        // A long text shrinks until it fits the safe part.
        while (font.pixelSize() > kSmallestPixels) {
            painter.setFont(font);
            const QRect needed = painter.fontMetrics().boundingRect(safe, flags, text);
            if (needed.height() <= safe.height() && needed.width() <= safe.width())
                break;
            // Whole-number steps, 81 to 72 to 64; each makes the font smaller, so the loop ends.
            // At the smallest size the text is drawn even if it does not fit.
            font.setPixelSize(std::max(kSmallestPixels, font.pixelSize() * 9 / 10));
        }
        // Needed again because the loop may end on a size it has not set, or not run at all.
        painter.setFont(font);
        painter.setPen(kTextColour);
        painter.drawText(safe, flags, text);
    }
    painter.restore();
}

QImage TitleCardImage(const QSize &size, const QString &text)
{
    // The new image's pixels are uninitialised; the card's ground covers them all.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintTitleCard(painter, image.rect(), text);
    return image;
}

void BlendInto(QImage &base, const QImage &over, double weight)
{
    // Written this way round so that NaN returns as well.
    if (!(weight > 0))
        return;
    QPainter painter(&base);
    painter.setOpacity(std::min(1.0, weight));
    painter.drawImage(base.rect(), over);
}

} // namespace roamhost
