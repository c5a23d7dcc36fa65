// SPDX-License-Identifier: BSD-3-Clause
#include "RoamWidgetUtils.h"

#include "Editing/RoamPanelHooks.h"
#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "Navigation/TimeScale.h"
#include "Navigation/TimelineNavigator.h"
#include "PlayStatusManager.h"
#include "PlayerWidget.h"
#include "RoamPanel.h"
#include "TimeRulerWidget.h"

#include <pelta/DebugMessageMgr.h>
#include <pelta/IDock.h>
#include <pelta/IDockManager.h>
#include <pelta/IUiManager.h>

#include <QCoreApplication>
#include <QDockWidget>
#include <QPointer>
#include <QSlider>

namespace quilo {

namespace {
// Static entry points that look the roam panel up through the dock manager on each call and
// forward to it, so no panel pointer is cached here and a closed or replaced panel cannot be
// reached by mistake. ShowRoamPanel creates the dock and its panel; until then the forwarders
// answer false, null or empty. Time conversion goes to TimeScale and playback status to a
// singleton, and neither needs a panel. The page and zoom functions start from a widget and climb
// its parents instead.
constexpr int kAddDockArea = 8; // Qt::BottomDockWidgetArea on the host window
constexpr int kAddDockOptions = 1;
} // namespace

// Takes one of two paths: a dock that already exists gets the new document and is brought forward,
// otherwise a dock and panel are created, initialized and loaded. LoadData is called from here
// only on the second path.
bool RoamWidgetUtils::ShowRoamPanel(pelta::IUiDocument *pUIDoc)
{
    if (!pUIDoc) {
        PELTA_DEBUG_WARN(L"pUIDoc为空。");
        return false;
    }
    pelta::IUiManager *pUiManager = pelta::IUiManager::Get();
    if (!pUiManager) {
        PELTA_DEBUG_WARN(L"pUiManager为空。");
        return false;
    }
    pelta::IDockManager *pDockMgr = pUiManager->GetDockManager();
    if (!pDockMgr) {
        PELTA_DEBUG_WARN(L"pDockMgr为空。");
        return false;
    }

    // A dock that exists but holds no CRoamPanel ends the call with false; a second dock is not
    // created under the same id.
    if (pelta::IDock *pDock = pDockMgr->FindDock(kRoamPanelDockId)) {
        CRoamPanel *pRoamPanel = GetRoamPanel();
        if (!pRoamPanel) {
            PELTA_DEBUG_WARN(L"pRoamPanel为空。");
            return false;
        }
        pRoamPanel->SetUIDocument(pUIDoc);
        pDock->Show();
        pDock->Activate();
        return true;
    }

    pelta::OwnerPtr<pelta::IDock> opDock = pDockMgr->CreateDock(
        kRoamPanelDockId,
        QCoreApplication::translate("quilo::CRoamPanel", kRoamPanelDockTitle).toStdWString());
    if (!opDock) {
        PELTA_DEBUG_WARN(L"opDock为空。");
        return false;
    }
    // Ownership passes from here to the dock and then, with the dock, to the dock manager. After
    // the two moves both owner pointers are spent, so the guarded pointer has to be taken before
    // the first of them and is the only one used afterwards.
    pelta::OwnerPtr<CRoamPanel> opRoamPanel(new CRoamPanel(pUIDoc, nullptr));
    // Guarded: a dock or dock manager that drops what it is given must not
    // leave us building a deleted panel.
    const QPointer<CRoamPanel> pRoamPanel = opRoamPanel.get();
    opDock->SetWidget(pelta::OwnerPtr<pelta::IWidget>(std::move(opRoamPanel)));
    pDockMgr->AddDock(std::move(opDock), kAddDockArea, kAddDockOptions);
    // QPointer turns null when its object is destroyed, which is how a panel dropped during the
    // hand-over is noticed.
    if (!pRoamPanel) {
        PELTA_DEBUG_WARN(L"pRoamPanel为空。");
        return false;
    }
    // Built and filled only now that the host window holds it.
    pRoamPanel->Initialize();
    pRoamPanel->LoadData();
    return true;
}

// The dock is hidden, not removed, so the next ShowRoamPanel finds it and reuses its panel. False
// means there was no dock to hide.
bool RoamWidgetUtils::HideRoamPanel()
{
    pelta::IDock *pDock = GetDock(kRoamPanelDockId);
    if (!pDock)
        return false;
    pDock->Hide();
    return true;
}

bool RoamWidgetUtils::IsRoamPanelShown()
{
    // IDock does not expose the Qt widget, so a run-time cast reaches it; a null dock stays null.
    // isHidden tells whether the dock itself was hidden: one whose host window is hidden still
    // counts as shown.
    auto *pDockWidget = dynamic_cast<QDockWidget *>(GetDock(kRoamPanelDockId));
    return pDockWidget && !pDockWidget->isHidden();
}

CRoamPanel *RoamWidgetUtils::GetRoamPanel()
{
    // Null when there is no dock, when it has no widget, or when its widget is of another class.
    return dynamic_cast<CRoamPanel *>(GetDockPanel(kRoamPanelDockId));
}

bool RoamWidgetUtils::SaveData()
{
    // As in the other bool forwarders, false stands both for a missing panel and for a refusal by
    // the panel, and the short circuit keeps the call off a null pointer.
    CRoamPanel *pRoamPanel = GetRoamPanel();
    return pRoamPanel && pRoamPanel->SaveData();
}

bool RoamWidgetUtils::SetTimeAndUpdate(double currentTime, bool isUpdateImmediately)
{
    CRoamPanel *pRoamPanel = GetRoamPanel();
    return pRoamPanel && pRoamPanel->SetTimeAndUpdate(currentTime, isUpdateImmediately);
}

void RoamWidgetUtils::SetPlaying(bool playing)
{
    // The status lives outside the panel, so a host can set it before the panel exists.
    CPlayStatusManager *pStatus = CPlayStatusManager::GetInstance();
    if (playing)
        pStatus->SetPlaying();
    else
        pStatus->SetStopped();
}

bool RoamWidgetUtils::IsPlaying()
{
    return CPlayStatusManager::GetInstance()->IsPlaying();
}

bool RoamWidgetUtils::ZoomToFit()
{
    CRoamPanel *pRoamPanel = GetRoamPanel();
    // The empty name matches any navigator, but only among the panel's direct children; one moved
    // deeper into the widget tree would no longer be found and the call would give false.
    auto *pNavigator =
        pRoamPanel
            ? pRoamPanel->findChild<CTimelineNavigator *>(QString(), Qt::FindDirectChildrenOnly)
            : nullptr;
    return pNavigator && pNavigator->ZoomToFit();
}

pelta::IDock *RoamWidgetUtils::GetDock(const std::wstring &id)
{
    pelta::IUiManager *pUiManager = pelta::IUiManager::Get();
    if (!pUiManager) {
        PELTA_DEBUG_WARN(L"pUiManager为空。");
        return nullptr;
    }
    pelta::IDockManager *pDockMgr = pUiManager->GetDockManager();
    if (!pDockMgr) {
        PELTA_DEBUG_WARN(L"pDockMgr为空。");
        return nullptr;
    }
    // A dock that is not found gives null without a warning here, unlike a missing manager.
    return pDockMgr->FindDock(id);
}

pelta::IWidget *RoamWidgetUtils::GetDockPanel(const std::wstring &id)
{
    pelta::IDock *pDock = GetDock(id);
    return pDock ? pDock->GetWidget() : nullptr;
}

// Whether a layout was found is not reported, so callers should pass a filled record. A default
// one left untouched keeps 16 pixels for 0.2 seconds, which is 80 pixels a second.
void RoamWidgetUtils::GetTimeRulerConfiguration(float zoomLevel, TimeRulerConfiguration &config)
{
    // Between two listed levels the caller's record stays as it was, unless fine zoom is on.
    TimeScale::Configure(zoomLevel, config);
}

// Positions are whole pixels, so a time between two of them does not survive the way to a position
// and back. With 16 pixels for 0.2 seconds, one pixel is 0.0125 seconds.
int RoamWidgetUtils::GetTimeLocalPosition(double time, float zoomLevel)
{
    return TimeScale::Position(time, zoomLevel);
}

double RoamWidgetUtils::GetLocalPositionTime(int position, float zoomLevel)
{
    return TimeScale::Time(position, zoomLevel);
}

// The result is true for every input. The time arrives as a float: near 8980 seconds, which is
// 2:29:40, neighbouring values lie about a millisecond apart, so the parts cannot be finer than
// that.
bool RoamWidgetUtils::GetTimeSections(float time, int &minutes, int &seconds, double &milliseconds)
{
    TimeScale::Sections(time, minutes, seconds, milliseconds);
    return true;
}

bool RoamWidgetUtils::GetTimeSections(float time, int &hours, int &minutes, int &seconds,
                                      int &milliseconds)
{
    TimeScale::Sections(time, hours, minutes, seconds, milliseconds);
    return true;
}

bool RoamWidgetUtils::GetTimeSeconds(int minutes, int seconds, double milliseconds, double &time)
{
    time = TimeScale::Seconds(minutes, seconds, milliseconds);
    return true;
}

double RoamWidgetUtils::GetLatestTime()
{
    return TimeScale::kLatestTime;
}

namespace {
// The panel's page, looked up without the warnings of a missing panel: switches are set
// before it is shown as well.
CKeyframeManagerPage *ShownPage()
{
    // Each step passes null on, so a missing link anywhere ends in null. Visibility is not tested:
    // a hidden dock still yields its page. The last search covers the whole subtree, since the
    // page need not be a direct child of the panel.
    pelta::IUiManager *pUiManager = pelta::IUiManager::Get();
    pelta::IDockManager *pDockMgr = pUiManager ? pUiManager->GetDockManager() : nullptr;
    pelta::IDock *pDock = pDockMgr ? pDockMgr->FindDock(kRoamPanelDockId) : nullptr;
    auto *pPanel = pDock ? dynamic_cast<CRoamPanel *>(pDock->GetWidget()) : nullptr;
    return pPanel ? pPanel->findChild<CKeyframeManagerPage *>() : nullptr;
}
} // namespace

void RoamWidgetUtils::SetFineZoom(bool enabled)
{
    // Setting the same value again must not touch the zoom level of an open page.
    if (enabled == TimeScale::IsFineZoomEnabled())
        return;
    // Switched before the page is tested, because Configure answers by the current setting.
    // Turning fine zoom off makes it fail for a level between two listed ones; turning it on gives
    // such a level a layout, and the page stays where it is.
    TimeScale::SetFineZoom(enabled);
    // A page left between two levels goes back to the slider's.
    CKeyframeManagerPage *pPage = ShownPage();
    CPlayerWidget *pPlayer = pPage ? pPage->GetPlayerWidget() : nullptr;
    QSlider *pSlider = pPlayer ? pPlayer->GetZoomSlider() : nullptr;
    // A scratch record: only the returned bool counts, telling whether the page's level has a
    // layout.
    TimeRulerConfiguration config;
    // A non-null slider implies a non-null page, so testing the slider is enough before both are
    // used.
    if (pSlider && !TimeScale::Configure(pPage->GetZoomLevel(), config))
        pPage->SetZoomLevel(CPlayerWidget::GetZoomStepLevel(pSlider->value()));
}

bool RoamWidgetUtils::IsFineZoomEnabled()
{
    return TimeScale::IsFineZoomEnabled();
}

void RoamWidgetUtils::SetLongTimeLabels(bool enabled)
{
    // The setting is static and shared by all rulers, so existing ones have to be told to repaint
    // or they would show the old labels until their next paint. Without a page there is nothing to
    // refresh.
    CTimeRulerWidget::SetLongTimeLabels(enabled);
    if (CKeyframeManagerPage *pPage = ShownPage()) {
        for (CTimeRulerWidget *pRuler : pPage->findChildren<CTimeRulerWidget *>())
            pRuler->update();
    }
}

bool RoamWidgetUtils::AreLongTimeLabelsEnabled()
{
    return CTimeRulerWidget::AreLongTimeLabelsEnabled();
}

CKeyframeManagerPage *RoamWidgetUtils::GetKeyframeManagerPage(QWidget *pWidget)
{
    // The walk starts at the widget itself, so a page passed in is its own answer, and the nearest
    // page wins. Null falls straight through to the null result.
    for (QWidget *pCurrent = pWidget; pCurrent; pCurrent = pCurrent->parentWidget()) {
        if (auto *pPage = qobject_cast<CKeyframeManagerPage *>(pCurrent))
            return pPage;
    }
    return nullptr;
}

// zoomLevel is written only on success, so a caller's preset value survives a failure. A null
// widget fails quietly, while one outside any page also logs a warning.
bool RoamWidgetUtils::GetZoomLevel(QWidget *pWidget, float &zoomLevel)
{
    if (!pWidget)
        return false;
    CKeyframeManagerPage *pKeyframeManagerPage = GetKeyframeManagerPage(pWidget);
    if (!pKeyframeManagerPage) {
        PELTA_DEBUG_WARN(L"pKeyframeManagerPage为空");
        return false;
    }
    zoomLevel = pKeyframeManagerPage->GetZoomLevel();
    return true;
}

bool RoamWidgetUtils::SetZoomLevel(QWidget *pWidget, float zoomLevel)
{
    if (!pWidget)
        return false;
    CKeyframeManagerPage *pKeyframeManagerPage = GetKeyframeManagerPage(pWidget);
    if (!pKeyframeManagerPage) {
        PELTA_DEBUG_WARN(L"pKeyframeManagerPage为空");
        return false;
    }
    // The level goes on as given; no range or step is checked here.
    pKeyframeManagerPage->SetZoomLevel(zoomLevel);
    return true;
}

// Lists markers row by row, in the order findChildren gives rows and then markers. The time
// indicator's hit test takes the first marker under a point in this same order, so a change here
// has to be matched there. The pointers are borrowed and go stale once the chart deletes a marker.
std::vector<CKeyframeWidget *> RoamWidgetUtils::GetAllKeyFrameWidget(CKeyframeManagerPage *pPage)
{
    std::vector<CKeyframeWidget *> result;
    if (!pPage) {
        PELTA_DEBUG_WARN(L"pKeyframeManagerPage为空。");
        return result;
    }
    CGanttChartWidget *pGanttChart = pPage->GetGanttChartWidget();
    if (!pGanttChart) {
        PELTA_DEBUG_WARN(L"pGanttChart为空。");
        return result;
    }
    const QList<CGanttChartRowWidget *> rows = pGanttChart->findChildren<CGanttChartRowWidget *>();
    for (CGanttChartRowWidget *ganttRowitem : rows) {
        if (!ganttRowitem) {
            PELTA_DEBUG_WARN(L"ganttRowitem为空。");
            continue;
        }
        const QList<CKeyframeWidget *> keyframes = ganttRowitem->findChildren<CKeyframeWidget *>();
        result.insert(result.end(), keyframes.cbegin(), keyframes.cend());
    }
    return result;
}

bool RoamWidgetUtils::GetKeyFrameTransactionTimeSpans(
    CGanttChartRowWidget *pRow, std::vector<std::tuple<double, double, QColor>> &spans)
{
    // The hooks are looked up from the row, not through the dock, and without any the spans stay
    // untouched.
    IRoamPanelHooks *pHooks = IRoamPanelHooks::Find(pRow);
    return pHooks && pHooks->GetKeyFrameTransactionTimeSpans(pRow, spans);
}

// Nothing is remembered without a panel, unlike SetFineZoom, so a host calls this after
// ShowRoamPanel has succeeded.
bool RoamWidgetUtils::SetKeyframeEditingEnabled(bool enabled)
{
    CRoamPanel *pRoamPanel = GetRoamPanel();
    return pRoamPanel && pRoamPanel->SetKeyframeEditingEnabled(enabled);
}

bool RoamWidgetUtils::IsKeyframeEditingEnabled()
{
    const CRoamPanel *pRoamPanel = GetRoamPanel();
    return pRoamPanel && pRoamPanel->IsKeyframeEditingEnabled();
}

bool RoamWidgetUtils::SetSpeedStripShown(bool shown)
{
    CRoamPanel *pRoamPanel = GetRoamPanel();
    return pRoamPanel && pRoamPanel->SetSpeedStripShown(shown);
}

bool RoamWidgetUtils::SetSightStripShown(bool shown)
{
    CRoamPanel *pRoamPanel = GetRoamPanel();
    return pRoamPanel && pRoamPanel->SetSightStripShown(shown);
}

bool RoamWidgetUtils::SetSightStripSpans(
    const QString &schemeName, const std::vector<std::tuple<double, double, QColor>> &spans)
{
    CRoamPanel *pRoamPanel = GetRoamPanel();
    return pRoamPanel && pRoamPanel->SetSightStripSpans(schemeName, spans);
}

RoamPanelEvent *RoamWidgetUtils::GetRoamPanelEvent()
{
    CRoamPanel *pRoamPanel = GetRoamPanel();
    return pRoamPanel ? pRoamPanel->GetRoamPanelEvent() : nullptr;
}

QUndoStack *RoamWidgetUtils::GetUndoStack()
{
    CRoamPanel *pRoamPanel = GetRoamPanel();
    return pRoamPanel ? pRoamPanel->GetUndoStack() : nullptr;
}

QString RoamWidgetUtils::GetCurrentSchemeName()
{
    const CRoamPanel *pRoamPanel = GetRoamPanel();
    return pRoamPanel ? pRoamPanel->GetCurrentSchemeName() : QString();
}

bool RoamWidgetUtils::SetCurrentSchemeName(const QString &name)
{
    CRoamPanel *pRoamPanel = GetRoamPanel();
    return pRoamPanel && pRoamPanel->SetCurrentSchemeName(name);
}

// Name and speed reach the panel unchecked, so their limits are enforced there and not here.
bool RoamWidgetUtils::RetimeScheme(const QString &schemeName, double metresPerSecond)
{
    CRoamPanel *pRoamPanel = GetRoamPanel();
    return pRoamPanel && pRoamPanel->RetimeScheme(schemeName, metresPerSecond);
}

bool RoamWidgetUtils::MoveKeyframe(const QString &schemeName, double fromTime, double toTime)
{
    CRoamPanel *pRoamPanel = GetRoamPanel();
    return pRoamPanel && pRoamPanel->MoveKeyframe(schemeName, fromTime, toTime);
}

// The map's keys make the times unique and ascending before the panel sees them.
bool RoamWidgetUtils::AddSchemeWithKeyframes(const QString &name,
                                             const std::map<double, CameraPositionParam> &keyframes)
{
    CRoamPanel *pRoamPanel = GetRoamPanel();
    return pRoamPanel && pRoamPanel->AddSchemeWithKeyframes(name, keyframes);
}

std::map<QString, std::vector<double>> RoamWidgetUtils::GetSelectedKeyframes()
{
    const CRoamPanel *pRoamPanel = GetRoamPanel();
    return pRoamPanel ? pRoamPanel->GetSelectedKeyframes()
                      : std::map<QString, std::vector<double>>();
}

bool RoamWidgetUtils::SetSelectedKeyframes(const std::map<QString, std::vector<double>> &selection)
{
    CRoamPanel *pRoamPanel = GetRoamPanel();
    return pRoamPanel && pRoamPanel->SetSelectedKeyframes(selection);
}

// Works on the selection the panel holds at this moment, so a host that wants particular keyframes
// calls SetSelectedKeyframes first.
bool RoamWidgetUtils::RetimeSelectedKeyframes(double metresPerSecond)
{
    CRoamPanel *pRoamPanel = GetRoamPanel();
    return pRoamPanel && pRoamPanel->RetimeSelectedKeyframes(metresPerSecond);
}

} // namespace quilo
