// SPDX-License-Identifier: BSD-3-Clause
#include "ConstantSpeedAction.h"

#include <QuiloRoam/RoamSchemeManager.h>
#include <RoamWidgetUtils.h>

#include <QAction>
#include <QInputDialog>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

namespace roamhost {

namespace {
constexpr double kKilometresPerHourPerMetrePerSecond = 3.6;
constexpr double kDefaultSpeed = 60.0; // km/h, when the selection stands still
constexpr double kMinimumSpeed = 0.1;  // km/h, the dialog's ends, as the panel's retime has them
constexpr double kMaximumSpeed = 1000.0;
constexpr char kActionName[] = "constantSpeedAction";
} // namespace

// Divides the total distance by the total time, so long segments weigh more: 100 m in 5 s and 50 m
// in 10 s give 150 / 15 = 10 m/s, not the 12.5 that averaging the two speeds would give.
double SelectedSegmentSpeed(const std::map<QString, std::vector<double>> &selection)
{
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    if (!pStore)
        return -1.0;
    double metres = 0.0;
    double seconds = 0.0;
    bool any = false;
    for (const auto &[name, times] : selection) {
        const std::shared_ptr<quilo::CRoamScheme> pScheme = pStore->Item(name);
        if (!pScheme)
            continue;
        // Times are matched as exact doubles, so the selection must carry the very keys of the
        // scheme.
        const std::set<double> chosen(times.begin(), times.end());
        const auto &keyframes = pScheme->GetSchemeData();
        for (auto it = keyframes.begin(); it != keyframes.end() && std::next(it) != keyframes.end();
             ++it) {
            const auto next = std::next(it);
            // Both ends must be neighbours in the scheme, not just in the selection: choosing the
            // first and third of three keyframes yields no segment.
            if (!chosen.count(it->first) || !chosen.count(next->first))
                continue;
            // Tells a selection without segments (-1) from an eye that stands still (0), which
            // Ask() treats differently.
            any = true;
            const pelta::Vector3d &a = it->second.eye;
            const pelta::Vector3d &b = next->second.eye;
            // Measured in 3D, so climbing and falling count towards the speed.
            metres += std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
            seconds += next->first - it->first;
        }
    }
    if (!any)
        return -1.0;
    return seconds > 0.0 ? metres / seconds : 0.0;
}

ConstantSpeedAction::ConstantSpeedAction(QWidget *pWindow) : QObject(pWindow), m_pWindow(pWindow)
{
    m_pAction = new QAction(tr("Constant speed…"), this);
    m_pAction->setObjectName(QLatin1String(kActionName));
    m_pAction->setStatusTip(
        tr("Fly the segments between the selected keyframes at one speed; later keyframes "
           "shift with them"));
    connect(m_pAction, &QAction::triggered, this, &ConstantSpeedAction::Ask);
}

void ConstantSpeedAction::AddActionsTo(QMenu *pMenu)
{
    pMenu->addAction(m_pAction);
}

// The module takes metres per second, so 36 km/h is passed on as 10. A refusal is reported through
// Message and changes no state here.
bool ConstantSpeedAction::Apply(double kilometresPerHour)
{
    if (quilo::RoamWidgetUtils::RetimeSelectedKeyframes(kilometresPerHour
                                                        / kKilometresPerHourPerMetrePerSecond))
        return true;
    emit Message(tr("Constant speed: select two neighbouring keyframes of a scheme first "
                    "(keyframe editing on, not playing)."));
    return false;
}

void ConstantSpeedAction::Ask()
{
    const double speed = SelectedSegmentSpeed(quilo::RoamWidgetUtils::GetSelectedKeyframes());
    if (speed < 0.0) {
        Apply(kDefaultSpeed); // refused: says why
        return;
    }
    // Rounded to the dialog's one decimal: 13.37 m/s is 48.132 km/h and shows as 48.1. The clamp
    // follows the rounding because a crawl of 0.01 m/s rounds to 0.0 and must be lifted to the
    // minimum of 0.1. An eye that stands still has no useful speed to offer, so the default
    // appears.
    const double shown =
        speed > 0.0
            ? std::clamp(std::round(speed * kKilometresPerHourPerMetrePerSecond * 10.0) / 10.0,
                         kMinimumSpeed, kMaximumSpeed)
            : kDefaultSpeed;
    bool accepted = false;
    const double typed =
        QInputDialog::getDouble(m_pWindow, tr("Constant Speed"), tr("Driving speed (km/h):"), shown,
                                kMinimumSpeed, kMaximumSpeed, 1, &accepted);
    // Cancelling leaves the keyframes as they are.
    if (accepted)
        Apply(typed);
}

} // namespace roamhost
