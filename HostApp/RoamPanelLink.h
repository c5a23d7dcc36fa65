#pragma once

#include <QuiloRoam/CameraPositionParam.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QTime;
class QWidget;

namespace roamhost {

// What the host hears from the roam panel: every change of the current time, Play, Pause and
// Stop, and which scheme is current; and what it answers: the camera of a captured keyframe.
// Where the panel broadcasts its events, the link is one of its handlers and turns keyframe
// editing on; otherwise it listens to the Qt signals the module offers to other code (the
// time indicator's TimeChanged, the player bar's buttons, the scheme tree's clicks) and to
// the player bar's clock, which shows every time the editor sets.
class RoamPanelLink : public QObject
{
    Q_OBJECT

public:
    using CameraSource = std::function<quilo::CameraPositionParam()>;

    explicit RoamPanelLink(QObject *parent = nullptr);
    ~RoamPanelLink() override;

    // Listens to pPanel (the widget of the roam panel dock) from now on.
    void Attach(QWidget *pPanel);
    bool IsAttached() const { return !m_pPanel.isNull(); }
    // True when the panel broadcasts its events and keyframe editing is on.
    bool IsEditing() const { return m_editing; }
    // The camera a keyframe captured in the panel takes: the host's view camera.
    void SetCameraSource(CameraSource source) { m_cameraSource = std::move(source); }
    // The current scheme's stored name: the one last clicked in the tree while it exists,
    // else the first of the store; empty without schemes.
    QString CurrentSchemeName() const;
    // The host set the time itself: the exact value, of which the clock shows milliseconds.
    void NoteTimeSet(double time);

signals:
    void TimeChanged(double time);
    void PlayClicked();
    void PauseClicked();
    void StopClicked();
    void CurrentSchemeChanged(const QString &name);

private slots:
    void OnIndicatorTimeChanged(double time, bool isRebuild);
    void OnClockTimeChanged(const QTime &time);
    void OnTreeItemClicked(int row);

private:
    class Handler;
    friend class Handler;

    void ListenToSignals(QWidget *pPanel);
    void OnSchemeMadeCurrent(const QString &name);
    bool CaptureKeyframe(const QString &schemeName, double time);
    void Detach();

    QPointer<QWidget> m_pPanel;
    std::unique_ptr<Handler> m_pHandler;
    CameraSource m_cameraSource;
    QString m_clickedScheme;
    double m_lastExactTime = 0.0;
    bool m_editing = false;
};

} // namespace roamhost
