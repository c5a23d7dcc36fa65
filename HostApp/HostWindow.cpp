// SPDX-License-Identifier: BSD-3-Clause
#include "HostWindow.h"

#include "Captions/CaptionEditor.h"
#include "Captions/SchemeCaptions.h"
#include "Document/Autosave.h"
#include "Document/FileActions.h"
#include "Document/FileSizeLimit.h"
#include "Document/RecentFiles.h"
#include "Document/StoreChanges.h"
#include "Drive/DriveThroughActions.h"
#include "Editing/ConstantSpeedAction.h"
#include "Editing/KeyframeEdits.h"
#include "Editing/PlanEditing.h"
#include "Export/ExportActions.h"
#include "HostSettings.h"
#include "Inspector/KeyframeInspector.h"
#include "Scene/RoadProjectReader.h"
#include "Settings/SavedLayout.h"
#include "Sight/SightActions.h"
#include "Sight/SightProfile.h"
#include "Sight/SightViewActions.h"
#include "StatusLine.h"
#include "Storyboard/StoryboardActions.h"
#include "View/PlanView.h"
#include "View/RoadMesh.h"
#include "View/SpeedOverlay.h"
#include "View/ViewportWidget.h"

#include <QuiloRoam/RoamSchemeManager.h>
#include <RoamWidgetUtils.h>
#include <pelta/DebugMessageMgr.h>
#include <pelta/IDockManager.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonValue>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kWidth = 1200;
constexpr int kHeight = 800;
constexpr int kRoamPanelHeight = 300; // room for the player bar, ruler and a dozen scheme rows
constexpr char kRoamPanelDockName[] = "RoamPanel";
constexpr wchar_t kRoamPanelDockId[] = L"RoamPanel";
constexpr int kMessageTimeout = 5000; // ms
constexpr int kPlanPathPoints = 1500;
constexpr double kKeyframeSnap = 0.0005; // seconds: half a millisecond
constexpr char kObjectName[] = "HostWindow";
constexpr char kApplicationTitle[] = "RoamHost";
constexpr char kProjectFile[] = "road.prj";
constexpr char kFileMenuText[] = QT_TRANSLATE_NOOP("HostWindow", "&File");
constexpr char kQuitText[] = QT_TRANSLATE_NOOP("HostWindow", "&Quit");
constexpr char kEditMenuText[] = QT_TRANSLATE_NOOP("HostWindow", "&Edit");
constexpr char kEditMenuObjectName[] = "editMenu";
constexpr char kUndoText[] = QT_TRANSLATE_NOOP("HostWindow", "&Undo");
constexpr char kRedoText[] = QT_TRANSLATE_NOOP("HostWindow", "&Redo");
constexpr char kRoamMenuText[] = QT_TRANSLATE_NOOP("HostWindow", "&Roam");
constexpr char kViewMenuText[] = QT_TRANSLATE_NOOP("HostWindow", "&View");
constexpr char kViewMenuObjectName[] = "viewMenu";
// The panel's name as the module gives its dock, in the module's language.
constexpr char kRoamPanelContext[] = "quilo::CRoamPanel";
constexpr char kRoamPanelText[] = "视点漫游面板";
constexpr char kRoamPanelObjectName[] = "roamPanelAction";
constexpr char kLinearText[] = QT_TRANSLATE_NOOP("HostWindow", "&Linear Camera Interpolation");
constexpr char kLinearObjectName[] = "linearInterpolationAction";
constexpr char kLoopText[] = QT_TRANSLATE_NOOP("HostWindow", "L&oop Playback");
constexpr char kLoopObjectName[] = "loopPlaybackAction";
constexpr char kSpeedStripText[] = QT_TRANSLATE_NOOP("HostWindow", "&Speed Strip");
constexpr char kSpeedStripObjectName[] = "speedStripAction";
constexpr char kLargePlanText[] = QT_TRANSLATE_NOOP("HostWindow", "La&rge Plan View");
constexpr char kLargePlanObjectName[] = "largePlanViewAction";
constexpr char kInspectorTitle[] = QT_TRANSLATE_NOOP("HostWindow", "Keyframe Inspector");
constexpr char kInspectorDockName[] = "KeyframeInspector";
constexpr char kNoKeyframeText[] =
    QT_TRANSLATE_NOOP("HostWindow", "No keyframe at the current time: click a keyframe's marker "
                                    "to see and type its values.");
constexpr char kCaptionsTitle[] = QT_TRANSLATE_NOOP("HostWindow", "Captions");
constexpr char kCaptionsDockName[] = "Captions";
constexpr char kLookText[] = QT_TRANSLATE_NOOP("HostWindow", "Left Drag &Looks Around");
constexpr char kLookObjectName[] = "leftDragLooksAction";
constexpr char kSpeedLabelObjectName[] = "speedLabel";
constexpr char kFollowText[] = QT_TRANSLATE_NOOP("HostWindow", "&Back to the Fly-Through Camera");
constexpr char kUnreachableObjectName[] = "unreachableKeyframesLabel";
constexpr char kTimeLabelObjectName[] = "timeLabel";
constexpr char kRendererLabelObjectName[] = "rendererLabel";
constexpr char kShowFailedMessage[] =
    QT_TRANSLATE_NOOP("HostWindow", "The roam panel could not be shown");
constexpr char kRoadFailedMessage[] = QT_TRANSLATE_NOOP("HostWindow", "No road shown: %1");
constexpr char kRoadMissingText[] = QT_TRANSLATE_NOOP("HostWindow", "Road missing");
constexpr char kRoadLabelObjectName[] = "roadMissingLabel";
constexpr char kRoadBoxObjectName[] = "roadFailedBox";
constexpr char kAttachRoadText[] = QT_TRANSLATE_NOOP("HostWindow", "Attach &Road Project…");
constexpr char kAttachRoadObjectName[] = "attachRoadAction";
constexpr char kTerrainMenuText[] = QT_TRANSLATE_NOOP("HostWindow", "&Terrain Surface");
constexpr char kTerrainMenuObjectName[] = "terrainMenu";
constexpr char kLevelGroundText[] = QT_TRANSLATE_NOOP("HostWindow", "Level Ground");
constexpr char kRoadFileFilter[] =
    QT_TRANSLATE_NOOP("HostWindow", "Road projects (*.json *.xml);;LandXML (*.xml);;All files (*)");
// How far behind and above a road's start the view looks at it, metres.
constexpr double kRoadViewBack = 80.0;
constexpr double kRoadViewUp = 40.0;
constexpr double kRoadViewAhead = 120.0;
constexpr char kRoadMissingMessage[] =
    QT_TRANSLATE_NOOP("HostWindow", "there is no road project: %1 is missing");
constexpr char kNothingToPlay[] =
    QT_TRANSLATE_NOOP("HostWindow", "The current scheme has no keyframes to play");

// The sun and the smoothing of the 3D view, where the settings give sensible ones.
roamhost::ViewOptions ReadViewOptions(const QSettings &settings)
{
    roamhost::ViewOptions options;
    bool ok = false;
    const double azimuth =
        settings.value(QLatin1String(roamhost::settings::kSunAzimuth)).toDouble(&ok);
    if (ok && std::isfinite(azimuth))
        options.sunAzimuth = azimuth;
    const double elevation =
        settings.value(QLatin1String(roamhost::settings::kSunElevation)).toDouble(&ok);
    if (ok && std::isfinite(elevation))
        options.sunElevation = std::clamp(elevation, 0.0, 90.0);
    options.multisampling =
        settings
            .value(QLatin1String(roamhost::settings::kMultisampling), !roamhost::SoftwareOpenGL())
            .toBool();
    return options;
}

} // namespace

HostWindow::HostWindow(const QString &schemeFile, QWidget *parent)
    : QMainWindow(parent),
      m_uiManager(this),
      m_document(QString::fromLatin1(kProjectFile)),
      m_uiDocument(&m_document),
      m_settings(m_settingsFile.Settings()),
      m_pStoreWatch(std::make_unique<roamhost::StoreChanges>())
{
    // A file-size limit must fail a save, not end the program with unsaved work.
    roamhost::IgnoreFileSizeSignal();
    setObjectName(QString::fromLatin1(kObjectName));
    resize(kWidth, kHeight);
    m_pViewport = new roamhost::ViewportWidget(this);
    m_pViewport->SetOptions(ReadViewOptions(m_settings));
    setCentralWidget(m_pViewport);
    m_pSpeedOverlay = new roamhost::SpeedOverlay(m_pViewport);
    m_pKeyframeEdits = new roamhost::KeyframeEdits(this);
    m_pPlanEditing = new roamhost::PlanEditing(m_pViewport->GetPlanView(), m_pKeyframeEdits, this);
    // A handle pressed in the plan shows its keyframe: in the view, the panel and the inspector.
    connect(m_pViewport->GetPlanView(), &roamhost::PlanView::HandlePressed, this,
            [this](const roamhost::PlanDrag &handle) {
                if (quilo::RoamWidgetUtils::IsPlaying())
                    return;
                if (handle.scheme != m_currentScheme)
                    SetCurrentSchemeName(handle.scheme);
                SetCurrentTime(handle.time);
            });
    // The view, the plan and the inspector follow every host edit, its undo and its redo.
    connect(m_pKeyframeEdits, &roamhost::KeyframeEdits::Changed, this,
            &HostWindow::OnSchemesChanged);
    m_pDriveThrough = new drive::DriveThroughActions(this, m_pViewport);
    m_pSight = new sight::SightActions(*this, m_settings);
    // Before the export, whose overlays show them.
    m_pCaptions = new roamhost::SchemeCaptions(this);
    m_pCaptions->SetStackSource([] { return quilo::RoamWidgetUtils::GetUndoStack(); });
    m_pExport = new roamhost::ExportActions(*this, m_settings);
    m_pStoryboard = new roamhost::StoryboardActions(*this);
    m_pFiles = new roamhost::FileActions(*this, m_schemeDocument, m_settings);
    connect(m_pFiles, &roamhost::FileActions::AboutToChangeDocument, this, &HostWindow::Stop);
    connect(m_pFiles, &roamhost::FileActions::DocumentReplaced, this, [this](const QString &path) {
        m_pStoryboard->DocumentReplaced(path);
        // New keeps the road: new schemes are usually made over the same road.
        if (!path.isEmpty())
            LoadRoadFor(path);
        ReloadRoamPanel();
    });
    connect(m_pFiles, &roamhost::FileActions::StoreEmptied, this, [this] {
        m_pStoryboard->DocumentReplaced(QString());
        ReloadRoamPanel();
    });
    connect(m_pFiles, &roamhost::FileActions::AboutToSave, this, &HostWindow::RecordRoadFor);
    m_pAutosave = new roamhost::Autosave(m_schemeDocument, this);
    connect(m_pAutosave, &roamhost::Autosave::Failed, this, [this](const QString &problem) {
        roamhost::StatusLine::Show(
            statusBar(), tr("The recovery copy %1 could not be written: %2")
                             .arg(QDir::toNativeSeparators(m_pAutosave->RecoveryPath()), problem));
    });
    CreateMenus();
    CreateInspector();
    m_pRoamMenu = AddMenu(tr(kRoamMenuText));
    m_pDriveThrough->AddActionsTo(m_pRoamMenu);
    m_pSight->AddActionsTo(m_pRoamMenu);
    m_pSightView = new sight::SightViewActions(*this, *m_pSight->Profiles(), m_settings);
    m_pRoamMenu->addSeparator();
    m_pSightView->AddRoamActionsTo(m_pRoamMenu);
    m_pViewMenu->addSeparator();
    m_pSightView->AddViewActionsTo(m_pViewMenu);
    CreateCaptionDock(m_pRoamMenu);
    m_pRoamMenu->addSeparator();
    auto *pConstantSpeed = new roamhost::ConstantSpeedAction(this);
    pConstantSpeed->AddActionsTo(m_pRoamMenu);
    connect(pConstantSpeed, &roamhost::ConstantSpeedAction::Message, this,
            [this](const QString &text) { statusBar()->showMessage(text); });
    m_pRoamMenu->addSeparator();
    m_pRoamMenu->addAction(m_pStoryboard->PlayAction());
    CreateStatusBar();
    // Until the next message replaces it: a failed load explains an empty panel.
    m_warningListenerId = pelta::DebugMessageMgr::GetDebugMessageMgr()->AddListener(
        [this](const pelta::DebugWarning &warning) {
            roamhost::StatusLine::Show(statusBar(), warning.message);
        });
    if (!m_settingsFile.Problem().isEmpty())
        roamhost::StatusLine::Show(statusBar(), m_settingsFile.Problem());

    connect(&m_schemeDocument, &roamhost::SchemeDocument::ModifiedChanged, this,
            &HostWindow::UpdateTitle);
    connect(&m_schemeDocument, &roamhost::SchemeDocument::FilePathChanged, this,
            &HostWindow::UpdateTitle);
    connect(&m_clock, &roamhost::PlaybackClock::TimeChanged, this, &HostWindow::OnClockTime);
    connect(&m_clock, &roamhost::PlaybackClock::StateChanged, this, &HostWindow::OnClockState);
    connect(&m_panelLink, &roamhost::RoamPanelLink::TimeChanged, this, &HostWindow::OnPanelTime);
    connect(&m_panelLink, &roamhost::RoamPanelLink::PlayClicked, this, &HostWindow::Play);
    connect(&m_panelLink, &roamhost::RoamPanelLink::PauseClicked, this, &HostWindow::Pause);
    connect(&m_panelLink, &roamhost::RoamPanelLink::StopClicked, this, &HostWindow::Stop);
    connect(&m_panelLink, &roamhost::RoamPanelLink::CurrentSchemeChanged, this,
            &HostWindow::OnCurrentSchemeChanged);
    connect(&m_panelLink, &roamhost::RoamPanelLink::SelectionChanged, this,
            &HostWindow::UpdateInspector);
    m_panelLink.SetCameraSource([this] { return m_pViewport->Camera(); });
    m_panelLink.SetFieldOfViewSource([this] { return m_pViewport->FieldOfView(); });
    connect(m_pViewport, &roamhost::ViewportWidget::CameraMoved, m_pExport,
            [this] { m_pExport->ShowCamera(m_pViewport->Camera()); });
    connect(m_pViewport, &roamhost::ViewportWidget::CameraMoved, m_pDriveThrough,
            [this] { m_pDriveThrough->ShowCamera(m_pViewport->Camera()); });
    // Until the next message: the drive is made, and the doubt about it stays in sight.
    connect(m_pDriveThrough, &drive::DriveThroughActions::Warned, this,
            [this](const QString &warning) { statusBar()->showMessage(warning); });
    // Flown by hand the view is off the fly-through: no speed of its to show.
    connect(m_pViewport, &roamhost::ViewportWidget::CameraMoved, this,
            [this] { ShowSpeed(std::nullopt); });
    connect(m_pStoreWatch.get(), &roamhost::StoreChanges::Changed, this, &HostWindow::WatchStore);

    m_schemeDocument.Adopt(schemeFile);
    LoadRoadFor(schemeFile);
    m_pStoreWatch->MarkClean();
    m_currentScheme = m_panelLink.CurrentSchemeName();
    m_pCaptions->Sync();
    OnSchemesChanged();
    UpdateTitle();
    RestoreLayout();
}

// The UI manager unregisters before the window takes its docks down.
HostWindow::~HostWindow()
{
    m_settingsFile.Save();
    pelta::DebugMessageMgr::GetDebugMessageMgr()->RemoveListener(m_warningListenerId);
    if (quilo::RoamWidgetUtils::IsPlaying())
        quilo::RoamWidgetUtils::SetPlaying(false);
}

bool HostWindow::ShowRoamPanel()
{
    const bool shown = quilo::RoamWidgetUtils::ShowRoamPanel(&m_uiDocument);
    if (!shown)
        statusBar()->showMessage(tr(kShowFailedMessage), kMessageTimeout);
    auto *pDock = findChild<QDockWidget *>(QString::fromLatin1(kRoamPanelDockName));
    if (shown && pDock && !m_roamPanelSized) {
        PlaceCaptionDockOver(pDock);
        m_pSightView->PlaceBelow(pDock);
        resizeDocks({pDock}, {kRoamPanelHeight}, Qt::Vertical);
        m_roamPanelSized = true;
        // restoreState finds the docks by object name: only now is the roam panel's there.
        RestoreDockState();
    }
    QWidget *pPanel = pDock ? pDock->widget() : nullptr;
    if (pPanel && pPanel != m_pAttachedPanel) {
        // A new panel has just read the store from the document's file.
        m_pAttachedPanel = pPanel;
        m_schemeDocument.Adopt(m_schemeDocument.FilePath());
        // Only now are the file's members read: it may name another road.
        if (RoadFileOf(m_schemeDocument.FilePath()) != m_roadFile)
            LoadRoadFor(m_schemeDocument.FilePath());
        m_pStoreWatch->MarkClean();
        m_currentScheme.clear();
        m_pCaptions->Sync();
        m_panelLink.Attach(pPanel);
        m_currentScheme = m_panelLink.CurrentSchemeName();
        ApplySpeedStrip();
        m_pSightView->ApplyStrip();
        m_pViewport->GetPlanView()->SetEditable(m_panelLink.IsEditing());
        OnSchemesChanged();
        UpdateEditMenu();
    }
    SyncRoamPanelAction();
    return shown;
}

QMenu *HostWindow::AddMenu(const QString &title)
{
    auto *pMenu = new QMenu(title, menuBar());
    menuBar()->insertMenu(m_pViewMenu->menuAction(), pMenu);
    return pMenu;
}

void HostWindow::CreateMenus()
{
    QMenu *pFileMenu = menuBar()->addMenu(tr(kFileMenuText));
    m_pFiles->AddActionsTo(pFileMenu);
    pFileMenu->addSeparator();
    pFileMenu->addAction(tr(kAttachRoadText), this, &HostWindow::AttachRoadDialog)
        ->setObjectName(QString::fromLatin1(kAttachRoadObjectName));
    pFileMenu->addSeparator();
    m_pExport->AddActionsTo(pFileMenu);
    pFileMenu->addAction(m_pStoryboard->ExportAction());
    pFileMenu->addSeparator();
    QAction *pQuit = pFileMenu->addAction(tr(kQuitText), this, &QWidget::close);
    pQuit->setShortcut(QKeySequence::Quit);

    // Filled from the panel's undo stack once a panel with keyframe editing is there.
    m_pEditMenu = menuBar()->addMenu(tr(kEditMenuText));
    m_pEditMenu->setObjectName(QString::fromLatin1(kEditMenuObjectName));
    m_pEditMenu->menuAction()->setVisible(false);

    m_pViewMenu = menuBar()->addMenu(tr(kViewMenuText));
    m_pViewMenu->setObjectName(QString::fromLatin1(kViewMenuObjectName));
    m_pRoamPanelAction =
        m_pViewMenu->addAction(QCoreApplication::translate(kRoamPanelContext, kRoamPanelText));
    m_pRoamPanelAction->setObjectName(QString::fromLatin1(kRoamPanelObjectName));
    m_pRoamPanelAction->setCheckable(true);
    connect(m_pRoamPanelAction, &QAction::toggled, this, &HostWindow::SetRoamPanelShown);
    // The dock can also be closed by its own button: ask again each time.
    connect(m_pViewMenu, &QMenu::aboutToShow, this, &HostWindow::SyncRoamPanelAction);
    m_pViewMenu->addSeparator();

    m_pLinearAction = m_pViewMenu->addAction(tr(kLinearText));
    m_pLinearAction->setObjectName(QString::fromLatin1(kLinearObjectName));
    m_pLinearAction->setCheckable(true);
    m_pLinearAction->setChecked(
        m_settings.value(QLatin1String(roamhost::settings::kLinearInterpolation), false).toBool());
    connect(m_pLinearAction, &QAction::toggled, this, [this](bool linear) {
        m_settings.setValue(QLatin1String(roamhost::settings::kLinearInterpolation), linear);
        m_pSight->Profiles()->SetInterpolation(Interpolation());
        OnSchemesChanged();
    });
    m_pLoopAction = m_pViewMenu->addAction(tr(kLoopText));
    m_pLoopAction->setObjectName(QString::fromLatin1(kLoopObjectName));
    m_pLoopAction->setCheckable(true);
    m_pLoopAction->setChecked(
        m_settings.value(QLatin1String(roamhost::settings::kLoopPlayback), false).toBool());
    m_clock.SetLooping(m_pLoopAction->isChecked());
    connect(m_pLoopAction, &QAction::toggled, this, [this](bool loop) {
        m_settings.setValue(QLatin1String(roamhost::settings::kLoopPlayback), loop);
        m_clock.SetLooping(loop);
    });
    m_pSpeedStripAction = m_pViewMenu->addAction(tr(kSpeedStripText));
    m_pSpeedStripAction->setObjectName(QString::fromLatin1(kSpeedStripObjectName));
    m_pSpeedStripAction->setCheckable(true);
    m_pSpeedStripAction->setChecked(
        m_settings.value(QLatin1String(roamhost::settings::kSpeedStrip), false).toBool());
    connect(m_pSpeedStripAction, &QAction::toggled, this, [this](bool shown) {
        m_settings.setValue(QLatin1String(roamhost::settings::kSpeedStrip), shown);
        ApplySpeedStrip();
    });
    m_pLargePlanAction = m_pViewMenu->addAction(tr(kLargePlanText));
    m_pLargePlanAction->setObjectName(QString::fromLatin1(kLargePlanObjectName));
    m_pLargePlanAction->setCheckable(true);
    connect(m_pLargePlanAction, &QAction::toggled, m_pViewport,
            &roamhost::ViewportWidget::SetPlanViewLarge);
    // Filled with the road project's surfaces when one is shown.
    m_pTerrainMenu = m_pViewMenu->addMenu(tr(kTerrainMenuText));
    m_pTerrainMenu->setObjectName(QString::fromLatin1(kTerrainMenuObjectName));
    m_pTerrainMenu->setEnabled(false);
    m_pLookAction = m_pViewMenu->addAction(tr(kLookText));
    m_pLookAction->setObjectName(QString::fromLatin1(kLookObjectName));
    m_pLookAction->setCheckable(true);
    // L in the view switches it too.
    connect(m_pLookAction, &QAction::toggled, m_pViewport,
            &roamhost::ViewportWidget::SetLeftDragLooks);
    connect(m_pViewport, &roamhost::ViewportWidget::LeftDragLooksChanged, m_pLookAction,
            &QAction::setChecked);
    m_pExport->AddViewActionsTo(m_pViewMenu);
    QAction *pFollow = m_pViewMenu->addAction(tr(kFollowText), this, &HostWindow::ApplyCamera);
    // Home only in the 3D view: on the timeline it goes to the first keyframe.
    pFollow->setShortcut(QKeySequence(Qt::Key_Home));
    // The inspector's dock adds its own toggle here once it exists.
    pFollow->setShortcutContext(Qt::WidgetShortcut);
    m_pViewport->addAction(pFollow);
}

void HostWindow::CreateStatusBar()
{
    m_pTimeLabel = new QLabel(this);
    m_pTimeLabel->setObjectName(QString::fromLatin1(kTimeLabelObjectName));
    m_pUnreachableLabel = new QLabel(this);
    m_pUnreachableLabel->setObjectName(QString::fromLatin1(kUnreachableObjectName));
    m_pUnreachableLabel->hide();
    m_pRoadLabel = new QLabel(this);
    m_pRoadLabel->setObjectName(QString::fromLatin1(kRoadLabelObjectName));
    m_pRoadLabel->hide();
    statusBar()->addPermanentWidget(m_pRoadLabel);
    m_pSpeedLabel = new QLabel(this);
    m_pSpeedLabel->setObjectName(QString::fromLatin1(kSpeedLabelObjectName));
    m_pSpeedLabel->hide();
    statusBar()->addPermanentWidget(m_pUnreachableLabel);
    statusBar()->addPermanentWidget(m_pSpeedLabel);
    statusBar()->addPermanentWidget(m_pTimeLabel);
    // Stays for the whole session: every picture of the view is the painter's.
    if (m_pViewport->Renderer() == roamhost::RendererKind::Painter
        && !roamhost::RendererNote().isEmpty()) {
        auto *pRenderer = new QLabel(roamhost::RendererNote(), this);
        pRenderer->setObjectName(QString::fromLatin1(kRendererLabelObjectName));
        QString reason;
        roamhost::OpenGLAvailable(&reason);
        pRenderer->setToolTip(reason);
        statusBar()->addPermanentWidget(pRenderer);
    }
}

// Only what this program saved reaches Qt: a settings file is outside input, and Qt's readers
// of geometry and dock state trust their bytes.
void HostWindow::RestoreLayout()
{
    const QString key = QLatin1String(roamhost::settings::kWindowGeometry);
    if (!m_settings.contains(key))
        return;
    const std::optional<QByteArray> geometry = roamhost::layout::Unwrap(
        roamhost::layout::Kind::Geometry, m_settings.value(key).toByteArray());
    if (geometry && restoreGeometry(*geometry))
        return;
    resize(kWidth, kHeight);
    m_settings.remove(key);
    ReportLayoutDropped();
    // The dock layout is restored once the roam panel dock exists (restoreState matches by name).
}

void HostWindow::RestoreDockState()
{
    const QString key = QLatin1String(roamhost::settings::kWindowState);
    if (!m_settings.contains(key))
        return;
    const std::optional<QByteArray> state = roamhost::layout::Unwrap(
        roamhost::layout::Kind::State, m_settings.value(key).toByteArray());
    const QByteArray defaults = saveState();
    if (state && restoreState(*state))
        return;
    // Refused half way, Qt may have moved some docks.
    restoreState(defaults);
    m_settings.remove(key);
    ReportLayoutDropped();
}

void HostWindow::ReportLayoutDropped()
{
    if (m_layoutDropped)
        return;
    m_layoutDropped = true;
    roamhost::StatusLine::Show(
        statusBar(), tr("The saved window layout did not check out: the default layout is used."));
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

// The panel reads the store only when it is built: a new document needs a new panel.
void HostWindow::ReloadRoamPanel()
{
    pelta::IDockManager *pDockManager = m_uiManager.GetDockManager();
    int height = kRoamPanelHeight;
    if (auto *pDock = dynamic_cast<QDockWidget *>(pDockManager->FindDock(kRoamPanelDockId))) {
        height = pDock->height();
        delete pDock;
    }
    m_pAttachedPanel = nullptr;
    ShowRoamPanel();
    // The new dock takes the old one's place and height.
    if (auto *pDock = findChild<QDockWidget *>(QString::fromLatin1(kRoamPanelDockName))) {
        PlaceCaptionDockOver(pDock);
        resizeDocks({pDock}, {height}, Qt::Vertical);
    }
}

// Undo and Redo of the panel's edits; each panel has its own stack.
void HostWindow::UpdateEditMenu()
{
    qDeleteAll(m_pEditMenu->actions());
    QUndoStack *pStack = quilo::RoamWidgetUtils::GetUndoStack();
    m_pEditMenu->menuAction()->setVisible(pStack != nullptr);
    if (!pStack)
        return;
    QAction *pUndo = pStack->createUndoAction(m_pEditMenu, tr(kUndoText));
    pUndo->setShortcut(QKeySequence::Undo);
    QAction *pRedo = pStack->createRedoAction(m_pEditMenu, tr(kRedoText));
    pRedo->setShortcut(QKeySequence::Redo);
    m_pEditMenu->addActions({pUndo, pRedo});
}

bool HostWindow::OpenFile(const QString &path)
{
    return m_pFiles->OpenFile(path);
}

bool HostWindow::SaveFile()
{
    return m_pFiles->SaveFile();
}

bool HostWindow::SaveFileAs(const QString &path)
{
    return m_pFiles->SaveFileAs(path);
}

roamhost::ExportResult HostWindow::ExportFlyThrough(const roamhost::ExportSettings &settings,
                                                    const roamhost::ExportProgress &progress,
                                                    bool withVideo)
{
    return m_pExport->ExportFlyThrough(settings, progress, withVideo);
}

void HostWindow::UpdateTitle()
{
    setWindowTitle(QStringLiteral("%1[*] - %2")
                       .arg(m_schemeDocument.DisplayName(), QLatin1String(kApplicationTitle)));
    setWindowModified(m_schemeDocument.IsModified());
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    if (!m_pFiles->MaySaveChanges()) {
        event->ignore();
        return;
    }
    Stop();
    // Saved or discarded: nothing left to recover.
    m_pAutosave->RemoveCopy();
    m_settings.setValue(QLatin1String(roamhost::settings::kWindowGeometry),
                        roamhost::layout::Wrap(roamhost::layout::Kind::Geometry, saveGeometry()));
    m_settings.setValue(QLatin1String(roamhost::settings::kWindowState),
                        roamhost::layout::Wrap(roamhost::layout::Kind::State, saveState()));
    event->accept();
}

namespace {
QString TimeText(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
} // namespace

void HostWindow::OfferRecoveries()
{
    std::vector<roamhost::Recovery> found =
        roamhost::Autosave::FindRecoveries(m_schemeDocument.FilePath());
    if (m_schemeDocument.HasFile()) {
        const std::vector<roamhost::Recovery> untitled =
            roamhost::Autosave::FindRecoveries(QString());
        found.insert(found.end(), untitled.begin(), untitled.end());
    }
    bool recovered = false;
    for (const roamhost::Recovery &recovery : found) {
        // One document takes one copy: the others wait for a later start.
        if (recovered) {
            m_pAutosave->Keep(recovery.path);
            continue;
        }
        const QString file = QDir::toNativeSeparators(recovery.userFile);
        QMessageBox box(
            QMessageBox::Question, QString::fromLatin1(kApplicationTitle),
            recovery.userFile.isEmpty()
                ? tr("Unsaved changes to an untitled document were kept when "
                     "RoamHost last ended.")
                : tr("Unsaved changes to %1 were kept when RoamHost last ended.").arg(file),
            QMessageBox::NoButton, this);
        box.setObjectName(QStringLiteral("recoveryBox"));
        box.setTextFormat(Qt::PlainText);
        QString times = tr("The recovery copy was written %1.").arg(TimeText(recovery.written));
        if (!recovery.userFile.isEmpty())
            times += QLatin1Char('\n')
                     + (recovery.fileSaved.isValid()
                            ? tr("The file was last saved %1.").arg(TimeText(recovery.fileSaved))
                            : tr("The file is missing."));
        box.setInformativeText(times + QLatin1Char('\n')
                               + tr("Recover loads the changes unsaved; Discard deletes the "
                                    "copy; Later keeps it for the next start."));
        QPushButton *pRecover = box.addButton(tr("Recover"), QMessageBox::AcceptRole);
        pRecover->setObjectName(QStringLiteral("recoverButton"));
        QPushButton *pDiscard = box.addButton(tr("Discard"), QMessageBox::DestructiveRole);
        pDiscard->setObjectName(QStringLiteral("discardButton"));
        QPushButton *pLater = box.addButton(tr("Later"), QMessageBox::RejectRole);
        pLater->setObjectName(QStringLiteral("laterButton"));
        box.setDefaultButton(pRecover);
        box.setEscapeButton(pLater);
        box.exec();
        if (box.clickedButton() == pRecover) {
            recovered = Recover(recovery);
            if (!recovered)
                m_pAutosave->Keep(recovery.path);
        } else if (box.clickedButton() == pDiscard) {
            QFile::remove(recovery.path);
        } else {
            m_pAutosave->Keep(recovery.path);
        }
    }
}

bool HostWindow::Recover(const roamhost::Recovery &recovery)
{
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    if (!pStore)
        return false;
    {
        // A trial read: a copy that does not load leaves the document as it is.
        quilo::CRoamSchemeManager probe;
        probe.SetFilePath(recovery.path);
        if (!probe.Load()) {
            roamhost::StatusLine::Show(
                statusBar(),
                tr("The recovery copy %1 could not be read: %2")
                    .arg(QDir::toNativeSeparators(recovery.path), probe.GetLastFailureReason()));
            return false;
        }
    }
    Stop();
    if (recovery.userFile.isEmpty() && m_schemeDocument.HasFile())
        m_schemeDocument.New();
    pStore->SetFilePath(recovery.path);
    pStore->Load();
    // The panel reads the store when it is built: from the copy, too.
    ReloadRoamPanel();
    pStore->SetFilePath(m_schemeDocument.FilePath());
    pStore->SetDocumentMember(QLatin1String(roamhost::Autosave::kRecoveryOfMember),
                              QJsonValue(QJsonValue::Undefined));
    pStore->SetDocumentMember(QLatin1String(roamhost::Autosave::kWrittenMember),
                              QJsonValue(QJsonValue::Undefined));
    m_pAutosave->Adopt(recovery.path);
    m_schemeDocument.MarkModified();
    WatchStore();
    OnSchemesChanged();
    roamhost::StatusLine::Show(statusBar(),
                               tr("Recovered the unsaved changes written %1: save to keep them.")
                                   .arg(TimeText(recovery.written)));
    return true;
}

QString HostWindow::RoadFileOf(const QString &schemeFile) const
{
    if (schemeFile.isEmpty())
        return QString();
    const QFileInfo scheme(schemeFile);
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    const QJsonValue member =
        pStore ? pStore->GetDocumentMember(QLatin1String(kRoadMember)) : QJsonValue();
    if (member.isString() && !member.toString().isEmpty())
        return QDir::cleanPath(scheme.absoluteDir().absoluteFilePath(member.toString()));
    return scene::RoadFileFor(scheme.absoluteFilePath());
}

void HostWindow::LoadRoadFor(const QString &schemeFile)
{
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    m_roadRecorded = pStore && pStore->GetDocumentMember(QLatin1String(kRoadMember)).isString();
    const QString roadFile = RoadFileOf(schemeFile);
    scene::RoadProject project;
    QString problem;
    if (roadFile.isEmpty() || (!m_roadRecorded && !QFileInfo::exists(roadFile))) {
        // No road by the name rule: bare ground, no fault in the window; a request for a
        // road says why there is none.
        m_roadProject = scene::RoadProject();
        ShowRoad(QString(), QString());
        if (!roadFile.isEmpty())
            m_pDriveThrough->SetRoadProblem(
                tr(kRoadMissingMessage).arg(QDir::toNativeSeparators(roadFile)));
        return;
    }
    if (!scene::LoadRoadProject(roadFile, project, &problem)) {
        m_roadProject = scene::RoadProject();
        ShowRoad(roadFile, problem);
        ShowRoadProblem(problem);
        return;
    }
    m_roadProject = std::move(project);
    ShowRoad(roadFile, QString());
}

bool HostWindow::AttachRoadProject(const QString &path, QString *pProblem, bool quiet)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    scene::RoadProject project;
    QString problem;
    if (!scene::LoadRoadProject(file, project, &problem)) {
        if (pProblem)
            *pProblem = problem;
        if (!quiet)
            ShowRoadProblem(problem);
        return false;
    }
    m_roadProject = std::move(project);
    m_roadRecorded = true;
    ShowRoad(file, QString());
    // The scheme file now names it: a change to save.
    if (m_schemeDocument.HasFile())
        RecordRoadFor(m_schemeDocument.FilePath(), false);
    m_schemeDocument.Refresh();
    // What the import left out or tolerated is for a person to see; --road-info lists it.
    int skipped = 0;
    for (int count : m_roadProject.report.skipped)
        skipped += count;
    QString message = tr("Road project %1 attached").arg(QDir::toNativeSeparators(file));
    if (!m_roadProject.report.warnings.isEmpty() || skipped > 0)
        message += QStringLiteral("  ")
                   + tr("(%n warning(s)", nullptr, m_roadProject.report.warnings.size())
                   + QStringLiteral(", ") + tr("%n element(s) skipped)", nullptr, skipped);
    roamhost::StatusLine::Show(statusBar(), message, kMessageTimeout);
    return true;
}

void HostWindow::AttachRoadDialog()
{
    const QString start = m_roadFile.isEmpty() ? QFileInfo(m_schemeDocument.FilePath()).path()
                                               : QFileInfo(m_roadFile).path();
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Attach Road Project"), start, tr(kRoadFileFilter));
    if (!path.isEmpty())
        AttachRoadProject(path);
}

void HostWindow::RecordRoadFor(const QString &schemeFile, bool savingAs)
{
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    if (!pStore || m_roadFile.isEmpty() || schemeFile.isEmpty())
        return;
    const QString absoluteScheme = QFileInfo(schemeFile).absoluteFilePath();
    // A file the name rule finds keeps working without a member, as before.
    if (!m_roadRecorded
        && (!savingAs || scene::RoadFileFor(absoluteScheme) == QDir::cleanPath(m_roadFile)))
        return;
    const QString relative = QFileInfo(absoluteScheme).absoluteDir().relativeFilePath(m_roadFile);
    if (pStore->GetDocumentMember(QLatin1String(kRoadMember)).toString() != relative)
        pStore->SetDocumentMember(QLatin1String(kRoadMember), relative);
    m_roadRecorded = true;
}

void HostWindow::ShowRoad(const QString &file, const QString &problem)
{
    m_roadFile = file;
    m_roadProblem = problem;
    m_pRoadLabel->setText(tr(kRoadMissingText));
    m_pRoadLabel->setToolTip(problem);
    m_pRoadLabel->setVisible(!problem.isEmpty());
    if (!problem.isEmpty())
        roamhost::StatusLine::Show(statusBar(), tr(kRoadFailedMessage).arg(problem));
    m_pViewport->SetScene(
        std::make_shared<roamhost::SceneGeometry>(roamhost::BuildSceneGeometry(m_roadProject)));
    m_pInspector->SetRoadProject(&m_roadProject);
    m_pDriveThrough->SetRoadProject(&m_roadProject);
    m_pDriveThrough->SetRoadProblem(problem);
    m_pSight->SetRoadProject(m_roadProject);
    m_pSightView->Refresh();
    UpdateTerrainMenu();
    // Without a fly-through to show, the view looks at the road, wherever on the map it is.
    if (CurrentKeyframes().empty() && !m_roadProject.roads.empty()) {
        const scene::Road &road = m_roadProject.roads.front();
        const double ahead = std::min(kRoadViewAhead, scene::Length(road));
        const QPointF start = scene::PointAt(road, 0.0);
        const QPointF tangent = scene::TangentAt(road, 0.0);
        const QPointF target = scene::PointAt(road, ahead);
        const QPointF eye = start - kRoadViewBack * tangent;
        const double z = scene::ElevationAt(road, 0.0);
        m_pViewport->SetCamera({{eye.x(), eye.y(), z + kRoadViewUp},
                                {target.x(), target.y(), scene::ElevationAt(road, ahead)},
                                {0.0, 0.0, 1.0}});
    }
}

// One entry per surface of the road project and the level ground; the checked one is shown
// and driven on.
void HostWindow::UpdateTerrainMenu()
{
    m_pTerrainMenu->clear();
    auto *pGroup = new QActionGroup(m_pTerrainMenu);
    const auto add = [&](const QString &text, int surface) {
        QAction *pAction = m_pTerrainMenu->addAction(text);
        pAction->setCheckable(true);
        pAction->setChecked(surface == m_roadProject.terrain);
        pAction->setActionGroup(pGroup);
        connect(pAction, &QAction::triggered, this, [this, surface] {
            m_roadProject.terrain = surface;
            if (const scene::Terrain *pTerrain = scene::ActiveTerrain(m_roadProject))
                m_roadProject.terrainElevation = pTerrain->MinElevation();
            m_pViewport->SetScene(std::make_shared<roamhost::SceneGeometry>(
                roamhost::BuildSceneGeometry(m_roadProject)));
            // Another ground hides other stretches.
            m_pSight->SetRoadProject(m_roadProject);
            m_pSightView->Refresh();
        });
    };
    for (size_t i = 0; i < m_roadProject.surfaces.size(); ++i)
        add(m_roadProject.surfaces[i].Name(), static_cast<int>(i));
    add(tr(kLevelGroundText), -1);
    m_pTerrainMenu->setEnabled(!m_roadProject.surfaces.empty());
}

// A box that says why, left open without stopping the program (a start-up or a script may
// be waiting); the status bar goes on saying the road is missing.
void HostWindow::ShowRoadProblem(const QString &problem)
{
    auto *pBox = new QMessageBox(QMessageBox::Warning, QString::fromLatin1(kApplicationTitle),
                                 tr("The road project could not be read."), QMessageBox::Ok, this);
    pBox->setObjectName(QString::fromLatin1(kRoadBoxObjectName));
    pBox->setAttribute(Qt::WA_DeleteOnClose);
    pBox->setTextFormat(Qt::PlainText);
    pBox->setInformativeText(problem);
    pBox->open();
}

void HostWindow::Play()
{
    const double end = roamhost::LastKeyframeTime(CurrentKeyframes());
    if (!(end > 0)) {
        statusBar()->showMessage(tr(kNothingToPlay), kMessageTimeout);
        return;
    }
    m_clock.Play(m_currentTime, end);
}

void HostWindow::Pause()
{
    m_clock.Pause();
}

void HostWindow::Stop()
{
    if (m_clock.GetState() == roamhost::PlaybackClock::State::Stopped && m_currentTime == 0.0)
        return;
    m_clock.Stop();
}

void HostWindow::OnClockTime(double time)
{
    // A storyboard plays through the clock without moving the panel's time.
    if (m_pStoryboard->ShowTime(time))
        return;
    SetCurrentTime(time);
}

void HostWindow::OnClockState(roamhost::PlaybackClock::State state)
{
    // Paused counts as stopped for the editor: the user may scrub and edit, and Play resumes.
    quilo::RoamWidgetUtils::SetPlaying(state == roamhost::PlaybackClock::State::Playing);
    WatchStore();
    m_pInspector->Refresh(); // read-only while playing
}

void HostWindow::SetCurrentTime(double time)
{
    quilo::RoamWidgetUtils::SetTimeAndUpdate(time, true);
    // The panel reports the time it was given; without a panel, the view follows all the same.
    if (m_currentTime != time)
        OnPanelTime(time);
}

void HostWindow::OnPanelTime(double time)
{
    m_currentTime = time;
    UpdateTimeLabel();
    m_pCaptionEditor->SetCurrentTime(time);
    ApplyCamera();
    m_pSightView->ShowTime(time);
}

void HostWindow::OnCurrentSchemeChanged(const QString &name)
{
    if (name == m_currentScheme)
        return;
    m_currentScheme = name;
    OnSchemesChanged();
}

// "主线漫游  12.80 s": which fly-through the view shows, and where in it.
void HostWindow::UpdateTimeLabel()
{
    const QString time = tr("%1 s").arg(m_currentTime, 0, 'f', 2);
    m_pTimeLabel->setText(
        m_currentScheme.isEmpty() ? time : m_currentScheme + QStringLiteral("  ") + time);
}

bool HostWindow::SetCurrentSchemeName(const QString &name)
{
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    if (!pStore || !pStore->Item(name))
        return false;
    // The panel picks it too, so that its highlighted row is the scheme the view shows.
    quilo::RoamWidgetUtils::SetCurrentSchemeName(name);
    OnCurrentSchemeChanged(name);
    return true;
}

sight::SightProfiles *HostWindow::SightProfiles() const
{
    return m_pSight->Profiles();
}

roamhost::Keyframes HostWindow::CurrentKeyframes() const
{
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    if (!pStore || m_currentScheme.isEmpty())
        return {};
    const std::shared_ptr<quilo::CRoamScheme> pScheme = pStore->Item(m_currentScheme);
    return pScheme ? pScheme->GetSchemeData() : roamhost::Keyframes();
}

roamhost::KeyframeAttributeMap HostWindow::CurrentAttributes() const
{
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    if (!pStore || m_currentScheme.isEmpty())
        return {};
    const std::shared_ptr<quilo::CRoamScheme> pScheme = pStore->Item(m_currentScheme);
    return pScheme ? pScheme->GetKeyframeAttributeMap() : roamhost::KeyframeAttributeMap();
}

roamhost::CameraInterpolation HostWindow::Interpolation() const
{
    return m_pLinearAction->isChecked() ? roamhost::CameraInterpolation::Linear
                                        : roamhost::CameraInterpolation::Smooth;
}

// Edits in the panel reach the store directly; the store says when. During playback they wait
// for the clock to stop.
void HostWindow::WatchStore()
{
    if (m_clock.IsRunning()) {
        // The played scheme deleted: its end time means nothing any more.
        quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
        if (pStore && pStore->Item(m_currentScheme))
            return;
        m_clock.Stop();
    }
    m_schemeDocument.Refresh();
    if (!m_pStoreWatch->IsModified())
        return;
    m_pStoreWatch->MarkClean();
    m_currentScheme = m_panelLink.CurrentSchemeName();
    OnSchemesChanged();
}

void HostWindow::OnSchemesChanged()
{
    std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
    if (quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance())
        pStore->Items(schemes);
    // A scheme deleted under the view gives way to the first.
    const bool held = std::any_of(schemes.begin(), schemes.end(), [this](const auto &pScheme) {
        return pScheme && pScheme->GetName() == m_currentScheme;
    });
    if (!held)
        m_currentScheme =
            !schemes.empty() && schemes.front() ? schemes.front()->GetName() : QString();

    std::vector<roamhost::PlanPath> paths;
    int unreachable = 0;
    const double latestEditableTime = quilo::RoamWidgetUtils::GetLatestTime();
    for (const auto &pScheme : schemes) {
        if (!pScheme)
            continue;
        const roamhost::Keyframes &keyframes = pScheme->GetSchemeData();
        for (auto it = keyframes.upper_bound(latestEditableTime); it != keyframes.end(); ++it)
            ++unreachable;
        roamhost::PlanPath path;
        path.current = pScheme->GetName() == m_currentScheme;
        path.scheme = pScheme->GetName();
        if (keyframes.size() <= roamhost::PlanView::kMaxHandles) {
            path.keyframes.reserve(keyframes.size());
            for (const auto &[time, camera] : keyframes)
                path.keyframes.push_back(
                    {time, {camera.eye.x, camera.eye.y}, {camera.target.x, camera.target.y}});
        }
        for (const roamhost::Vec3 &eye : roamhost::SampleEyePath(
                 keyframes, pScheme->GetKeyframeAttributeMap(), Interpolation(), kPlanPathPoints))
            path.points.emplace_back(eye.x, eye.y);
        paths.push_back(std::move(path));
    }
    m_pViewport->GetPlanView()->SetPaths(paths);
    m_pUnreachableLabel->setText(
        tr("%n keyframe(s) beyond 86,399.99 s, out of the editor's reach", nullptr, unreachable));
    m_pUnreachableLabel->setVisible(unreachable > 0);
    UpdateTimeLabel();
    m_pInspector->Refresh();
    m_pCaptionEditor->SetScheme(m_currentScheme, roamhost::LastKeyframeTime(CurrentKeyframes()));
    ApplyCamera();
    m_pSightView->Refresh();
}

// The view shows the fly-through's camera at the current time; without keyframes it stays.
// A time within half a millisecond of a keyframe (a click on its marker gives back its time
// only to that) shows that keyframe's camera exactly.
void HostWindow::ApplyCamera()
{
    UpdateInspector();
    // The scheme held while its keyframes are read; a frame copies none.
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    const std::shared_ptr<quilo::CRoamScheme> pScheme =
        pStore && !m_currentScheme.isEmpty() ? pStore->Item(m_currentScheme) : nullptr;
    if (!pScheme)
        return;
    const roamhost::Keyframes &keyframes = pScheme->GetSchemeData();
    const roamhost::KeyframeAttributeMap &attributes = pScheme->GetKeyframeAttributeMap();
    if (keyframes.empty())
        ShowSpeed(std::nullopt);
    else
        ShowSpeed(roamhost::EyeSpeedAt(keyframes, attributes, m_currentTime, Interpolation()));
    const auto near = keyframes.lower_bound(m_currentTime - kKeyframeSnap);
    if (near != keyframes.end() && near->first <= m_currentTime + kKeyframeSnap) {
        ShowCamera({near->second, roamhost::AttributesAt(attributes, near->first).fieldOfView});
        return;
    }
    const auto camera = roamhost::CameraAt(keyframes, attributes, m_currentTime, Interpolation());
    if (camera)
        ShowCamera(*camera);
}

// The view and its chainage follow the fly-through's camera.
void HostWindow::ShowCamera(const roamhost::PathCamera &camera)
{
    m_pViewport->SetFieldOfView(camera.fieldOfView);
    m_pViewport->SetCamera(camera.camera);
    m_pDriveThrough->ShowCamera(camera.camera);
    m_pExport->ShowCamera(camera.camera);
}

// The speed of the fly-through at the current time, in the view and the status bar; nothing
// while the view is off the fly-through.
void HostWindow::ShowSpeed(std::optional<double> metresPerSecond)
{
    m_currentSpeed = metresPerSecond.value_or(0.0);
    if (!metresPerSecond) {
        m_pSpeedOverlay->Clear();
        m_pSpeedLabel->hide();
        return;
    }
    m_pSpeedOverlay->SetSpeed(*metresPerSecond);
    m_pSpeedLabel->setText(m_pSpeedOverlay->Text());
    m_pSpeedLabel->show();
}

void HostWindow::CreateInspector()
{
    auto *pDock = new QDockWidget(tr(kInspectorTitle), this);
    pDock->setObjectName(QString::fromLatin1(kInspectorDockName));
    m_pInspector = new roamhost::KeyframeInspector(m_pKeyframeEdits, pDock);
    m_pInspector->SetEmptyText(tr(kNoKeyframeText));
    pDock->setWidget(m_pInspector);
    addDockWidget(Qt::RightDockWidgetArea, pDock);
    m_pViewMenu->insertAction(m_pLinearAction, pDock->toggleViewAction());
    // The storyboard shares the right side with the inspector, which shows first.
    addDockWidget(Qt::RightDockWidgetArea, m_pStoryboard->Dock());
    tabifyDockWidget(pDock, m_pStoryboard->Dock());
    pDock->raise();
    m_pViewMenu->insertAction(m_pLinearAction, m_pStoryboard->Dock()->toggleViewAction());
    // A typed time moves the keyframe: the time follows it, so that it stays in view.
    connect(m_pInspector, &roamhost::KeyframeInspector::KeyframeTimeChanged, this,
            [this](const QString &, double, double toTime) { SetCurrentTime(toTime); });
}

// The current scheme's captions, docked at the bottom beside the panel until the user moves
// them; hidden at first. Adding one at the current time shows them.
void HostWindow::CreateCaptionDock(QMenu *pRoamMenu)
{
    auto *pDock = new QDockWidget(tr(kCaptionsTitle), this);
    pDock->setObjectName(QString::fromLatin1(kCaptionsDockName));
    m_pCaptionEditor = new roamhost::CaptionEditor(m_pCaptions, pDock);
    pDock->setWidget(m_pCaptionEditor);
    addDockWidget(Qt::BottomDockWidgetArea, pDock);
    pDock->hide();
    m_pViewMenu->insertAction(m_pLinearAction, pDock->toggleViewAction());
    QAction *pAddAtTime = m_pCaptionEditor->AddAtCurrentTimeAction();
    pRoamMenu->addSeparator();
    pRoamMenu->addAction(pAddAtTime);
    connect(pAddAtTime, &QAction::triggered, pDock, [pDock] {
        pDock->show();
        pDock->raise();
    });
    connect(m_pCaptionEditor, &roamhost::CaptionEditor::TimeRequested, this, [this](double time) {
        if (!quilo::RoamWidgetUtils::IsPlaying())
            SetCurrentTime(time);
    });
    // Until the next message: the file's captions are fewer than it holds.
    // A new document's captions are gone with its schemes, and it is still unmodified.
    connect(&m_schemeDocument, &roamhost::SchemeDocument::SchemesCleared, m_pCaptions,
            &roamhost::SchemeCaptions::Sync);
    connect(m_pCaptions, &roamhost::SchemeCaptions::ReadProblems, this,
            [this](const QStringList &problems) {
                QString message = problems.first();
                if (problems.size() > 1)
                    message += QStringLiteral(" ")
                               + tr("(and %n more)", nullptr, int(problems.size()) - 1);
                statusBar()->showMessage(message);
            });
}

// The captions' strip belongs with the timeline: right over the panel, as wide, unless the
// user put the dock elsewhere.
void HostWindow::PlaceCaptionDockOver(QDockWidget *pPanelDock)
{
    auto *pCaptions = findChild<QDockWidget *>(QString::fromLatin1(kCaptionsDockName));
    if (!pCaptions || pCaptions->isFloating()
        || dockWidgetArea(pCaptions) != Qt::BottomDockWidgetArea
        || dockWidgetArea(pPanelDock) != Qt::BottomDockWidgetArea)
        return;
    const bool visible = pCaptions->isVisible();
    splitDockWidget(pCaptions, pPanelDock, Qt::Vertical);
    pCaptions->setVisible(visible);
}

// The inspector shows the keyframes selected in the panel; with none selected, the current
// scheme's keyframe at the current time (as the view snaps to it).
void HostWindow::UpdateInspector()
{
    std::vector<roamhost::KeyframeRef> keyframes;
    for (const auto &[scheme, times] : quilo::RoamWidgetUtils::GetSelectedKeyframes()) {
        for (double time : times)
            keyframes.push_back({scheme, time});
    }
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    const std::shared_ptr<quilo::CRoamScheme> pScheme =
        pStore && !m_currentScheme.isEmpty() ? pStore->Item(m_currentScheme) : nullptr;
    if (keyframes.empty() && pScheme) {
        const roamhost::Keyframes &data = pScheme->GetSchemeData();
        const auto near = data.lower_bound(m_currentTime - kKeyframeSnap);
        if (near != data.end() && near->first <= m_currentTime + kKeyframeSnap)
            keyframes.push_back({m_currentScheme, near->first});
    }
    m_pInspector->SetKeyframes(keyframes);
}

void HostWindow::ApplySpeedStrip()
{
    quilo::RoamWidgetUtils::SetSpeedStripShown(m_pSpeedStripAction->isChecked());
}
