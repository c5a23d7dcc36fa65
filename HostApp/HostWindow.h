#pragma once

#include <pelta/FileDocument.h>
#include <pelta/MainWindowUiManager.h>
#include <pelta/UiDocument.h>

#include <QMainWindow>

class QAction;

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

private:
    void CreateMenus();
    void SetRoamPanelShown(bool shown);
    void SyncRoamPanelAction();
    void SaveSchemes();

    pelta::MainWindowUiManager m_uiManager;
    pelta::FileDocument m_document;
    pelta::UiDocument m_uiDocument;
    QString m_schemeFile;
    QAction *m_pRoamPanelAction = nullptr;
    int m_warningListenerId = 0;
    bool m_roamPanelSized = false; // the dock gets its starting height once
};
