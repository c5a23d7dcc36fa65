// SPDX-License-Identifier: BSD-3-Clause
#include "ViewportWidget.h"

#include "CameraNavigation.h"
#include "GlFrameRenderer.h"
#include "GlSceneView.h"
#include "PlanView.h"
#include "Projection.h"
#include "SceneRenderer.h"
#include "SightMark.h"
#include "Vec3.h"

#include <QuiloRoam/KeyframeAttributes.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace roamhost {

namespace {
constexpr QSize kSizeHint(1200, 500);
constexpr char kObjectName[] = "Viewport";
constexpr int kPlanMargin = 10;
constexpr double kLargePlanShare = 0.55; // of the view's width and height
constexpr double kOrbitRadiansPerPixel = 0.006;
constexpr double kLookRadiansPerPixel = 0.004;
// Qt counts the wheel's turn in eighths of a degree, so 120 is 15 degrees.
constexpr double kWheelStep = 120.0; // one notch
constexpr double kDollyPerNotch = 0.85;
constexpr double kWalkStep = 2.0; // metres per key press
constexpr double kFastWalkFactor = 10.0;
// Where the view looks before anything is known.
const quilo::CameraPositionParam kStartCamera = {
    {-60.0, -60.0, 40.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}};
} // namespace

// The sight line over the picture, whichever renderer drew it: a see-through child above the
// OpenGL child and below the plan view, shown only while there is a line.
class ViewportWidget::SightOverlay : public QWidget
{
public:
    explicit SightOverlay(ViewportWidget *view) : QWidget(view), m_pView(view)
    {
        // Mouse events go to whatever lies beneath, so drags and the wheel work as if the overlay
        // were not there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // No background is filled in before painting, which would hide the picture below.
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The overlay is hidden without a mark, but the optional is dereferenced below, so a paint
        // that comes anyway must stop here.
        if (!m_pView->m_sightMark)
            return;
        QPainter painter(this);
        // Camera, field of view and mark are read from the view at paint time; the overlay keeps
        // no copies that could fall behind.
        PaintSightMark(painter, Projection(m_pView->m_camera, size(), m_pView->m_fieldOfView),
                       *m_pView->m_sightMark);
    }

private:
    ViewportWidget *m_pView;
};

// The order of the body counts: the plan view must exist before the overlay can be stacked under
// it, and SetRenderer comes last because it hands the scene, camera and field of view to the
// OpenGL child and lowers that child beneath both.
ViewportWidget::ViewportWidget(QWidget *parent)
    : QWidget(parent),
      m_scene(std::make_shared<SceneGeometry>()),
      m_camera(kStartCamera),
      m_fieldOfView(quilo::KeyframeAttributes().fieldOfView)
{
    setObjectName(QLatin1String(kObjectName));
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not erase the widget before paintEvent, so whatever draws the picture has to cover
    // the whole of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pPlanView = new PlanView(this);
    m_pSightOverlay = new SightOverlay(this);
    m_pSightOverlay->stackUnder(m_pPlanView);
    SetRenderer(ChosenRenderer());
}

QSize ViewportWidget::sizeHint() const
{
    return kSizeHint;
}

void ViewportWidget::SetScene(std::shared_ptr<const SceneGeometry> scene)
{
    // A null scene becomes an empty one, so m_scene always points to something and the paint code
    // and Scene() need no test.
    m_scene = scene ? std::move(scene) : std::make_shared<SceneGeometry>();
    m_pPlanView->SetRoads(m_scene->planRoads);
    if (m_pGlView)
        m_pGlView->SetScene(m_scene);
    update();
}

// Updates the plan view and the OpenGL child along with this widget but emits nothing; CameraMoved
// comes from MoveCamera alone, so a listener is not told of cameras the program sets itself.
void ViewportWidget::SetCamera(const quilo::CameraPositionParam &camera)
{
    m_camera = camera;
    m_pPlanView->SetCamera(camera);
    if (m_pGlView)
        m_pGlView->SetCamera(camera, m_fieldOfView);
    update();
}

void ViewportWidget::SetFieldOfView(double degrees)
{
    // Written as a negated range so that NaN is turned away along with 0, 180 and what lies beyond
    // them.
    if (!(degrees > 0.0 && degrees < 180.0) || degrees == m_fieldOfView)
        return;
    m_fieldOfView = degrees;
    if (m_pGlView)
        m_pGlView->SetCamera(m_camera, m_fieldOfView);
    update();
}

void ViewportWidget::SetSightMark(const std::optional<SightMark> &mark)
{
    const auto same = [](const SightMark &a, const SightMark &b) {
        return a.eye == b.eye && a.object == b.object && a.colour == b.colour;
    };
    // Nothing changes when both marks are absent, or both are present and equal. The !mark test
    // comes before the comparison, so an empty optional is not dereferenced.
    if (mark.has_value() == m_sightMark.has_value() && (!mark || same(*mark, *m_sightMark)))
        return;
    m_sightMark = mark;
    m_pSightOverlay->setVisible(m_sightMark.has_value());
    m_pSightOverlay->update();
}

void ViewportWidget::SetLeftDragLooks(bool looks)
{
    // Setting the present value emits nothing, so a control wired to the signal and to this setter
    // does not go round in circles.
    if (looks == m_leftDragLooks)
        return;
    m_leftDragLooks = looks;
    emit LeftDragLooksChanged(looks);
}

// Builds the OpenGL child anew even when the kind stays the same, which SetOptions relies on.
// m_renderer keeps the kind asked for even if no OpenGL widget can be made; paintEvent then draws
// that kind as an image.
void ViewportWidget::SetRenderer(RendererKind renderer)
{
    m_renderer = renderer;
    delete m_pGlView;
    // The other methods test this pointer to learn whether a child draws the picture, so it must
    // not keep the deleted address.
    m_pGlView = nullptr;
    if (renderer == RendererKind::OpenGL && OpenGLWidgetsSupported()) {
        m_pGlView = new GlSceneView(this, m_options.multisampling);
        m_pGlView->SetScene(m_scene);
        m_pGlView->SetCamera(m_camera, m_fieldOfView);
        m_pGlView->SetOptions(m_options);
        // The child may be made long after the last resizeEvent, so it is sized here; lowering it
        // keeps the sight line and plan view on top, and a child added to a visible parent stays
        // hidden until shown.
        m_pGlView->setGeometry(rect());
        m_pGlView->lower();
        m_pGlView->show();
    }
    update();
}

void ViewportWidget::SetOptions(const ViewOptions &options)
{
    // The sample count is given to the child when it is built, so a change of it needs a new
    // child. m_options is stored first because SetRenderer reads it from there.
    const bool samplesChanged = options.multisampling != m_options.multisampling;
    m_options = options;
    if (m_pGlView && samplesChanged)
        SetRenderer(m_renderer);
    else if (m_pGlView)
        m_pGlView->SetOptions(options);
    update();
}

// RenderFrame draws the scene alone, so the sight mark is painted on afterwards, projected with
// the same camera, size and field of view so that it meets the picture.
QImage ViewportWidget::RenderImage(const QSize &size) const
{
    QImage image = RenderFrame(*m_scene, m_camera, size, m_fieldOfView, m_renderer, m_options);
    if (m_sightMark) {
        QPainter painter(&image);
        PaintSightMark(painter, Projection(m_camera, size, m_fieldOfView), *m_sightMark);
    }
    return image;
}

QImage ViewportWidget::RenderFrame(const SceneGeometry &scene,
                                   const quilo::CameraPositionParam &camera, const QSize &size,
                                   double fieldOfView)
{
    return RenderFrame(scene, camera, size, fieldOfView, ChosenRenderer());
}

QImage ViewportWidget::RenderFrame(const SceneGeometry &scene,
                                   const quilo::CameraPositionParam &camera, const QSize &size,
                                   double fieldOfView, RendererKind renderer,
                                   const ViewOptions &options)
{
    // Two failures lead on to the painter below: there is no shared OpenGL renderer, or it returns
    // a null image.
    if (renderer == RendererKind::OpenGL) {
        if (GlFrameRenderer *pGl = GlFrameRenderer::Shared()) {
            QImage image = pGl->Render(scene, camera, fieldOfView, size, options);
            if (!image.isNull())
                return image;
        }
    }
    // The new image's pixels are undefined and are not filled here, so the picture rests on
    // RenderScene covering them.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    RenderScene(painter, Projection(LocalCamera(camera, scene.origin), size, fieldOfView), scene);
    return image;
}

void ViewportWidget::paintEvent(QPaintEvent *)
{
    if (m_pGlView)
        return; // the child draws the picture
    QPainter painter(this);
    if (m_renderer == RendererKind::OpenGL) {
        // OpenGL without a widget of its own: its picture drawn as an image.
        const qreal ratio = devicePixelRatioF();
        // Rendered in device pixels and then marked with the ratio, so it stays sharp: a 1200 x
        // 500 view at ratio 1.5 gets an image of 1800 x 750 that is drawn over 1200 x 500.
        QImage image =
            RenderFrame(*m_scene, m_camera, size() * ratio, m_fieldOfView, m_renderer, m_options);
        image.setDevicePixelRatio(ratio);
        painter.drawImage(0, 0, image);
        return;
    }
    RenderScene(painter, Projection(LocalCamera(m_camera, m_scene->origin), size(), m_fieldOfView),
                *m_scene);
}

void ViewportWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_pGlView)
        m_pGlView->setGeometry(rect());
    // No layout manages the children, so each is placed by hand whenever the view changes size.
    m_pSightOverlay->setGeometry(rect());
    PlacePlanView();
}

void ViewportWidget::SetPlanViewLarge(bool large)
{
    m_planViewLarge = large;
    PlacePlanView();
}

void ViewportWidget::PlacePlanView()
{
    QSize plan = m_pPlanView->sizeHint();
    // In a view of 1200 x 500 the large plan is at least 660 x 275; with just that size it starts
    // at x = 1200 - 660 - 10 = 530. The plan is never made smaller than its size hint by this
    // step.
    if (m_planViewLarge)
        plan =
            plan.expandedTo(QSize(int(width() * kLargePlanShare), int(height() * kLargePlanShare)));
    // The margins are taken off both sides; in a view narrower than 20 pixels that leaves a
    // negative size, which the last step raises to zero.
    plan = plan.boundedTo(size() - QSize(2 * kPlanMargin, 2 * kPlanMargin)).expandedTo(QSize(0, 0));
    m_pPlanView->setGeometry(width() - plan.width() - kPlanMargin, kPlanMargin, plan.width(),
                             plan.height());
}

void ViewportWidget::mousePressEvent(QMouseEvent *event)
{
    // The latest button pressed decides the drag, so a second press during a drag takes it over.
    m_dragButton = event->button();
    m_lastMousePos = event->pos();
    setFocus(Qt::MouseFocusReason);
}

void ViewportWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Releasing any button ends the drag, so moves can still arrive while another button is held.
    if (m_dragButton == Qt::NoButton)
        return;
    const QPoint delta = event->pos() - m_lastMousePos;
    m_lastMousePos = event->pos();
    const bool look =
        m_dragButton == Qt::RightButton || (m_dragButton == Qt::LeftButton && m_leftDragLooks);
    if (look) {
        // The line of sight turns the way the cursor goes, as in a flight or walk-through.
        MoveCamera(
            Look(m_camera, -delta.x() * kLookRadiansPerPixel, -delta.y() * kLookRadiansPerPixel));
        return;
    }
    if (m_dragButton == Qt::LeftButton) {
        // The vertical sign is the opposite of Look's. Buttons other than left and right go on to
        // the panning below.
        MoveCamera(
            Orbit(m_camera, -delta.x() * kOrbitRadiansPerPixel, delta.y() * kOrbitRadiansPerPixel));
        return;
    }
    // Panning moves what lies at the target's depth along with the cursor.
    const Projection projection(m_camera, size(), m_fieldOfView);
    // With the eye 100 m from the target and a focal length of 500 pixels, a pixel is worth 0.2 m,
    // so a drag of 10 pixels pans 2 m.
    const double metresPerPixel =
        Distance(Vec3(m_camera.eye), Vec3(m_camera.target)) / projection.FocalLength();
    MoveCamera(Pan(m_camera, -delta.x() * metresPerPixel, delta.y() * metresPerPixel));
}

void ViewportWidget::mouseReleaseEvent(QMouseEvent *)
{
    m_dragButton = Qt::NoButton;
}

void ViewportWidget::wheelEvent(QWheelEvent *event)
{
    // Fine-grained wheels send parts of a notch: a delta of 30 is 0.25. The factor is a power, so
    // two notches give 0.85 x 0.85 = 0.7225 and the same two back undo it. A purely sideways
    // scroll gives 0 and emits no CameraMoved.
    const double notches = event->angleDelta().y() / kWheelStep;
    if (notches != 0.0)
        MoveCamera(Dolly(m_camera, std::pow(kDollyPerNotch, notches)));
    event->accept();
}

void ViewportWidget::keyPressEvent(QKeyEvent *event)
{
    // 2 m for a press, 20 m with Shift.
    const double step = kWalkStep * (event->modifiers() & Qt::ShiftModifier ? kFastWalkFactor : 1);
    switch (event->key()) {
    case Qt::Key_W:
        MoveCamera(Fly(m_camera, step));
        break;
    case Qt::Key_S:
        MoveCamera(Fly(m_camera, -step));
        break;
    case Qt::Key_L:
        SetLeftDragLooks(!m_leftDragLooks);
        break;
    case Qt::Key_D:
        MoveCamera(Walk(m_camera, 0, step, 0));
        break;
    case Qt::Key_A:
        MoveCamera(Walk(m_camera, 0, -step, 0));
        break;
    case Qt::Key_E:
        MoveCamera(Walk(m_camera, 0, 0, step));
        break;
    case Qt::Key_Q:
        MoveCamera(Walk(m_camera, 0, 0, -step));
        break;
    default:
        // Keys not used here go to the base class, which ignores them so that a parent can have
        // them.
        QWidget::keyPressEvent(event);
        return;
    }
}

void ViewportWidget::MoveCamera(const quilo::CameraPositionParam &camera)
{
    // The camera is set before the signal, so a slot that reads Camera() gets the new one.
    SetCamera(camera);
    emit CameraMoved();
}

} // namespace roamhost
