#include "HostWindow.h"

#include "ViewportWidget.h"

#include <RoamWidgetUtils.h>

#include <QAction>
#include <QDir>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QStatusBar>

namespace {
constexpr int kWidth = 1200;
constexpr int kHeight = 800;
constexpr int kMessageTimeout = 5000; // ms
constexpr char kTitle[] = "RoamHost - road.prj";
constexpr char kProjectFile[] = "road.prj";
} // namespace

HostWindow::HostWindow(const QString &schemeFile, QWidget *parent)
    : QMainWindow(parent),
      m_uiManager(this),
      m_document(QString::fromLatin1(kProjectFile)),
      m_uiDocument(&m_document),
      m_schemeFile(schemeFile)
{
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(QString::fromLatin1(kTitle));
    resize(kWidth, kHeight);
    setCentralWidget(new ViewportWidget(this));
    CreateMenus();
}

// The UI manager unregisters before the window takes its docks down.
HostWindow::~HostWindow() = default;

bool HostWindow::ShowRoamPanel()
{
    const bool shown = quilo::RoamWidgetUtils::ShowRoamPanel(&m_uiDocument);
    if (!shown)
        statusBar()->showMessage(tr("The roam panel could not be shown"), kMessageTimeout);
    SyncRoamPanelAction();
    return shown;
}

void HostWindow::CreateMenus()
{
    QMenu *pFileMenu = menuBar()->addMenu(tr("&File"));
    QAction *pSave = pFileMenu->addAction(tr("&Save Schemes"), this, &HostWindow::SaveSchemes);
    pSave->setShortcut(QKeySequence::Save);
    pFileMenu->addSeparator();
    QAction *pQuit = pFileMenu->addAction(tr("&Quit"), this, &QWidget::close);
    pQuit->setShortcut(QKeySequence::Quit);

    QMenu *pViewMenu = menuBar()->addMenu(tr("&View"));
    m_pRoamPanelAction = pViewMenu->addAction(QStringLiteral("视点漫游面板"));
    m_pRoamPanelAction->setCheckable(true);
    connect(m_pRoamPanelAction, &QAction::toggled, this, &HostWindow::SetRoamPanelShown);
    // The dock can also be closed by its own button: ask again each time.
    connect(pViewMenu, &QMenu::aboutToShow, this, &HostWindow::SyncRoamPanelAction);
}

void HostWindow::SetRoamPanelShown(bool shown)
{
    if (shown)
        ShowRoamPanel();
    else
        quilo::RoamWidgetUtils::HideRoamPanel();
    SyncRoamPanelAction();
}

void HostWindow::SyncRoamPanelAction()
{
    const QSignalBlocker blocker(m_pRoamPanelAction);
    m_pRoamPanelAction->setChecked(quilo::RoamWidgetUtils::IsRoamPanelShown());
}

void HostWindow::SaveSchemes()
{
    const QString file = QDir::toNativeSeparators(m_schemeFile);
    if (quilo::RoamWidgetUtils::SaveData())
        statusBar()->showMessage(tr("Schemes saved to %1").arg(file), kMessageTimeout);
    else
        statusBar()->showMessage(tr("Saving the schemes to %1 failed").arg(file), kMessageTimeout);
}
