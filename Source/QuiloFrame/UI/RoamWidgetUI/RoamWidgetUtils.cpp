#include "RoamWidgetUtils.h"

#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "PlayStatusManager.h"
#include "RoamPanel.h"
#include "Editing/RoamPanelHooks.h"
#include "Navigation/TimelineNavigator.h"

#include <pelta/Constants.h>
#include <pelta/DebugMessageMgr.h>
#include <pelta/IDock.h>
#include <pelta/IDockManager.h>
#include <pelta/IUiManager.h>
#include <pelta/MathUtils.h>

#include <QCoreApplication>
#include <QDockWidget>
#include <QPointer>
#include <QTime>

#include <cmath>
#include <limits>

namespace quilo {

namespace {
constexpr int kAddDockArea = 8; // Qt::BottomDockWidgetArea on the host window
constexpr int kAddDockOptions = 1;

// Truncates toward zero. Values past the int range (times far outside the
// timeline, which a host may still pass in) saturate instead of being undefined.
int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Rounds half away from zero, as the ruler does on both sides of time 0.
int RoundHalfAwayFromZero(double value)
{
    const int magnitude = TruncateToInt(std::fabs(value) + 0.5);
    return value > 0 ? magnitude : -magnitude;
}
} // namespace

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

    pelta::OwnerPtr<pelta::IDock> opDock =
        pDockMgr->CreateDock(
            kRoamPanelDockId,
            QCoreApplication::translate("quilo::CRoamPanel", kRoamPanelDockTitle).toStdWString());
    if (!opDock) {
        PELTA_DEBUG_WARN(L"opDock为空。");
        return false;
    }
    pelta::OwnerPtr<CRoamPanel> opRoamPanel(new CRoamPanel(pUIDoc, nullptr));
    // Guarded: a dock or dock manager that drops what it is given must not
    // leave us building a deleted panel.
    const QPointer<CRoamPanel> pRoamPanel = opRoamPanel.get();
    opDock->SetWidget(pelta::OwnerPtr<pelta::IWidget>(std::move(opRoamPanel)));
    pDockMgr->AddDock(std::move(opDock), kAddDockArea, kAddDockOptions);
    if (!pRoamPanel) {
        PELTA_DEBUG_WARN(L"pRoamPanel为空。");
        return false;
    }
    // Built and filled only now that the host window holds it.
    pRoamPanel->Initialize();
    pRoamPanel->LoadData();
    return true;
}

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
    auto *pDockWidget = dynamic_cast<QDockWidget *>(GetDock(kRoamPanelDockId));
    return pDockWidget && !pDockWidget->isHidden();
}

CRoamPanel *RoamWidgetUtils::GetRoamPanel()
{
    return dynamic_cast<CRoamPanel *>(GetDockPanel(kRoamPanelDockId));
}

bool RoamWidgetUtils::SaveData()
{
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
    return pDockMgr->FindDock(id);
}

pelta::IWidget *RoamWidgetUtils::GetDockPanel(const std::wstring &id)
{
    pelta::IDock *pDock = GetDock(id);
    return pDock ? pDock->GetWidget() : nullptr;
}

void RoamWidgetUtils::GetTimeRulerConfiguration(float zoomLevel, TimeRulerConfiguration &config)
{
    using pelta::MathUtils;
    const double zoom = zoomLevel;
    const double eps = pelta::Constants::FLOAT_EPS;
    const auto set = [&config](int medium, int longTicks, int spacing, float duration, int labels) {
        config.mediumTickInterval = medium;
        config.longTickInterval = longTicks;
        config.tickSpacing = spacing;
        config.tickDuration = duration;
        config.labelInterval = labels;
    };
    if (MathUtils::IsEqual(zoom, 0.125, eps) || MathUtils::IsLessThan(zoom, 0.125, eps))
        set(5, 10, 8, 2.0f, 10);
    else if (MathUtils::IsEqual(zoom, 0.25, eps))
        set(5, 10, 8, 1.0f, 10);
    else if (MathUtils::IsEqual(zoom, 0.5, eps))
        set(0, 5, 16, 1.0f, 5);
    else if (MathUtils::IsEqual(zoom, 1.0, eps))
        set(0, 5, 16, 0.2f, 5);
    else if (MathUtils::IsEqual(zoom, 2.0, eps))
        set(0, 5, 16, 0.1f, 5);
    else if (MathUtils::IsEqual(zoom, 4.0, eps))
        set(0, 1, 80, 0.1f, 1);
    else if (MathUtils::IsEqual(zoom, 8.0, eps) || MathUtils::IsGreaterThan(zoom, 8.0, eps))
        set(0, 1, 80, 0.1f, 1);
    // Between two listed levels the caller's record stays as it was.
}

int RoamWidgetUtils::GetTimeLocalPosition(double time, float zoomLevel)
{
    TimeRulerConfiguration config;
    GetTimeRulerConfiguration(zoomLevel, config);
    // tickDuration is widened from float on purpose: rounding absorbs its noise.
    const double v = time / double(config.tickDuration) * config.tickSpacing;
    return RoundHalfAwayFromZero(v);
}

double RoamWidgetUtils::GetLocalPositionTime(int position, float zoomLevel)
{
    TimeRulerConfiguration config;
    GetTimeRulerConfiguration(zoomLevel, config);
    const int ticks = RoundHalfAwayFromZero(double(position) / config.tickSpacing);
    return ticks * double(config.tickDuration);
}

bool RoamWidgetUtils::GetTimeSections(float time, int &minutes, int &seconds, double &milliseconds)
{
    minutes = 0;
    seconds = 0;
    milliseconds = 0.0;
    minutes = TruncateToInt(time / 60.0f);
    float rest = time - float(minutes) * 60.0f;
    if (rest > 0.0f)
        seconds = TruncateToInt(rest);
    rest = rest - float(seconds);
    if (!pelta::MathUtils::IsLessThan(rest, 0.0, pelta::Constants::FLOAT_EPS))
        milliseconds = double(rest) * 1000.0;
    return true;
}

bool RoamWidgetUtils::GetTimeSections(float time, int &hours, int &minutes, int &seconds,
                                      int &milliseconds)
{
    hours = 0;
    minutes = 0;
    seconds = 0;
    milliseconds = 0;
    const int ms = TruncateToInt(time * 1000.0f);
    const QTime clock = QTime(0, 0, 0, 0).addMSecs(ms);
    hours = clock.hour();
    minutes = clock.minute();
    seconds = clock.second();
    milliseconds = clock.msec();
    return true;
}

bool RoamWidgetUtils::GetTimeSeconds(int minutes, int seconds, double milliseconds, double &time)
{
    time = minutes * 60.0 + seconds * 1.0 + milliseconds * 0.001;
    return true;
}

CKeyframeManagerPage *RoamWidgetUtils::GetKeyframeManagerPage(QWidget *pWidget)
{
    for (QWidget *pCurrent = pWidget; pCurrent; pCurrent = pCurrent->parentWidget()) {
        if (auto *pPage = qobject_cast<CKeyframeManagerPage *>(pCurrent))
            return pPage;
    }
    return nullptr;
}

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
    pKeyframeManagerPage->SetZoomLevel(zoomLevel);
    return true;
}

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
    IRoamPanelHooks *pHooks = IRoamPanelHooks::Find(pRow);
    return pHooks && pHooks->GetKeyFrameTransactionTimeSpans(pRow, spans);
}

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

bool RoamWidgetUtils::AddSchemeWithKeyframes(const QString &name,
                                             const std::map<double, CameraPositionParam> &keyframes)
{
    CRoamPanel *pRoamPanel = GetRoamPanel();
    return pRoamPanel && pRoamPanel->AddSchemeWithKeyframes(name, keyframes);
}

} // namespace quilo
