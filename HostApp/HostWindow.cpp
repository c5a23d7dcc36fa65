#include "HostWindow.h"

#include "Drive/DriveThroughActions.h"
#include "Scene/RoadProjectReader.h"
#include "ViewportWidget.h"

#include <RoamWidgetUtils.h>
#include <pelta/DebugMessageMgr.h>

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QStatusBar>

namespace {
constexpr int kWidth = 1200;
constexpr int kHeight = 800;
constexpr int kRoamPanelHeight = 300; // room for the player bar, ruler and a dozen scheme rows
constexpr char kRoamPanelDockName[] = "RoamPanel";
constexpr int kMessageTimeout = 5000; // ms
constexpr char kObjectName[] = "HostWindow";
constexpr char kTitle[] = "RoamHost - road.prj";
constexpr char kProjectFile[] = "road.prj";
constexpr char kFileMenuText[] = "&File";
constexpr char kSaveText[] = "&Save Schemes";
constexpr char kSaveObjectName[] = "saveSchemesAction";
constexpr char kQuitText[] = "&Quit";
constexpr char kViewMenuText[] = "&View";
constexpr char kViewMenuObjectName[] = "viewMenu";
constexpr char kRoamPanelText[] = "视点漫游面板";
constexpr char kRoamPanelObjectName[] = "roamPanelAction";
constexpr char kSavedMessage[] = "Schemes saved to %1";
constexpr char kSaveFailedMessage[] = "Saving the schemes to %1 failed";
constexpr char kShowFailedMessage[] = "The roam panel could not be shown";
constexpr char kRoamMenuText[] = "&Roam";
} // namespace

HostWindow::HostWindow(const QString &schemeFile, QWidget *parent)
    : QMainWindow(parent),
      m_uiManager(this),
      m_document(QString::fromLatin1(kProjectFile)),
      m_uiDocument(&m_document),
      m_schemeFile(schemeFile)
{
    setObjectName(QString::fromLatin1(kObjectName));
    setWindowTitle(QString::fromLatin1(kTitle));
    resize(kWidth, kHeight);
    auto *pViewport = new ViewportWidget(this);
    setCentralWidget(pViewport);
    m_pDriveThrough = new drive::DriveThroughActions(this, pViewport);
    CreateMenus();
    // Until the next message replaces it: a failed load explains an empty panel.
    m_warningListenerId = pelta::DebugMessageMgr::GetDebugMessageMgr()->AddListener(
        [this](const pelta::DebugWarning &warning) { statusBar()->showMessage(warning.message); });
    LoadRoadProject();
}

// The UI manager unregisters before the window takes its docks down.
HostWindow::~HostWindow()
{
    pelta::DebugMessageMgr::GetDebugMessageMgr()->RemoveListener(m_warningListenerId);
}

bool HostWindow::ShowRoamPanel()
{
    const bool shown = quilo::RoamWidgetUtils::ShowRoamPanel(&m_uiDocument);
    if (!shown)
        statusBar()->showMessage(tr(kShowFailedMessage), kMessageTimeout);
    auto *pDock = findChild<QDockWidget *>(QString::fromLatin1(kRoamPanelDockName));
    if (shown && pDock && !m_roamPanelSized) {
        resizeDocks({pDock}, {kRoamPanelHeight}, Qt::Vertical);
        m_roamPanelSized = true;
    }
    SyncRoamPanelAction();
    return shown;
}

void HostWindow::CreateMenus()
{
    QMenu *pFileMenu = menuBar()->addMenu(tr(kFileMenuText));
    QAction *pSave = pFileMenu->addAction(tr(kSaveText), this, &HostWindow::SaveSchemes);
    pSave->setObjectName(QString::fromLatin1(kSaveObjectName));
    pSave->setShortcut(QKeySequence::Save);
    pFileMenu->addSeparator();
    QAction *pQuit = pFileMenu->addAction(tr(kQuitText), this, &QWidget::close);
    pQuit->setShortcut(QKeySequence::Quit);

    m_pDriveThrough->AddActionsTo(menuBar()->addMenu(tr(kRoamMenuText)));

    QMenu *pViewMenu = menuBar()->addMenu(tr(kViewMenuText));
    pViewMenu->setObjectName(QString::fromLatin1(kViewMenuObjectName));
    m_pRoamPanelAction = pViewMenu->addAction(QString::fromUtf8(kRoamPanelText));
    m_pRoamPanelAction->setObjectName(QString::fromLatin1(kRoamPanelObjectName));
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
    const bool saved = quilo::RoamWidgetUtils::SaveData();
    statusBar()->showMessage(tr(saved ? kSavedMessage : kSaveFailedMessage).arg(file),
                             kMessageTimeout);
}

// The road project beside the scheme file; a missing one is no roads, a bad one says why.
void HostWindow::LoadRoadProject()
{
    const QString roadFile = scene::RoadFileFor(m_schemeFile);
    QString problem;
    m_roadProject = scene::RoadProject();
    if (QFileInfo::exists(roadFile) && !scene::LoadRoadProject(roadFile, m_roadProject, &problem))
        statusBar()->showMessage(tr("The road project was not loaded: %1").arg(problem));
    m_pDriveThrough->SetRoadProject(&m_roadProject);
}
