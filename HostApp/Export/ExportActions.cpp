// SPDX-License-Identifier: BSD-3-Clause
#include "Export/ExportActions.h"

#include "Captions/SchemeCaptions.h"
#include "Drive/ChainageOverlay.h"
#include "Drive/DriveThroughActions.h"
#include "Export/ExportDialog.h"
#include "Export/Overlays.h"
#include "HostSettings.h"
#include "HostWindow.h"
#include "Limits.h"
#include "Storyboard/StoryboardActions.h"
#include "View/ViewportWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>

#include <cmath>

namespace roamhost {

namespace {
// Exports the current scheme as frames and video, and paints the matching overlays live over the
// 3D view. The dialog's choices go through RunExport, which stores them, clears the folder with
// the user's consent and drives a progress dialog, while ExportFlyThrough supplies the image for
// each frame time. QSettings is the shared state: Remember writes the keys that LastSettings reads
// back, both for the next dialog and for the shape of the frame over the view. ContentFor and
// CaptionsAt serve the live view and the export alike, so both show the same texts.
constexpr int kMessageTimeout = 5000; // ms
constexpr char kExportText[] = QT_TRANSLATE_NOOP("roamhost::ExportActions", "&Export Fly-Through…");
constexpr char kExportObjectName[] = "exportAction";
constexpr char kProgressObjectName[] = "exportProgress";
constexpr char kStaleFramesObjectName[] = "staleFramesBox";
constexpr char kApplicationTitle[] = "RoamHost";
constexpr int kDefaultFrameRate = 25;
constexpr QSize kDefaultSize(1920, 1080);

constexpr char kFrameText[] = QT_TRANSLATE_NOOP("roamhost::ExportActions", "Show &Export Frame");
constexpr char kTitleText[] = QT_TRANSLATE_NOOP("roamhost::ExportActions", "Show Scheme &Title");
constexpr char kNorthText[] = QT_TRANSLATE_NOOP("roamhost::ExportActions", "Show &North Arrow");
constexpr char kCaptionsText[] = QT_TRANSLATE_NOOP("roamhost::ExportActions", "Show &Captions");

// Over the 3D view, above whichever renderer paints it: the export's frame with its
// title-safe part, and the overlays within that frame (the whole view without it).
class ViewOverlayWidget : public QWidget
{
public:
    // Sits on the view as its child and follows its size through an event filter, so the view
    // needs no knowledge of it. What to draw comes in as a callback, run at each paint with the
    // widget's full rectangle.
    ViewOverlayWidget(QWidget *pView, std::function<void(QPainter &, const QRect &)> paint)
        : QWidget(pView), m_paint(std::move(paint))
    {
        setObjectName(QStringLiteral("viewOverlay"));
        // Mouse input goes through to the view beneath; without this the overlay would swallow
        // navigation, since it covers the whole view.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Keeps Qt from filling the background, so that the view stays visible wherever the
        // callback paints nothing.
        setAttribute(Qt::WA_NoSystemBackground);
        pView->installEventFilter(this);
        setGeometry(pView->rect());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends the resize event after the geometry has changed, so the parent's rect() is
        // already the new one here.
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        // The base returns false, so the view still receives its own event.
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

// "1:05", "1:02:03"
QString Clock(qint64 seconds)
{
    // 3723 s gives 3723 / 3600 = 1, 62 % 60 = 2 and 3723 % 60 = 3, so "1:02:03". Below an hour the
    // minutes lead without padding: 65 s is "1:05".
    if (seconds >= 3600)
        return QString::asprintf("%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                                 seconds % 60);
    return QString::asprintf("%lld:%02lld", seconds / 60, seconds % 60);
}
} // namespace

ExportActions::ExportActions(HostWindow &window, QSettings &settings)
    : QObject(&window), m_window(window), m_settings(settings)
{
    setObjectName(QStringLiteral("exportActions"));
    m_pExportAction = new QAction(tr(kExportText), this);
    m_pExportAction->setObjectName(QLatin1String(kExportObjectName));
    connect(m_pExportAction, &QAction::triggered, this, &ExportActions::OpenExportDialog);

    namespace keys = settings;
    // Builds a checkable action whose state lives in the settings under key. The stored state is
    // set before toggled is connected, so building the action writes nothing back. The lambda
    // keeps key as a bare pointer, so it must point to a string that outlives the action.
    const auto makeSwitch = [this](const char *text, const char *name, const char *key,
                                   bool on = false) {
        auto *pAction = new QAction(tr(text), this);
        pAction->setObjectName(QLatin1String(name));
        pAction->setCheckable(true);
        pAction->setChecked(m_settings.value(QLatin1String(key), on).toBool());
        connect(pAction, &QAction::toggled, this, [this, key](bool on) {
            m_settings.setValue(QLatin1String(key), on);
            // The overlay is created after the switches, and only when the window has a viewport,
            // so it can be null.
            if (m_pOverlay)
                m_pOverlay->update();
        });
        return pAction;
    };
    m_pFrameAction = makeSwitch(kFrameText, "showExportFrameAction", keys::kShowExportFrame);
    m_pTitleAction = makeSwitch(kTitleText, "showTitleAction", keys::kShowTitle);
    m_pNorthAction = makeSwitch(kNorthText, "showNorthArrowAction", keys::kShowNorthArrow);
    // The user's own captions: shown unless switched off.
    m_pCaptionsAction = makeSwitch(kCaptionsText, "showCaptionsAction", keys::kShowCaptions, true);
    if (QWidget *pView = m_window.Viewport()) {
        // The callback reads the switches, the camera and the time afresh at each paint, so a
        // change needs no more than an update() to show.
        m_pOverlay = new ViewOverlayWidget(pView, [this](QPainter &painter, const QRect &view) {
            QRect frame = view;
            if (m_pFrameAction->isChecked()) {
                // The frame takes its shape from the size of the last export, so the view shows
                // what such an export would take in. With the switch off, the overlays spread over
                // the whole view instead.
                frame = ExportFrameRect(view.size(), LastSettings().size);
                PaintExportFrame(painter, view, frame);
            }
            OverlaySwitches switches;
            switches.title = m_pTitleAction->isChecked();
            switches.northArrow = m_pNorthAction->isChecked();
            switches.captions = m_pCaptionsAction->isChecked();
            OverlayContent content = ContentFor(m_window.Viewport()->Camera());
            // ContentFor knows only a camera, so the captions, which depend on the time, are added
            // by the caller.
            content.captions = CaptionsAt(m_window.CurrentTime());
            PaintOverlays(painter, frame, content, switches);
        });
    }
    if (SchemeCaptions *pCaptions = m_window.Captions())
        connect(pCaptions, &SchemeCaptions::Changed, this, [this] {
            if (m_pOverlay)
                m_pOverlay->update();
        });
}

std::vector<ShownCaption> ExportActions::CaptionsAt(double time) const
{
    // A storyboard plays its shots' captions, not the panel's scheme's.
    if (m_window.Storyboard() && m_window.Storyboard()->IsPlaying())
        return m_window.Storyboard()->CaptionsShown();
    // A window without a captions object simply shows none.
    const SchemeCaptions *pCaptions = m_window.Captions();
    return pCaptions ? pCaptions->ShownAt(m_window.CurrentSchemeName(), time)
                     : std::vector<ShownCaption>();
}

void ExportActions::AddViewActionsTo(QMenu *pMenu)
{
    pMenu->addActions({m_pFrameAction, m_pTitleAction, m_pNorthAction, m_pCaptionsAction});
}

// The camera passed in is not used: the repaint asks the viewport for its current one. Raising
// comes first, so that the overlay is above its sibling widgets when it paints.
void ExportActions::ShowCamera(const quilo::CameraPositionParam &)
{
    if (m_pOverlay) {
        m_pOverlay->raise();
        m_pOverlay->update();
    }
}

OverlayContent ExportActions::ContentFor(const quilo::CameraPositionParam &camera) const
{
    OverlayContent content;
    content.title = m_window.CurrentSchemeName();
    // Without a drive-through the chainage keeps its default.
    if (m_window.DriveThrough())
        content.chainage = m_window.DriveThrough()->ChainageText(camera);
    content.heading = Heading(camera.eye.x, camera.eye.y, camera.target.x, camera.target.y);
    return content;
}

void ExportActions::AddActionsTo(QMenu *pMenu)
{
    pMenu->addAction(m_pExportAction);
}

// Reads back what Remember stored, with a default for each key not yet written. Stored values may
// be out of range, for instance after an edit by hand, so the quality is clamped and the frame
// rate and size are checked before they reach the dialog or the view's frame. The export range is
// not stored; callers set it.
ExportSettings ExportActions::LastSettings() const
{
    namespace keys = settings;
    ExportSettings last;
    last.directory = m_settings
                         .value(QLatin1String(keys::kExportDirectory),
                                QDir::home().filePath(QStringLiteral("flythrough")))
                         .toString();
    last.framesPerSecond =
        m_settings.value(QLatin1String(keys::kExportFrameRate), kDefaultFrameRate).toInt();
    last.size = m_settings.value(QLatin1String(keys::kExportSize), kDefaultSize).toSize();
    last.writeFrames = m_settings.value(QLatin1String(keys::kExportFrames), true).toBool();
    last.writeVideo = m_settings.value(QLatin1String(keys::kExportVideo), true).toBool();
    // Clamped before the cast, so that the result lies between Draft and Best: a stored number
    // above Best becomes Best.
    last.quality = VideoQuality(std::clamp(
        m_settings.value(QLatin1String(keys::kExportQuality), int(VideoQuality::Good)).toInt(),
        int(VideoQuality::Draft), int(VideoQuality::Best)));
    last.overlays.title = m_settings.value(QLatin1String(keys::kExportTitle), false).toBool();
    last.overlays.chainage = m_settings.value(QLatin1String(keys::kExportChainage), false).toBool();
    last.overlays.northArrow =
        m_settings.value(QLatin1String(keys::kExportNorthArrow), false).toBool();
    last.overlays.captions = m_settings.value(QLatin1String(keys::kExportCaptions), true).toBool();
    if (!limits::kFramesPerSecond.Contains(last.framesPerSecond))
        last.framesPerSecond = kDefaultFrameRate;
    // One bad side replaces both, so the fallback is a whole 1920 × 1080 and never a mix of a
    // stored and a default side.
    if (!limits::kExportSide.Contains(last.size.width())
        || !limits::kExportSide.Contains(last.size.height()))
        last.size = kDefaultSize;
    return last;
}

// Each key here must match one in LastSettings, or a choice is lost between exports. The in and
// out times are left out because they belong to one scheme.
void ExportActions::Remember(const ExportSettings &chosen)
{
    namespace keys = settings;
    m_settings.setValue(QLatin1String(keys::kExportDirectory), chosen.directory);
    m_settings.setValue(QLatin1String(keys::kExportFrameRate), chosen.framesPerSecond);
    m_settings.setValue(QLatin1String(keys::kExportSize), chosen.size);
    m_settings.setValue(QLatin1String(keys::kExportFrames), chosen.writeFrames);
    m_settings.setValue(QLatin1String(keys::kExportVideo), chosen.writeVideo);
    // Stored as a plain integer because LastSettings reads it with toInt().
    m_settings.setValue(QLatin1String(keys::kExportQuality), int(chosen.quality));
    m_settings.setValue(QLatin1String(keys::kExportTitle), chosen.overlays.title);
    m_settings.setValue(QLatin1String(keys::kExportChainage), chosen.overlays.chainage);
    m_settings.setValue(QLatin1String(keys::kExportNorthArrow), chosen.overlays.northArrow);
    m_settings.setValue(QLatin1String(keys::kExportCaptions), chosen.overlays.captions);
}

QString ExportActions::RemainingText(qint64 elapsedMs, int done, int total)
{
    // Guards the division below, and leaves the text empty once no frames remain.
    if (done <= 0 || total <= done)
        return QString();
    // Assumes that the remaining frames take as long as the average so far. 13000 ms for 20 of 120
    // frames is 650 ms each, so 100 more take 65 s: "about 1:05 left". Rounding up keeps the
    // estimate from reading 0:00 while frames remain.
    const double perFrame = double(elapsedMs) / done;
    const qint64 seconds = qint64(std::ceil(perFrame * (total - done) / 1000.0));
    return tr("about %1 left").arg(Clock(seconds));
}

bool ExportActions::MayWriteInto(const ExportSettings &chosen)
{
    // A video-only export leaves no numbered frames behind, so older ones in the folder do not
    // matter.
    if (!chosen.writeFrames)
        return true;
    const QStringList frames = FramesIn(chosen.directory);
    if (frames.isEmpty())
        return true;
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kApplicationTitle),
                    tr("%1 already holds %n frame(s) of an earlier export.", nullptr, frames.size())
                        .arg(QDir::toNativeSeparators(chosen.directory)),
                    QMessageBox::NoButton, &m_window);
    box.setObjectName(QLatin1String(kStaleFramesObjectName));
    // The text contains a folder name, which must appear literally even if it looks like markup.
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(
        tr("Remove them first, so that the folder holds only this export's frames?"));
    QPushButton *pRemove = box.addButton(tr("Remove Them"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    // Enter keeps the old frames; deleting them takes a deliberate click.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // Cancel and closing the box both end up here, and the export does not start.
    if (box.clickedButton() != pRemove)
        return false;
    QString error;
    // If the removal fails, the export is called off, because its frames would mix with the ones
    // left behind.
    if (!RemoveFrames(chosen.directory, &error)) {
        m_window.statusBar()->showMessage(error, kMessageTimeout);
        return false;
    }
    return true;
}

void ExportActions::OpenExportDialog()
{
    // Stops the playback first, so that the time does not run on behind the dialog.
    m_window.Clock().Stop();
    const double end = LastKeyframeTime(m_window.CurrentKeyframes());
    if (m_window.CurrentKeyframes().empty()) {
        QMessageBox::information(&m_window, QString::fromLatin1(kApplicationTitle),
                                 tr("The current scheme has no keyframes to export."));
        return;
    }
    ExportSettings chosen = LastSettings();
    // The range is not remembered between exports, so the dialog is offered the current scheme's
    // end.
    chosen.out = end;
    const QString ffmpeg = FindFfmpeg();
    ExportDialog dialog(chosen, !ffmpeg.isEmpty(), end, &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    chosen = dialog.Settings();
    // Capturing chosen by reference works because RunExport calls the function before it returns.
    RunExport(chosen, [this, &chosen](const ExportProgress &progress) {
        return ExportFlyThrough(chosen, progress);
    });
}

// Shared by the fly-through and other exports: run does the rendering and calls back with done and
// total, and this method handles everything around it. The callback's return value is how a cancel
// reaches run: false asks it to stop.
void ExportActions::RunExport(const ExportSettings &chosen,
                              const std::function<ExportResult(const ExportProgress &)> &run)
{
    // Stored before the question about old frames, so the choices survive even when the user
    // declines.
    Remember(chosen);
    if (!MayWriteInto(chosen))
        return;

    // The maximum of 1 only stands in until the first callback brings the real total.
    QProgressDialog progress(tr("Rendering frames…"), tr("Cancel"), 0, 1, &m_window);
    progress.setObjectName(QLatin1String(kProgressObjectName));
    progress.setWindowModality(Qt::WindowModal);
    // Shows the dialog at once; by default Qt holds it back for some seconds.
    progress.setMinimumDuration(0);
    QElapsedTimer clock;
    clock.start();
    const ExportResult result = run([&progress, &clock](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        const QString left = RemainingText(clock.elapsed(), done, total);
        QString label = tr("Frame %1 of %2").arg(done).arg(total);
        if (!left.isEmpty())
            label += QStringLiteral(", ") + left;
        progress.setLabelText(done == total ? tr("Finishing the video…") : label);
        // The export keeps this function busy, so events have to be pumped here for the dialog to
        // repaint and for a click on Cancel to be seen by the next line.
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.reset();
    QString message;
    // The order matters: an error outranks a cancel, and a cancel outranks the success messages,
    // so a stopped export is not reported as complete.
    if (!result.error.isEmpty())
        message = result.error;
    else if (result.cancelled)
        message = tr("Export cancelled after %n frame(s)", nullptr, result.framesWritten);
    else if (!result.videoFile.isEmpty())
        message = tr("Exported %n frame(s) and %1", nullptr, result.framesWritten)
                      .arg(QDir::toNativeSeparators(result.videoFile));
    else
        message = tr("Exported %n frame(s) to %1", nullptr, result.framesWritten)
                      .arg(QDir::toNativeSeparators(chosen.directory));
    if (!result.note.isEmpty())
        message += QStringLiteral(" ") + result.note;
    // A timeout of 0 keeps the message until another replaces it, so a note is not gone before it
    // is read; plain results vanish after 5 s.
    m_window.statusBar()->showMessage(message, result.note.isEmpty() ? kMessageTimeout : 0);
}

ExportResult ExportActions::ExportFlyThrough(const ExportSettings &chosen,
                                             const ExportProgress &progress, bool withVideo)
{
    // The keyframes, attributes and interpolation are fetched once, before the first frame, and
    // the render function uses them for the whole run.
    const Keyframes keyframes = m_window.CurrentKeyframes();
    if (keyframes.empty()) {
        ExportResult refused;
        refused.error = tr("The current scheme has no keyframes to export");
        return refused;
    }
    const KeyframeAttributeMap attributes = m_window.CurrentAttributes();
    const CameraInterpolation interpolation = m_window.Interpolation();
    const ViewportWidget *pView = m_window.Viewport();
    const SceneGeometry &scene = pView->Scene();
    const PathCamera fallback{pView->Camera(), pView->FieldOfView()};
    auto render = [&](double time, const QSize &size) {
        // Where the path yields no camera for a time, the view's present camera and field of view
        // stand in, so that the frame still gets an image.
        const PathCamera camera =
            CameraAt(keyframes, attributes, time, interpolation).value_or(fallback);
        QImage image = ViewportWidget::RenderFrame(scene, camera.camera, size, camera.fieldOfView,
                                                   pView->Renderer(), pView->Options());
        const OverlaySwitches &on = chosen.overlays;
        if (on.title || on.chainage || on.northArrow || on.captions) {
            // The painter lives in this inner block so that it has finished with the image before
            // the image is returned.
            QPainter painter(&image);
            // Built from this frame's camera and not the view's, so chainage and heading follow
            // the path being exported.
            OverlayContent content = ContentFor(camera.camera);
            if (on.captions)
                content.captions = CaptionsAt(time);
            PaintOverlays(painter, image.rect(), content, on);
        }
        return image;
    };
    // ExportFrames decides on the times and the size and calls render for them; the last
    // keyframe's time is passed as the scheme's end.
    return ExportFrames(chosen, LastKeyframeTime(keyframes), render, progress,
                        withVideo ? FindFfmpeg() : QString());
}

} // namespace roamhost
