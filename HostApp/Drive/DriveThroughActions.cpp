// SPDX-License-Identifier: BSD-3-Clause
#include "DriveThroughActions.h"

#include "Drive/ChainageOverlay.h"
#include "Drive/DriveThroughDialog.h"
#include "Drive/DriveTimeline.h"

#include <QuiloRoam/RoamSchemeManager.h>
#include <RoamWidgetUtils.h>

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>

#include <cmath>

namespace drive {

namespace {
// How far beside its paved width a camera still counts as on the road (m).
constexpr double kOffRoadMargin = 30.0;
} // namespace

namespace {
// Dividing km/h by this gives mph: 80 km/h is about 49.7 mph.
constexpr double kKilometresPerMile = 1.609344;
} // namespace

// Both actions are children of this object, so they live as long as it does.
DriveThroughActions::DriveThroughActions(QWidget *window, QWidget *view)
    : QObject(window), m_pWindow(window)
{
    setObjectName(QStringLiteral("driveThroughActions"));
    // Without a view no overlay is made; ShowCamera tests for that and then does nothing.
    if (view)
        m_pOverlay = new ChainageOverlay(view);
    m_pGenerateAction = new QAction(tr("Generate &Drive-Through…"), this);
    m_pGenerateAction->setObjectName(QStringLiteral("generateDriveAction"));
    connect(m_pGenerateAction, &QAction::triggered, this, &DriveThroughActions::OpenGenerateDialog);
    m_pGoToChainageAction = new QAction(tr("&Go to Chainage…"), this);
    m_pGoToChainageAction->setObjectName(QStringLiteral("goToChainageAction"));
    m_pGoToChainageAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(m_pGoToChainageAction, &QAction::triggered, this,
            &DriveThroughActions::OpenGoToChainageDialog);
    // Must come after both actions exist, because it uses them without a null check.
    UpdateActions();
}

// A menu does not take ownership of actions added this way, so they stay with this object and can
// be put in several menus. pMenu must not be null.
void DriveThroughActions::AddActionsTo(QMenu *pMenu)
{
    pMenu->addAction(m_pGenerateAction);
    pMenu->addAction(m_pGoToChainageAction);
}

// Keeps the pointer, not a copy: the project must stay alive until another one, or null, is set.
// Null disables both actions. Call it again when roads are added or removed, so that the enabled
// state is worked out anew.
void DriveThroughActions::SetRoadProject(const scene::RoadProject *pProject)
{
    m_pProject = pProject;
    UpdateActions();
}

QString DriveThroughActions::SchemeName(const QString &roadName, bool reverse, double speed)
{
    // Whole speeds show no decimals and others show one: 60 gives "60", 62.5 gives "62.5".
    const QString speedText = QString::number(speed, 'f', speed == std::round(speed) ? 0 : 1);
    return tr("%1 %2 %3 km/h").arg(roadName, reverse ? tr("reverse") : tr("forward"), speedText);
}

QString DriveThroughActions::SchemeName(const scene::Road &road, bool reverse, double speed)
{
    QString name = SchemeName(road.name, reverse, speed);
    // Miles per hour beside km/h on an imperial road.
    if (scene::IsImperial(road.displayUnit)) {
        // 60 km/h comes to 37.28 mph and is shown as "37.3", by the same whole-number rule as the
        // speed in km/h.
        const double mph = speed / kKilometresPerMile;
        name += tr(" (%1 mph)").arg(QString::number(mph, 'f', mph == std::round(mph) ? 0 : 1));
    }
    return name;
}

// The first road of that name wins when names repeat. The result is -1 without a project or a
// match, which Generate refuses as an index.
int DriveThroughActions::RoadIndex(const QString &name) const
{
    if (!m_pProject)
        return -1;
    for (size_t i = 0; i < m_pProject->roads.size(); ++i) {
        if (m_pProject->roads[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// An empty string means there is nothing to warn about; Generate relies on that to decide whether
// to emit Warned.
QString DriveThroughActions::DirectionWarning(const scene::Road &road, bool reverse)
{
    if (!reverse || !road.oneWay)
        return QString();
    return tr("\"%1\" is a one-way road: this reverse drive runs against its traffic.")
        .arg(road.name);
}

// Computes the keyframes first and touches the panel only once they are good, so a refused drive
// changes nothing there. The three output pointers may be null. A failure writes only pProblem; a
// success writes pName and pWarning and leaves pProblem alone.
bool DriveThroughActions::Generate(int road, const DriveSettings &settings, QString *pProblem,
                                   QString *pName, QString *pWarning)
{
    const auto fail = [pProblem](const QString &problem) {
        if (pProblem)
            *pProblem = problem;
        return false;
    };
    // The bounds are checked before the cast to size_t, which would turn -1 into a huge index.
    if (!m_pProject || road < 0 || road >= static_cast<int>(m_pProject->roads.size()))
        return fail(tr("There is no such road in the road project."));
    const scene::Road &selected = m_pProject->roads[static_cast<size_t>(road)];
    const DriveResult result = GenerateDrive(selected, settings);
    if (!result.ok)
        return fail(result.problem);

    // Checked for null before the name is chosen, since the name test below calls into the store.
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    if (!pStore)
        return fail(tr("There is no scheme store to add the drive to."));
    // Built from result.speed, the speed really used, because settings.speed may be unset and fall
    // back to the road's design speed.
    const QString name =
        FreeSchemeName(SchemeName(selected, settings.reverse, result.speed),
                       [pStore](const QString &candidate) { return pStore->CheckName(candidate); });
    // The drive is an edit like any other: it needs the panel's keyframe editing, which stays
    // on once the drive is in (its undo step lives there), and is one undo step.
    const bool editing = quilo::RoamWidgetUtils::IsKeyframeEditingEnabled();
    if (!editing)
        quilo::RoamWidgetUtils::SetKeyframeEditingEnabled(true);
    if (!quilo::RoamWidgetUtils::AddSchemeWithKeyframes(name, result.keyframes)) {
        // Editing is switched back off only if it was switched on here, so a failure leaves the
        // panel's mode as the user had it.
        if (!editing)
            quilo::RoamWidgetUtils::SetKeyframeEditingEnabled(false);
        return fail(tr("The roam panel did not take the drive: it is not shown or a fly-through "
                       "is playing."));
    }
    if (pName)
        *pName = name;
    // The playhead at the drive's start, where its camera is.
    quilo::RoamWidgetUtils::SetTimeAndUpdate(result.keyframes.begin()->first, true);
    // A successful result holds at least the keyframe at 0 s, so begin() is valid here.
    ShowCamera(result.keyframes.begin()->second);
    const QString warning = DirectionWarning(selected, settings.reverse);
    if (pWarning)
        *pWarning = warning;
    // The drive is already in the panel by now: a warning informs and does not undo or block it.
    if (!warning.isEmpty())
        emit Warned(warning);
    return true;
}

// Both pointers must be non-null. True guarantees at least one keyframe; on false pKeyframes may
// have been overwritten with an empty map.
bool DriveThroughActions::CurrentKeyframes(Keyframes *pKeyframes, QString *pProblem) const
{
    const QString name = quilo::RoamWidgetUtils::GetCurrentSchemeName();
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    const auto pScheme = pStore && !name.isEmpty() ? pStore->Item(name) : nullptr;
    if (!pScheme) {
        *pProblem = tr("There is no current scheme.");
        return false;
    }
    *pKeyframes = pScheme->GetSchemeData();
    if (pKeyframes->empty()) {
        *pProblem = tr("The scheme \"%1\" has no keyframes.").arg(name);
        return false;
    }
    return true;
}

// Works in stages, each with its own refusal: the text must read as a chainage, a current scheme
// must have keyframes, a road must match them, and the station must lie on that road. Only then
// does the playhead move. pProblem may be null.
bool DriveThroughActions::GoToChainage(const QString &text, QString *pProblem)
{
    QString problem;
    const auto fail = [&](const QString &reason) {
        if (pProblem)
            *pProblem = reason;
        return false;
    };
    // Either style on any road: "K1+234.5", "12+34.56" (stations of 100 ft) or a number.
    if (!scene::ParseStationText(scene::Road(), text, nullptr))
        return fail(tr("\"%1\" is not a chainage; type it as K1+234.5 or in metres.").arg(text));
    Keyframes keyframes;
    if (!CurrentKeyframes(&keyframes, &problem))
        return fail(problem);
    const int road = m_pProject ? RoadOfScheme(*m_pProject, keyframes) : -1;
    if (road < 0)
        return fail(tr("There is no road in the road project."));
    const scene::Road &selected = m_pProject->roads[static_cast<size_t>(road)];
    const double length = scene::Length(selected);
    double station = 0.0;
    double chainage = 0.0;
    // Parsed again, now for the selected road, because the first pass used a default road and kept
    // no value. A station is what the user reads and types; the chainage is the distance along the
    // road that the time search needs.
    scene::ParseStationText(selected, text, &station);
    if (!scene::ChainageOfStation(selected, station, &chainage))
        return fail(tr("%1 is off the road \"%2\", which runs from %3 to %4.")
                        .arg(scene::FormatStationValue(selected, station), selected.name,
                             scene::FormatStation(selected, 0.0),
                             scene::FormatStation(selected, length)));
    // An empty time and a panel that rejects the time end in the same refusal, and the overlay is
    // then left unchanged.
    const std::optional<double> time = TimeNearestChainage(selected, keyframes, chainage);
    if (!time || !quilo::RoamWidgetUtils::SetTimeAndUpdate(*time, true))
        return fail(tr("The roam panel did not take the time."));
    ShowTime(*time);
    return true;
}

void DriveThroughActions::ShowCamera(const quilo::CameraPositionParam &camera)
{
    if (m_pOverlay)
        m_pOverlay->SetText(ChainageText(camera));
}

// Returns an empty text when no road is near enough, which blanks the overlay. On a road 10 m wide
// the limit is 0.5 * 10 + 30 = 35 m to either side.
QString DriveThroughActions::ChainageText(const quilo::CameraPositionParam &camera) const
{
    // The nearest road is sought in plan only, so the camera's height plays no part in the choice.
    const RoadPosition position =
        m_pProject ? NearestRoad(*m_pProject, QPointF(camera.eye.x, camera.eye.y)) : RoadPosition();
    if (position.road < 0)
        return QString();
    const scene::Road &road = m_pProject->roads[static_cast<size_t>(position.road)];
    // Off the road's corridor nothing road-bound is true of the camera.
    if (std::abs(position.at.offset) > 0.5 * road.width + kOffRoadMargin)
        return QString();
    const double height = camera.eye.z - scene::ElevationAt(road, position.at.chainage);
    return tr("%1  %2  offset %3  height %4")
        .arg(road.name, scene::FormatStation(road, position.at.chainage),
             scene::FormatDistance(road, position.at.offset, 1),
             scene::FormatDistance(road, height, 1));
}

void DriveThroughActions::ShowTime(double time)
{
    Keyframes keyframes;
    QString problem;
    // Without a current scheme that has keyframes the overlay keeps its last text, and the problem
    // is not reported.
    if (!CurrentKeyframes(&keyframes, &problem))
        return;
    const std::optional<QPointF> eye = EyeAt(keyframes, time);
    quilo::CameraPositionParam camera;
    camera.eye = pelta::Vector3d(eye->x(), eye->y(), 0.0);
    ShowCamera(camera);
}

void DriveThroughActions::OpenGenerateDialog()
{
    // Repeats the condition that enables the action, so a direct call without roads does nothing
    // either.
    if (!m_pProject || m_pProject->roads.empty())
        return;
    DriveThroughDialog dialog(*m_pProject, m_pWindow);
    // Until it is generated or given up: a refusal leaves the dialog as it was.
    while (dialog.exec() == QDialog::Accepted) {
        QString problem;
        // No warning pointer is passed: a one-way warning leaves here only through the Warned
        // signal.
        if (Generate(dialog.RoadIndex(), dialog.Settings(), &problem))
            return;
        ShowProblem(dialog.windowTitle(), problem);
    }
}

// Cancelling ends quietly. A refusal is shown once and the prompt is not reopened, unlike the
// generate dialog.
void DriveThroughActions::OpenGoToChainageDialog()
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_pWindow, tr("Go to Chainage"),
                                               tr("Chainage (K1+234.5, 12+34.56 or metres):"),
                                               QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return;
    QString problem;
    if (!GoToChainage(text, &problem))
        ShowProblem(tr("Go to Chainage"), problem);
}

void DriveThroughActions::ShowProblem(const QString &title, const QString &problem)
{
    QMessageBox box(QMessageBox::Warning, title, problem, QMessageBox::Ok, m_pWindow);
    box.setObjectName(QStringLiteral("driveProblemBox"));
    // Problems quote road names and typed text; with the default automatic format, anything
    // resembling markup in them would be rendered instead of shown as written.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Going to a chainage also needs a current scheme with keyframes, but that is checked only when
// the action is used.
void DriveThroughActions::UpdateActions()
{
    const bool hasRoads = m_pProject && !m_pProject->roads.empty();
    m_pGenerateAction->setEnabled(hasRoads);
    m_pGoToChainageAction->setEnabled(hasRoads);
}

} // namespace drive
