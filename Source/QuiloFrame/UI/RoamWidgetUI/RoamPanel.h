#pragma once

#include <pelta/IWidget.h>

#include <QFrame>

#include <string>

class QStandardItem;
class QWheelEvent;

namespace pelta {
class IUiDocument;
}

namespace quilo {

class CKeyframeManagerPage;
class CRoamScheme;
class CRoamSchemeManagerPage;
class CRoamTreeItem;

// Id of the roam panel's dock; also the panel's Qt object name.
inline const std::wstring kRoamPanelDockId = L"RoamPanel";
// Title of the roam panel's dock.
inline const std::wstring kRoamPanelDockTitle = L"视点漫游面板";

// The widget of the dock "RoamPanel": the scheme tree page and the keyframe
// manager page side by side in a splitter.
class CRoamPanel : public QFrame, public pelta::IWidget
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

    pelta::IUiDocument *m_pUIDoc = nullptr;
    CRoamSchemeManagerPage *m_pRoamSchemeManagerPage = nullptr;
    CKeyframeManagerPage *m_pKeyframeManagerPage = nullptr;
};

} // namespace quilo
