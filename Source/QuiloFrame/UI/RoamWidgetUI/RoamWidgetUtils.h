#pragma once

#include "roamwidgetui_export.h"

#include <QColor>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

class QWidget;

namespace pelta {
class IDock;
class IUiDocument;
class IWidget;
} // namespace pelta

namespace quilo {

class CGanttChartRowWidget;
class CKeyframeManagerPage;
class CKeyframeWidget;
class CRoamPanel;

// Ruler layout at one zoom level. The defaults are the zoom 1.0 layout.
struct TimeRulerConfiguration
{
    int mediumTickInterval = 0; // every this-many ticks a medium tick; 0: none
    int longTickInterval = 5;   // every this-many ticks a long tick; 0: none
    int tickSpacing = 16;       // pixels between two ticks
    float tickDuration = 0.2f;  // seconds one tick spacing stands for
    int labelInterval = 5;      // every this-many ticks a label; never 0
};

// The module's face towards the host and the other modules: the roam panel,
// the time scale, the zoom level and the keyframe queries.
class ROAMWIDGETUI_EXPORT RoamWidgetUtils
{
public:
    RoamWidgetUtils() = delete;

    // Panel access.
    static bool ShowRoamPanel(pelta::IUiDocument *pUIDoc);
    static bool HideRoamPanel();
    static bool IsRoamPanelShown();
    static CRoamPanel *GetRoamPanel();
    static bool SaveData();
    static bool SetTimeAndUpdate(double currentTime, bool isUpdateImmediately);
    // Chooses the largest zoom level at which the current scheme's keyframes fit
    // the visible width and scrolls them into view. False: no panel, playing, no
    // current scheme or no keyframes.
    static bool ZoomToFit();

    // Time scale.
    static void GetTimeRulerConfiguration(float zoomLevel, TimeRulerConfiguration &config);
    static int GetTimeLocalPosition(double time, float zoomLevel);
    static double GetLocalPositionTime(int position, float zoomLevel);
    static bool GetTimeSections(float time, int &minutes, int &seconds, double &milliseconds);
    static bool GetTimeSections(float time, int &hours, int &minutes, int &seconds,
                                int &milliseconds);
    static bool GetTimeSeconds(int minutes, int seconds, double milliseconds, double &time);

    // Keyframe manager page and zoom.
    static CKeyframeManagerPage *GetKeyframeManagerPage(QWidget *pWidget);
    static bool GetZoomLevel(QWidget *pWidget, float &zoomLevel);
    static bool SetZoomLevel(QWidget *pWidget, float zoomLevel);

    // Keyframe queries.
    static std::vector<CKeyframeWidget *> GetAllKeyFrameWidget(CKeyframeManagerPage *pPage);
    static bool GetKeyFrameTransactionTimeSpans(
        CGanttChartRowWidget *pRow, std::vector<std::tuple<double, double, QColor>> &spans);
    // Where the spans come from; the module installs none, so rows paint no spans.
    using TransactionTimeSpanProvider = std::function<bool(
        CGanttChartRowWidget *, std::vector<std::tuple<double, double, QColor>> &)>;
    static void SetKeyFrameTransactionTimeSpanProvider(TransactionTimeSpanProvider provider);

private:
    static pelta::IDock *GetDock(const std::wstring &id);
    static pelta::IWidget *GetDockPanel(const std::wstring &id);
};

} // namespace quilo
