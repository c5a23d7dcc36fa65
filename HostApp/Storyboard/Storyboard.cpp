// SPDX-License-Identifier: BSD-3-Clause
#include "Storyboard/Storyboard.h"

#include "Limits.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <cmath>

namespace roamhost {

namespace {
// Turns storyboards into JSON and back, keeping members it does not know. ReadStoryboard takes the
// shots one by one through ReadShot, keeps those that read and reports the others, so one bad shot
// does not cost the whole list. Unknown members go into the foreign objects, and StoryboardJson
// starts from these and puts its own members on top, so they survive loading and saving. Values
// that mean "not given" are left out on writing and come back as the reader's fallbacks.
constexpr char kShots[] = "shots";
constexpr char kScheme[] = "scheme";
constexpr char kIn[] = "in";
constexpr char kOut[] = "out";
constexpr char kCard[] = "card";
constexpr char kDuration[] = "duration";
constexpr char kFade[] = "fade";
// ReadShot removes these from foreign. A new member must be added here too, or it would be kept as
// foreign and be written back even after the shot has dropped it.
constexpr const char *kOwnShotMembers[] = {kScheme, kIn, kOut, kCard, kDuration, kFade};

// The context must be the one in the QT_TRANSLATE_NOOP marks below, or the translations are not
// found.
QString Tr(const char *text)
{
    return QCoreApplication::translate("Storyboard", text);
}

// A number of the shot within range; absent is fallback. False when present but not that.
bool ReadNumber(const QJsonObject &object, const char *key, const limits::Range &range,
                double fallback, double &value)
{
    const QJsonValue member = object.value(QLatin1String(key));
    if (member.isUndefined()) {
        value = fallback;
        return true;
    }
    // Anything but a number, null and the text "2" included, becomes NaN and fails. The value is
    // written even when the result is false, so callers must not use it then.
    value = member.toDouble(std::nan(""));
    return member.isDouble() && range.Contains(value);
}

// Why the shot cannot be read, empty when it reads.
QString ReadShot(const QJsonValue &value, const std::function<bool(const QString &)> &hasScheme,
                 Shot &shot)
{
    if (!value.isObject())
        return Tr(QT_TRANSLATE_NOOP("Storyboard", "it is not an object"));
    const QJsonObject object = value.toObject();
    const bool scheme = object.contains(QLatin1String(kScheme));
    const bool card = object.contains(QLatin1String(kCard));
    // Equal flags mean both members are present or neither is; exactly one of them decides the
    // kind of shot.
    if (scheme == card)
        return Tr(QT_TRANSLATE_NOOP("Storyboard", "it is neither a scheme nor a title card"));
    const limits::Range time{0.0, limits::kLatestKeyframeTime};
    if (!ReadNumber(object, kFade, limits::kCrossFade, 0.0, shot.fade))
        return Tr(QT_TRANSLATE_NOOP("Storyboard", "the fade is not %1 to %2 s"))
            .arg(limits::Number(limits::kCrossFade.low), limits::Number(limits::kCrossFade.high));
    if (card) {
        shot.kind = Shot::Kind::Card;
        const QJsonValue text = object.value(QLatin1String(kCard));
        if (!text.isString())
            return Tr(QT_TRANSLATE_NOOP("Storyboard", "the title card's text is not a text"));
        shot.text = text.toString();
        // A card without a duration gets the one a new Shot has.
        if (!ReadNumber(object, kDuration, limits::kCardDuration, Shot().duration, shot.duration))
            return Tr(QT_TRANSLATE_NOOP("Storyboard",
                                        "the title card's duration is not %1 to %2 s"))
                .arg(limits::Number(limits::kCardDuration.low),
                     limits::Number(limits::kCardDuration.high));
    } else {
        shot.kind = Shot::Kind::Scheme;
        const QJsonValue name = object.value(QLatin1String(kScheme));
        if (!name.isString() || name.toString().isEmpty())
            return Tr(QT_TRANSLATE_NOOP("Storyboard", "the scheme is not a name"));
        shot.scheme = name.toString();
        // An empty function switches this check off, for callers that cannot or need not look
        // schemes up.
        if (hasScheme && !hasScheme(shot.scheme))
            return Tr(QT_TRANSLATE_NOOP("Storyboard", "there is no scheme named \"%1\""))
                .arg(shot.scheme);
        // An out of -1 stands for "not given". ReadNumber returns a fallback without checking its
        // range, so -1 passes, and out is compared with in only when the member is present: in 5
        // without out reads, in 5 with out 5 is refused.
        if (!ReadNumber(object, kIn, time, 0.0, shot.in)
            || !ReadNumber(object, kOut, time, -1.0, shot.out)
            || (object.contains(QLatin1String(kOut)) && !(shot.out > shot.in)))
            return Tr(QT_TRANSLATE_NOOP("Storyboard",
                                        "in and out are not a range of seconds from 0 to %1"))
                .arg(limits::Number(limits::kLatestKeyframeTime));
    }
    // What remains after removing the known members of both kinds is kept for StoryboardJson to
    // write back.
    shot.foreign = object;
    for (const char *key : kOwnShotMembers)
        shot.foreign.remove(QLatin1String(key));
    return QString();
}
} // namespace

Shot Shot::OfScheme(const QString &name, double in, double out)
{
    // The kind and the fade stay as a new Shot has them.
    Shot shot;
    shot.scheme = name;
    shot.in = in;
    shot.out = out;
    return shot;
}

Shot Shot::Card(const QString &text, double duration)
{
    Shot shot;
    shot.kind = Kind::Card;
    shot.text = text;
    shot.duration = duration;
    return shot;
}

// Compares only the fields that the kind uses, so leftovers of the other kind do not make two
// shots differ. Times are compared exactly, without tolerance.
bool Shot::operator==(const Shot &other) const
{
    if (kind != other.kind || fade != other.fade || foreign != other.foreign)
        return false;
    if (IsCard())
        return text == other.text && duration == other.duration;
    return scheme == other.scheme && in == other.in && out == other.out;
}

bool Storyboard::operator==(const Storyboard &other) const
{
    return shots == other.shots && foreign == other.foreign;
}

Storyboard ReadStoryboard(const QJsonValue &value,
                          const std::function<bool(const QString &)> &hasScheme,
                          QStringList *pProblems)
{
    Storyboard storyboard;
    const auto problem = [pProblems](const QString &text) {
        if (pProblems)
            pProblems->append(text);
    };
    // An absent or null storyboard is an empty one and no problem; any other value without a list
    // of shots is reported.
    if (value.isUndefined() || value.isNull())
        return storyboard;
    if (!value.isObject() || !value.toObject().value(QLatin1String(kShots)).isArray()) {
        problem(Tr(QT_TRANSLATE_NOOP("Storyboard", "the storyboard holds no list of shots")));
        return storyboard;
    }
    storyboard.foreign = value.toObject();
    storyboard.foreign.remove(QLatin1String(kShots));
    const QJsonArray shots = value.toObject().value(QLatin1String(kShots)).toArray();
    for (int i = 0; i < shots.size(); ++i) {
        Shot shot;
        // A shot that fails may be half filled, so it is dropped whole. Numbers in the problems
        // count from 1 in the file's list: if the second of three fails, the report says shot 2
        // and the first and third are kept in order.
        const QString why = ReadShot(shots.at(i), hasScheme, shot);
        if (why.isEmpty())
            storyboard.shots.push_back(std::move(shot));
        else
            problem(Tr(QT_TRANSLATE_NOOP("Storyboard", "shot %1: %2")).arg(i + 1).arg(why));
    }
    return storyboard;
}

QJsonObject StoryboardJson(const Storyboard &storyboard)
{
    QJsonArray shots;
    for (const Shot &shot : storyboard.shots) {
        // Starting from the foreign members lets the shot's own values win should a name occur in
        // both.
        QJsonObject object = shot.foreign;
        if (shot.IsCard()) {
            object.insert(QLatin1String(kCard), shot.text);
            object.insert(QLatin1String(kDuration), shot.duration);
        } else {
            object.insert(QLatin1String(kScheme), shot.scheme);
            // A start of 0, a negative out and a fade of 0 are not written, since ReadShot gives
            // the same values when they are absent. A card's duration is written even when it is
            // the default.
            if (shot.in != 0.0)
                object.insert(QLatin1String(kIn), shot.in);
            if (shot.out >= 0.0)
                object.insert(QLatin1String(kOut), shot.out);
        }
        if (shot.fade != 0.0)
            object.insert(QLatin1String(kFade), shot.fade);
        shots.append(object);
    }
    QJsonObject object = storyboard.foreign;
    object.insert(QLatin1String(kShots), shots);
    return object;
}

// Matches the whole name, case included, and changes every scheme shot that has it. Cards are
// passed over. The result tells the caller whether anything changed.
bool RenameScheme(Storyboard &storyboard, const QString &from, const QString &to)
{
    bool renamed = false;
    for (Shot &shot : storyboard.shots) {
        if (!shot.IsCard() && shot.scheme == from) {
            shot.scheme = to;
            renamed = true;
        }
    }
    return renamed;
}

} // namespace roamhost
