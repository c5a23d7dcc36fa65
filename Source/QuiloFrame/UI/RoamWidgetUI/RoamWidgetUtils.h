// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "roamwidgetui_export.h"

#include <QColor>
#include <QString>

#include <map>
#include <string>
#include <tuple>
#include <vector>

class QUndoStack;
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
class RoamPanelEvent;
struct CameraPositionParam;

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
// the time scale, the zoom level, the keyframe queries and keyframe editing.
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

    // Playback status, for the host that runs the playback clock: true = playing,
    // false = stopped. The module itself never switches it; its editor widgets only read it.
    static void SetPlaying(bool playing);
    static bool IsPlaying();

    // Time scale.
    static void GetTimeRulerConfiguration(float zoomLevel, TimeRulerConfiguration &config);
    static int GetTimeLocalPosition(double time, float zoomLevel);
    static double GetLocalPositionTime(int position, float zoomLevel);
    static bool GetTimeSections(float time, int &minutes, int &seconds, double &milliseconds);
    static bool GetTimeSections(float time, int &hours, int &minutes, int &seconds,
                                int &milliseconds);
    static bool GetTimeSeconds(int minutes, int seconds, double milliseconds, double &time);
    // The latest time the timeline reaches, seconds: where the indicator and the
    // player bar's seconds field stop. Keyframes stored later are kept but not shown.
    static double GetLatestTime();
    // Zoom levels between those with a ruler layout of their own get one too, spread from the
    // lower level's; Zoom to fit then fills the view. Off until a host turns it on: between
    // two levels the ruler configuration stays as passed in. For the whole process.
    static void SetFineZoom(bool enabled);
    static bool IsFineZoomEnabled();
    // The ruler labels an hour and more as hours, "2:29:40", not as minutes, "149:40". Off
    // until a host turns it on; for the whole process.
    static void SetLongTimeLabels(bool enabled);
    static bool AreLongTimeLabelsEnabled();

    // Keyframe manager page and zoom.
    static CKeyframeManagerPage *GetKeyframeManagerPage(QWidget *pWidget);
    static bool GetZoomLevel(QWidget *pWidget, float &zoomLevel);
    static bool SetZoomLevel(QWidget *pWidget, float zoomLevel);

    // Keyframe queries.
    static std::vector<CKeyframeWidget *> GetAllKeyFrameWidget(CKeyframeManagerPage *pPage);
    // The spans of the camera speed strip while it is shown; otherwise false and
    // spans unchanged.
    static bool GetKeyFrameTransactionTimeSpans(
        CGanttChartRowWidget *pRow, std::vector<std::tuple<double, double, QColor>> &spans);

    // Keyframe editing, through the panel of the dock "RoamPanel"; without a panel
    // every call gives false or null. Editing is off until a host turns it on.
    static bool SetKeyframeEditingEnabled(bool enabled);
    static bool IsKeyframeEditingEnabled();
    // The camera speed strip behind every row's markers; off by default.
    static bool SetSpeedStripShown(bool shown);
    // The sight distance strip on every row; off by default. With the speed strip it takes
    // the lower half of the row, the speed strip the upper.
    static bool SetSightStripShown(bool shown);
    // The sight strip of the scheme stored under schemeName: spans of [start, end) seconds,
    // each in its colour, in any order; empty clears it. Kept while the strip is hidden.
    static bool SetSightStripSpans(const QString &schemeName,
                                   const std::vector<std::tuple<double, double, QColor>> &spans);
    // The panel's broadcaster, for the host's IRoamPanelEventHandler.
    static RoamPanelEvent *GetRoamPanelEvent();
    // The panel's undo stack, for the host's Edit menu.
    static QUndoStack *GetUndoStack();
    // The stored name of the scheme current in the panel, or an empty string.
    static QString GetCurrentSchemeName();
    // Makes the scheme stored under name current, as a click on its row does; false when
    // there is no panel or no row of that name.
    static bool SetCurrentSchemeName(const QString &name);
    // Moves every keyframe after the first so that the eye travels at metresPerSecond
    // (store coordinates are metres) along the straight segments between keyframe eyes.
    static bool RetimeScheme(const QString &schemeName, double metresPerSecond);
    // Moves the scheme's keyframe at fromTime to toTime as one undo step, as dragging its
    // marker does; false when editing is off, playing, or the store refuses.
    static bool MoveKeyframe(const QString &schemeName, double fromTime, double toTime);
    // Adds a whole scheme as one undo step; it becomes current.
    static bool AddSchemeWithKeyframes(const QString &name,
                                       const std::map<double, CameraPositionParam> &keyframes);

    // The keyframes selected in the panel while keyframe editing is on: scheme name -> times,
    // ascending. Empty when editing is off or there is no panel.
    static std::map<QString, std::vector<double>> GetSelectedKeyframes();
    // Replaces the selection (unknown keyframes are skipped); false without a panel or editing.
    static bool SetSelectedKeyframes(const std::map<QString, std::vector<double>> &selection);
    // Flies the eye at metresPerSecond over every segment between two consecutive selected
    // keyframes (the later keyframes of each scheme shift with them, earlier ones stay), as
    // one undo step; false without a panel, with editing off, while playing, or when no
    // scheme has two consecutive keyframes selected.
    static bool RetimeSelectedKeyframes(double metresPerSecond);

private:
    static pelta::IDock *GetDock(const std::wstring &id);
    static pelta::IWidget *GetDockPanel(const std::wstring &id);
};

} // namespace quilo
