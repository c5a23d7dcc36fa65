// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QuiloRoam/CameraPositionParam.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace roamhost {

// The host's side of the roam panel: one of the panel's event handlers, with keyframe editing
// turned on. It reports every change of the current time, Play, Pause and Stop, which scheme
// is current and which keyframes are selected; and it answers a captured keyframe with the host's
// view camera.
class RoamPanelLink : public QObject
{
    Q_OBJECT

public:
    using CameraSource = std::function<quilo::CameraPositionParam()>;

    explicit RoamPanelLink(QObject *parent = nullptr);
    ~RoamPanelLink() override;

    // Listens to pPanel (the widget of the roam panel dock, the one the module's
    // RoamWidgetUtils reach) from now on.
    void Attach(QWidget *pPanel);
    // True when the panel takes the host's events and lets keyframes be edited.
    bool IsEditing() const { return m_editing; }
    // The camera a keyframe captured in the panel takes: the host's view camera.
    void SetCameraSource(CameraSource source) { m_cameraSource = std::move(source); }
    // The field of view a new keyframe takes: the host's view's, so that it shows what was seen.
    void SetFieldOfViewSource(std::function<double()> source)
    {
        m_fieldOfViewSource = std::move(source);
    }
    // The current scheme's stored name, or an empty string.
    QString CurrentSchemeName() const;

signals:
    void TimeChanged(double time);
    void PlayClicked();
    void PauseClicked();
    void StopClicked();
    void CurrentSchemeChanged(const QString &name);
    // The keyframes selected in the panel changed (quilo::RoamWidgetUtils::GetSelectedKeyframes).
    void SelectionChanged();

private:
    class Handler;
    friend class Handler;

    bool CaptureKeyframe(const QString &schemeName, double time);
    void Detach();

    QPointer<QWidget> m_pPanel;
    std::unique_ptr<Handler> m_pHandler;
    CameraSource m_cameraSource;
    std::function<double()> m_fieldOfViewSource;
    bool m_editing = false;
};

} // namespace roamhost
