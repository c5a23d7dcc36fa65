// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include "Editing/RoamPanelHooks.h"
#include "Editing/SightStrip.h"
#include "Editing/SpeedStrip.h"
#include "RoamPanelEvent.h"

#include <pelta/IWidget.h>

#include <QFrame>

#include <map>
#include <memory>
#include <string>

class QStandardItem;
class QUndoStack;
class QWheelEvent;

namespace pelta {
class IUiDocument;
}

namespace quilo {

class CGanttChartRowWidget;
class CKeyframeManagerPage;
class CKeyframeWidget;
class CRoamScheme;
class CRoamSchemeManager;
struct CameraPositionParam;
class CRoamSchemeManagerPage;
class CRoamTreeItem;
class EditingControls;
class KeyframeSelection;
class RoamSchemeEditor;
class SchemeRows;

// Id of the roam panel's dock; also the panel's Qt object name.
inline const std::wstring kRoamPanelDockId = L"RoamPanel";
// Title of the roam panel's dock (UTF-8), translated in the panel's context.
inline constexpr char kRoamPanelDockTitle[] =
    QT_TRANSLATE_NOOP("quilo::CRoamPanel", "视点漫游面板");

// The widget of the dock "RoamPanel": the scheme tree page and the keyframe
// manager page side by side in a splitter. With keyframe editing on it also
// edits keyframes and schemes through its undo stack and broadcasts its events.
class CRoamPanel : public QFrame, public pelta::IWidget, public IRoamPanelHooks
{
    Q_OBJECT

public:
    CRoamPanel(pelta::IUiDocument *pUIDoc, QWidget *parent);
    ~CRoamPanel() override;

    bool Initialize();
    bool LoadData();
    bool SaveData();
    bool SetTimeAndUpdate(double currentTime, bool isUpdateImmediately);
    double GetTickCount() const;
    void SendWheelEvent(QWheelEvent *event);
    void SetUIDocument(pelta::IUiDocument *pUIDoc);
    pelta::IUiDocument *GetUIDocument() const;

    bool CreateKeyFrame(const double &time);
    void AddGanttChartRow(CRoamTreeItem *pSchemeItem, CRoamScheme *pRoamScheme);

    // pelta::IWidget
    void SetEnabled(bool enabled) override;
    void Refresh() override;

    // Keyframe editing; off until the host turns it on.
    bool SetKeyframeEditingEnabled(bool enabled);
    bool IsKeyframeEditingEnabled() const;
    bool SetSpeedStripShown(bool shown);
    bool IsSpeedStripShown() const;
    bool SetSightStripShown(bool shown);
    bool IsSightStripShown() const;
    bool SetSightStripSpans(const QString &schemeName,
                            const std::vector<std::tuple<double, double, QColor>> &spans);
    RoamPanelEvent *GetRoamPanelEvent();
    QUndoStack *GetUndoStack() const;
    QString GetCurrentSchemeName() const;
    bool SetCurrentSchemeName(const QString &name);
    bool RetimeScheme(const QString &schemeName, double metresPerSecond);
    bool MoveKeyframe(const QString &schemeName, double fromTime, double toTime);
    bool AddSchemeWithKeyframes(const QString &name,
                                const std::map<double, CameraPositionParam> &keyframes);
    // The selected keyframes while editing is on (empty otherwise); setting them is refused
    // with editing off.
    std::map<QString, std::vector<double>> GetSelectedKeyframes() const;
    bool SetSelectedKeyframes(const std::map<QString, std::vector<double>> &selection);
    KeyframeSelection *GetKeyframeSelection() const;
    // Flies the segments between consecutive selected keyframes at metresPerSecond, as one step.
    bool RetimeSelectedKeyframes(double metresPerSecond);

    // IRoamPanelHooks
    void OnKeyframeTimeChanged(CKeyframeWidget *pKeyframe, double time, bool flag) override;
    void OnKeyframeDeletePressed(CKeyframeWidget *pKeyframe) override;
    // With editing on: Alt+Left/Right moves the keyframe a tick (Shift: a long tick), Enter
    // sets the current time to it.
    bool OnKeyframeKeyPressed(CKeyframeWidget *pKeyframe, const QKeyEvent *event) override;
    bool OnKeyframeActivated(CKeyframeWidget *pKeyframe) override;
    // With editing on: the selection by clicks and drags, a click going to the keyframe.
    void OnKeyframePressed(CKeyframeWidget *pKeyframe, const QMouseEvent *event) override;
    void OnKeyframeDragged(CKeyframeWidget *pKeyframe) override;
    bool OnKeyframeReleased(CKeyframeWidget *pKeyframe, double tickTime) override;
    bool GetKeyFrameTransactionTimeSpans(
        CGanttChartRowWidget *pRow,
        std::vector<std::tuple<double, double, QColor>> &spans) override;
    void OnCurrentTimeChanged(double time) override;
    KeyframeLook GetKeyframeLook(const CKeyframeWidget *pKeyframe) const override;
    bool GetSightStripSpans(const CGanttChartRowWidget *pRow, int from, int to, float zoom,
                            std::vector<std::tuple<double, double, QColor>> &spans) override;

public Q_SLOTS:
    void OnAddScheme();
    void OnDeleteScheme();

private Q_SLOTS:
    bool SendTimeChangedEvent(double currentTime, bool isUpdateImmediately);
    bool SendTimeChangedEvent(double currentTime);
    void TreeViewItemChanged(QStandardItem *item);
    void ClickTreeItem(int nRow);

private:
    void OnCreateKeyFrameClicked();
    void OnDeleteKeyFrameClicked();

    void NotifyCurrentSchemeChanged();
    void SelectTreeRow(int nRow);
    void SelectAfterRemoval(int nRow, bool hadRowAbove);
    void OnSchemeRowInserted(const QString &name, int nRow);
    void OnSchemeRowRemoved(CRoamScheme *pRoamScheme, int nRow, bool wasCurrent);
    void OnSchemeRenamed(const QString &fromName, const QString &toName);
    void OnKeyframeSelectionChanged(const QStringList &schemes);
    std::shared_ptr<CRoamScheme> CurrentScheme() const;

    pelta::IUiDocument *m_pUIDoc = nullptr;
    CRoamSchemeManagerPage *m_pRoamSchemeManagerPage = nullptr;
    CKeyframeManagerPage *m_pKeyframeManagerPage = nullptr;

    RoamPanelEvent m_roamPanelEvent;
    RoamSchemeEditor *m_pEditor = nullptr;
    SchemeRows *m_pRows = nullptr; // the tree and Gantt rows' one writer
    KeyframeSelection *m_pSelection = nullptr;
    SpeedStrip m_speedStrip;
    SightStrip m_sightStrip;
    // Set while SetTimeAndUpdate moves the page: it reports the time once, itself.
    bool m_settingTime = false;
    std::weak_ptr<CRoamScheme> m_pLastCurrentScheme;
    EditingControls *m_pEditingControls = nullptr; // while editing is on
};

} // namespace quilo
