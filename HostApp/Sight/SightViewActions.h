// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QObject>
#include <QString>

class HostWindow;
class QAction;
class QDockWidget;
class QMenu;
class QSettings;

namespace sight {

class SightPlot;
class SightProfiles;
struct SightProfile;

// What RoamHost shows of the sight distance check: the "Sight Distance" dock with its plot,
// the sight strip on the roam panel's rows, the sight line in the 3D view, and Roam > Next and
// Previous Sight Deficiency (F8, Shift+F8). It asks the profiles only for what is shown: with
// the dock closed and both switches off nothing is computed. The window wires it in and tells
// it of the time, the schemes and a new roam panel.
class SightViewActions : public QObject
{
    Q_OBJECT

public:
    SightViewActions(HostWindow &window, SightProfiles &profiles, QSettings &settings);

    // The dock's toggle, the strip's and the line's switches.
    void AddViewActionsTo(QMenu *pMenu);
    void AddRoamActionsTo(QMenu *pMenu);

    // The current time moved: the plot's line and the view's sight line follow.
    void ShowTime(double time);
    // The schemes, their keyframes, the current scheme or the road changed.
    void Refresh();
    // A new roam panel: it gets the strip's switch and spans.
    void ApplyStrip();
    // The dock's place below the roam panel's dock, before a saved layout is restored.
    void PlaceBelow(QDockWidget *pRoamPanelDock);

    // Moves the time to the start of the next (previous) red stretch of the current scheme;
    // false when there is none that way or, computing first, not yet. Says why in the status
    // bar.
    bool GoToNextDeficiency();
    bool GoToPreviousDeficiency();

    QDockWidget *Dock() const { return m_pDock; }
    SightPlot *Plot() const { return m_pPlot; }
    QAction *StripAction() const { return m_pStripAction; }
    QAction *LineAction() const { return m_pLineAction; }
    QAction *NextAction() const { return m_pNextAction; }
    QAction *PreviousAction() const { return m_pPreviousAction; }

private:
    void OnReady(const QString &scheme);
    void OnFailed(const QString &scheme, const QString &problem);
    void OnProgress(const QString &scheme, int percent);
    // The current scheme's profile, asked for when the dock or the line shows it.
    const SightProfile *CurrentProfile() const;
    bool CurrentShown() const;
    void UpdateStrip(const QString &scheme);
    // The current scheme's profile in the plot; force: also when it shows that scheme already.
    void UpdatePlot(bool force = false);
    void UpdateMark();
    bool GoToDeficiency(int direction);
    // The jump itself, on the current scheme's profile.
    bool JumpToDeficiency(int direction);
    void ShowMessage(const QString &text);

    HostWindow &m_window;
    SightProfiles &m_profiles;
    QSettings &m_settings;
    QDockWidget *m_pDock = nullptr;
    SightPlot *m_pPlot = nullptr;
    QAction *m_pStripAction = nullptr;
    QAction *m_pLineAction = nullptr;
    QAction *m_pNextAction = nullptr;
    QAction *m_pPreviousAction = nullptr;
    QString m_plotScheme; // whose profile the plot shows, or empty
    // A jump asked for before the current scheme's profile was there: +1 next, -1 previous.
    int m_pendingJump = 0;
    bool m_jumped = false; // whether the last jump moved the time
    bool m_dockSized = false;
};

} // namespace sight
