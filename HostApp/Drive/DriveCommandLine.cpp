// SPDX-License-Identifier: BSD-3-Clause
#include "DriveCommandLine.h"

#include "Drive/DriveThroughActions.h"

#include <QuiloRoam/RoamSchemeManager.h>
#include <RoamWidgetUtils.h>
#include <pelta/DebugMessageMgr.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <functional>

namespace drive {

namespace {

// The descriptions are the command line's help texts, translated with main's.
constexpr char kTextContext[] = "main";

// The description is looked up at run time, so callers mark the literal with QT_TRANSLATE_NOOP for
// the translation tools to find it. The name and the value's placeholder stay untranslated.
QCommandLineOption ValueOption(const char *pName, const char *pDescription, const char *pValue)
{
    return QCommandLineOption(QLatin1String(pName),
                              QCoreApplication::translate(kTextContext, pDescription),
                              QLatin1String(pValue));
}

// Why the scheme file at path does not load (the store's words), or empty when it loads or
// is not there yet.
QString SchemeFileProblem(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QString();
    // Set up before the load, so that it catches the warnings the load posts. The probe is a
    // manager of its own, and the installed store keeps its schemes.
    pelta::DebugWarningCapture warnings;
    quilo::CRoamSchemeManager probe;
    probe.SetFilePath(path);
    if (probe.Load())
        return QString();
    // A load can fail without posting a warning; the fallback keeps the result from being empty,
    // which the caller would read as no problem.
    const QStringList texts = warnings.Texts();
    return texts.isEmpty() ? QStringLiteral("the schemes in %1 do not load").arg(path)
                           : texts.join(QLatin1Char('\n'));
}

} // namespace

// The help texts are translated here, once, so a translator has to be installed before this object
// is constructed. m_reverse is a plain switch, while the other options each take a value.
DriveCommandLine::DriveCommandLine()
    : m_road(ValueOption(
        "generate-drive",
        QT_TRANSLATE_NOOP("main",
                          "Add a drive-through along the road named, save the schemes and exit."),
        "road")),
      m_reverse(QStringLiteral("reverse"),
                QCoreApplication::translate("main", "Drive against the chainage.")),
      m_from(ValueOption("from", QT_TRANSLATE_NOOP("main", "Start chainage (the road's start)."),
                         "chainage")),
      m_to(ValueOption("to", QT_TRANSLATE_NOOP("main", "End chainage (the road's end)."),
                       "chainage")),
      m_eyeHeight(ValueOption(
          "eye-height", QT_TRANSLATE_NOOP("main", "Eye height above the road, m (1.2)."), "m")),
      m_offset(ValueOption(
          "offset",
          QT_TRANSLATE_NOOP("main",
                            "Lateral offset left of the direction of travel, m (the first lane)."),
          "m")),
      m_targetDistance(ValueOption(
          "target-distance", QT_TRANSLATE_NOOP("main", "Target distance ahead, m (100)."), "m")),
      m_targetHeight(ValueOption(
          "target-height",
          QT_TRANSLATE_NOOP("main", "Target height above the road, m (the eye height)."), "m")),
      m_speed(ValueOption(
          "speed", QT_TRANSLATE_NOOP("main", "Speed, km/h (the design speed, else 60)."), "km/h")),
      m_tolerance(
          ValueOption("tolerance", QT_TRANSLATE_NOOP("main", "Chord tolerance, m (0.05)."), "m"))
{}

// Has to be called before the parser processes the arguments: IsSet and Run query it with these
// same option objects, which it would not know otherwise.
void DriveCommandLine::AddOptions(QCommandLineParser &parser) const
{
    parser.addOptions({m_road, m_reverse, m_from, m_to, m_eyeHeight, m_offset, m_targetDistance,
                       m_targetHeight, m_speed, m_tolerance});
}

bool DriveCommandLine::IsSet(const QCommandLineParser &parser) const
{
    // The road option alone selects this mode; the other options only adjust the drive and do not
    // start one.
    return parser.isSet(m_road);
}

// The stages run in a fixed order: option values, scheme file, road, chainages, generation, save.
// The first failure fills problem, and each later stage is skipped while problem is set, so one
// reason is reported and nothing is generated or saved after an earlier error.
int DriveCommandLine::Run(const QCommandLineParser &parser, DriveThroughActions &actions,
                          const QString &schemeFile) const
{
    // An option that is not given leaves its field at the default DriveSettings sets.
    DriveSettings settings;
    settings.reverse = parser.isSet(m_reverse);
    QString problem;
    // Each value given is a number (the chainages may also be stations).
    const auto read = [&](const QCommandLineOption &option, bool chainage,
                          const std::function<void(double)> &take) {
        // Once one value is bad the rest are not read, so the message names the first bad option
        // in the order of the calls below.
        if (!problem.isEmpty() || !parser.isSet(option))
            return;
        const QString text = parser.value(option);
        double value = 0.0;
        bool ok = false;
        // A default Road serves here only to check how the text is written, because the road named
        // has not been looked up yet.
        if (chainage)
            ok = scene::ParseStationText(scene::Road(), text, &value); // read on the road below
        else
            value = text.toDouble(&ok);
        // The message repeats the option and its text: --speed fast gives "--speed fast is not a
        // number".
        if (ok)
            take(value);
        else
            problem =
                QStringLiteral("--%1 %2 is not %3")
                    .arg(option.names().first(), text,
                         chainage ? QStringLiteral("a chainage") : QStringLiteral("a number"));
    };
    read(m_from, true, [&](double v) { settings.startChainage = v; });
    read(m_to, true, [&](double v) { settings.endChainage = v; });
    read(m_eyeHeight, false, [&](double v) { settings.eyeHeight = v; });
    read(m_offset, false, [&](double v) { settings.lateralOffset = v; });
    read(m_targetDistance, false, [&](double v) { settings.targetDistance = v; });
    read(m_targetHeight, false, [&](double v) { settings.targetHeight = v; });
    read(m_speed, false, [&](double v) { settings.speed = v; });
    read(m_tolerance, false, [&](double v) { settings.chordTolerance = v; });

    const QString roadName = parser.value(m_road);
    const int road = actions.RoadIndex(roadName);
    QString name;
    QString warning;
    // Checked before the drive is generated, so a scheme file that does not load stops the run
    // while the installed store is still unchanged.
    if (problem.isEmpty())
        problem = SchemeFileProblem(schemeFile);
    if (problem.isEmpty() && road < 0) {
        // A road project that is missing or refused says why, not that the road is absent.
        problem = actions.RoadProblem().isEmpty()
                      ? QStringLiteral("there is no road \"%1\" in the road project").arg(roadName)
                      : actions.RoadProblem();
    }
    // A negative index has set problem above, so the cast to size_t below cannot wrap round to a
    // huge index.
    if (problem.isEmpty() && actions.Project()) {
        // Chainages as the road states them: its stations, its unit, its equations.
        const scene::Road &selected = actions.Project()->roads[static_cast<size_t>(road)];
        // Pairs each option with the setting it fills, so both ends go through the same
        // conversion, which replaces the provisional values read above.
        for (auto [pOption, pValue] : {std::make_pair(&m_from, &settings.startChainage),
                                       std::make_pair(&m_to, &settings.endChainage)}) {
            if (!parser.isSet(*pOption))
                continue;
            double station = 0.0;
            double chainage = 0.0;
            scene::ParseStationText(selected, parser.value(*pOption), &station);
            // The fallback measures from the road's start station: with a start of 1000, a station
            // of 900 gives -100, which lies before the road begins.
            if (!scene::ChainageOfStation(selected, station, &chainage))
                chainage = station - selected.startStation; // off the road: refused below
            *pValue = chainage;
        }
    }
    if (problem.isEmpty()) {
        // The save runs only after Generate succeeds. A false from Generate is noticed below only
        // through the text it puts in problem. SaveData takes no path: schemeFile is used in this
        // method for the check alone.
        if (actions.Generate(road, settings, &problem, &name, &warning)
            && !quilo::RoamWidgetUtils::SaveData())
            problem = QStringLiteral("the schemes could not be saved");
    }
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "RoamHost: %s\n", qPrintable(problem));
        return 1;
    }
    // The scheme is looked up by the name Generate gave back; when none is found, the line reports
    // 0 keyframes.
    const auto pScheme = quilo::CRoamSchemeManager::GetInstance()->Item(name);
    std::printf("RoamHost: added \"%s\" with %d keyframes\n", qPrintable(name),
                pScheme ? static_cast<int>(pScheme->GetSchemeData().size()) : 0);
    // Flushed so that the result comes out ahead of the warning when both streams go to the same
    // place. A warning leaves the exit code at 0.
    std::fflush(stdout);
    if (!warning.isEmpty())
        std::fprintf(stderr, "RoamHost: warning: %s\n", qPrintable(warning));
    return 0;
}

} // namespace drive
