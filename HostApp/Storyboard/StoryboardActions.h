// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Export/FrameExport.h"
#include "Path/CameraPath.h"
#include "Playback/PlaybackClock.h"
#include "Storyboard/StoryboardTiming.h"

#include <QObject>

#include <optional>

class HostWindow;
class QAction;
class QDockWidget;
class QWidget;

namespace roamhost {

class StoryboardDocument;
class StoryboardEditor;

// The storyboard's commands and dock: the editor, Play Storyboard (the view shows the shots
// one after the other through the window's playback clock, title cards over the whole view,
// cross-fades blending the two pictures) and Export Storyboard… (one video and/or PNG frames
// through the export's dialog and pipeline). The window wires it in.
class StoryboardActions : public QObject
{
    Q_OBJECT

public:
    explicit StoryboardActions(HostWindow &window);
    ~StoryboardActions() override;

    StoryboardDocument &Document() const { return *m_pDocument; }
    StoryboardEditor *Editor() const { return m_pEditor; }
    QDockWidget *Dock() const { return m_pDock; }
    QAction *PlayAction() const { return m_pPlayAction; }
    QAction *ExportAction() const { return m_pExportAction; }

    // The window read another file into the store (path), or emptied it for a new one (no path).
    void DocumentReplaced(const QString &path);

    // Plays the storyboard in the view from its start; false, saying why in the status bar,
    // when it cannot be played.
    bool Play();
    bool IsPlaying() const { return m_playing; }
    // The clock's time while the storyboard plays: the view shows that moment of it. False when
    // no storyboard plays (the time is the scheme's).
    bool ShowTime(double time);

    // The captions of the shots the view shows while the storyboard plays, faded as they are.
    std::vector<ShownCaption> CaptionsShown() const;

    // Why the storyboard cannot be played or exported (no shots, a shot of a scheme without
    // keyframes, no length); empty when it can.
    QString Problem() const;
    StoryboardTimeline Timeline() const;
    // Renders the storyboard into numbered frames and/or a video named settings.videoName, as
    // the fly-through's export does; refuses what Problem() names.
    ExportResult ExportStoryboard(const ExportSettings &settings, const ExportProgress &progress,
                                  bool withVideo = true);
    // The export's picture of a moment of the storyboard, with the overlays of the scheme shown.
    QImage RenderMoment(const StoryboardMoment &moment, const QSize &size,
                        const OverlaySwitches &overlays) const;

    static constexpr char kVideoName[] = "storyboard.mp4";

private:
    // A shot with what rendering it needs, read from the store once.
    struct ShotSource
    {
        bool card = false;
        QString text;
        QString scheme;
        Keyframes keyframes;
        KeyframeAttributeMap attributes;
    };
    struct Prepared
    {
        std::vector<ShotSource> shots;
        StoryboardTimeline timeline;
    };
    std::optional<Prepared> Prepare(QString *pProblem) const;
    QImage RenderShot(const ShotSource &shot, double time, const QSize &size,
                      const OverlaySwitches &overlays) const;
    QImage RenderMoment(const Prepared &prepared, const StoryboardMoment &moment, const QSize &size,
                        const OverlaySwitches &overlays) const;
    std::optional<PathCamera> CameraOf(const ShotSource &shot, double time) const;
    void OpenExportDialog();
    void OnClockState(PlaybackClock::State state);
    void StopShowing();
    void PaintView(QPainter &painter, const QRect &view) const;

    HostWindow &m_window;
    StoryboardDocument *m_pDocument = nullptr;
    StoryboardEditor *m_pEditor = nullptr;
    QDockWidget *m_pDock = nullptr;
    QAction *m_pPlayAction = nullptr;
    QAction *m_pExportAction = nullptr;
    QWidget *m_pViewLayer = nullptr;  // over the 3D view while a card or a fade shows
    std::optional<Prepared> m_played; // what plays, read when it started
    bool m_playing = false;
    bool m_swallowTime = false; // the clock's next time ends the storyboard's playback
    StoryboardMoment m_shown;
    QImage m_nextFrame; // the shot fading in over the view's own picture
};

} // namespace roamhost
