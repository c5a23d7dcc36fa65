#pragma once

#include "RoamPanelEvent.h"
#include "RoamPanelHooks.h"

#include <pelta/IWidget.h>

#include <QFrame>
#include <QList>
#include <QMetaObject>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

class QPoint;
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

// Id of the roam panel's dock; also the panel's Qt object name.
inline const std::wstring kRoamPanelDockId = L"RoamPanel";
// Title of the roam panel's dock (UTF-8), translated in the panel's context.
inline constexpr char kRoamPanelDockTitle[] = QT_TRANSLATE_NOOP("quilo::CRoamPanel", "视点漫游面板");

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
    RoamPanelEvent *GetRoamPanelEvent();
    QUndoStack *GetUndoStack() const;
    QString GetCurrentSchemeName() const;
    bool SetCurrentSchemeName(const QString &name);
    bool RetimeScheme(const QString &schemeName, double metresPerSecond);
    bool MoveKeyframe(const QString &schemeName, double fromTime, double toTime);
    bool AddSchemeWithKeyframes(const QString &name,
                                const std::map<double, CameraPositionParam> &keyframes);

    // IRoamPanelHooks
    void OnKeyframeTimeChanged(CKeyframeWidget *pKeyframe, double time, bool flag) override;
    void OnKeyframeDeletePressed(CKeyframeWidget *pKeyframe) override;
    bool GetKeyFrameTransactionTimeSpans(
        CGanttChartRowWidget *pRow,
        std::vector<std::tuple<double, double, QColor>> &spans) override;
    void OnCurrentTimeChanged(double time) override;

public slots:
    void OnAddScheme();
    void OnDeleteScheme();

private slots:
    bool SendTimeChangedEvent(double currentTime, bool isUpdateImmediately);
    bool SendTimeChangedEvent(double currentTime);
    void TreeViewItemChanged(QStandardItem *item);
    void ClickTreeItem(int nRow);

private:
    void OnCreateKeyFrameClicked();
    void OnDeleteKeyFrameClicked();

    bool CanEdit() const;
    void ConnectEditing();
    void DisconnectEditing();
    void Undo();
    void Redo();
    void ShowSchemeContextMenu(const QPoint &pos);
    void NotifyCurrentSchemeChanged();
    void SelectTreeRow(int nRow);
    void SelectAfterRemoval(int nRow, bool hadRowAbove);
    void RepaintRows();
    void RepaintSpans(CGanttChartRowWidget *pRow);
    CRoamTreeItem *FindTreeItem(const QString &name) const;
    CGanttChartRowWidget *FindGanttRow(const QString &name) const;
    std::shared_ptr<CRoamScheme> FindScheme(const QString &name) const;
    std::shared_ptr<CRoamScheme> CurrentScheme() const;
    QString SchemeNameOf(const CGanttChartRowWidget *pRow) const;
    QString SchemeNameOf(const CKeyframeWidget *pKeyframe) const;
    void ShowKeyframeWidget(const QString &name, double time);
    void DeleteKeyframeOf(CKeyframeWidget *pKeyframe);
    void PushDeleteKeyframe(const QString &name, double time, const CameraPositionParam &camera);
    void RebuildKeyframeWidgets(CGanttChartRowWidget *pRow,
                                const std::map<double, CameraPositionParam> &keyframes);
    void PushRemoveScheme(const QString &name);
    void PushInsertScheme(const std::shared_ptr<CRoamScheme> &pRoamScheme, int nStoreIndex,
                          int nTreeRow, bool alreadyDone, const QString &text);

    // The edits the undo steps are made of. Each changes the store and then the
    // tree and the Gantt rows to match; a store refusal changes nothing.
    bool ApplySetKeyframe(const QString &name, double time, const CameraPositionParam &camera);
    bool ApplyRemoveKeyframe(const QString &name, double time);
    bool ApplyMoveKeyframe(const QString &name, double fromTime, double toTime);
    bool ApplyKeyframes(const QString &name,
                        const std::map<double, CameraPositionParam> &keyframes);
    bool ApplyInsertScheme(int nStoreIndex, int nTreeRow,
                           const std::shared_ptr<CRoamScheme> &pRoamScheme);
    bool ApplyRemoveScheme(const QString &name);
    // The tree row and the Gantt row of a scheme the store has just taken in.
    void ShowInsertedScheme(int nTreeRow, const std::shared_ptr<CRoamScheme> &pRoamScheme);
    bool ApplyRenameScheme(const QString &fromName, const QString &toName);

    pelta::IUiDocument *m_pUIDoc = nullptr;
    CRoamSchemeManagerPage *m_pRoamSchemeManagerPage = nullptr;
    CKeyframeManagerPage *m_pKeyframeManagerPage = nullptr;

    RoamPanelEvent m_roamPanelEvent;
    QUndoStack *m_pUndoStack = nullptr;
    bool m_keyframeEditingEnabled = false;
    bool m_speedStripShown = false;
    // Set while the panel writes tree items itself, whose change signals are no renames.
    bool m_applyingEdit = false;
    // Set while SetTimeAndUpdate moves the page: it reports the time once, itself.
    bool m_settingTime = false;
    std::weak_ptr<CRoamScheme> m_pLastCurrentScheme;
    QList<QMetaObject::Connection> m_editingConnections;
    QObject *m_pUndoKeys = nullptr; // the undo keys while editing is on
    // The speed strip of each row painted since the store last changed.
    struct RowSpans
    {
        float zoom = 0.0f;
        const CRoamScheme *scheme = nullptr;
        std::vector<std::tuple<double, double, QColor>> spans;
        size_t speedCount = 0; // the speed spans come first, the jump marks after them
    };
    std::unordered_map<const CGanttChartRowWidget *, RowSpans> m_spanCache;
    const CRoamSchemeManager *m_spanCacheStore = nullptr;
    quint64 m_spanCacheRevision = 0;
};

} // namespace quilo
