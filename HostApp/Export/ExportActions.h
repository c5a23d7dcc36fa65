// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Export/FrameExport.h"

#include <QuiloRoam/CameraPositionParam.h>

#include <QObject>

class HostWindow;
class QAction;
class QMenu;
class QSettings;
class QWidget;

namespace roamhost {

// The host's export commands: Export Fly-Through… renders the current scheme (or a range of
// it) as the 3D view shows it, with the overlays the user switched on, into PNG frames and/or
// an MP4; the dialog remembers its choices, a folder holding frames of an earlier export is
// cleared only when the user says so, and the progress shows the time left and cancels.
// The window wires it in: AddActionsTo(a menu).
class ExportActions : public QObject
{
    Q_OBJECT

public:
    ExportActions(HostWindow &window, QSettings &settings);

    void AddActionsTo(QMenu *pMenu);
    // Show Export Frame and the overlays shown over the 3D view.
    void AddViewActionsTo(QMenu *pMenu);
    QAction *ExportAction() const { return m_pExportAction; }
    QAction *ExportFrameAction() const { return m_pFrameAction; }
    QAction *TitleAction() const { return m_pTitleAction; }
    QAction *NorthArrowAction() const { return m_pNorthAction; }
    QAction *CaptionsAction() const { return m_pCaptionsAction; }

    // The view's camera moved: the overlays over the view follow.
    void ShowCamera(const quilo::CameraPositionParam &camera);
    // What the overlays say for a camera of the current scheme.
    OverlayContent ContentFor(const quilo::CameraPositionParam &camera) const;
    // The view's overlay widget (the export frame, the title, the north arrow).
    QWidget *ViewOverlay() const { return m_pOverlay; }

    // The settings the dialog starts from: the last export's.
    ExportSettings LastSettings() const;
    // Renders the current scheme from settings.in to settings.out (its last keyframe when
    // negative) into frames, and an MP4 when ffmpeg is installed and withVideo is set. A
    // scheme without keyframes is refused.
    ExportResult ExportFlyThrough(const ExportSettings &settings, const ExportProgress &progress,
                                  bool withVideo = true);

    // Remembers the settings, asks before clearing frames of an earlier export from the folder,
    // runs the export under a progress dialog that cancels, and says in the status bar how it
    // went. A storyboard's export comes through here too.
    void RunExport(const ExportSettings &settings,
                   const std::function<ExportResult(const ExportProgress &)> &run);

    // "about 1:05 left" after done of total frames in elapsed milliseconds; empty before the
    // first frame.
    static QString RemainingText(qint64 elapsedMs, int done, int total);

private:
    void OpenExportDialog();
    void Remember(const ExportSettings &settings);
    // True when the folder may take the export: no earlier frames, or the user had them removed.
    bool MayWriteInto(const ExportSettings &settings);
    // The current scheme's captions shown at time.
    std::vector<ShownCaption> CaptionsAt(double time) const;

    HostWindow &m_window;
    QSettings &m_settings;
    QAction *m_pExportAction = nullptr;
    QAction *m_pFrameAction = nullptr;
    QAction *m_pTitleAction = nullptr;
    QAction *m_pNorthAction = nullptr;
    QAction *m_pCaptionsAction = nullptr;
    QWidget *m_pOverlay = nullptr;
};

} // namespace roamhost
