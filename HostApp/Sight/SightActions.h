// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QObject>
#include <QString>

class HostWindow;
class QAction;
class QMenu;
class QSettings;

namespace scene {
struct RoadProject;
}

namespace sight {

class SightProfiles;
struct SightStandard;

// The host window's sight distance: the profiles of its schemes over its road, in the
// standard of the settings, and Roam > Save Sight Report… and Sight Distance Standard….
class SightActions : public QObject
{
    Q_OBJECT

public:
    SightActions(HostWindow &window, QSettings &settings);

    SightProfiles *Profiles() const { return m_pProfiles; }
    void AddActionsTo(QMenu *pMenu);
    // A new road revision: what was computed on the old road goes.
    void SetRoadProject(const scene::RoadProject &project);

    // The current scheme's profile, computed when it is not yet (with a progress dialog when
    // interactive), written to file as the command line writes it; false with the reason
    // (empty when the user cancelled).
    bool SaveReport(const QString &file, QString *pProblem, bool interactive = false);

    // Sets the standard, keeps it in the settings and computes the profiles again in it.
    void SetStandard(const SightStandard &standard);

private:
    void SaveReportDialog();
    void EditStandard();

    HostWindow &m_window;
    QSettings &m_settings;
    SightProfiles *m_pProfiles = nullptr;
    QAction *m_pSaveReportAction = nullptr;
    QAction *m_pStandardAction = nullptr;
};

} // namespace sight
