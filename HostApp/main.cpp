// SPDX-License-Identifier: BSD-3-Clause
#include "AddinLibrary.h"
#include "Document/Autosave.h"
#include "Document/FileActions.h"
#include "Drive/DriveCommandLine.h"
#include "Export/FrameExport.h"
#include "HostSettings.h"
#include "HostTranslations.h"
#include "HostWindow.h"
#include "Limits.h"
#include "Scene/RoadProjectInfo.h"
#include "Scene/RoadProjectReader.h"
#include "Sight/SightReport.h"
#include "Startup.h"
#include "StatusLine.h"
#include "Storyboard/StoryboardActions.h"
#include "Storyboard/StoryboardDocument.h"
#include "View/RendererChoice.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// The module's file name without prefix and suffix: RoamWidgetUI, RoamWidgetUIQt6 for Qt 6.
constexpr char kModuleName[] = ROAM_MODULE_NAME;
constexpr char kSampleFileName[] = "sample-schemes.json";
constexpr char kEmptyStoreFileName[] = "roam-schemes.json";

// Where the schemes are read from and saved to, with a message on how that place was chosen. The
// path is filled in even when no file is there yet.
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
        // Made absolute so that the message names the full place. A missing file is not refused,
        // since the path can still serve as the place to save to; arguments after the first are
        // not looked at.
        const QString path = QFileInfo(arguments.first()).absoluteFilePath();
        if (!QFileInfo::exists(path))
            return {path, QObject::tr("%1 is missing; new schemes are saved there")
                              .arg(QDir::toNativeSeparators(path))};
        return {path, QObject::tr("Schemes from %1").arg(QDir::toNativeSeparators(path))};
    }
    // Qt knows this folder only once the application object exists, so the function must not be
    // called before then.
    const QDir appDir(QCoreApplication::applicationDirPath());
    // The order is the preference: a sample beside the executable wins over the path set at build
    // time.
    for (const QString &candidate : {appDir.filePath(QString::fromLatin1(kSampleFileName)),
                                     QStringLiteral(ROAM_SAMPLE_SCHEMES)}) {
        // The sample by its name: where the build put it says nothing to the user.
        if (QFileInfo::exists(candidate))
            return {candidate,
                    QObject::tr("Sample schemes from %1").arg(QFileInfo(candidate).fileName())};
    }
    // Reached when neither sample exists. This file is not tested for, as it may well be there
    // from an earlier run or still have to be made.
    const QString path = appDir.filePath(QString::fromLatin1(kEmptyStoreFileName));
    return {path, QObject::tr("No sample schemes found; new schemes are saved to %1")
                      .arg(QDir::toNativeSeparators(path))};
}

// Ends the event loop with the result as its exit code, so it has to run from inside exec(), as
// Show arranges with a timer; an exit asked for earlier would have no effect.
void WriteScreenshot(HostWindow &window, const QString &file)
{
    // Let pending layout and paint requests settle before grabbing.
    QCoreApplication::processEvents();
    const bool written = window.grab().save(file, "PNG");
    if (!written)
        std::fprintf(stderr, "RoamHost: cannot write %s\n", qPrintable(file));
    QCoreApplication::exit(written ? 0 : 1);
}

// Takes exactly two whole numbers with a small x between them: "1280x720" passes, while
// "1280X720", "-5x10" and "1280 x 720" do not. size is written before the range check, so it is to
// be used only when the result is true.
bool ParseSize(const QString &text, QSize &size)
{
    // At most nine digits a side, so the largest match, 999999999, still fits an int and toInt
    // cannot overflow.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,9})x(\\d{1,9})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    return limits::kExportSide.Contains(size.width())
           && limits::kExportSide.Contains(size.height());
}

// Clears the folder of an earlier export's frames when allowed, runs the export and says how
// it went.
int RunExport(const roamhost::ExportSettings &settings, bool overwrite,
              const std::function<roamhost::ExportResult(const roamhost::ExportProgress &)> &run)
{
    // Frames of a longer export would stay beside the new ones, looking like its tail.
    const QStringList stale = roamhost::FramesIn(settings.directory);
    if (!stale.isEmpty()) {
        QString error;
        // Without leave to overwrite the folder stays as it is and the export does not start.
        if (!overwrite) {
            std::fprintf(stderr,
                         "RoamHost: %s already holds %lld frames of an earlier export; "
                         "remove them or add --overwrite\n",
                         qPrintable(QDir::toNativeSeparators(settings.directory)),
                         static_cast<long long>(stale.size()));
            return 1;
        }
        // The old frames go before the first new one is rendered, so an export that fails later
        // does not bring them back.
        if (!roamhost::RemoveFrames(settings.directory, &error)) {
            std::fprintf(stderr, "RoamHost: %s\n", qPrintable(error));
            return 1;
        }
    }
    // Progress goes to stderr, where the carriage return writes each count over the last, and
    // leaves stdout to the lines that report the result.
    const roamhost::ExportResult result = run([](int done, int total) {
        std::fprintf(stderr, "\rRoamHost: frame %d of %d", done, total);
        return true;
    });
    // Ends the progress line, so the next message does not land on top of the count.
    std::fprintf(stderr, "\n");
    // An error makes the run fail; a note, further down, is only passed on and the exit code stays
    // 0.
    if (!result.error.isEmpty()) {
        std::fprintf(stderr, "RoamHost: %s\n", qPrintable(result.error));
        return 1;
    }
    std::printf("%d frames in %s\n", result.framesWritten,
                qPrintable(QDir::toNativeSeparators(settings.directory)));
    if (!result.videoFile.isEmpty())
        std::printf("video %s\n", qPrintable(QDir::toNativeSeparators(result.videoFile)));
    if (!result.note.isEmpty())
        std::fprintf(stderr, "RoamHost: %s\n", qPrintable(result.note));
    return 0;
}

// Edits made as a user's would be, for the recovery test: n keyframes added to the current
// scheme, a second apart after its last, each one change of the store.
void MakeTestEdits(HostWindow &window, int count)
{
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    const QString scheme = window.CurrentSchemeName();
    for (int i = 0; i < count && pStore; ++i) {
        // Read afresh each time round, so each edit builds on the one before: with a last keyframe
        // at 10 s and height 5, three edits add 11, 12 and 13 s at heights 6, 7 and 8.
        const roamhost::Keyframes keyframes = window.CurrentKeyframes();
        // The lines below take the last keyframe, which an empty set does not have.
        if (keyframes.empty())
            break;
        quilo::CameraPositionParam camera = keyframes.rbegin()->second;
        camera.eye.z += 1.0;
        pStore->SetKeyframe(scheme, keyframes.rbegin()->first + 1.0, camera);
    }
    std::printf("RoamHost: %d test edits made\n", count);
    // The program goes on running after this line; without the flush a test reading through a pipe
    // might not see it until the exit.
    std::fflush(stdout);
}

int Export(HostWindow &window, const roamhost::ExportSettings &settings, bool overwrite)
{
    // Checked before RunExport, so a refused export does not first remove the frames of an earlier
    // one.
    if (window.CurrentKeyframes().empty()) {
        std::fprintf(stderr, "RoamHost: no scheme with keyframes to export\n");
        return 1;
    }
    // Capturing by reference is fine because RunExport calls the function before it returns and
    // does not keep it.
    return RunExport(settings, overwrite, [&](const roamhost::ExportProgress &progress) {
        return window.ExportFlyThrough(settings, progress);
    });
}

// The scheme file's storyboard into frames and a video; a file without one, or with none of
// its shots left to show, is refused.
int ExportStoryboard(HostWindow &window, const QString &schemeFile,
                     roamhost::ExportSettings settings, bool overwrite)
{
    // Storyboard() is dereferenced without a test, so the window must have one by the time this is
    // called.
    roamhost::StoryboardActions &storyboard = *window.Storyboard();
    const quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    // Asks the store's document itself whether the member is there, so that a file without a
    // storyboard gets a message of its own rather than one about shots.
    if (!pStore
        || pStore->GetDocumentMember(QLatin1String(roamhost::kStoryboardMember)).isUndefined()) {
        std::fprintf(stderr, "RoamHost: %s has no storyboard\n",
                     qPrintable(QDir::toNativeSeparators(schemeFile)));
        return 1;
    }
    // These problems cost single entries and are only reported; the one asked for next concerns
    // the whole storyboard and stops the export.
    for (const QString &problem : storyboard.Document().Problems())
        std::fprintf(stderr, "RoamHost: storyboard %s, left out\n", qPrintable(problem));
    const QString problem = storyboard.Problem();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "RoamHost: %s\n", qPrintable(problem));
        return 1;
    }
    // settings came by value, so the storyboard's video name does not reach the caller's copy.
    settings.videoName = QLatin1String(roamhost::StoryboardActions::kVideoName);
    return RunExport(settings, overwrite, [&](const roamhost::ExportProgress &progress) {
        return storyboard.ExportStoryboard(settings, progress);
    });
}

// Shows the window until it closes, or only until its picture or its first frame is taken.
// A start time is set once the window is shown, so the panel scrolls to it at its real size.
int Show(HostWindow &window, const std::optional<double> &startTime, const QString &screenshot,
         bool reportStartup, const QElapsedTimer &startClock)
{
    window.show();
    // A time not given is left alone, which differs from a given 0.
    if (startTime)
        window.SetCurrentTime(*startTime);
    if (!screenshot.isEmpty()) {
        // The timer fires once exec() below is running, after the window has been shown. The file
        // name is copied into the lambda; the window can be held by reference because exec()
        // returns before Show does. A screenshot takes precedence over the startup report when
        // both are asked for.
        QTimer::singleShot(0, &window,
                           [&window, screenshot] { WriteScreenshot(window, screenshot); });
    } else if (reportStartup) {
        QTimer::singleShot(0, &window, [&window, &startClock] {
            // repaint() paints at once instead of queueing a request, so the time printed includes
            // the first frame.
            window.repaint();
            std::printf("start to first frame: %lld ms\n",
                        static_cast<long long>(startClock.elapsed()));
            QCoreApplication::exit(0);
        });
    }
    // Gives back the code passed to exit(), or 0 when the window is simply closed.
    return QCoreApplication::exec();
}

} // namespace

// Reads and checks the command line, then sets up the scheme store, the panel module and the
// window, and runs one task with them: a drive, a sight report, an export or the interactive
// window. The exit code is 2 for a command line that cannot be used and 1 for work that failed,
// while the drive and sight tasks choose their own. Most options are checked before anything is
// loaded; the scheme's name has to wait until the window can look it up.
int main(int argc, char *argv[])
{
    QElapsedTimer startClock;
    // Started before Qt does anything, so the startup report counts the application's own set-up
    // too.
    startClock.start();
    // Both of these have to come before QApplication is constructed, which fixes the scaling and
    // loads the platform plugin.
    roamhost::EnableHighDpi();
    roamhost::ChoosePlatform(argc, argv);
    // Options of ours that Qt would take as its own (--reverse would mirror the window).
    const QStringList shielded = roamhost::ShieldOptions(argc, argv, {QStringLiteral("reverse")});
    QApplication app(argc, argv);
    // QSettings opened without names uses these two, so they are set before later code can open
    // any.
    QApplication::setApplicationName(QLatin1String(roamhost::settings::kApplication));
    QApplication::setOrganizationName(QLatin1String(roamhost::settings::kOrganisation));

    // Before any text is made, the command line's own among them.
    if (!roamhost::SetUpLanguage(QCoreApplication::arguments()))
        return 2;

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("main", "A small host for the roam panel module."));
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("schemes"),
        QCoreApplication::translate("main", "Scheme file to edit (default: the sample)."),
        QStringLiteral("[schemes]"));
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"),
        QCoreApplication::translate("main",
                                    "Write a PNG of the window once it is shown, then exit."),
        QStringLiteral("file"));
    const QCommandLineOption timeOption(
        QStringLiteral("time"),
        QCoreApplication::translate("main", "Set the current time first (seconds)."),
        QStringLiteral("seconds"));
    const QCommandLineOption schemeOption(
        QStringLiteral("scheme"),
        QCoreApplication::translate("main", "The scheme to show or export (default: the first)."),
        QStringLiteral("name"));
    const QCommandLineOption exportOption(
        QStringLiteral("export"),
        QCoreApplication::translate("main",
                                    "Render the scheme's fly-through into numbered PNG frames "
                                    "(and an MP4 when ffmpeg is installed) in the folder, then "
                                    "exit."),
        QStringLiteral("folder"));
    const QCommandLineOption storyboardOption(
        QStringLiteral("export-storyboard"),
        QCoreApplication::translate("main",
                                    "Render the scheme file's storyboard into numbered PNG frames "
                                    "(and an MP4 when ffmpeg is installed) in the folder, then "
                                    "exit."),
        QStringLiteral("folder"));
    // value() gives an option's default when it was not on the command line, so format, fps, size
    // and in can be read below without asking whether they were set.
    const QCommandLineOption formatOption(
        QStringLiteral("format"),
        QCoreApplication::translate("main", "What an export writes: png, mp4 or both (both)."),
        QStringLiteral("png|mp4|both"), QStringLiteral("both"));
    const QCommandLineOption fpsOption(
        QStringLiteral("fps"),
        QCoreApplication::translate("main", "Frames per second of an export (25)."),
        QStringLiteral("n"), QStringLiteral("25"));
    const QCommandLineOption sizeOption(
        QStringLiteral("size"),
        QCoreApplication::translate("main", "Frame size of an export (1280x720)."),
        QStringLiteral("WxH"), QStringLiteral("1280x720"));
    const QCommandLineOption inOption(
        QStringLiteral("in"),
        QCoreApplication::translate("main", "Where an export starts (seconds, 0)."),
        QStringLiteral("seconds"), QStringLiteral("0"));
    // Has no default: when it is absent, exportSettings.out keeps the value it was made with.
    const QCommandLineOption outOption(
        QStringLiteral("out"),
        QCoreApplication::translate("main", "Where an export ends (seconds, the last keyframe)."),
        QStringLiteral("seconds"));
    const QCommandLineOption overwriteOption(
        QStringLiteral("overwrite"),
        QCoreApplication::translate(
            "main", "Remove the frames of an earlier export from the folder first."));
    const QCommandLineOption startupOption(
        QStringLiteral("report-startup"),
        QCoreApplication::translate(
            "main", "Print the milliseconds from start to the first painted frame, then exit."));
    // The language was already settled from the raw arguments above. The option is declared so
    // that the parser accepts it and lists it in the help.
    const QCommandLineOption languageOption(
        QStringLiteral("lang"),
        QCoreApplication::translate("main",
                                    "Language of the window: en or zh (default: the system's)."),
        QStringLiteral("en|zh"));
    const QCommandLineOption roadOption(
        QStringLiteral("road"),
        QCoreApplication::translate("main",
                                    "Attach a road project (JSON or LandXML) to the schemes; it "
                                    "is recorded in the scheme file when that is saved."),
        QStringLiteral("file"));
    const QCommandLineOption roadInfoOption(
        QStringLiteral("road-info"),
        QCoreApplication::translate(
            "main", "Print what the --road file holds as one JSON document, then exit."));
    const QCommandLineOption rendererOption(
        QStringLiteral("renderer"),
        QCoreApplication::translate("main",
                                    "Draw the 3D view with OpenGL or with the software painter "
                                    "(default: OpenGL where it is available)."),
        QStringLiteral("gl|painter"));
    // For tests: how soon unsaved changes are copied for recovery, and edits to copy.
    QCommandLineOption autosaveOption(QStringLiteral("autosave-interval"),
                                      QStringLiteral("Milliseconds between recovery copies."),
                                      QStringLiteral("ms"));
    // Still accepted on the command line, only left out of the --help text.
    autosaveOption.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption testEditsOption(QStringLiteral("test-edits"),
                                       QStringLiteral("Make n edits once the window shows."),
                                       QStringLiteral("n"));
    testEditsOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({languageOption, screenshotOption, timeOption, schemeOption, exportOption,
                       storyboardOption, formatOption, fpsOption, sizeOption, inOption, outOption,
                       overwriteOption, startupOption, roadOption, roadInfoOption, rendererOption,
                       autosaveOption, testEditsOption});
    // These two add options of their own to the same parser, so they must do it before process();
    // later they are asked whether their task was requested and then run it.
    const drive::DriveCommandLine driveCommandLine;
    driveCommandLine.AddOptions(parser);
    const sight::SightCommandLine sightCommandLine;
    sightCommandLine.AddOptions(parser);
    // The options shielded from Qt are joined on again here. process() ends the program itself
    // after --help or on an option it does not know.
    parser.process(QCoreApplication::arguments() + shielded);

    // Answered before the store, module and window exist, since it needs none of them. The JSON
    // goes to stdout and messages to stderr, so the output can be piped.
    if (parser.isSet(roadInfoOption)) {
        if (!parser.isSet(roadOption)) {
            std::fprintf(stderr, "RoamHost: --road-info needs --road FILE\n");
            return 2;
        }
        scene::RoadProject project;
        QString problem;
        if (!scene::LoadRoadProject(QFileInfo(parser.value(roadOption)).absoluteFilePath(), project,
                                    &problem)) {
            std::fprintf(stderr, "RoamHost: %s\n", qPrintable(problem));
            return 1;
        }
        std::fputs(QJsonDocument(scene::RoadProjectInfo(project)).toJson().constData(), stdout);
        return 0;
    }

    int autosaveInterval = roamhost::Autosave::kDefaultInterval;
    int testEdits = 0;
    if (parser.isSet(autosaveOption) || parser.isSet(testEditsOption)) {
        // Starts as true because each option is parsed only if given; an interval left out keeps
        // its default, which passes the check below.
        bool ok = true;
        if (parser.isSet(autosaveOption))
            autosaveInterval = parser.value(autosaveOption).toInt(&ok);
        if (!ok || autosaveInterval < 1) {
            std::fprintf(stderr, "RoamHost: --autosave-interval needs milliseconds, 1 or more\n");
            return 2;
        }
        if (parser.isSet(testEditsOption))
            testEdits = parser.value(testEditsOption).toInt(&ok);
        // ok still speaks for the interval if --test-edits was not given, and that has been
        // checked by now.
        if (!ok || testEdits < 0 || testEdits > 10000) {
            std::fprintf(stderr, "RoamHost: --test-edits needs a number from 0 to 10000\n");
            return 2;
        }
    }

    // Optional, so that no --time stays distinct from --time 0. It is applied later, once the
    // window has its panel.
    std::optional<double> startTime;
    if (parser.isSet(timeOption)) {
        bool ok = false;
        const double seconds = parser.value(timeOption).toDouble(&ok);
        if (!ok || !(seconds >= 0) || !(seconds <= limits::kLatestKeyframeTime)) {
            std::fprintf(stderr, "RoamHost: --time needs a number of seconds from 0 to %s\n",
                         qPrintable(limits::Number(limits::kLatestKeyframeTime)));
            return 2;
        }
        startTime = seconds;
    }
    // An explicit gl that cannot be had is an error, whereas without the option the program goes
    // on and at most prints a note. The request is recorded before the window is built, as the
    // view asks for the chosen renderer in its constructor.
    if (parser.isSet(rendererOption)) {
        const QString renderer = parser.value(rendererOption);
        if (renderer == QLatin1String("gl")) {
            QString reason;
            if (!roamhost::OpenGLAvailable(&reason)) {
                std::fprintf(stderr, "RoamHost: --renderer gl: %s\n", qPrintable(reason));
                return 1;
            }
            roamhost::SetRendererRequest(roamhost::RendererKind::OpenGL);
        } else if (renderer == QLatin1String("painter")) {
            roamhost::SetRendererRequest(roamhost::RendererKind::Painter);
        } else {
            std::fprintf(stderr, "RoamHost: --renderer needs gl or painter\n");
            return 2;
        }
    } else if (!roamhost::RendererNote().isEmpty()
               && (parser.isSet(exportOption) || parser.isSet(storyboardOption)
                   || parser.isSet(screenshotOption))) {
        // Headless, the status bar is seen by nobody.
        QString reason;
        // Called for its reason alone; the answer itself is not needed here.
        roamhost::OpenGLAvailable(&reason);
        std::fprintf(stderr, "RoamHost: %s (%s)\n", qPrintable(roamhost::RendererNote()),
                     qPrintable(reason));
    }
    roamhost::ExportSettings exportSettings;
    const bool storyboard = parser.isSet(storyboardOption);
    if (storyboard && parser.isSet(exportOption)) {
        std::fprintf(stderr, "RoamHost: --export and --export-storyboard go one at a time\n");
        return 2;
    }
    // Tested with isSet because --in has a default, so its value alone does not show whether the
    // user gave it.
    if (storyboard && (parser.isSet(inOption) || parser.isSet(outOption))) {
        std::fprintf(stderr, "RoamHost: --in and --out are for --export; a storyboard's shots "
                             "have ranges of their own\n");
        return 2;
    }
    // The export's options are read only when an export is asked for; a bad --fps without one goes
    // unnoticed.
    if (parser.isSet(exportOption) || storyboard) {
        bool ok = false;
        exportSettings.directory = parser.value(storyboard ? storyboardOption : exportOption);
        const QString format = parser.value(formatOption);
        if (format != QLatin1String("png") && format != QLatin1String("mp4")
            && format != QLatin1String("both")) {
            std::fprintf(stderr, "RoamHost: --format needs png, mp4 or both\n");
            return 2;
        }
        // Each format switches off the other's output: png leaves no video, mp4 no frames, and
        // both fails the two comparisons and so keeps the two on.
        exportSettings.writeFrames = format != QLatin1String("mp4");
        exportSettings.writeVideo = format != QLatin1String("png");
        exportSettings.framesPerSecond = parser.value(fpsOption).toInt(&ok);
        // toInt gives 0 on text it cannot read, so ok is asked before the range. A value such as
        // 29.97 is refused, as it is not a whole number.
        if (!ok || !limits::kFramesPerSecond.Contains(exportSettings.framesPerSecond)) {
            std::fprintf(stderr, "RoamHost: --fps needs a whole number from %s to %s\n",
                         qPrintable(limits::Number(limits::kFramesPerSecond.low)),
                         qPrintable(limits::Number(limits::kFramesPerSecond.high)));
            return 2;
        }
        if (!ParseSize(parser.value(sizeOption), exportSettings.size)) {
            std::fprintf(stderr,
                         "RoamHost: --size needs WIDTHxHEIGHT from %s to %s pixels a side, "
                         "say 1280x720\n",
                         qPrintable(limits::Number(limits::kExportSide.low)),
                         qPrintable(limits::Number(limits::kExportSide.high)));
            return 2;
        }
        exportSettings.in = parser.value(inOption).toDouble(&ok);
        // Infinity is not below 0 and so passes the comparison; isfinite is what stops it.
        if (!ok || !(exportSettings.in >= 0) || !std::isfinite(exportSettings.in)) {
            std::fprintf(stderr, "RoamHost: --in needs a number of seconds, 0 or more\n");
            return 2;
        }
        if (parser.isSet(outOption)) {
            exportSettings.out = parser.value(outOption).toDouble(&ok);
            // An end equal to the start is accepted: --in 5 --out 5 passes, --in 5 --out 4 does
            // not. This relies on in having been read first.
            if (!ok || !(exportSettings.out >= exportSettings.in)
                || !std::isfinite(exportSettings.out)) {
                std::fprintf(stderr,
                             "RoamHost: --out needs a number of seconds, not before --in\n");
                return 2;
            }
        }
    }

    const SchemeSource schemes = FindSchemeFile(parser.positionalArguments());
    // Lives on main's stack outside the block below, so it outlasts the module and the window,
    // which are both gone before it is.
    quilo::CRoamSchemeManager store;
    store.SetFilePath(schemes.path);
    // Code such as MakeTestEdits and ExportStoryboard finds the store through GetInstance(), so it
    // is registered before the module is loaded or the window built.
    quilo::CRoamSchemeManager::SetInstance(&store);

    int result = 0;
    {
        // The nested blocks set the order of ending: the window first, then UnInitialize, then the
        // library object, and last the store's registration.
        AddinLibrary addin(QDir(QCoreApplication::applicationDirPath())
                               .filePath(QString::fromLatin1(kModuleName)));
        if (!addin.Load()) {
            std::fprintf(stderr, "RoamHost: %s\n", qPrintable(addin.ErrorString()));
            // This early return skips the clean-up at the end of main, so the pointer to the store
            // is taken back here before the store goes.
            quilo::CRoamSchemeManager::SetInstance(nullptr);
            return 1;
        }
        addin.Initialize();
        {
            // Built after Initialize and destroyed at the end of its block, so the window lives
            // wholly within the module's initialised time.
            HostWindow window(schemes.path);
            // Before the panel loads, so that a load failure replaces the note; a road that
            // did not load keeps its reason there.
            if (window.statusBar()->currentMessage().isEmpty())
                roamhost::StatusLine::Show(window.statusBar(), schemes.note);
            window.ShowRoamPanel();
            // The file named on the command line is one the user opened.
            if (!parser.positionalArguments().isEmpty() && QFileInfo::exists(schemes.path))
                window.Files()->AddRecent(schemes.path);
            // Empty when --scheme was not given, in which case the window keeps the scheme it
            // chose itself.
            const QString scheme = parser.value(schemeOption);
            // Tasks that end without anyone at the window. A screenshot or a startup report does
            // not count among them.
            const bool headless = driveCommandLine.IsSet(parser) || parser.isSet(exportOption)
                                  || storyboard || sightCommandLine.IsSet(parser);
            QString roadProblem;
            // The road is attached whenever --road is given, but a failure ends the run only for a
            // headless task. With a person at the window this condition is false, and control goes
            // on to the scheme check and the tasks as usual.
            if (parser.isSet(roadOption)
                && !window.AttachRoadProject(parser.value(roadOption), &roadProblem, headless)
                && headless) {
                std::fprintf(stderr, "RoamHost: %s\n", qPrintable(roadProblem));
                result = 1;
            } else if (!scheme.isEmpty() && !window.SetCurrentSchemeName(scheme)) {
                std::fprintf(stderr, "RoamHost: no scheme named %s\n", qPrintable(scheme));
                result = 2;
            } else {
                // The first task set in this order wins: with both a drive and --export on the
                // command line, only the drive runs.
                if (driveCommandLine.IsSet(parser)) {
                    // Set here rather than once for all tasks, because the sight report and the
                    // storyboard do not take a start time and Show sets it only after the window
                    // is visible.
                    if (startTime)
                        window.SetCurrentTime(*startTime);
                    result = driveCommandLine.Run(parser, *window.DriveThrough(), schemes.path);
                } else if (sightCommandLine.IsSet(parser)) {
                    // Given the road's problem as well as the project, so the report can tell why
                    // there is no road.
                    result = sightCommandLine.Run(parser, window.RoadProject(),
                                                  window.CurrentSchemeName(), window.RoadProblem());
                } else if (parser.isSet(exportOption)) {
                    if (startTime)
                        window.SetCurrentTime(*startTime);
                    result = Export(window, exportSettings, parser.isSet(overwriteOption));
                } else if (storyboard) {
                    result = ExportStoryboard(window, schemes.path, exportSettings,
                                              parser.isSet(overwriteOption));
                } else {
                    // A person at the window: their unsaved work is copied, and what a crash
                    // left is offered back.
                    if (!parser.isSet(screenshotOption) && !parser.isSet(startupOption)) {
                        // A run for a screenshot or a startup report ends by itself, so it neither
                        // changes the interval nor offers recoveries.
                        window.Autosaver()->SetInterval(autosaveInterval);
                        // Waits for the event loop in Show, so the offer comes over a visible
                        // window. The test edits follow it and so build on whatever was recovered;
                        // their number is copied into the lambda, while the window outlives the
                        // loop.
                        QTimer::singleShot(0, &window, [&window, testEdits] {
                            window.OfferRecoveries();
                            if (testEdits > 0)
                                MakeTestEdits(window, testEdits);
                        });
                    }
                    // Returns only when the event loop has ended, so the clean-up below runs after
                    // the user has closed the window.
                    result = Show(window, startTime, parser.value(screenshotOption),
                                  parser.isSet(startupOption), startClock);
                }
            }
        }
        // The counterpart of Initialize, called once the window and its panel are gone but while
        // the module is still loaded.
        addin.UnInitialize();
    }
    // The store is destroyed when main returns, so the registered pointer is cleared first and is
    // not left dangling.
    quilo::CRoamSchemeManager::SetInstance(nullptr);
    return result;
}
