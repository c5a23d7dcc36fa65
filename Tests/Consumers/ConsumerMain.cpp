// SPDX-License-Identifier: BSD-3-Clause
// A host of its own around the module: shows the roam panel in a main window and
// checks that the module's generated code (moc, resources) came along with it, and that the
// version header names the Qt the host runs on. Strict hosts compile it with QT_NO_KEYWORDS.
#include <AddinEntry.h>
#include <KeyframeManagerPage.h>
#include <KeyframeToolsWidget.h>
#include <PlayerWidget.h>
#include <RoamPanelEvent.h>
#include <RoamSchemeManagerPage.h>
#include <RoamWidgetUtils.h>
#include <TimeIndicatorWidget.h>
#include <roamwidgetui_export.h>
#include <roamwidgetui_version.h>

// The module's own headers stay out of a host's reach.
#if __has_include(<RoamPanel.h>) || __has_include(<KeyframeWidget.h>) \
    || __has_include(<GanttChartRowWidget.h>) || __has_include(<PlayStatusManager.h>)
#error "a private header of the module is on the host's include path"
#endif

#include <QuiloRoam/RoamSchemeManager.h>
#include <pelta/MainWindowUiManager.h>
#include <pelta/UiDocument.h>

#include <QApplication>
#include <QFile>
#include <QMainWindow>

#include <cstdio>
#include <cstring>

namespace {

static_assert(ROAMWIDGETUI_VERSION >= ROAMWIDGETUI_VERSION_CHECK(1, 1, 0),
              "the version header gives the version as a number");
static_assert(ROAMWIDGETUI_QT_MAJOR == EXPECTED_QT_MAJOR, "the package of the other Qt major");

#ifdef CONSUMER_WITHOUT_MOC
using CConsumerWindow = QMainWindow;
#else
// The host's own Q_OBJECT class: its moc output is linked beside the module.
class CConsumerWindow : public QMainWindow
{
    Q_OBJECT

public:
    using QMainWindow::QMainWindow;

Q_SIGNALS:
    void Checked();

public Q_SLOTS:
    void Check() { Q_EMIT Checked(); }
};
#endif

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

#ifndef CONSUMER_WITHOUT_MOC
    if (std::strcmp(CConsumerWindow::staticMetaObject.className(), "CConsumerWindow") != 0)
        return Fail("the consumer's own moc output is missing");
#endif
    if (!quilo::RoamWidgetUtils::ShowRoamPanel(&document)
        || !quilo::RoamWidgetUtils::IsRoamPanelShown())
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
        std::printf("consumer: the roam panel %s shows in a host of its own (Qt %s)\n",
                    ROAMWIDGETUI_VERSION_STRING, qVersion());
    return result;
}

#ifndef CONSUMER_WITHOUT_MOC
#include "ConsumerMain.moc"
#endif
