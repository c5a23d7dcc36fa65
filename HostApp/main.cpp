#include "AddinLibrary.h"
#include "Drive/DriveThroughActions.h"
#include "Drive/ModuleEditing.h"
#include "HostWindow.h"

#include <QuiloRoam/RoamSchemeManager.h>
#include <RoamWidgetUtils.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr char kModuleName[] = "RoamWidgetUI";
constexpr char kSampleFileName[] = "sample-schemes.json";
constexpr char kEmptyStoreFileName[] = "roam-schemes.json";

struct SchemeSource
{
    QString path;
    QString note; // for the status bar
};

// The file named on the command line, else the sample beside the executable
// or in the source tree, else a new file beside the executable.
SchemeSource FindSchemeFile(const QStringList &arguments)
{
    if (!arguments.isEmpty()) {
        const QString path = QFileInfo(arguments.first()).absoluteFilePath();
        return {path, QObject::tr("Schemes from %1").arg(QDir::toNativeSeparators(path))};
    }
    const QDir appDir(QCoreApplication::applicationDirPath());
    for (const QString &candidate : {appDir.filePath(QString::fromLatin1(kSampleFileName)),
                                     QStringLiteral(ROAM_SAMPLE_SCHEMES)}) {
        if (QFileInfo::exists(candidate))
            return {candidate,
                    QObject::tr("Sample schemes from %1").arg(QDir::toNativeSeparators(candidate))};
    }
    const QString path = appDir.filePath(QString::fromLatin1(kEmptyStoreFileName));
    return {path, QObject::tr("No sample schemes found; new schemes are saved to %1")
                      .arg(QDir::toNativeSeparators(path))};
}

void WriteScreenshot(HostWindow &window, const QString &file)
{
    // Let pending layout and paint requests settle before grabbing.
    QCoreApplication::processEvents();
    const bool written = window.grab().save(file, "PNG");
    if (!written)
        std::fprintf(stderr, "RoamHost: cannot write %s\n", qPrintable(file));
    QCoreApplication::exit(written ? 0 : 1);
}

// --generate-drive ROAD and its settings, each a number (the chainages also as K1+234.5).
struct DriveOptions
{
    QCommandLineOption road{QStringLiteral("generate-drive"),
                            QStringLiteral("Add a drive-through along the road named, save the "
                                           "schemes and exit."),
                            QStringLiteral("road")};
    QCommandLineOption reverse{QStringLiteral("reverse"),
                               QStringLiteral("Drive against the chainage.")};
    QCommandLineOption from{QStringLiteral("from"), QStringLiteral("Start chainage."),
                            QStringLiteral("chainage")};
    QCommandLineOption to{QStringLiteral("to"), QStringLiteral("End chainage."),
                          QStringLiteral("chainage")};
    QCommandLineOption eyeHeight{QStringLiteral("eye-height"),
                                 QStringLiteral("Eye height above the road, m (1.2)."),
                                 QStringLiteral("m")};
    QCommandLineOption offset{QStringLiteral("offset"),
                              QStringLiteral("Lateral offset left of the direction of travel, m "
                                             "(the first lane)."),
                              QStringLiteral("m")};
    QCommandLineOption targetDistance{QStringLiteral("target-distance"),
                                      QStringLiteral("Target distance ahead, m (100)."),
                                      QStringLiteral("m")};
    QCommandLineOption targetHeight{QStringLiteral("target-height"),
                                    QStringLiteral("Target height above the road, m (the eye "
                                                   "height)."),
                                    QStringLiteral("m")};
    QCommandLineOption speed{QStringLiteral("speed"),
                             QStringLiteral("Speed, km/h (the design speed, else 60)."),
                             QStringLiteral("km/h")};
    QCommandLineOption tolerance{QStringLiteral("tolerance"),
                                 QStringLiteral("Chord tolerance, m (0.05)."), QStringLiteral("m")};

    QList<QCommandLineOption> All() const
    {
        return {road,   reverse,        from,         to,    eyeHeight,
                offset, targetDistance, targetHeight, speed, tolerance};
    }
};

// Reads the drive settings; false with the option at fault.
bool ReadDriveSettings(const QCommandLineParser &parser, const DriveOptions &options,
                       drive::DriveSettings &settings, QString &problem)
{
    settings.reverse = parser.isSet(options.reverse);
    const auto read = [&](const QCommandLineOption &option, bool chainage,
                          const std::function<void(double)> &store) {
        if (!parser.isSet(option))
            return true;
        const QString text = parser.value(option);
        double value = 0.0;
        bool ok = false;
        if (chainage)
            ok = scene::ParseChainage(text, &value);
        else
            value = text.toDouble(&ok);
        if (!ok) {
            problem = QStringLiteral("--%1 %2 is not a number").arg(option.names().first(), text);
            return false;
        }
        store(value);
        return true;
    };
    return read(options.from, true, [&](double v) { settings.startChainage = v; })
           && read(options.to, true, [&](double v) { settings.endChainage = v; })
           && read(options.eyeHeight, false, [&](double v) { settings.eyeHeight = v; })
           && read(options.offset, false, [&](double v) { settings.lateralOffset = v; })
           && read(options.targetDistance, false, [&](double v) { settings.targetDistance = v; })
           && read(options.targetHeight, false, [&](double v) { settings.targetHeight = v; })
           && read(options.speed, false, [&](double v) { settings.speed = v; })
           && read(options.tolerance, false, [&](double v) { settings.chordTolerance = v; });
}

// Adds the drive through the panel, as the menu command does, and saves; the exit code.
int GenerateDrive(HostWindow &window, const QCommandLineParser &parser, const DriveOptions &options)
{
    drive::DriveSettings settings;
    QString problem;
    drive::DriveThroughActions *pDrive = window.DriveThrough();
    const QString roadName = parser.value(options.road);
    const int road = pDrive->RoadIndex(roadName);
    QString name;
    if (ReadDriveSettings(parser, options, settings, problem)) {
        if (road < 0) {
            problem = QStringLiteral("there is no road \"%1\" in the road project").arg(roadName);
        } else {
            drive::ModuleEnableEditing(true);
            if (pDrive->Generate(road, settings, &problem, &name)
                && !quilo::RoamWidgetUtils::SaveData())
                problem = QStringLiteral("the schemes could not be saved");
        }
    }
    if (problem.isEmpty()) {
        const auto pScheme = quilo::CRoamSchemeManager::GetInstance()->Item(name);
        std::printf("RoamHost: added \"%s\" with %d keyframes\n", qPrintable(name),
                    pScheme ? static_cast<int>(pScheme->GetSchemeData().size()) : 0);
        return 0;
    }
    std::fprintf(stderr, "RoamHost: %s\n", qPrintable(problem));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("RoamHost"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A small host for the roam panel module."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("schemes"),
                                 QStringLiteral("Scheme file to edit (default: the sample)."),
                                 QStringLiteral("[schemes]"));
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"),
        QStringLiteral("Write a PNG of the window once it is shown, then exit."),
        QStringLiteral("file"));
    parser.addOption(screenshotOption);
    const DriveOptions driveOptions;
    parser.addOptions(driveOptions.All());
    parser.process(app);

    const SchemeSource schemes = FindSchemeFile(parser.positionalArguments());
    quilo::CRoamSchemeManager store;
    store.SetFilePath(schemes.path);
    quilo::CRoamSchemeManager::SetInstance(&store);

    int result = 0;
    {
        HostWindow window(schemes.path);
        AddinLibrary addin(QDir(QCoreApplication::applicationDirPath())
                               .filePath(QString::fromLatin1(kModuleName)));
        if (!addin.Load()) {
            std::fprintf(stderr, "RoamHost: %s\n", qPrintable(addin.ErrorString()));
            quilo::CRoamSchemeManager::SetInstance(nullptr);
            return 1;
        }
        addin.Initialize();
        // Before the panel loads, so that a load failure replaces the note.
        window.statusBar()->showMessage(schemes.note);
        window.ShowRoamPanel();
        window.show();

        if (parser.isSet(driveOptions.road)) {
            result = GenerateDrive(window, parser, driveOptions);
        } else {
            if (parser.isSet(screenshotOption)) {
                const QString file = parser.value(screenshotOption);
                QTimer::singleShot(0, &window, [&window, file] { WriteScreenshot(window, file); });
            }
            result = app.exec();
        }
        addin.UnInitialize();
    }
    quilo::CRoamSchemeManager::SetInstance(nullptr);
    return result;
}
