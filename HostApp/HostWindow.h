#pragma once

#include "Scene/RoadModel.h"

#include <pelta/FileDocument.h>
#include <pelta/MainWindowUiManager.h>
#include <pelta/UiDocument.h>

#include <QMainWindow>

class QAction;

namespace drive {
class DriveThroughActions;
}

// The host's main window: registered as the platform's UI manager while it
// lives, a 3D view in the middle, and the roam panel docked at the bottom.
// Debug warnings (a scheme file that cannot be loaded, say) show in its status bar.
class HostWindow : public QMainWindow
{
    Q_OBJECT

public:
    // schemeFile is where the store reads and writes the schemes.
    explicit HostWindow(const QString &schemeFile, QWidget *parent = nullptr);
    ~HostWindow() override;

    bool ShowRoamPanel();

    // The road project found beside the scheme file, and the drive-through commands on it.
    const scene::RoadProject &RoadProject() const { return m_roadProject; }
    drive::DriveThroughActions *DriveThrough() const { return m_pDriveThrough; }

private:
    void CreateMenus();
    void SetRoamPanelShown(bool shown);
    void SyncRoamPanelAction();
    void SaveSchemes();
    void LoadRoadProject();

    pelta::MainWindowUiManager m_uiManager;
    pelta::FileDocument m_document;
    pelta::UiDocument m_uiDocument;
    QString m_schemeFile;
    scene::RoadProject m_roadProject;
    drive::DriveThroughActions *m_pDriveThrough = nullptr;
    QAction *m_pRoamPanelAction = nullptr;
    int m_warningListenerId = 0;
    bool m_roamPanelSized = false; // the dock gets its starting height once
};
