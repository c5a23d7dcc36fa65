// A host of its own around the module: shows the roam panel in a main window and
// checks that the module's generated code (moc, resources) came along with it.
#include <AddinEntry.h>
#include <PlayerWidget.h>
#include <RoamWidgetUtils.h>

#include <QuiloRoam/RoamSchemeManager.h>
#include <pelta/MainWindowUiManager.h>
#include <pelta/UiDocument.h>

#include <QApplication>
#include <QFile>
#include <QMainWindow>

#include <cstdio>
#include <cstring>

namespace {

// The host's own Q_OBJECT class: its moc output is linked beside the module.
class CConsumerWindow : public QMainWindow
{
    Q_OBJECT

public:
    using QMainWindow::QMainWindow;
};

int Fail(const char *what)
{
    std::fprintf(stderr, "consumer: %s\n", what);
    return 1;
}

int Run()
{
    quilo::CRoamSchemeManager store;
    quilo::CRoamSchemeManager::SetInstance(&store);
    CConsumerWindow window;
    pelta::MainWindowUiManager uiManager(&window);
    pelta::UiDocument document;
    window.resize(800, 400);
    window.show();

    if (std::strcmp(CConsumerWindow::staticMetaObject.className(), "CConsumerWindow") != 0)
        return Fail("the consumer's own moc output is missing");
    if (!quilo::RoamWidgetUtils::ShowRoamPanel(&document) || !quilo::RoamWidgetUtils::IsRoamPanelShown())
        return Fail("the roam panel does not show");
    if (!window.findChild<quilo::CPlayerWidget *>())
        return Fail("no player bar found through the module's meta-object");
    if (!QFile::exists(QStringLiteral(":/Resource/player/play.png")))
        return Fail("the module's resources are missing");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InitializeAddin();
    const int result = Run();
    UnInitializeAddin();
    quilo::CRoamSchemeManager::SetInstance(nullptr);
    if (result == 0)
        std::printf("consumer: the roam panel shows in a host of its own (Qt %s)\n", qVersion());
    return result;
}

#include "ConsumerMain.moc"
