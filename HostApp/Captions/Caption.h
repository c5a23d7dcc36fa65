// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

class QPainter;
class QRect;

namespace roamhost {

// Where a caption stands in the picture, inside the title-safe part.
enum class CaptionPosition { Bottom, LowerThird, Top };

// A line of text over the fly-through from start to end (seconds of its scheme), faded in and
// out over fade seconds.
struct Caption
{
    static constexpr double kDefaultFade = 0.5;

    QString text;
    double start = 0.0;
    double end = 0.0;
    CaptionPosition position = CaptionPosition::Bottom;
    double fade = kDefaultFade;

    bool operator==(const Caption &other) const
    {
        return text == other.text && start == other.start && end == other.end
               && position == other.position && fade == other.fade;
    }
    bool operator!=(const Caption &other) const { return !(*this == other); }
};

// One scheme's captions, by start time (then end, for equal starts).
using CaptionTrack = std::vector<Caption>;
// Every scheme's captions by its stored name; a scheme without captions has no entry.
using CaptionTracks = std::map<QString, CaptionTrack>;

// A caption at a moment: its text, where, and how opaque (0 to 1).
struct ShownCaption
{
    QString text;
    CaptionPosition position = CaptionPosition::Bottom;
    double alpha = 1.0;
};

// The fade a caption gets: its own, but at most half its length, so that the fade out never
// begins before the fade in ends.
double FadeLength(const Caption &caption);
// 0 outside [start, end), ramping up from start and down to end over the fade length, 1
// between; a caption without fade is 1 from start until end.
double CaptionAlpha(const Caption &caption, double time);
// The captions visible at time, in track order.
std::vector<ShownCaption> CaptionsAt(const CaptionTrack &track, double time);
// Sorts by start, then end.
void SortTrack(CaptionTrack &track);

// "bottom", "lowerThird", "top": the file's names of the positions.
QString PositionKey(CaptionPosition position);
std::optional<CaptionPosition> PositionFromKey(const QString &key);
// The position as the user reads it, translated.
QString PositionText(CaptionPosition position);

// The document member of the tracks: {"scheme": [{"text", "start", "end", "position",
// "fade"}, …]}; undefined when no scheme has a caption.
QJsonValue TracksToJson(const CaptionTracks &tracks);
// The tracks of a document member. What cannot be read (a member that is not an object, an
// entry that is not one, a time that is not a number, an end before its start…) is skipped
// and said, one line each, in *pProblems.
CaptionTracks TracksFromJson(const QJsonValue &member, QStringList *pProblems = nullptr);

// Paints the captions within frame, sized to its height as the other overlays are: white text
// with a dark backing box, centred, each at its alpha; captions at one position stack upwards.
void PaintCaptions(QPainter &painter, const QRect &frame,
                   const std::vector<ShownCaption> &captions);

} // namespace roamhost
