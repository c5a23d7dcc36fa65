// SPDX-License-Identifier: BSD-3-Clause
#include "Caption.h"

#include "Export/Overlays.h"
#include "Limits.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace roamhost {

namespace {
// Converts caption tracks to and from JSON, works out which captions show at a given time, and
// paints them over a frame. TracksFromJson checks every entry through ReadCaption and sorts each
// track; TracksToJson writes the same members back. For a frame, CaptionsAt takes each caption's
// opacity from CaptionAlpha, and PaintCaptions stacks the resulting list in its order. The
// kPositions table links a position to its JSON key and its display text.
constexpr char kContext[] = "roamhost::Captions";
// These member names are used for both reading and writing; changing one makes the reader miss
// that member in files already saved.
constexpr char kText[] = "text";
constexpr char kStart[] = "start";
constexpr char kEnd[] = "end";
constexpr char kPosition[] = "position";
constexpr char kFade[] = "fade";
constexpr double kLatestTime = limits::kLatestKeyframeTime;

struct PositionName
{
    CaptionPosition position;
    const char *key;
    const char *text;
};
// QT_TRANSLATE_NOOP only marks the texts for extraction; PositionText translates them when asked.
// PositionKey falls back on the first entry, so the order matters.
constexpr PositionName kPositions[] = {
    {CaptionPosition::Bottom, "bottom", QT_TRANSLATE_NOOP("roamhost::Captions", "Bottom centre")},
    {CaptionPosition::LowerThird, "lowerThird",
     QT_TRANSLATE_NOOP("roamhost::Captions", "Lower third")},
    {CaptionPosition::Top, "top", QT_TRANSLATE_NOOP("roamhost::Captions", "Top centre")},
};

// Sizes at 720 rows, scaled with the frame as the other overlays are.
constexpr double kReferenceRows = 720.0;
// A frame of 1080 rows has a scale of 1.5, so the text is 39 pixels high and the padding 12.
constexpr double kTextPixels = 26.0;
constexpr double kPadding = 8.0;
constexpr double kGap = 6.0;
constexpr double kCornerRadius = 5.0;
constexpr double kLowerThirdLine = 2.0 / 3.0; // of the frame's height, from its top
const QColor kBoxColour(0, 0, 0, 160);
const QColor kTextColour(255, 255, 255);

// Translates at the time of the call, so the language then installed applies. The literals passed
// in must be marked with this same context, or they would not be found.
QString Translated(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

// The reason an entry is no caption, or empty when it is one.
QString ReadCaption(const QJsonValue &value, Caption &caption)
{
    // Fields are filled as they are checked, so after a failure the caption may be half set; the
    // caller drops it.
    if (!value.isObject())
        return Translated(QT_TRANSLATE_NOOP("roamhost::Captions", "it is not an object"));
    const QJsonObject object = value.toObject();
    const QJsonValue text = object.value(QLatin1String(kText));
    if (!text.isString())
        return Translated(QT_TRANSLATE_NOOP("roamhost::Captions", "its text is not a string"));
    caption.text = text.toString();
    // Shared by start, end and fade. The time is stored before its range is checked, so it counts
    // only when the result is true.
    const auto readTime = [&object](const char *key, double &time) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isDouble())
            return false;
        time = value.toDouble();
        return std::isfinite(time) && time >= 0.0 && time <= kLatestTime;
    };
    if (!readTime(kStart, caption.start) || !readTime(kEnd, caption.end))
        return Translated(QT_TRANSLATE_NOOP("roamhost::Captions",
                                            "its start and end must be seconds from 0 to %1"))
            .arg(limits::Number(kLatestTime));
    // Equal times are refused as well: a caption from 2 to 2 would never show.
    if (!(caption.end > caption.start))
        return Translated(QT_TRANSLATE_NOOP("roamhost::Captions", "it ends before it starts"));
    const QJsonValue position = object.value(QLatin1String(kPosition));
    // A missing position or fade is no error and leaves the value that Caption starts with.
    if (!position.isUndefined()) {
        const std::optional<CaptionPosition> known = PositionFromKey(position.toString());
        if (!position.isString() || !known)
            return Translated(QT_TRANSLATE_NOOP(
                "roamhost::Captions", "its position is not \"bottom\", \"lowerThird\" or \"top\""));
        caption.position = *known;
    }
    const QJsonValue fade = object.value(QLatin1String(kFade));
    if (!fade.isUndefined()) {
        // A fade longer than the caption is accepted here; FadeLength shortens it when it is used.
        if (!readTime(kFade, caption.fade))
            return Translated(
                QT_TRANSLATE_NOOP("roamhost::Captions", "its fade is not a number of seconds"));
    }
    return QString();
}

QFont CaptionFont(const QPainter &painter, double pixels)
{
    QFont font = painter.font();
    // Never under 6 pixels, as small frames would otherwise round the size towards 0, which Qt
    // does not accept.
    font.setPixelSize(std::max(6, int(std::lround(pixels))));
    font.setBold(true);
    return font;
}
} // namespace

// The fade in use is at most half the caption's length, so fading in and fading out do not
// overlap: a 2 s caption with a fade of 3 gets 1. The negated comparisons also turn NaN into 0.
double FadeLength(const Caption &caption)
{
    const double length = caption.end - caption.start;
    if (!(length > 0.0) || !(caption.fade > 0.0))
        return 0.0;
    return std::min(caption.fade, 0.5 * length);
}

// The end is excluded, so of two captions that meet at one time only the later shows there. With
// start 10, end 14 and fade 1, the opacity is 0.25 at 10.25, 1 at 12 and 0.5 at 13.5.
double CaptionAlpha(const Caption &caption, double time)
{
    if (!(time >= caption.start && time < caption.end))
        return 0.0;
    const double fade = FadeLength(caption);
    if (fade <= 0.0)
        return 1.0;
    return std::clamp(std::min(time - caption.start, caption.end - time) / fade, 0.0, 1.0);
}

// Keeps the track's order, which decides the stacking in PaintCaptions. A caption with a fade has
// opacity 0 at its exact start and is left out there.
std::vector<ShownCaption> CaptionsAt(const CaptionTrack &track, double time)
{
    std::vector<ShownCaption> shown;
    for (const Caption &caption : track) {
        const double alpha = CaptionAlpha(caption, time);
        if (alpha > 0.0)
            shown.push_back({caption.text, caption.position, alpha});
    }
    return shown;
}

void SortTrack(CaptionTrack &track)
{
    // Captions with equal start and end keep their order, so repeated sorting does not swap them
    // on screen.
    std::stable_sort(track.begin(), track.end(), [](const Caption &a, const Caption &b) {
        return a.start < b.start || (a.start == b.start && a.end < b.end);
    });
}

QString PositionKey(CaptionPosition position)
{
    for (const PositionName &name : kPositions) {
        if (name.position == position)
            return QLatin1String(name.key);
    }
    return QLatin1String(kPositions[0].key);
}

// The key must match exactly, case included; anything else gives no value, which ReadCaption
// reports.
std::optional<CaptionPosition> PositionFromKey(const QString &key)
{
    for (const PositionName &name : kPositions) {
        if (key == QLatin1String(name.key))
            return name.position;
    }
    return std::nullopt;
}

QString PositionText(CaptionPosition position)
{
    for (const PositionName &name : kPositions) {
        if (name.position == position)
            return Translated(name.text);
    }
    return QString();
}

QJsonValue TracksToJson(const CaptionTracks &tracks)
{
    QJsonObject member;
    for (const auto &[scheme, track] : tracks) {
        // Schemes without captions are left out, and TracksFromJson drops empty tracks in the same
        // way.
        if (track.empty())
            continue;
        QJsonArray entries;
        for (const Caption &caption : track) {
            QJsonObject entry;
            entry.insert(QLatin1String(kText), caption.text);
            entry.insert(QLatin1String(kStart), caption.start);
            entry.insert(QLatin1String(kEnd), caption.end);
            entry.insert(QLatin1String(kPosition), PositionKey(caption.position));
            // The fade is written as it was set, not as FadeLength limits it, so lengthening the
            // caption later brings it back.
            entry.insert(QLatin1String(kFade), caption.fade);
            entries.append(entry);
        }
        member.insert(scheme, entries);
    }
    // Inserting an undefined value into a QJsonObject leaves the key out, so a project without
    // captions gets no member; TracksFromJson reads that as no tracks.
    if (member.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    return member;
}

// A bad entry costs only itself: it is reported and skipped, and the rest are kept. pProblems may
// be null, in which case nothing is reported.
CaptionTracks TracksFromJson(const QJsonValue &member, QStringList *pProblems)
{
    CaptionTracks tracks;
    if (member.isUndefined() || member.isNull())
        return tracks;
    const auto say = [pProblems](const QString &problem) {
        if (pProblems)
            pProblems->append(problem);
    };
    if (!member.isObject()) {
        say(Translated(QT_TRANSLATE_NOOP("roamhost::Captions",
                                         "Captions skipped: \"captions\" is not an object")));
        return tracks;
    }
    const QJsonObject object = member.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isArray()) {
            say(Translated(QT_TRANSLATE_NOOP("roamhost::Captions",
                                             "Captions of \"%1\" skipped: they are not a list"))
                    .arg(it.key()));
            continue;
        }
        const QJsonArray entries = it.value().toArray();
        CaptionTrack track;
        for (int i = 0; i < entries.size(); ++i) {
            Caption caption;
            const QString problem = ReadCaption(entries.at(i), caption);
            if (!problem.isEmpty()) {
                // Entries are counted from 1 in the message. The key and the reason go into one
                // arg() call, so a "%1" inside the key is not taken for a placeholder.
                say(Translated(
                        QT_TRANSLATE_NOOP("roamhost::Captions", "Caption %1 of \"%2\" skipped: %3"))
                        .arg(i + 1)
                        .arg(it.key(), problem));
                continue;
            }
            track.push_back(std::move(caption));
        }
        // The file may list captions in any order, so the track is sorted after reading.
        SortTrack(track);
        if (!track.empty())
            tracks.emplace(it.key(), std::move(track));
    }
    return tracks;
}

void PaintCaptions(QPainter &painter, const QRect &frame, const std::vector<ShownCaption> &captions)
{
    // An empty frame would also make the scale 0.
    if (frame.isEmpty() || captions.empty())
        return;
    const double scale = frame.height() / kReferenceRows;
    const QRectF safe = TitleSafeRect(frame);
    const double padding = kPadding * scale;
    const double gap = kGap * scale;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(CaptionFont(painter, kTextPixels * scale));
    // Measured for the painter's own device, so that the sizes match what is drawn there.
    const QFontMetricsF metrics(painter.font(), painter.device());
    // Where the next caption at each position goes: bottom ones stack up, the others down.
    double bottomEdge = safe.bottom();
    double topEdge = safe.top();
    double lowerThirdEdge = frame.top() + frame.height() * kLowerThirdLine;
    for (const ShownCaption &caption : captions) {
        if (caption.text.trimmed().isEmpty())
            continue;
        const double textWidth = safe.width() - 2 * padding;
        // The height of 1e6 is in effect no limit: the text wraps at the given width and grows
        // downwards as far as it needs.
        const QRectF text =
            metrics.boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap, caption.text);
        // A pixel of slack: drawn with hinting, the measured width may not quite hold the line.
        const QSizeF size(std::min(std::ceil(text.width()) + 2, textWidth) + 2 * padding,
                          std::ceil(text.height()) + 2 * padding);
        QRectF box;
        switch (caption.position) {
        case CaptionPosition::Bottom:
            // The box sits on the current edge, which then moves up by the box's height and the
            // gap. The first caption is lowest: at 720 rows, a 50 pixel box puts the next one's
            // bottom 56 pixels higher.
            box = QRectF(QPointF(safe.center().x() - size.width() / 2, bottomEdge - size.height()),
                         size);
            bottomEdge = box.top() - gap;
            break;
        case CaptionPosition::Top:
            box = QRectF(QPointF(safe.center().x() - size.width() / 2, topEdge), size);
            topEdge = box.bottom() + gap;
            break;
        case CaptionPosition::LowerThird:
            // Starts at the left of the title-safe area, two thirds down the frame: row 480 of
            // 720.
            box = QRectF(QPointF(safe.left(), lowerThirdEdge), size);
            lowerThirdEdge = box.bottom() + gap;
            break;
        }
        // Applies to both box and text, so they fade together; the box's own transparency comes on
        // top.
        painter.setOpacity(std::clamp(caption.alpha, 0.0, 1.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(kBoxColour);
        painter.drawRoundedRect(box, kCornerRadius * scale, kCornerRadius * scale);
        painter.setPen(kTextColour);
        const Qt::Alignment align =
            caption.position == CaptionPosition::LowerThird ? Qt::AlignLeft : Qt::AlignHCenter;
        // The text gets the box less the padding, the same width it was measured for, so it wraps
        // as measured.
        painter.drawText(box.adjusted(padding, padding, -padding, -padding),
                         int(align | Qt::AlignVCenter | Qt::TextWordWrap), caption.text);
    }
    // Gives the caller back its font, pen, brush, opacity and render hints.
    painter.restore();
}

} // namespace roamhost
