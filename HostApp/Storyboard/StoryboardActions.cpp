// SPDX-License-Identifier: BSD-3-Clause
#include "Storyboard/StoryboardActions.h"

#include "Captions/SchemeCaptions.h"
#include "Drive/DriveThroughActions.h"
#include "Export/ExportActions.h"
#include "Export/ExportDialog.h"
#include "HostWindow.h"
#include "Storyboard/StoryboardDocument.h"
#include "Storyboard/StoryboardEditor.h"
#include "Storyboard/TitleCard.h"
#include "View/ViewportWidget.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPainter>
#include <QStatusBar>

namespace roamhost {

namespace {
// Turns the storyboard into pictures, live in the 3D view or frame by frame for an export. Both go
// through Prepare, which reads the shots' keyframes from the scheme store, builds the timeline and
// names the reason when it cannot. Play keeps that result in m_played and starts the window's
// clock; ShowTime then maps a clock time to a moment, sets the view's camera and leaves to
// PaintView, through the layer over the view, what that camera cannot show. When the clock stops
// playing, OnClockState ends the show and returns the view to the panel's scheme.
constexpr int kMessageTimeout = 5000; // ms
constexpr char kApplicationTitle[] = "RoamHost";
constexpr char kDockObjectName[] = "StoryboardDock";
constexpr char kLayerObjectName[] = "storyboardLayer";

// Over the 3D view, under the export's overlays: what of a storyboard the view's own picture
// cannot show (a title card, the shot fading in).
class ViewLayer : public QWidget
{
public:
    ViewLayer(QWidget *pView, std::function<void(QPainter &, const QRect &)> paint)
        : QWidget(pView), m_paint(std::move(paint))
    {
        setObjectName(QLatin1String(kLayerObjectName));
        // Mouse input passes to the view beneath, and without a background of its own the layer
        // leaves the view's picture visible wherever m_paint draws nothing.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        // A child widget does not grow with its parent by itself, so the layer watches the view's
        // resize events.
        pView->installEventFilter(this);
        setGeometry(pView->rect());
        hide();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_paint(painter, rect());
    }

private:
    std::function<void(QPainter &, const QRect &)> m_paint;
};
} // namespace

StoryboardActions::StoryboardActions(HostWindow &window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("storyboardActions"));
    m_pDocument = new StoryboardDocument(this);
    connect(m_pDocument, &StoryboardDocument::ShotsSkipped, this,
            [this](const QStringList &problems) {
                // Reload emits ShotsSkipped only with a non-empty list, which first() relies on.
                // The bar gives the number left out and the first reason only.
                m_window.statusBar()->showMessage(
                    tr("Storyboard: %n shot(s) left out (%1)", nullptr, problems.size())
                        .arg(problems.first()));
            });
    // An edit while it plays: what plays is no longer the storyboard.
    connect(m_pDocument, &StoryboardDocument::Changed, this, [this] {
        // Pausing is enough to end the show: the clock's state change leads to OnClockState, which
        // drops m_played and restores the camera.
        if (m_playing)
            m_window.Clock().Pause();
    });

    m_pPlayAction = new QAction(tr("Play &Storyboard"), this);
    m_pPlayAction->setObjectName(QStringLiteral("playStoryboardAction"));
    m_pPlayAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    connect(m_pPlayAction, &QAction::triggered, this, &StoryboardActions::Play);
    m_pExportAction = new QAction(tr("Export &Storyboard…"), this);
    m_pExportAction->setObjectName(QStringLiteral("exportStoryboardAction"));
    connect(m_pExportAction, &QAction::triggered, this, &StoryboardActions::OpenExportDialog);

    m_pDock = new QDockWidget(tr("Storyboard"), &m_window);
    m_pDock->setObjectName(QLatin1String(kDockObjectName));
    m_pEditor = new StoryboardEditor(*m_pDocument, m_pDock);
    m_pEditor->SetCurrentSchemeSource([this] { return m_window.CurrentSchemeName(); });
    m_pEditor->AddActionButtons({m_pPlayAction, m_pExportAction});
    m_pDock->setWidget(m_pEditor);

    if (QWidget *pView = m_window.Viewport())
        m_pViewLayer = new ViewLayer(
            pView, [this](QPainter &painter, const QRect &view) { PaintView(painter, view); });
    connect(&m_window.Clock(), &PlaybackClock::StateChanged, this,
            &StoryboardActions::OnClockState);
}

StoryboardActions::~StoryboardActions() = default;

void StoryboardActions::DocumentReplaced(const QString &path)
{
    if (path.isEmpty())
        m_pDocument->Forget();
    else
        m_pDocument->Reload();
}

// Refuses the storyboard as a whole at the first shot that cannot be shown. prepared.shots keeps
// the order and length of storyboard.shots, title cards included, so a shot index of the timeline
// fits both lists. pProblem may be null when the reason does not matter.
std::optional<StoryboardActions::Prepared> StoryboardActions::Prepare(QString *pProblem) const
{
    const Storyboard &storyboard = m_pDocument->Current();
    const auto refuse = [pProblem](const QString &problem) {
        if (pProblem)
            *pProblem = problem;
        return std::nullopt;
    };
    if (storyboard.IsEmpty())
        return refuse(tr("The storyboard is empty"));
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    Prepared prepared;
    for (size_t i = 0; i < storyboard.shots.size(); ++i) {
        const Shot &shot = storyboard.shots[i];
        ShotSource source;
        source.card = shot.IsCard();
        source.text = shot.text;
        source.scheme = shot.scheme;
        if (!shot.IsCard()) {
            const std::shared_ptr<quilo::CRoamScheme> pScheme =
                pStore ? pStore->Item(shot.scheme) : nullptr;
            // Messages count shots from one, so index 0 reads as shot 1. The number is filled in
            // before the name, so a scheme name that contains a marker such as %1 stays as it is.
            if (!pScheme)
                return refuse(
                    tr("Shot %1: there is no scheme named \"%2\"").arg(i + 1).arg(shot.scheme));
            source.keyframes = pScheme->GetSchemeData();
            source.attributes = pScheme->GetKeyframeAttributeMap();
            if (source.keyframes.empty())
                return refuse(
                    tr("Shot %1: the scheme \"%2\" has no keyframes").arg(i + 1).arg(shot.scheme));
        }
        prepared.shots.push_back(std::move(source));
    }
    // Finds a scheme's end in the keyframes just read, not in the store, so that timing and
    // pictures rest on the same data. Shots of one scheme share its keyframes, so the first match
    // will do.
    const auto end = [&prepared, &storyboard](const QString &name) -> std::optional<double> {
        for (size_t i = 0; i < storyboard.shots.size(); ++i) {
            if (!prepared.shots[i].card && prepared.shots[i].scheme == name)
                return LastKeyframeTime(prepared.shots[i].keyframes);
        }
        return std::nullopt;
    };
    prepared.timeline = StoryboardTimeline(ShotTimings(storyboard, end));
    // The negated comparison also refuses a duration that is not a number, which a test for <= 0
    // would let through.
    if (!(prepared.timeline.Duration() > 0))
        return refuse(tr("The storyboard's shots have no length"));
    return prepared;
}

QString StoryboardActions::Problem() const
{
    QString problem;
    Prepare(&problem);
    return problem;
}

StoryboardTimeline StoryboardActions::Timeline() const
{
    const std::optional<Prepared> prepared = Prepare(nullptr);
    return prepared ? prepared->timeline : StoryboardTimeline();
}

// The keyframes are those Prepare read, but the interpolation is asked of the window at each call,
// so changing it during playback affects the next moment shown.
std::optional<PathCamera> StoryboardActions::CameraOf(const ShotSource &shot, double time) const
{
    return CameraAt(shot.keyframes, shot.attributes, time, m_window.Interpolation());
}

QImage StoryboardActions::RenderShot(const ShotSource &shot, double time, const QSize &size,
                                     const OverlaySwitches &overlays) const
{
    if (shot.card)
        return TitleCardImage(size, shot.text);
    const ViewportWidget *pView = m_window.Viewport();
    // A scheme that yields no camera at this time is drawn from where the view stands now.
    const PathCamera camera =
        CameraOf(shot, time).value_or(PathCamera{pView->Camera(), pView->FieldOfView()});
    QImage image =
        ViewportWidget::RenderFrame(pView->Scene(), camera.camera, size, camera.fieldOfView,
                                    pView->Renderer(), pView->Options());
    // Overlays are painted into the shot's own picture, so in RenderMoment they fade together with
    // it.
    if (overlays.title || overlays.chainage || overlays.northArrow || overlays.captions) {
        OverlayContent content;
        content.title = shot.scheme;
        if (overlays.captions && m_window.Captions())
            content.captions = m_window.Captions()->ShownAt(shot.scheme, time);
        if (m_window.DriveThrough())
            content.chainage = m_window.DriveThrough()->ChainageText(camera.camera);
        content.heading = Heading(camera.camera.eye.x, camera.camera.eye.y, camera.camera.target.x,
                                  camera.camera.target.y);
        QPainter painter(&image);
        PaintOverlays(painter, image.rect(), content, overlays);
    }
    return image;
}

QImage StoryboardActions::RenderMoment(const Prepared &prepared, const StoryboardMoment &moment,
                                       const QSize &size, const OverlaySwitches &overlays) const
{
    // An index outside the shots, as with a default Prepared that has none, gives a black picture
    // of the size asked for.
    if (moment.shot < 0 || moment.shot >= int(prepared.shots.size())) {
        QImage black(size, QImage::Format_RGB32);
        black.fill(Qt::black);
        return black;
    }
    QImage image = RenderShot(prepared.shots[size_t(moment.shot)], moment.time, size, overlays);
    if (moment.next >= 0 && moment.next < int(prepared.shots.size()))
        BlendInto(image,
                  RenderShot(prepared.shots[size_t(moment.next)], moment.nextTime, size, overlays),
                  moment.blend);
    return image;
}

// Prepares afresh for a single picture. ExportStoryboard uses the other overload, so that the
// store is read once and its frames come from the same shots.
QImage StoryboardActions::RenderMoment(const StoryboardMoment &moment, const QSize &size,
                                       const OverlaySwitches &overlays) const
{
    const std::optional<Prepared> prepared = Prepare(nullptr);
    return RenderMoment(prepared ? *prepared : Prepared(), moment, size, overlays);
}

ExportResult StoryboardActions::ExportStoryboard(const ExportSettings &settings,
                                                 const ExportProgress &progress, bool withVideo)
{
    QString problem;
    const std::optional<Prepared> prepared = Prepare(&problem);
    if (!prepared) {
        ExportResult refused;
        refused.error = problem;
        return refused;
    }
    const int fps = settings.framesPerSecond;
    // FrameCount and FrameAt must use the same fps, or the frame numbers would not cover the
    // timeline. The callback holds prepared and settings by reference, so it must not outlive this
    // call.
    return ExportFrameSequence(
        settings, prepared->timeline.FrameCount(fps),
        [&](int frame, const QSize &size) {
            return RenderMoment(*prepared, prepared->timeline.FrameAt(frame, fps), size,
                                settings.overlays);
        },
        progress, withVideo ? FindFfmpeg() : QString());
}

void StoryboardActions::OpenExportDialog()
{
    m_window.Clock().Stop();
    const QString problem = Problem();
    if (!problem.isEmpty()) {
        QMessageBox::information(&m_window, QString::fromLatin1(kApplicationTitle),
                                 problem + QLatin1Char('.'));
        return;
    }
    ExportSettings chosen = m_window.Export()->LastSettings();
    // ExportStoryboard takes its length from the timeline, so a range remembered from an earlier
    // export is not carried over.
    chosen.in = 0.0;
    chosen.out = -1.0;
    chosen.videoName = QLatin1String(kVideoName);
    const QString ffmpeg = FindFfmpeg();
    ExportDialog dialog(chosen, !ffmpeg.isEmpty(), -1.0, &m_window);
    dialog.setObjectName(QStringLiteral("ExportStoryboardDialog"));
    dialog.setWindowTitle(tr("Export Storyboard"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    chosen = dialog.Settings();
    // ExportStoryboard prepares again, so the frames follow the storyboard as it is after the
    // dialog, not as it was checked above.
    m_window.Export()->RunExport(chosen, [this, &chosen](const ExportProgress &progress) {
        return ExportStoryboard(chosen, progress);
    });
}

bool StoryboardActions::Play()
{
    QString problem;
    std::optional<Prepared> prepared = Prepare(&problem);
    if (!prepared) {
        m_window.statusBar()->showMessage(problem, kMessageTimeout);
        return false;
    }
    PlaybackClock &clock = m_window.Clock();
    // Pausing first lets a storyboard that is already playing end through OnClockState, which
    // clears m_played. The new one is stored after that, or it would be cleared as the ended one,
    // and before the clock starts, so that ShowTime finds it at the first time told.
    clock.Pause();
    const double duration = prepared->timeline.Duration();
    m_played = std::move(prepared);
    m_playing = true;
    clock.Play(0.0, duration);
    return true;
}

void StoryboardActions::OnClockState(PlaybackClock::State state)
{
    // A time left to swallow is dropped at the next state change, so that it cannot cost the
    // following playback its first moment.
    m_swallowTime = false;
    if (m_playing && state != PlaybackClock::State::Playing) {
        // This runs before the flag is set, so a ShowTime call made while the camera is restored
        // does not use the flag up.
        StopShowing();
        // The time the clock tells as it ends (the storyboard's end, or 0 when stopped) is
        // the storyboard's, not the panel's.
        m_swallowTime = true;
    }
}

// Back to the scheme the panel shows, where it stands.
void StoryboardActions::StopShowing()
{
    // Cleared before ApplyCamera, so that ShowTime and CaptionsShown already answer as with no
    // storyboard playing while the view is put back.
    m_playing = false;
    m_played.reset();
    m_shown = StoryboardMoment();
    m_nextFrame = QImage();
    if (m_pViewLayer)
        m_pViewLayer->hide();
    m_window.ApplyCamera();
}

bool StoryboardActions::ShowTime(double time)
{
    // Answering true tells the caller the time is dealt with, which keeps the storyboard's last
    // time off the panel's scheme. One call uses the flag up.
    if (m_swallowTime) {
        m_swallowTime = false;
        return true;
    }
    if (!m_playing || !m_played)
        return false;
    const Prepared &played = *m_played;
    m_shown = played.timeline.At(time);
    m_pEditor->ShowShot(m_shown.shot);
    const auto isScheme = [&played](int shot) {
        return shot >= 0 && shot < int(played.shots.size()) && !played.shots[size_t(shot)].card;
    };
    // The view's own picture shows a scheme: the shot, else the one fading in.
    const int live = isScheme(m_shown.shot)   ? m_shown.shot
                     : isScheme(m_shown.next) ? m_shown.next
                                              : -1;
    // With a card in shot 0 fading into a scheme in shot 1, live is 1 and the camera is taken at
    // nextTime. With two schemes it is the outgoing shot at its own time. Two cards leave live at
    // -1 and the camera where it was.
    if (live >= 0) {
        const double liveTime = live == m_shown.shot ? m_shown.time : m_shown.nextTime;
        if (const std::optional<PathCamera> camera =
                CameraOf(played.shots[size_t(live)], liveTime)) {
            ViewportWidget *pView = m_window.Viewport();
            pView->SetFieldOfView(camera->fieldOfView);
            pView->SetCamera(camera->camera);
            m_window.DriveThrough()->ShowCamera(camera->camera);
            m_window.Export()->ShowCamera(camera->camera);
        }
    }
    // Two schemes blending: the one fading in is drawn over the view's picture.
    m_nextFrame = QImage();
    // The view holds one camera at a time, so the second scheme is rendered apart, at the layer's
    // size. A fade with a card needs no such picture, as PaintView draws the card itself.
    if (m_pViewLayer && live == m_shown.shot && isScheme(m_shown.next))
        m_nextFrame = RenderShot(played.shots[size_t(m_shown.next)], m_shown.nextTime,
                                 m_pViewLayer->size(), OverlaySwitches());
    const bool layer = !isScheme(m_shown.shot) || m_shown.next >= 0;
    if (m_pViewLayer) {
        m_pViewLayer->setVisible(layer);
        if (layer) {
            // Raising alone would cover the export's overlay, so the layer is then moved to just
            // below it.
            m_pViewLayer->raise();
            if (QWidget *pOverlay = m_window.Export()->ViewOverlay())
                m_pViewLayer->stackUnder(pOverlay);
            m_pViewLayer->update();
        }
    }
    // The overlays over the view (captions among them) follow the moment.
    m_window.Export()->ShowCamera(m_window.Viewport()->Camera());
    return true;
}

std::vector<ShownCaption> StoryboardActions::CaptionsShown() const
{
    std::vector<ShownCaption> shown;
    const SchemeCaptions *pCaptions = m_window.Captions();
    if (!m_playing || !m_played || !pCaptions)
        return shown;
    // Each scheme's captions as much as its picture shows.
    const auto add = [&](int shot, double time, double weight) {
        if (shot < 0 || shot >= int(m_played->shots.size()) || m_played->shots[size_t(shot)].card)
            return;
        for (ShownCaption caption :
             pCaptions->ShownAt(m_played->shots[size_t(shot)].scheme, time)) {
            caption.alpha *= weight;
            shown.push_back(std::move(caption));
        }
    };
    // With a blend of 0.25, a caption of alpha 0.8 becomes 0.6 in the outgoing shot and 0.2 in the
    // incoming one. Outside a fade the weight is 1, and a card adds nothing.
    add(m_shown.shot, m_shown.time, m_shown.next >= 0 ? 1.0 - m_shown.blend : 1.0);
    if (m_shown.next >= 0)
        add(m_shown.next, m_shown.nextTime, m_shown.blend);
    return shown;
}

// Completes what ShowTime put into the view. Card to card draws the first opaque and the second
// over it at the blend; scheme to card draws only the card, and scheme to scheme only m_nextFrame,
// both at the blend. From card to scheme the view already shows the incoming scheme, so only the
// card is drawn, fading out.
void StoryboardActions::PaintView(QPainter &painter, const QRect &view) const
{
    if (!m_played)
        return;
    const Prepared &played = *m_played;
    const auto card = [&played](int shot) -> const ShotSource * {
        if (shot < 0 || shot >= int(played.shots.size()) || !played.shots[size_t(shot)].card)
            return nullptr;
        return &played.shots[size_t(shot)];
    };
    const ShotSource *pCard = card(m_shown.shot);
    const ShotSource *pNextCard = card(m_shown.next);
    // At a blend of 0.3 the card gets opacity 0.7, which lets 0.3 of the scheme beneath through:
    // the same mix as drawing the scheme over the card at 0.3.
    const bool nextLive = pCard && m_shown.next >= 0 && !pNextCard;
    if (pCard) {
        // Over the scheme fading in, the card fades out.
        painter.setOpacity(nextLive ? 1.0 - m_shown.blend : 1.0);
        PaintTitleCard(painter, view, pCard->text);
    }
    if (m_shown.next < 0)
        return;
    painter.setOpacity(m_shown.blend);
    if (pNextCard)
        PaintTitleCard(painter, view, pNextCard->text);
    else if (!m_nextFrame.isNull() && !pCard)
        painter.drawImage(view, m_nextFrame);
    painter.setOpacity(1.0);
}

} // namespace roamhost
