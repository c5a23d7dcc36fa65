#include "AddinLibrary.h"
#include "Drive/DriveCommandLine.h"
#include "HostWindow.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>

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
    const drive::DriveCommandLine driveCommandLine;
    driveCommandLine.AddOptions(parser);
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

        if (driveCommandLine.IsSet(parser)) {
            result = driveCommandLine.Run(parser, *window.DriveThrough());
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
