// SPDX-License-Identifier: BSD-3-Clause
#include "RendererChoice.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cmath>

namespace roamhost {

namespace {

// Settles whether the 3D view is drawn by OpenGL or by QPainter, and describes the surface and the
// sun that go with it. The first question about OpenGL makes a throwaway context on an offscreen
// surface, and the result is kept for the rest of the run; availability, software drawing, the
// choice and the status note are answered from it. A forced request takes precedence. The probe
// needs a QGuiApplication to exist first.
constexpr double kPi = 3.14159265358979323846;
constexpr int kSamples = 4;
constexpr int kDepthBits = 24;
// Must equal the context literal in the QT_TRANSLATE_NOOP lines, or the lookup misses and the
// source text is shown.
constexpr char kContext[] = "RendererChoice";
constexpr char kNoContext[] = QT_TRANSLATE_NOOP("RendererChoice", "no OpenGL context can be made");
constexpr char kNoCurrent[] =
    QT_TRANSLATE_NOOP("RendererChoice", "the OpenGL context cannot be made current");
constexpr char kTooOld[] = QT_TRANSLATE_NOOP("RendererChoice", "%1 %2.%3 is older than %2.%4");
constexpr char kFallbackNote[] =
    QT_TRANSLATE_NOOP("RendererChoice", "No OpenGL: the 3D view is painted in software");

struct Probe
{
    bool available = false;
    QString reason;
    bool software = false; // Mesa's or another rasteriser on the processor
};

Probe RunProbe()
{
    // Asked for without samples, so that a missing multisample format does not count as missing
    // OpenGL.
    const QSurfaceFormat format = SceneSurfaceFormat(false);
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create())
        return {false, QCoreApplication::translate(kContext, kNoContext)};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {false, QCoreApplication::translate(kContext, kNoCurrent)};
    // A driver may give another version than the one asked for, so the version made is checked:
    // desktop 4.1 passes by its major number, desktop 3.2 fails, and ES 3.0 passes.
    const QSurfaceFormat made = context.format();
    const bool es = context.isOpenGLES();
    const int wantedMinor = es ? 0 : 3;
    const bool recent =
        made.majorVersion() > 3 || (made.majorVersion() == 3 && made.minorVersion() >= wantedMinor);
    // Read while the context is current, and copied, as the string belongs to the driver.
    const QByteArray renderer =
        reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    bool software = false;
    for (const char *name : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"})
        software = software || renderer.contains(name);
    context.doneCurrent();
    if (!recent) {
        return {false, QCoreApplication::translate(kContext, kTooOld)
                           .arg(es ? QStringLiteral("OpenGL ES") : QStringLiteral("OpenGL"))
                           .arg(made.majorVersion())
                           .arg(made.minorVersion())
                           .arg(wantedMinor)};
    }
    return {true, QString(), software};
}

const Probe &TheProbe()
{
    // A failure is kept too, and its reason stays in the language that was active at this first
    // call.
    static const Probe probe = RunProbe();
    return probe;
}

std::optional<RendererKind> g_request;

} // namespace

bool ViewOptions::operator==(const ViewOptions &o) const
{
    return sunAzimuth == o.sunAzimuth && sunElevation == o.sunElevation
           && multisampling == o.multisampling && culling == o.culling;
}

Vec3 SunDirection(const ViewOptions &options)
{
    // Clockwise from north puts the sine on x (east) and the cosine on y: the defaults 135 and 50
    // give about (0.45, -0.45, 0.77), a sun in the south-east.
    const double azimuth = options.sunAzimuth * kPi / 180.0;
    const double elevation = options.sunElevation * kPi / 180.0;
    return Normalized(Vec3(std::sin(azimuth) * std::cos(elevation),
                           std::cos(azimuth) * std::cos(elevation), std::sin(elevation)));
}

QSurfaceFormat SceneSurfaceFormat(bool multisampling)
{
    QSurfaceFormat format;
    format.setDepthBufferSize(kDepthBits);
    format.setSamples(multisampling ? kSamples : 0);
    if (QOpenGLContext::openGLModuleType() == QOpenGLContext::LibGLES) {
        format.setRenderableType(QSurfaceFormat::OpenGLES);
        format.setVersion(3, 0);
    } else {
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
    }
    return format;
}

bool OpenGLAvailable(QString *reason)
{
    const Probe &probe = TheProbe();
    if (reason)
        *reason = probe.reason;
    return probe.available;
}

bool SoftwareOpenGL()
{
    return TheProbe().available && TheProbe().software;
}

bool OpenGLWidgetsSupported()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 composes them through its rendering hardware interface, which these lack.
    const QString platform = QGuiApplication::platformName();
    for (const char *name : {"offscreen", "minimal", "vnc", "linuxfb"}) {
        if (platform == QLatin1String(name))
            return false;
    }
#endif
    return true;
}

void SetRendererRequest(std::optional<RendererKind> forced)
{
    g_request = forced;
}

std::optional<RendererKind> RendererRequest()
{
    return g_request;
}

RendererKind ChosenRenderer()
{
    // A forced kind is returned as it is, without running the probe.
    if (g_request)
        return *g_request;
    return OpenGLAvailable() ? RendererKind::OpenGL : RendererKind::Painter;
}

QString RendererNote()
{
    // A forced painter is no fallback, so it gets no note.
    if (g_request || OpenGLAvailable())
        return QString();
    return QCoreApplication::translate(kContext, kFallbackNote);
}

} // namespace roamhost
