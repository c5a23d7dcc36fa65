// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Document/SchemeDocument.h"
#include "Export/FrameExport.h"
#include "Path/CameraPath.h"
#include "Playback/PlaybackClock.h"
#include "RoamPanelLink.h"
#include "Scene/RoadModel.h"
#include "Settings/SettingsFile.h"
#include "View/SceneGeometry.h"

#include <pelta/FileDocument.h>
#include <pelta/MainWindowUiManager.h>
#include <pelta/UiDocument.h>

#include <QMainWindow>
#include <QPointer>
#include <QSettings>

#include <memory>
#include <optional>

class QAction;
class QDockWidget;
class QLabel;
class QMenu;

namespace drive {
class DriveThroughActions;
}

namespace sight {
class SightActions;
class SightProfiles;
class SightViewActions;
} // namespace sight

namespace roamhost {
class Autosave;
struct Recovery;
class CaptionEditor;
class ExportActions;
class FileActions;
class KeyframeEdits;
class KeyframeInspector;
class PlanEditing;
class SchemeCaptions;
class SpeedOverlay;
class StoreChanges;
class StoryboardActions;
class ViewportWidget;
} // namespace roamhost

// The host's main window: registered as the platform's UI manager while it lives, the 3D view
// in the middle and the roam panel docked at the bottom. It wires the parts together: the
// scheme document, the road scene, the view, the playback clock and the export.
// Debug warnings (a scheme file that cannot be loaded, say) show in its status bar.
class HostWindow : public QMainWindow
{
    Q_OBJECT

public:
    // schemeFile is where the store reads and writes the schemes; the store already holds
    // what it read from there. The road project is looked for beside it.
    explicit HostWindow(const QString &schemeFile, QWidget *parent = nullptr);
    ~HostWindow() override;

    bool ShowRoamPanel();

    // A menu of its own for a feature of the host (the drive-through generator, say), placed
    // before the View menu.
    QMenu *AddMenu(const QString &title);

    // Files. OpenFile shows the reason in a message box when the file cannot be read.
    bool OpenFile(const QString &path);
    bool SaveFile();
    bool SaveFileAs(const QString &path);
    roamhost::SchemeDocument &Document() { return m_schemeDocument; }
    // The File commands (New, Open, Open Recent, Save, Save As).
    roamhost::FileActions *Files() const { return m_pFiles; }
    // The recovery copies of unsaved changes; off until RoamHost gives it an interval.
    roamhost::Autosave *Autosaver() const { return m_pAutosave; }
    // Offers each recovery copy of the document's file (and of untitled documents) newer than
    // the file in a box: Recover, Discard or Later.
    void OfferRecoveries();
    // Loads the copy's schemes as unsaved changes of the document (of a new untitled one when
    // the copy is of one); false, changing nothing, when the copy does not load.
    bool Recover(const roamhost::Recovery &recovery);

    // The road project shown: a road project JSON or a LandXML file. Attaching one records it
    // in the scheme file (saved with it, relative to it); a file that cannot be read leaves
    // the road as it was and says why in a box (unless quiet) and in *pProblem.
    bool AttachRoadProject(const QString &path, QString *pProblem = nullptr, bool quiet = false);
    const scene::RoadProject &RoadProject() const { return m_roadProject; }
    // The file the road came from, empty when there is none; why the last one failed.
    QString RoadFile() const { return m_roadFile; }
    QString RoadProblem() const { return m_roadProblem; }
    // The scheme file's member naming its road project.
    static constexpr char kRoadMember[] = "roadProject";

    // The current time of the fly-through, as the panel shows it; setting it moves the view.
    void SetCurrentTime(double time);
    double CurrentTime() const { return m_currentTime; }
    QString CurrentSchemeName() const { return m_currentScheme; }
    // Flies another scheme in the view (until the panel makes another current); false when
    // the store holds no scheme of that name.
    bool SetCurrentSchemeName(const QString &name);
    roamhost::Keyframes CurrentKeyframes() const;
    // The current scheme's keyframe attributes (field of view, interpolation, ease).
    roamhost::KeyframeAttributeMap CurrentAttributes() const;
    // The eye's speed at the current time, metres per second.
    double CurrentSpeed() const { return m_currentSpeed; }
    roamhost::CameraInterpolation Interpolation() const;

    // True while the panel broadcasts its events to the host and lets keyframes be edited.
    bool IsKeyframeEditing() const { return m_panelLink.IsEditing(); }

    roamhost::ViewportWidget *Viewport() const { return m_pViewport; }
    // The host's keyframe edits (plan view, inspector), steps on the panel's undo stack.
    roamhost::KeyframeEdits *KeyframeEdits() const { return m_pKeyframeEdits; }
    roamhost::KeyframeInspector *Inspector() const { return m_pInspector; }
    roamhost::PlaybackClock &Clock() { return m_clock; }
    // The drive-through commands (Roam menu) and the chainage shown in the view.
    drive::DriveThroughActions *DriveThrough() const { return m_pDriveThrough; }

    // The schemes' captions, kept in the scheme file, and their editor (the Captions dock).
    roamhost::SchemeCaptions *Captions() const { return m_pCaptions; }
    roamhost::CaptionEditor *CaptionEditor() const { return m_pCaptionEditor; }
    // The Roam menu, for the features that add to it.
    QMenu *RoamMenu() const { return m_pRoamMenu; }
    // The sight distance of the schemes over the road shown (Roam > Save Sight Report…).
    sight::SightActions *Sight() const { return m_pSight; }
    sight::SightProfiles *SightProfiles() const;
    // What shows the sight distance: the dock, the timeline's strip, the view's sight line
    // and Roam > Next/Previous Sight Deficiency.
    sight::SightViewActions *SightView() const { return m_pSightView; }

    // The export commands (File menu).
    roamhost::ExportActions *Export() const { return m_pExport; }
    // The storyboard: its dock, Play Storyboard (Roam menu), Export Storyboard… (File menu).
    roamhost::StoryboardActions *Storyboard() const { return m_pStoryboard; }
    // The view back on the current scheme's camera at the current time.
    void ApplyCamera();
    // Renders the current scheme over the settings' range into numbered frames, and an MP4
    // when ffmpeg is installed and withVideo is set; see ExportActions.
    roamhost::ExportResult ExportFlyThrough(const roamhost::ExportSettings &settings,
                                            const roamhost::ExportProgress &progress,
                                            bool withVideo = true);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateMenus();
    void CreateStatusBar();
    void RestoreLayout();
    void RestoreDockState();
    // One status line, once, for a saved layout that did not check out.
    void ReportLayoutDropped();
    void SetRoamPanelShown(bool shown);
    void SyncRoamPanelAction();
    void ReloadRoamPanel();
    void UpdateEditMenu();

    void UpdateTitle();
    void LoadRoadFor(const QString &schemeFile);
    // The road project the scheme file names, else the one the name rule finds (may not exist).
    QString RoadFileOf(const QString &schemeFile) const;
    void ShowRoad(const QString &file, const QString &problem);
    void ShowRoadProblem(const QString &problem);
    // Writes the road reference for a save to schemeFile, when the file needs it.
    void RecordRoadFor(const QString &schemeFile, bool savingAs);
    void AttachRoadDialog();
    void UpdateTerrainMenu();

    void Play();
    void Pause();
    void Stop();
    void OnClockTime(double time);
    void OnClockState(roamhost::PlaybackClock::State state);

    void OnPanelTime(double time);
    void OnCurrentSchemeChanged(const QString &name);
    void UpdateTimeLabel();
    void WatchStore();
    void OnSchemesChanged();
    void ShowCamera(const roamhost::PathCamera &camera);
    void ShowSpeed(std::optional<double> metresPerSecond);
    void ApplySpeedStrip();
    void CreateInspector();
    void CreateCaptionDock(QMenu *pRoamMenu);
    void PlaceCaptionDockOver(QDockWidget *pPanelDock);
    void UpdateInspector();

    pelta::MainWindowUiManager m_uiManager;
    pelta::FileDocument m_document;
    pelta::UiDocument m_uiDocument;
    roamhost::SettingsFile m_settingsFile;
    QSettings &m_settings;
    roamhost::SchemeDocument m_schemeDocument;
    roamhost::PlaybackClock m_clock;
    roamhost::RoamPanelLink m_panelLink;
    std::unique_ptr<roamhost::StoreChanges> m_pStoreWatch;
    scene::RoadProject m_roadProject;
    roamhost::ViewportWidget *m_pViewport = nullptr;
    drive::DriveThroughActions *m_pDriveThrough = nullptr;
    sight::SightActions *m_pSight = nullptr;
    QMenu *m_pRoamMenu = nullptr;
    roamhost::ExportActions *m_pExport = nullptr;
    roamhost::StoryboardActions *m_pStoryboard = nullptr;
    sight::SightViewActions *m_pSightView = nullptr;
    roamhost::FileActions *m_pFiles = nullptr;
    roamhost::Autosave *m_pAutosave = nullptr;
    QPointer<QWidget> m_pAttachedPanel;
    QMenu *m_pEditMenu = nullptr;
    QMenu *m_pViewMenu = nullptr;
    QAction *m_pRoamPanelAction = nullptr;
    QAction *m_pLinearAction = nullptr;
    QAction *m_pLoopAction = nullptr;
    QAction *m_pSpeedStripAction = nullptr;
    QAction *m_pLookAction = nullptr;
    roamhost::SpeedOverlay *m_pSpeedOverlay = nullptr;
    roamhost::KeyframeEdits *m_pKeyframeEdits = nullptr;
    roamhost::PlanEditing *m_pPlanEditing = nullptr;
    roamhost::KeyframeInspector *m_pInspector = nullptr;
    roamhost::SchemeCaptions *m_pCaptions = nullptr;
    roamhost::CaptionEditor *m_pCaptionEditor = nullptr;
    QAction *m_pLargePlanAction = nullptr;
    QLabel *m_pSpeedLabel = nullptr;
    QLabel *m_pTimeLabel = nullptr;
    QLabel *m_pUnreachableLabel = nullptr;
    QLabel *m_pRoadLabel = nullptr; // says the road is missing, until one is shown
    QMenu *m_pTerrainMenu = nullptr;
    QString m_roadFile;
    QString m_roadProblem;
    bool m_roadRecorded = false; // the scheme file names its road (or is to)
    QString m_currentScheme;
    double m_currentTime = 0.0;
    double m_currentSpeed = 0.0;
    int m_warningListenerId = 0;
    bool m_roamPanelSized = false; // the dock gets its starting height once
    bool m_layoutDropped = false;
};
