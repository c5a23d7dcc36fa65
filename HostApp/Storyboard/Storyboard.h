// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace roamhost {

// One shot of a storyboard: a stretch of a scheme's fly-through, or a title card, and how long
// it cross-fades into the next shot.
struct Shot
{
    enum class Kind { Scheme, Card };

    Kind kind = Kind::Scheme;
    QString scheme;        // of a scheme shot
    double in = 0.0;       // seconds of the scheme where the shot starts
    double out = -1.0;     // where it ends; negative: the scheme's end
    QString text;          // of a title card, lines split by '\n'
    double duration = 3.0; // of a title card, seconds
    double fade = 0.0;     // seconds of cross-fade into the next shot
    QJsonObject foreign;   // the file's members of the shot this program does not read

    bool IsCard() const { return kind == Kind::Card; }
    // The whole of a scheme, or a card with text.
    static Shot OfScheme(const QString &scheme, double in = 0.0, double out = -1.0);
    static Shot Card(const QString &text, double duration);
    bool operator==(const Shot &other) const;
    bool operator!=(const Shot &other) const { return !(*this == other); }
};

// The ordered shots a presentation plays or exports as one video.
struct Storyboard
{
    std::vector<Shot> shots;
    QJsonObject foreign; // the file's members beside "shots"

    bool IsEmpty() const { return shots.empty(); }
    bool operator==(const Storyboard &other) const;
    bool operator!=(const Storyboard &other) const { return !(*this == other); }
};

// The scheme file's document member that holds the storyboard.
constexpr char kStoryboardMember[] = "storyboard";

// Reads a storyboard from its document member. Shots that make no sense (not an object, a
// scheme hasScheme denies, a number out of its range, in not before out) are left out, each
// with a line in *pProblems ("shot 3: there is no scheme named "环线""); an undefined value is
// an empty storyboard without problems.
Storyboard ReadStoryboard(const QJsonValue &value,
                          const std::function<bool(const QString &)> &hasScheme,
                          QStringList *pProblems = nullptr);
// The member's value: {"shots": [...]}, each number only where it differs from the default.
QJsonObject StoryboardJson(const Storyboard &storyboard);

// Shots of scheme from now on name the scheme as to.
bool RenameScheme(Storyboard &storyboard, const QString &from, const QString &to);

} // namespace roamhost
