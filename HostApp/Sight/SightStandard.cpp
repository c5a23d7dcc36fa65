// SPDX-License-Identifier: BSD-3-Clause
#include "SightStandard.h"

#include "HostSettings.h"

#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace sight {

namespace {

// Works out the stopping sight distance for a design speed and carries a standard to and from the
// host's settings. Reading starts from a preset found by name and lays each stored number over it
// if it is in range, so a bad entry costs only itself. The speed table travels as one text and is
// taken whole or not at all. An empty table is a meaningful value: it makes RequiredDistance use
// the braking formula.
constexpr double kLowestHeight = 0.0;
constexpr double kHighestHeight = 10.0;
constexpr double kHighestSpeed = 300.0;
constexpr double kLongestDistance = 10000.0;

// Both bounds are allowed, so a height of 0 passes; NaN and the infinities fail.
bool Sensible(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

// "120:210 100:160 …": speed and distance pairs, as the settings keep the table.
QString TableText(const std::vector<std::pair<double, double>> &table)
{
    QStringList pairs;
    for (const auto &[speed, distance] : table)
        pairs << QStringLiteral("%1:%2").arg(speed).arg(distance);
    return pairs.join(QLatin1Char(' '));
}

// Fails at the first bad pair and then leaves *pTable as it was. Text without pairs succeeds with
// an empty table, which is how a standard that uses the formula comes back from the settings.
bool ParseTable(const QString &text, std::vector<std::pair<double, double>> *pTable)
{
    std::vector<std::pair<double, double>> table;
    const QStringList pairs = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        const QStringList parts = pair.split(QLatin1Char(':'));
        bool speedOk = false;
        bool distanceOk = false;
        if (parts.size() != 2)
            return false;
        const double speed = parts[0].toDouble(&speedOk);
        const double distance = parts[1].toDouble(&distanceOk);
        if (!speedOk || !distanceOk || !Sensible(speed, 0.0, kHighestSpeed)
            || !Sensible(distance, 0.0, kLongestDistance))
            return false;
        table.emplace_back(speed, distance);
    }
    // Gives RequiredDistance the ascending speeds it relies on and puts equal speeds side by side,
    // so that "80:110 80:120" is caught by comparing neighbours.
    std::sort(table.begin(), table.end());
    // One distance per speed.
    for (size_t i = 1; i < table.size(); ++i) {
        if (table[i].first == table[i - 1].first)
            return false;
    }
    *pTable = std::move(table);
    return true;
}

} // namespace

double SightStandard::RequiredDistance(double speed) const
{
    // A negative, infinite or NaN speed counts as 0.
    if (!std::isfinite(speed) || speed < 0.0)
        speed = 0.0;
    // With t = 2.5 and a = 3.4, 100 km/h gives 69.5 + 114.7, about 184 m.
    if (table.empty())
        return 0.278 * speed * reactionTime + 0.039 * speed * speed / deceleration;
    // This return and the next leave only speeds strictly inside the table, so the search below
    // finds an entry that has another before it.
    if (speed <= table.front().first)
        return table.front().second;
    if (speed >= table.back().first)
        return table.back().second;
    const auto after = std::upper_bound(
        table.begin(), table.end(), speed,
        [](double value, const std::pair<double, double> &entry) { return value < entry.first; });
    const auto before = std::prev(after);
    // At 90 km/h the JTG table gives the neighbours 80:110 and 100:160, so u = 0.5 and the result
    // is 135 m. The divisor is positive, as before->first <= speed < after->first.
    const double u = (speed - before->first) / (after->first - before->first);
    return before->second + u * (after->second - before->second);
}

// Numbers are compared exactly and the name counts too: equal values under different names are
// different standards.
bool SightStandard::operator==(const SightStandard &other) const
{
    return name == other.name && eyeHeight == other.eyeHeight && objectHeight == other.objectHeight
           && table == other.table && reactionTime == other.reactionTime
           && deceleration == other.deceleration;
}

SightStandard JtgStandard()
{
    // The struct's member initialisers are this preset, so changing a default there changes it.
    return SightStandard();
}

SightStandard AashtoStandard()
{
    SightStandard standard;
    standard.name = QStringLiteral("AASHTO");
    standard.eyeHeight = 1.08;
    standard.objectHeight = 0.60;
    // The default table has to go, or RequiredDistance would not reach the formula.
    standard.table.clear();
    standard.reactionTime = 2.5;
    standard.deceleration = 3.4;
    return standard;
}

// An unknown name leaves *pStandard untouched.
bool PresetStandard(const QString &name, SightStandard *pStandard)
{
    if (name.compare(QLatin1String("JTG"), Qt::CaseInsensitive) == 0) {
        *pStandard = JtgStandard();
        return true;
    }
    if (name.compare(QLatin1String("AASHTO"), Qt::CaseInsensitive) == 0) {
        *pStandard = AashtoStandard();
        return true;
    }
    return false;
}

SightStandard ReadStandard(const QSettings &settings)
{
    using namespace roamhost::settings;
    SightStandard standard;
    // The preset first, then what the user changed of it.
    if (!PresetStandard(settings.value(QLatin1String(kSightStandard)).toString(), &standard))
        standard = JtgStandard();
    // A missing, unreadable or out-of-range number leaves the preset's value in place.
    const auto number = [&](const char *key, double low, double high, double *pValue) {
        bool ok = false;
        const double value = settings.value(QLatin1String(key)).toDouble(&ok);
        if (ok && Sensible(value, low, high))
            *pValue = value;
    };
    number(kSightEyeHeight, kLowestHeight, kHighestHeight, &standard.eyeHeight);
    number(kSightObjectHeight, kLowestHeight, kHighestHeight, &standard.objectHeight);
    number(kSightReactionTime, 0.0, 60.0, &standard.reactionTime);
    // The lower bound keeps the formula's divisor away from zero.
    number(kSightDeceleration, 0.1, 20.0, &standard.deceleration);
    if (settings.contains(QLatin1String(kSightTable))) {
        std::vector<std::pair<double, double>> table;
        if (ParseTable(settings.value(QLatin1String(kSightTable)).toString(), &table))
            standard.table = std::move(table);
    }
    return standard;
}

// Writes the empty table of a formula standard too: without that key ReadStandard would keep the
// table of the named preset.
void WriteStandard(QSettings &settings, const SightStandard &standard)
{
    using namespace roamhost::settings;
    settings.setValue(QLatin1String(kSightStandard), standard.name);
    settings.setValue(QLatin1String(kSightEyeHeight), standard.eyeHeight);
    settings.setValue(QLatin1String(kSightObjectHeight), standard.objectHeight);
    settings.setValue(QLatin1String(kSightTable), TableText(standard.table));
    settings.setValue(QLatin1String(kSightReactionTime), standard.reactionTime);
    settings.setValue(QLatin1String(kSightDeceleration), standard.deceleration);
}

} // namespace sight
