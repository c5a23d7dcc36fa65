// SPDX-License-Identifier: BSD-3-Clause
// A host of its own around the module, small enough to copy: a main window with the roam panel
// docked in it, on the scheme file named on the command line.
#include <AddinEntry.h>
#include <QuiloRoam/RoamSchemeManager.h>
#include <RoamWidgetUtils.h>
#include <pelta/MainWindowUiManager.h>
#include <pelta/UiDocument.h>

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps); // sharp icons (Qt 6 always has them)
#endif
    QApplication app(argc, argv);
    quilo::CRoamSchemeManager store; // the schemes, kept in a JSON file
    store.SetFilePath(app.arguments().value(1, QStringLiteral("schemes.json")));
    store.Load();
    quilo::CRoamSchemeManager::SetInstance(&store);
    InitializeAddin();
    int result = 0;
    {
        QMainWindow window;
        pelta::MainWindowUiManager uiManager(&window); // where the module docks its panel
        pelta::UiDocument document;
        quilo::RoamWidgetUtils::ShowRoamPanel(&document);
        window.show();
        result = app.exec(); // saving is the host's: quilo::RoamWidgetUtils::SaveData()
    }
    UnInitializeAddin();
    quilo::CRoamSchemeManager::SetInstance(nullptr);
    return result;
}
