// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QString>

#include <utility>
#include <vector>

class QSettings;

namespace sight {

// The eye and object heights of a sight check and the stopping sight distance it asks for at
// a design speed: from a table of speeds (interpolated, the end values beyond the ends) or,
// with an empty table, from the braking formula d = 0.278 V t + 0.039 V^2 / a. The default is
// the JTG preset.
struct SightStandard
{
    QString name = QStringLiteral("JTG");
    double eyeHeight = 1.2;                        // m above the lane
    double objectHeight = 0.1;                     // m above the lane
    std::vector<std::pair<double, double>> table = // km/h -> m, ascending speed
        {{20, 20}, {30, 30}, {40, 40}, {60, 75}, {80, 110}, {100, 160}, {120, 210}};
    double reactionTime = 2.5; // s
    double deceleration = 3.4; // m/s^2

    // The stopping sight distance at a design speed (km/h), metres.
    double RequiredDistance(double speed) const;
    bool operator==(const SightStandard &other) const;
    bool operator!=(const SightStandard &other) const { return !(*this == other); }
};

// The Chinese highway standard's table (eye 1.2 m, object 0.1 m) and AASHTO's formula (eye
// 1.08 m, object 0.60 m, t = 2.5 s, a = 3.4 m/s^2).
SightStandard JtgStandard();
SightStandard AashtoStandard();
// The preset of that name ("JTG", "AASHTO", any case); false for another name.
bool PresetStandard(const QString &name, SightStandard *pStandard);

// The standard kept in the host's settings; JTG when they hold none or nothing sensible.
SightStandard ReadStandard(const QSettings &settings);
void WriteStandard(QSettings &settings, const SightStandard &standard);

} // namespace sight
