// SPDX-License-Identifier: BSD-3-Clause
#include "SightViewActions.h"

#include "HostSettings.h"
#include "HostWindow.h"
#include "Scene/RoadModel.h"
#include "Sight/SightDisplay.h"
#include "Sight/SightPlot.h"
#include "Sight/SightProfile.h"
#include "View/ViewportWidget.h"

#include <QuiloRoam/RoamSchemeManager.h>
#include <RoamWidgetUtils.h>

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>

namespace sight {

namespace {
// Keeps the sight distance views of the host window in step with the profiles that SightProfiles
// computes. Changes come in through Refresh, which clears or fills the strips from what is there
// and requests the profiles the open views need. Answers come back through OnReady, OnFailed and
// OnProgress, which redraw the strip, the plot and the 3D mark. The step to a deficiency takes the
// same path: it leaves its direction in m_pendingJump before the request, and the answer, at once
// or later, carries it out. Plot, mark and jumps deal only with the window's current scheme, while
// strips are kept for each scheme.
constexpr char kDockTitle[] = QT_TRANSLATE_NOOP("sight::SightViewActions", "Sight Distance");
constexpr char kDockObjectName[] = "SightDistanceDock";
constexpr char kStripObjectName[] = "sightStripAction";
constexpr char kLineObjectName[] = "sightLineAction";
constexpr char kNextObjectName[] = "nextSightDeficiencyAction";
constexpr char kPreviousObjectName[] = "previousSightDeficiencyAction";
constexpr int kMessageTimeout = 5000; // ms
constexpr int kDockHeight = 200;      // pixels, when first shown

// The names are copied out, so callers hold no scheme while they work through the list. Without a
// manager the list is empty, and null entries are passed over.
std::vector<QString> SchemeNames()
{
    std::vector<QString> names;
    std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
    if (quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance())
        pStore->Items(schemes);
    for (const auto &pScheme : schemes) {
        if (pScheme)
            names.push_back(pScheme->GetName());
    }
    return names;
}
} // namespace

// The window becomes the Qt parent and so owns this object. The profiles and the settings are only
// referenced and must outlive it.
SightViewActions::SightViewActions(HostWindow &window, SightProfiles &profiles, QSettings &settings)
    : QObject(&window), m_window(window), m_profiles(profiles), m_settings(settings)
{
    setObjectName(QStringLiteral("sightViewActions"));
    m_pDock = new QDockWidget(tr(kDockTitle), &window);
    // QMainWindow saves and restores dock layouts by object name, so changing this name would lose
    // the dock's place in layouts already saved.
    m_pDock->setObjectName(QLatin1String(kDockObjectName));
    m_pPlot = new SightPlot(m_pDock);
    m_pDock->setWidget(m_pPlot);
    // Closed until asked for (the saved layout may open it); below the roam panel once that
    // is there.
    window.addDockWidget(Qt::BottomDockWidgetArea, m_pDock, Qt::Vertical);
    // Hidden before visibilityChanged is connected, because the handler ends in Refresh, which
    // reads actions that are created further down.
    m_pDock->hide();
    connect(m_pDock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (!visible)
            return;
        // Room for the plot the first time, wherever the layout put the dock.
        if (!m_dockSized) {
            // Set at the first showing and not reset here, so later showings keep whatever height
            // the user has dragged the dock to.
            m_dockSized = true;
            m_window.resizeDocks({m_pDock}, {kDockHeight}, Qt::Vertical);
        }
        // While the dock was closed UpdatePlot returned early and the current scheme may not have
        // been requested, so opening it has to catch up.
        Refresh();
    });
    connect(m_pPlot, &SightPlot::TimeRequested, this, [this](double time) {
        // As the panel's own controls: the time stays with the clock while it plays.
        if (!quilo::RoamWidgetUtils::IsPlaying())
            m_window.SetCurrentTime(time);
    });

    m_pStripAction = new QAction(tr("Sight S&trip on the Timeline"), this);
    m_pStripAction->setObjectName(QLatin1String(kStripObjectName));
    m_pStripAction->setCheckable(true);
    // The saved state is set before toggled is connected. Restoring it therefore neither writes
    // the setting back nor starts a request during construction; the roam panel gets the switch
    // when ApplyStrip is called.
    m_pStripAction->setChecked(
        m_settings.value(QLatin1String(roamhost::settings::kSightStrip), false).toBool());
    connect(m_pStripAction, &QAction::toggled, this, [this](bool shown) {
        m_settings.setValue(QLatin1String(roamhost::settings::kSightStrip), shown);
        ApplyStrip();
    });
    m_pLineAction = new QAction(tr("Sight &Line in the 3D View"), this);
    m_pLineAction->setObjectName(QLatin1String(kLineObjectName));
    m_pLineAction->setCheckable(true);
    m_pLineAction->setChecked(
        m_settings.value(QLatin1String(roamhost::settings::kSightLine), false).toBool());
    // Switching the line on may make the current scheme's profile needed for the first time, and
    // switching it off must clear the mark. Refresh does both.
    connect(m_pLineAction, &QAction::toggled, this, [this](bool shown) {
        m_settings.setValue(QLatin1String(roamhost::settings::kSightLine), shown);
        Refresh();
    });

    // F8 as in the programs that step through problems; Shift goes back.
    m_pNextAction = new QAction(tr("&Next Sight Deficiency"), this);
    m_pNextAction->setObjectName(QLatin1String(kNextObjectName));
    m_pNextAction->setShortcut(QKeySequence(Qt::Key_F8));
    connect(m_pNextAction, &QAction::triggered, this, &SightViewActions::GoToNextDeficiency);
    m_pPreviousAction = new QAction(tr("&Previous Sight Deficiency"), this);
    m_pPreviousAction->setObjectName(QLatin1String(kPreviousObjectName));
    m_pPreviousAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8));
    connect(m_pPreviousAction, &QAction::triggered, this,
            &SightViewActions::GoToPreviousDeficiency);

    // Ready and Failed can arrive inside a call to Request as well as later, so the handlers must
    // cope with running in the middle of Refresh or GoToDeficiency.
    connect(&m_profiles, &SightProfiles::Ready, this, &SightViewActions::OnReady);
    connect(&m_profiles, &SightProfiles::Failed, this, &SightViewActions::OnFailed);
    connect(&m_profiles, &SightProfiles::Progress, this, &SightViewActions::OnProgress);
}

void SightViewActions::AddViewActionsTo(QMenu *pMenu)
{
    pMenu->addAction(m_pDock->toggleViewAction());
    pMenu->addAction(m_pStripAction);
    pMenu->addAction(m_pLineAction);
}

void SightViewActions::AddRoamActionsTo(QMenu *pMenu)
{
    pMenu->addAction(m_pNextAction);
    pMenu->addAction(m_pPreviousAction);
    // The window's shortcuts work with the menu closed, wherever the focus is.
    m_window.addAction(m_pNextAction);
    m_window.addAction(m_pPreviousAction);
}

// Requests nothing: a moving clock only shifts the plot's line and picks another sample from the
// profile already there.
void SightViewActions::ShowTime(double time)
{
    m_pPlot->SetCurrentTime(time);
    UpdateMark();
}

void SightViewActions::Refresh()
{
    // A request answers at once from the cache, or computes what changed.
    const bool strip = m_pStripAction->isChecked();
    // Each strip is set from the profile at hand before the request, so a scheme without one loses
    // its old spans instead of showing them until the answer comes.
    for (const QString &scheme : SchemeNames()) {
        UpdateStrip(scheme);
        if (strip)
            m_profiles.Request(scheme);
    }
    // The dock and the line need the current scheme alone. With the strip off, the other schemes
    // are not requested.
    const QString current = m_window.CurrentSchemeName();
    if (CurrentShown() && !current.isEmpty())
        m_profiles.Request(current);
    UpdatePlot();
    UpdateMark();
}

void SightViewActions::ApplyStrip()
{
    quilo::RoamWidgetUtils::SetSightStripShown(m_pStripAction->isChecked());
    Refresh();
}

void SightViewActions::PlaceBelow(QDockWidget *pRoamPanelDock)
{
    // The visibility is read before the split and set again after it, so that moving the dock
    // neither opens nor closes it.
    const bool visible = m_pDock->isVisible();
    m_window.splitDockWidget(pRoamPanelDock, m_pDock, Qt::Vertical);
    m_pDock->setVisible(visible);
}

bool SightViewActions::GoToNextDeficiency()
{
    return GoToDeficiency(1);
}

bool SightViewActions::GoToPreviousDeficiency()
{
    return GoToDeficiency(-1);
}

void SightViewActions::OnReady(const QString &scheme)
{
    UpdateStrip(scheme);
    // The strip above concerns each scheme's own row, but the plot, the mark and a waiting jump
    // belong to the current scheme. An answer for another scheme leaves a waiting jump in place.
    if (scheme != m_window.CurrentSchemeName())
        return;
    // Forced, since a recomputed profile comes under the same scheme name and UpdatePlot would
    // otherwise take the plot as up to date.
    UpdatePlot(true);
    UpdateMark();
    if (m_pendingJump != 0) {
        // The direction is copied and the pending jump cleared before jumping. The jump moves the
        // window's time, and a further answer arriving from that must not jump again; the zero
        // also tells GoToDeficiency that it was answered.
        const int direction = m_pendingJump;
        m_pendingJump = 0;
        JumpToDeficiency(direction);
    }
}

void SightViewActions::OnFailed(const QString &scheme, const QString &problem)
{
    UpdateStrip(scheme);
    if (scheme != m_window.CurrentSchemeName())
        return;
    UpdatePlot(true);
    UpdateMark();
    // A failure ends the waiting jump too. The reason goes to the status bar only when a jump was
    // waiting, as the user then expects an answer; otherwise the plot alone shows it.
    if (m_pendingJump != 0) {
        m_pendingJump = 0;
        ShowMessage(problem);
    }
}

void SightViewActions::OnProgress(const QString &scheme, int percent)
{
    // Progress text appears only while there is no profile, so a plot that has one to show is not
    // replaced by a percentage.
    if (scheme == m_window.CurrentSchemeName() && !m_profiles.Profile(scheme))
        m_pPlot->SetMessage(
            tr("Computing the sight distances of “%1”… %2 %").arg(scheme).arg(percent));
}

const SightProfile *SightViewActions::CurrentProfile() const
{
    // The pointer is looked up at each use and not stored, as the profiles object holds the data
    // and may replace it.
    const QString current = m_window.CurrentSchemeName();
    return current.isEmpty() ? nullptr : m_profiles.Profile(current);
}

bool SightViewActions::CurrentShown() const
{
    return m_pDock->isVisible() || m_pLineAction->isChecked();
}

void SightViewActions::UpdateStrip(const QString &scheme)
{
    // No profile gives an empty list of spans, which replaces those set earlier for the scheme.
    const SightProfile *pProfile = m_profiles.Profile(scheme);
    quilo::RoamWidgetUtils::SetSightStripSpans(
        scheme,
        pProfile ? StripSpans(*pProfile) : std::vector<std::tuple<double, double, QColor>>());
}

void SightViewActions::UpdatePlot(bool force)
{
    if (!m_pDock->isVisible())
        return;
    const QString current = m_window.CurrentSchemeName();
    const SightProfile *pProfile = CurrentProfile();
    if (!pProfile) {
        // Forgetting the scheme makes the next profile draw even without force. The text is then
        // chosen in order: no scheme at all, a known problem, or still computing.
        m_plotScheme.clear();
        QString text;
        if (current.isEmpty())
            text = tr("No scheme to check");
        else if (!m_profiles.Problem(current).isEmpty())
            text = m_profiles.Problem(current);
        else
            text = tr("Computing the sight distances of “%1”…").arg(current);
        m_pPlot->SetMessage(text);
        return;
    }
    // Only a new profile is copied and drawn again.
    if (!force && m_plotScheme == current && m_pPlot->HasProfile())
        return;
    // One elevation per sample, at the same index, from the first road with the profile's name. If
    // no road has that name, the plot gets an empty list.
    std::vector<double> elevations;
    for (const scene::Road &road : m_window.RoadProject().roads) {
        if (road.name != pProfile->road)
            continue;
        elevations.reserve(pProfile->samples.size());
        for (const SightSample &sample : pProfile->samples)
            elevations.push_back(scene::ElevationAt(road, sample.chainage));
        break;
    }
    m_plotScheme = current;
    m_pPlot->SetProfile(*pProfile, std::move(elevations));
    // The time is given again after the profile, so the plot's line stands at the current time
    // without waiting for the next ShowTime.
    m_pPlot->SetCurrentTime(m_window.CurrentTime());
}

void SightViewActions::UpdateMark()
{
    roamhost::ViewportWidget *pView = m_window.Viewport();
    // The mark needs the switch on, a current scheme with a profile, and a sample at the current
    // time. If one of these is lacking, the mark is removed so that no old line stays in the view.
    const SightProfile *pProfile = m_pLineAction->isChecked() ? CurrentProfile() : nullptr;
    const SightSample *pSample = pProfile ? SampleAt(*pProfile, m_window.CurrentTime()) : nullptr;
    if (!pSample) {
        pView->SetSightMark(std::nullopt);
        return;
    }
    // The samples are relative to the origin the view draws from.
    const roamhost::Vec3 &origin = pView->Scene().origin;
    // Adds the origin to each coordinate: with an origin x of 500000 and a local x of 12.5, the
    // mark gets 500012.5.
    const auto world = [&origin](const QVector3D &local) {
        return origin + roamhost::Vec3(local.x(), local.y(), local.z());
    };
    pView->SetSightMark(roamhost::SightMark{world(pSample->eye), world(pSample->object),
                                            LineColour(pSample->Class())});
}

bool SightViewActions::GoToDeficiency(int direction)
{
    const QString current = m_window.CurrentSchemeName();
    if (current.isEmpty()) {
        ShowMessage(tr("No scheme to check"));
        return false;
    }
    if (quilo::RoamWidgetUtils::IsPlaying()) {
        ShowMessage(tr("Pause the playback to step through the sight deficiencies"));
        return false;
    }
    // From the cache at once when nothing changed; otherwise the jump follows the computing.
    m_pendingJump = direction;
    m_jumped = false;
    m_profiles.Request(current);
    // Zero means that OnReady or OnFailed has already dealt with the jump and shown its message.
    // Otherwise the computing goes on, and false is returned although the jump may still follow.
    if (m_pendingJump == 0)
        return m_jumped;
    ShowMessage(tr("Computing the sight distances of “%1”…").arg(current));
    return false;
}

bool SightViewActions::JumpToDeficiency(int direction)
{
    const SightProfile *pProfile = m_profiles.Profile(m_window.CurrentSchemeName());
    // Reset first, so that each early return leaves it false for GoToDeficiency to report.
    m_jumped = false;
    if (!pProfile)
        return false;
    const double now = m_window.CurrentTime();
    const std::optional<double> time =
        direction > 0 ? NextDeficiency(*pProfile, now) : PreviousDeficiency(*pProfile, now);
    if (!time) {
        ShowMessage(direction > 0 ? tr("No sight deficiency after %1 s").arg(now, 0, 'f', 2)
                                  : tr("No sight deficiency before %1 s").arg(now, 0, 'f', 2));
        return false;
    }
    m_window.SetCurrentTime(*time);
    m_jumped = true;
    // The time has moved by now, so the jump counts even if no sample is found; only the message
    // is left out. Distances are rounded to whole metres, 84.6 showing as 85.
    if (const SightSample *pSample = SampleAt(*pProfile, *time)) {
        ShowMessage(tr("Sight deficiency at %1: %2 m seen, %3 m needed to stop")
                        .arg(scene::FormatChainage(pSample->chainage))
                        .arg(pSample->available, 0, 'f', 0)
                        .arg(pSample->required, 0, 'f', 0));
    }
    return true;
}

void SightViewActions::ShowMessage(const QString &text)
{
    m_window.statusBar()->showMessage(text, kMessageTimeout);
}

} // namespace sight
