// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Drive/DriveThrough.h"
#include "Drive/DriveTimeline.h"

#include <QObject>

class QAction;
class QMenu;
class QWidget;

namespace drive {

class ChainageOverlay;

// The host's drive-through commands and the chainage shown in the 3D view:
// Generate drive-through… adds a drive along a road as a new scheme through
// the module's editing path (one undo step; it turns the panel's keyframe
// editing on when it is off); Go to chainage… sets the current
// time to when the current scheme's eye passes nearest to a chainage.
// The window wires it in: AddActionsTo(a menu), SetRoadProject, and
// ShowCamera whenever the view's camera moves.
class DriveThroughActions : public QObject
{
    Q_OBJECT

public:
    // window parents the dialogs; view (may be null) shows the chainage.
    DriveThroughActions(QWidget *window, QWidget *view);

    void AddActionsTo(QMenu *pMenu);
    // Not owned; null or a project without roads disables the commands.
    void SetRoadProject(const scene::RoadProject *pProject);
    const scene::RoadProject *Project() const { return m_pProject; }
    // Why there is no road project (its file missing or refused by the reader); empty when
    // there is one. A request for a road then gives this reason.
    void SetRoadProblem(const QString &problem) { m_roadProblem = problem; }
    QString RoadProblem() const { return m_roadProblem; }

    // Generates the drive, adds it and moves the time to its first keyframe; false (nothing
    // changed) with the reason. A drive made despite a doubt says it in pWarning and Warned.
    bool Generate(int road, const DriveSettings &settings, QString *pProblem = nullptr,
                  QString *pName = nullptr, QString *pWarning = nullptr);
    // What a person should know of a drive on road that is still made: a reverse drive on a
    // one-way road runs against its traffic. Empty when there is nothing to say.
    static QString DirectionWarning(const scene::Road &road, bool reverse);
    // The road index named name, or -1.
    int RoadIndex(const QString &name) const;
    // text: "K1+234.5" or metres, on the road the current scheme runs along.
    bool GoToChainage(const QString &text, QString *pProblem = nullptr);

    // The view's camera moved: show its chainage on the nearest road.
    void ShowCamera(const quilo::CameraPositionParam &camera);
    // What the overlay shows for a camera: its chainage on the nearest road, its offset from
    // the centreline and its height above the road, "主线  K0+552.3  offset -1.9 m  height
    // 1.2 m"; empty off the road's corridor.
    QString ChainageText(const quilo::CameraPositionParam &camera) const;
    // The current scheme's eye at time, straight between its keyframes.
    void ShowTime(double time);
    ChainageOverlay *Overlay() const { return m_pOverlay; }

    QAction *GenerateAction() const { return m_pGenerateAction; }
    QAction *GoToChainageAction() const { return m_pGoToChainageAction; }

    // The scheme's name for a drive: "主线 forward 80 km/h".
    static QString SchemeName(const QString &roadName, bool reverse, double speed);
    // The same for a road, with mph beside km/h where the road is imperial.
    static QString SchemeName(const scene::Road &road, bool reverse, double speed);

signals:
    // A drive was made with a warning, for the window's status line.
    void Warned(const QString &warning);

private:
    void OpenGenerateDialog();
    void OpenGoToChainageDialog();
    void ShowProblem(const QString &title, const QString &problem);
    void UpdateActions();
    bool CurrentKeyframes(Keyframes *pKeyframes, QString *pProblem) const;

    QWidget *m_pWindow = nullptr;
    ChainageOverlay *m_pOverlay = nullptr;
    const scene::RoadProject *m_pProject = nullptr;
    QString m_roadProblem;
    QAction *m_pGenerateAction = nullptr;
    QAction *m_pGoToChainageAction = nullptr;
};

} // namespace drive
