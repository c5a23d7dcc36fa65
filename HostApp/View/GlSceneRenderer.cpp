// SPDX-License-Identifier: BSD-3-Clause
#include "GlSceneRenderer.h"

#include "Projection.h"
#include "SceneGeometry.h"
#include "SceneRenderer.h"
#include "SceneTiles.h"

#include <QColor>
#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace roamhost {

namespace {

// The painter renderer's colours and reach, so that both show the same picture.
constexpr QRgb kSkyTop = qRgb(78, 128, 190);
constexpr QRgb kSkyHorizon = qRgb(206, 224, 240);
constexpr QRgb kTerrain = qRgb(128, 152, 100);
constexpr QRgb kGridLine = qRgb(112, 136, 88);
constexpr double kTerrainReach = 6000.0; // metres around the eye the flat ground covers
constexpr double kGridSpacing = 50.0;    // metres
constexpr double kGridReach = 24 * kGridSpacing;
constexpr double kFarPlane = 12000.0; // metres
// Depth of the flat ground: beyond any face up to the far plane, before the sky's 1.
constexpr float kGroundDepth = 0.99998f;
constexpr float kAmbient = 0.55f; // light on faces turned away from the sun
constexpr float kBrightest = 1.2f;
constexpr float kFogStart = 1500.0f; // metres
constexpr float kFogEnd = 9000.0f;
constexpr float kFogDensest = 0.6f; // share of the horizon's colour at the fog's end
// Overlays are drawn this much nearer than their base (glPolygonOffset units).
constexpr float kOverlayFactor = -1.0f;
constexpr float kOverlayUnits = -2.0f;
// glEnable's multisample switch: desktop OpenGL only (OpenGL ES multisamples whatever the
// buffer has), so not in every header.
constexpr GLenum kMultisample = 0x809D;
constexpr int kPositionAttribute = 0;
constexpr int kNormalAttribute = 1;
constexpr int kColourAttribute = 2;

// One source for two programs: the scene's faces are small against the fog's reach, so they
// take their fog per vertex and their fragments only pass the colour on; the level ground is
// one large quad (GROUND defined), fogged and gridded per fragment.
constexpr char kSceneVertexShader[] = R"(
in vec3 position;
in vec3 normal;
in vec4 colour;
uniform mat4 modelViewProjection;
uniform vec3 eye;        // relative to the tile, as the positions
uniform vec3 gridCentre; // relative to the tile
uniform vec3 sun;
uniform vec3 fogColour;
#ifdef GROUND
out vec3 fromEye;
out vec2 onGrid;
#endif
out vec3 litColour;
void main()
{
    vec3 n = normal;
    if (dot(n, eye - position) < 0.0)
        n = -n; // both sides of a face are lit as the side the eye sees
    // Level faces keep their colour under any sun; the rest is lighter or darker. Without a
    // normal (the terrain's own shades) the colour stays as it is.
    float light = AMBIENT + (1.0 - AMBIENT) * max(dot(n, sun), 0.0) / max(sun.z, 0.2);
    if (dot(normal, normal) < 0.5)
        light = 1.0;
    litColour = colour.rgb * min(light, BRIGHTEST);
#ifdef GROUND
    fromEye = position - eye;
    onGrid = position.xy - gridCentre.xy;
#else
    float fog = FOG_DENSEST * smoothstep(FOG_START, FOG_END, length(position - eye));
    litColour = mix(litColour, fogColour, fog);
#endif
    gl_Position = modelViewProjection * vec4(position, 1.0);
}
)";

constexpr char kSceneFragmentShader[] = R"(
in vec3 litColour;
#ifdef GROUND
in vec3 fromEye;
in vec2 onGrid;
uniform float gridSpacing;
uniform float gridReach;
uniform float lineWidth; // pixels
uniform vec3 gridShade;  // the grid line's colour over the ground's
uniform vec3 fogColour;
#endif
out vec4 fragmentColour;
void main()
{
#ifdef GROUND
    vec3 c = litColour;
    if (max(abs(onGrid.x), abs(onGrid.y)) <= gridReach) {
        // Distance to the nearest line in pixels, for an antialiased line of lineWidth.
        vec2 apart = abs(fract(onGrid / gridSpacing + 0.5) - 0.5) * gridSpacing;
        vec2 pixels = apart / max(fwidth(onGrid), vec2(1e-6));
        vec2 cover = clamp(0.5 * lineWidth + 0.5 - pixels, 0.0, 1.0);
        c = mix(c, c * gridShade, max(cover.x, cover.y));
    }
    float fog = FOG_DENSEST * smoothstep(FOG_START, FOG_END, length(fromEye));
    fragmentColour = vec4(mix(c, fogColour, fog), 1.0);
#else
    fragmentColour = vec4(litColour, 1.0);
#endif
}
)";

// The sky above the horizon: a band from the top row to the horizon, its colour interpolated
// from the top's to the horizon's (below the horizon the clear colour is the horizon's).
constexpr char kSkyVertexShader[] = R"(
uniform float horizon; // the band's lower edge, in normalized device coordinates
uniform vec3 top;
uniform vec3 bottom;
NOPERSPECTIVE out vec3 skyColour;
void main()
{
    bool upper = gl_VertexID < 2;
    gl_Position = vec4(float(gl_VertexID & 1) * 2.0 - 1.0, upper ? 1.0 : horizon, 1.0, 1.0);
    skyColour = upper ? top : bottom;
}
)";

constexpr char kSkyFragmentShader[] = R"(
NOPERSPECTIVE in vec3 skyColour;
out vec4 fragmentColour;
void main()
{
    fragmentColour = vec4(skyColour, 1.0);
}
)";

QByteArray ShaderSource(const char *body, const char *defines)
{
    const bool es = QOpenGLContext::currentContext()->isOpenGLES();
    QByteArray source = es ? "#version 300 es\nprecision highp float;\n#define NOPERSPECTIVE\n"
                           : "#version 330 core\n#define NOPERSPECTIVE noperspective\n";
    source += defines;
    source += "#define AMBIENT " + QByteArray::number(kAmbient, 'f', 3) + "\n";
    source += "#define BRIGHTEST " + QByteArray::number(kBrightest, 'f', 3) + "\n";
    source += "#define FOG_START " + QByteArray::number(kFogStart, 'f', 1) + "\n";
    source += "#define FOG_END " + QByteArray::number(kFogEnd, 'f', 1) + "\n";
    source += "#define FOG_DENSEST " + QByteArray::number(kFogDensest, 'f', 3) + "\n";
    return source + body;
}

std::unique_ptr<QOpenGLShaderProgram> Program(const char *vertex, const char *fragment,
                                              const char *defines = "")
{
    auto pProgram = std::make_unique<QOpenGLShaderProgram>();
    pProgram->bindAttributeLocation("position", kPositionAttribute);
    pProgram->bindAttributeLocation("normal", kNormalAttribute);
    pProgram->bindAttributeLocation("colour", kColourAttribute);
    if (!pProgram->addShaderFromSourceCode(QOpenGLShader::Vertex, ShaderSource(vertex, defines))
        || !pProgram->addShaderFromSourceCode(QOpenGLShader::Fragment,
                                              ShaderSource(fragment, defines))
        || !pProgram->link()) {
        qWarning("GlSceneRenderer: the shaders do not build: %s", qPrintable(pProgram->log()));
        return nullptr;
    }
    return pProgram;
}

QVector3D ToVector(const Vec3 &v)
{
    return QVector3D(float(v.x), float(v.y), float(v.z));
}

QVector3D ToVector(QRgb colour)
{
    return QVector3D(float(qRed(colour)), float(qGreen(colour)), float(qBlue(colour))) / 255.0f;
}

// The camera's projection with a tile's origin folded in, in doubles until the end, so the
// large parts cancel before anything is rounded to float.
QMatrix4x4 TileMatrix(const Projection &projection, const Vec3 &origin)
{
    const Vec3 rows[3] = {projection.Right(), projection.Up(), -projection.Forward()};
    const Vec3 offset = origin - projection.Eye();
    double view[3][4];
    for (int r = 0; r < 3; ++r) {
        view[r][0] = rows[r].x;
        view[r][1] = rows[r].y;
        view[r][2] = rows[r].z;
        view[r][3] = Dot(rows[r], offset);
    }
    const QSizeF size = projection.ImageSize();
    const double sx = 2.0 * projection.FocalLength() / size.width();
    const double sy = 2.0 * projection.FocalLength() / size.height();
    const double n = projection.NearPlane();
    const double f = kFarPlane;
    const double a = -(f + n) / (f - n);
    const double b = -2.0 * f * n / (f - n);
    double m[16];
    for (int c = 0; c < 4; ++c) {
        m[0 * 4 + c] = sx * view[0][c];
        m[1 * 4 + c] = sy * view[1][c];
        m[2 * 4 + c] = a * view[2][c] + (c == 3 ? b : 0.0);
        m[3 * 4 + c] = -view[2][c];
    }
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = float(m[i]);
    return QMatrix4x4(values); // row-major
}

void SetVertexLayout(QOpenGLExtraFunctions &gl)
{
    const auto stride = GLsizei(sizeof(TileVertex));
    gl.glEnableVertexAttribArray(kPositionAttribute);
    gl.glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void *>(offsetof(TileVertex, position)));
    gl.glEnableVertexAttribArray(kNormalAttribute);
    gl.glVertexAttribPointer(kNormalAttribute, 3, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void *>(offsetof(TileVertex, normal)));
    gl.glEnableVertexAttribArray(kColourAttribute);
    gl.glVertexAttribPointer(kColourAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                             reinterpret_cast<const void *>(offsetof(TileVertex, colour)));
}

} // namespace

// Vertex and index buffers of one tile (or one level of one), with their vertex array.
struct GlSceneRenderer::Mesh
{
    QOpenGLVertexArrayObject array;
    QOpenGLBuffer vertices{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer indices{QOpenGLBuffer::IndexBuffer};
    Vec3 origin;
    Vec3 boundsMin;
    Vec3 boundsMax;
    GLsizei indexCount = 0;
    GLsizei overlayStart = 0;

    Mesh(const std::vector<TileVertex> &vertexData, const std::vector<std::uint32_t> &indexData)
    {
        QOpenGLExtraFunctions &gl = *QOpenGLContext::currentContext()->extraFunctions();
        array.create();
        QOpenGLVertexArrayObject::Binder bound(&array);
        vertices.create();
        vertices.bind();
        vertices.allocate(vertexData.data(), int(vertexData.size() * sizeof(TileVertex)));
        indices.create();
        indices.bind();
        indices.allocate(indexData.data(), int(indexData.size() * sizeof(std::uint32_t)));
        SetVertexLayout(gl);
        indexCount = GLsizei(indexData.size());
        overlayStart = indexCount;
    }

    void Draw(QOpenGLExtraFunctions &gl, GLsizei from, GLsizei to) const
    {
        if (to <= from)
            return;
        QOpenGLVertexArrayObject::Binder bound(const_cast<QOpenGLVertexArrayObject *>(&array));
        gl.glDrawElements(
            GL_TRIANGLES, to - from, GL_UNSIGNED_INT,
            reinterpret_cast<const void *>(std::size_t(from) * sizeof(std::uint32_t)));
    }
};

struct GlSceneRenderer::TerrainTileMesh
{
    Vec3 origin;
    Vec3 boundsMin;
    Vec3 boundsMax;
    std::vector<std::unique_ptr<Mesh>> levels;
};

GlSceneRenderer::GlSceneRenderer() = default;

GlSceneRenderer::~GlSceneRenderer()
{
    // Buffers outliving their context are freed with it; a current one frees them now.
    if (QOpenGLContext::currentContext())
        Release();
}

bool GlSceneRenderer::Initialize()
{
    m_pSceneProgram = Program(kSceneVertexShader, kSceneFragmentShader);
    m_pGroundProgram = Program(kSceneVertexShader, kSceneFragmentShader, "#define GROUND\n");
    m_pSkyProgram = Program(kSkyVertexShader, kSkyFragmentShader);
    if (!m_pSceneProgram || !m_pGroundProgram || !m_pSkyProgram)
        return false;
    // A vertex array must be bound to draw at all in a core profile, even without attributes.
    m_pSkyArray = std::make_unique<QOpenGLVertexArrayObject>();
    m_pSkyArray->create();

    const float r = float(kTerrainReach);
    std::vector<TileVertex> ground;
    for (const auto &corner :
         {std::pair(-r, -r), std::pair(r, -r), std::pair(r, r), std::pair(-r, r)}) {
        ground.push_back({{corner.first, corner.second, 0.0f},
                          {0.0f, 0.0f, 1.0f},
                          {std::uint8_t(qRed(kTerrain)), std::uint8_t(qGreen(kTerrain)),
                           std::uint8_t(qBlue(kTerrain)), 255}});
    }
    m_pGround = std::make_unique<Mesh>(ground, std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3});
    return true;
}

void GlSceneRenderer::Release()
{
    m_sceneTiles.clear();
    m_terrainTiles.clear();
    m_pGround.reset();
    m_pSkyArray.reset();
    m_pSceneProgram.reset();
    m_pGroundProgram.reset();
    m_pSkyProgram.reset();
    m_pUploaded = nullptr;
    m_uploadedRevision = 0;
}

void GlSceneRenderer::Upload(const SceneGeometry &scene)
{
    m_sceneTiles.clear();
    m_terrainTiles.clear();
    for (const SceneTile &tile : BuildSceneTiles(scene)) {
        auto pMesh = std::make_unique<Mesh>(tile.vertices, tile.indices);
        pMesh->origin = tile.origin;
        pMesh->boundsMin = tile.boundsMin;
        pMesh->boundsMax = tile.boundsMax;
        pMesh->overlayStart = GLsizei(tile.overlayStart);
        m_sceneTiles.push_back(std::move(pMesh));
    }
    if (!scene.terrain.faces.empty()) {
        for (const TerrainTile &tile : BuildTerrainTiles(scene.terrain)) {
            auto pTile = std::make_unique<TerrainTileMesh>();
            pTile->origin = tile.origin;
            pTile->boundsMin = tile.boundsMin;
            pTile->boundsMax = tile.boundsMax;
            for (const TerrainLevel &level : tile.levels)
                pTile->levels.push_back(std::make_unique<Mesh>(level.vertices, level.indices));
            m_terrainTiles.push_back(std::move(pTile));
        }
    }
    m_pUploaded = &scene;
    m_uploadedRevision = scene.revision;
}

void GlSceneRenderer::DrawSky(const Projection &projection, const QSize &pixelSize)
{
    QOpenGLExtraFunctions &gl = *QOpenGLContext::currentContext()->extraFunctions();
    const double scale = pixelSize.height() / projection.ImageSize().height();
    const double horizon =
        std::clamp(HorizonRow(projection), 1.0, projection.ImageSize().height()) * scale;
    // Below the horizon the gradient has reached the clear colour: only the band above it is
    // drawn, its colour interpolated per vertex (a software rasteriser pays for every
    // instruction of every pixel).
    gl.glClearColor(float(qRed(kSkyHorizon)) / 255.0f, float(qGreen(kSkyHorizon)) / 255.0f,
                    float(qBlue(kSkyHorizon)) / 255.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    m_pSkyProgram->bind();
    m_pSkyProgram->setUniformValue("horizon", float(1.0 - 2.0 * horizon / pixelSize.height()));
    m_pSkyProgram->setUniformValue("top", ToVector(kSkyTop));
    m_pSkyProgram->setUniformValue("bottom", ToVector(kSkyHorizon));
    // First, under everything: the scene's faces are opaque and cover it where they lie.
    gl.glDisable(GL_DEPTH_TEST);
    QOpenGLVertexArrayObject::Binder bound(m_pSkyArray.get());
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m_pSkyProgram->release();
}

void GlSceneRenderer::Render(const SceneGeometry &scene, const Projection &projection,
                             const QSize &pixelSize, const ViewOptions &options)
{
    if (!m_pSceneProgram)
        return;
    if (&scene != m_pUploaded || scene.revision != m_uploadedRevision || scene.revision == 0)
        Upload(scene);
    m_statistics = Statistics();
    m_statistics.tiles = int(m_sceneTiles.size() + m_terrainTiles.size());

    QOpenGLExtraFunctions &gl = *QOpenGLContext::currentContext()->extraFunctions();
    gl.glViewport(0, 0, pixelSize.width(), pixelSize.height());
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_CULL_FACE);
    gl.glDisable(GL_POLYGON_OFFSET_FILL);
    gl.glDepthMask(GL_TRUE);
    gl.glDepthRangef(0.0f, 1.0f);
    gl.glClearDepthf(1.0f);
    gl.glClear(GL_DEPTH_BUFFER_BIT);
    // A software rasteriser pays for every sample of a multisampled buffer. The sky and the
    // level ground have no edges of their own (the grid's lines are smoothed by their shader):
    // there they go first, under everything, rasterised once per pixel with their colour in
    // every sample; the faces drawn over them keep their samples and smooth edges.
    GLint samples = 0;
    gl.glGetIntegerv(GL_SAMPLES, &samples);
    const bool backgroundFirst = samples > 1 && !QOpenGLContext::currentContext()->isOpenGLES();
    if (backgroundFirst)
        gl.glDisable(kMultisample);
    DrawSky(projection, pixelSize);

    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_LEQUAL);
    const Vec3 &eye = projection.Eye();
    // Grid lines on whole multiples of the spacing, so the grid stays put as the eye moves.
    const Vec3 gridCentre(std::floor(eye.x / kGridSpacing) * kGridSpacing,
                          std::floor(eye.y / kGridSpacing) * kGridSpacing, scene.terrainElevation);
    for (QOpenGLShaderProgram *pProgram : {m_pGroundProgram.get(), m_pSceneProgram.get()}) {
        pProgram->bind();
        pProgram->setUniformValue("sun", ToVector(SunDirection(options)));
        pProgram->setUniformValue("fogColour", ToVector(kSkyHorizon));
    }
    QOpenGLShaderProgram &ground = *m_pGroundProgram;
    ground.bind();
    ground.setUniformValue("gridSpacing", float(kGridSpacing));
    ground.setUniformValue("gridReach", float(kGridReach));
    ground.setUniformValue("lineWidth",
                           float(pixelSize.height() / projection.ImageSize().height()));
    ground.setUniformValue("gridShade", QVector3D(float(qRed(kGridLine)) / qRed(kTerrain),
                                                  float(qGreen(kGridLine)) / qGreen(kTerrain),
                                                  float(qBlue(kGridLine)) / qBlue(kTerrain)));
    QOpenGLShaderProgram &program = *m_pSceneProgram;
    program.bind();

    const Frustum frustum = ViewFrustum(projection, kFarPlane);
    auto useTile = [&](QOpenGLShaderProgram &used, const Vec3 &origin) {
        used.setUniformValue("modelViewProjection", TileMatrix(projection, origin));
        used.setUniformValue("eye", ToVector(eye - origin));
        used.setUniformValue("gridCentre", ToVector(gridCentre - origin));
    };
    auto visible = [&](const Vec3 &boxMin, const Vec3 &boxMax) {
        return !options.culling || Intersects(frustum, boxMin, boxMax);
    };

    // Level ground lies behind every face, as the painter paints it first: the terrain on it,
    // and a road in a cutting below it, still show. Nothing is tested against its depth.
    const bool groundInSight = eye.z > scene.terrainElevation;
    auto drawGround = [&] {
        ground.bind();
        gl.glDepthMask(GL_FALSE);
        gl.glDepthRangef(kGroundDepth, kGroundDepth);
        useTile(ground, gridCentre);
        m_pGround->Draw(gl, 0, m_pGround->indexCount);
        gl.glDepthRangef(0.0f, 1.0f);
        gl.glDepthMask(GL_TRUE);
        program.bind();
        m_statistics.triangles += 2;
    };
    if (backgroundFirst) {
        if (groundInSight) {
            gl.glDisable(GL_DEPTH_TEST);
            drawGround();
            gl.glEnable(GL_DEPTH_TEST);
        }
        gl.glEnable(kMultisample);
    }
    // Otherwise near tiles first, so that the depth test spares the shading of what they hide
    // (the ground's too).
    std::vector<std::pair<double, const Mesh *>> order;
    order.reserve(m_sceneTiles.size());
    for (const auto &pMesh : m_sceneTiles) {
        if (visible(pMesh->boundsMin, pMesh->boundsMax))
            order.emplace_back(DistanceToBox(eye, pMesh->boundsMin, pMesh->boundsMax), pMesh.get());
    }
    std::sort(order.begin(), order.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<const Mesh *> drawn;
    drawn.reserve(order.size());
    for (const auto &entry : order) {
        const Mesh *pMesh = entry.second;
        drawn.push_back(pMesh);
        useTile(program, pMesh->origin);
        pMesh->Draw(gl, 0, pMesh->overlayStart);
        m_statistics.triangles += pMesh->indexCount / 3;
    }
    // The terrain after the near road tiles, by the same depth test.
    for (const auto &pTile : m_terrainTiles) {
        if (!visible(pTile->boundsMin, pTile->boundsMax))
            continue;
        const int level = TerrainLevelAt(DistanceToBox(eye, pTile->boundsMin, pTile->boundsMax),
                                         kTerrainTileSize, int(pTile->levels.size()));
        const Mesh &mesh = *pTile->levels[size_t(level)];
        useTile(program, pTile->origin);
        mesh.Draw(gl, 0, mesh.indexCount);
        ++m_statistics.tilesDrawn;
        m_statistics.triangles += mesh.indexCount / 3;
    }
    if (groundInSight && !backgroundFirst)
        drawGround();

    // Markings and other faces lying on a base face, after every base face.
    gl.glEnable(GL_POLYGON_OFFSET_FILL);
    gl.glPolygonOffset(kOverlayFactor, kOverlayUnits);
    for (const Mesh *pMesh : drawn) {
        if (pMesh->overlayStart == pMesh->indexCount)
            continue;
        useTile(program, pMesh->origin);
        pMesh->Draw(gl, pMesh->overlayStart, pMesh->indexCount);
    }
    gl.glDisable(GL_POLYGON_OFFSET_FILL);
    m_statistics.tilesDrawn += int(drawn.size());
    program.release();
}

} // namespace roamhost
