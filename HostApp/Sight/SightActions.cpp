// SPDX-License-Identifier: BSD-3-Clause
#include "SightActions.h"

#include "HostSettings.h"
#include "HostWindow.h"
#include "Sight/SightProfile.h"
#include "Sight/SightReport.h"
#include "Sight/SightStandard.h"
#include "Sight/SightStandardDialog.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSettings>

namespace sight {

namespace {

// Connects the window's two sight distance menu entries to the profiles and the settings. The
// standard passes from the settings to the profiles at the start, and from the dialog to both on a
// change. A report is asked of the profiles by scheme name, awaited in a local event loop while
// their signals come in, and then written to a file. An empty problem text stands for a cancelled
// report throughout, so callers must tell it from a failure.
constexpr char kSaveReportText[] = QT_TRANSLATE_NOOP("sight::SightActions", "Save Sight &Report…");
constexpr char kSaveReportObjectName[] = "saveSightReportAction";
constexpr char kReportFilter[] = QT_TRANSLATE_NOOP("sight::SightActions", "CSV files (*.csv)");
constexpr char kStandardText[] =
    QT_TRANSLATE_NOOP("sight::SightActions", "Sight Distance &Standard…");
constexpr char kStandardObjectName[] = "sightStandardAction";
constexpr int kProgressDelay = 300; // ms before the progress dialog shows

} // namespace

SightActions::SightActions(HostWindow &window, QSettings &settings)
    : QObject(&window), m_window(window), m_settings(settings)
{
    // The standard and the interpolation are set before any profile is requested from here, so the
    // first one is already computed with the user's choices.
    m_pProfiles = new SightProfiles(this);
    m_pProfiles->SetStandard(ReadStandard(m_settings));
    // As the window's View > Linear Camera Interpolation, which tells the profiles of changes.
    m_pProfiles->SetInterpolation(
        m_settings.value(QLatin1String(roamhost::settings::kLinearInterpolation), false).toBool()
            ? roamhost::CameraInterpolation::Linear
            : roamhost::CameraInterpolation::Smooth);
    m_pSaveReportAction = new QAction(tr(kSaveReportText), this);
    m_pSaveReportAction->setObjectName(QString::fromLatin1(kSaveReportObjectName));
    connect(m_pSaveReportAction, &QAction::triggered, this, &SightActions::SaveReportDialog);
    m_pStandardAction = new QAction(tr(kStandardText), this);
    m_pStandardAction->setObjectName(QString::fromLatin1(kStandardObjectName));
    connect(m_pStandardAction, &QAction::triggered, this, &SightActions::EditStandard);
}

void SightActions::AddActionsTo(QMenu *pMenu)
{
    pMenu->addAction(m_pSaveReportAction);
    pMenu->addAction(m_pStandardAction);
}

// Goes to the settings as well as to the profiles, so the next start reads back the same standard.
void SightActions::SetStandard(const SightStandard &standard)
{
    WriteStandard(m_settings, standard);
    m_pProfiles->SetStandard(standard);
}

void SightActions::EditStandard()
{
    SightStandardDialog dialog(m_pProfiles->Standard(), &m_window);
    if (dialog.exec() == QDialog::Accepted)
        SetStandard(dialog.Standard());
}

void SightActions::SetRoadProject(const scene::RoadProject &project)
{
    m_pProfiles->SetRoadProject(project);
}

// Returns only when the profile is there, has failed or was cancelled. Events go on being handled
// meanwhile, so other slots can run before it returns. The scheme's name is taken once at the
// start and used to the end, even if the current scheme changes during the wait.
bool SightActions::SaveReport(const QString &file, QString *pProblem, bool interactive)
{
    const QString scheme = m_window.CurrentSchemeName();
    if (scheme.isEmpty()) {
        if (pProblem)
            *pProblem = tr("There is no scheme to report on.");
        return false;
    }
    bool finished = false;
    bool cancelled = false;
    QString problem;
    QEventLoop loop;
    QProgressDialog progress(tr("Computing the sight distance of \"%1\"…").arg(scheme),
                             tr("Cancel"), 0, 100, interactive ? &m_window : nullptr);
    progress.setWindowModality(Qt::WindowModal);
    // 1 << 30 ms is about twelve days, which keeps the dialog from showing when nobody is there to
    // see it.
    progress.setMinimumDuration(interactive ? kProgressDelay : 1 << 30);
    // Otherwise reaching 100 would reset and hide the dialog while the loop still waits for the
    // result.
    progress.setAutoReset(false);
    progress.setValue(0);
    // Sets the flag as well as leaving the loop: quit() does nothing on a loop that is not yet
    // running, and the answer may come during Request().
    const auto stop = [&] {
        finished = true;
        loop.quit();
    };
    const QMetaObject::Connection ready =
        connect(m_pProfiles, &SightProfiles::Ready, this, [&](const QString &name) {
            if (name == scheme)
                stop();
        });
    // Profiles of other schemes may be reported during the wait, so each handler compares the name
    // first.
    const QMetaObject::Connection failed = connect(m_pProfiles, &SightProfiles::Failed, this,
                                                   [&](const QString &name, const QString &why) {
                                                       if (name != scheme)
                                                           return;
                                                       problem = why;
                                                       stop();
                                                   });
    const QMetaObject::Connection percent = connect(m_pProfiles, &SightProfiles::Progress,
                                                    &progress, [&](const QString &name, int value) {
                                                        if (name == scheme)
                                                            progress.setValue(value);
                                                    });
    connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        m_pProfiles->Cancel();
        loop.quit();
    });
    // Requested only after the handlers are connected, so that an immediate answer is not lost.
    m_pProfiles->Request(scheme);
    if (!finished)
        loop.exec();
    // The first two connections belong to this object and would outlive the call, while their
    // handlers refer to its local variables.
    disconnect(ready);
    disconnect(failed);
    disconnect(percent);
    const SightProfile *pProfile = m_pProfiles->Profile(scheme);
    // No profile and no reason either is treated like a cancel: the problem is cleared, and the
    // dialog stays silent.
    if (cancelled || (!pProfile && problem.isEmpty())) {
        if (pProblem)
            pProblem->clear();
        return false;
    }
    if (!pProfile) {
        if (pProblem)
            *pProblem = problem;
        return false;
    }
    return WriteSightReport(file, *pProfile, pProblem);
}

void SightActions::SaveReportDialog()
{
    const QString scheme = m_window.CurrentSchemeName();
    const QString folder = QFileInfo(m_window.Document().FilePath()).absolutePath();
    // Suggests a name beside the open document, made from the scheme's name.
    const QString suggestion = QDir(folder).filePath(tr("%1 sight distance.csv").arg(scheme));
    const QString file = QFileDialog::getSaveFileName(&m_window, tr("Save Sight Report"),
                                                      suggestion, tr(kReportFilter));
    if (file.isEmpty())
        return;
    QString problem;
    // An empty problem means the user cancelled, which needs no message.
    if (!SaveReport(file, &problem, true) && !problem.isEmpty())
        QMessageBox::warning(&m_window, tr("Save Sight Report"), problem);
}

} // namespace sight
