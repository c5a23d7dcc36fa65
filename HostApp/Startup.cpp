// SPDX-License-Identifier: BSD-3-Clause
#include "Startup.h"

#include <QCoreApplication>
#include <QString>

namespace roamhost {

// Settles Qt's display set-up and sorts the command line while no application object exists yet.
// The scaling attributes, the platform variable and the argument list are read when QApplication
// is constructed, so these functions have to run before that. ShieldOptions takes out of argv the
// options whose names the caller passes and hands them back for a parser of its own, leaving the
// rest for Qt.
void EnableHighDpi()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#endif
}

void ChoosePlatform(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "-platform") == 0)
            return;
    }
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    // An empty DISPLAY counts as no display, whereas QT_QPA_PLATFORM above counts as a choice as
    // soon as it is set, even to nothing.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QStringList QtOptionNames()
{
    // QGuiApplication's, QApplication's and the X11 platform's.
    return {QStringLiteral("platform"),
            QStringLiteral("platformpluginpath"),
            QStringLiteral("platformtheme"),
            QStringLiteral("plugin"),
            QStringLiteral("qwindowgeometry"),
            QStringLiteral("qwindowicon"),
            QStringLiteral("qwindowtitle"),
            QStringLiteral("reverse"),
            QStringLiteral("session"),
            QStringLiteral("testability"),
            QStringLiteral("qmljsdebugger"),
            QStringLiteral("style"),
            QStringLiteral("stylesheet"),
            QStringLiteral("widgetcount"),
            QStringLiteral("nograb"),
            QStringLiteral("dograb"),
            QStringLiteral("display"),
            QStringLiteral("geometry"),
            QStringLiteral("title"),
            QStringLiteral("name"),
            QStringLiteral("visual"),
            QStringLiteral("ncols"),
            QStringLiteral("cmap"),
            QStringLiteral("sync")};
}

QStringList ShieldOptions(int &argc, char *argv[], const QStringList &names)
{
    QStringList taken;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        QString argument = QString::fromLocal8Bit(argv[i]);
        QString name = argument;
        if (name.startsWith(QLatin1String("--")))
            name.remove(0, 2);
        else if (name.startsWith(QLatin1Char('-')))
            name.remove(0, 1);
        else
            name.clear();
        // Cuts off a value, so "-style=x" is looked up as "style" and returned as "--style=x". A
        // value given as a separate word is not taken along and stays in argv.
        name = name.section(QLatin1Char('='), 0, 0);
        if (!name.isEmpty() && names.contains(name)) {
            // Ours take two dashes, whatever the user typed.
            taken << QStringLiteral("--") + argument.mid(argument.indexOf(name));
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    // Keeps the null that ends argv. Entries are only dropped, so argc cannot grow and this index
    // lies within the original array.
    argv[argc] = nullptr;
    return taken;
}

} // namespace roamhost
