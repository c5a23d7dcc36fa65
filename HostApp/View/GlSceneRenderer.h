// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "RendererChoice.h"

#include <QSize>

#include <cstdint>
#include <memory>
#include <vector>

class QOpenGLShaderProgram;
class QOpenGLVertexArrayObject;

namespace roamhost {

class Projection;
struct SceneGeometry;

// Draws the scene with OpenGL into the framebuffer bound when it is called, as the painter
// renderer frames it: sky, ground or terrain, the road's faces in vertex buffers kept per tile
// and built once per scene, a depth buffer instead of sorting, tiles out of sight skipped,
// distant terrain coarser, sun light and fog. Every call needs the same current context.
class GlSceneRenderer
{
public:
    struct Statistics
    {
        int tiles = 0; // scene and terrain tiles there are
        int tilesDrawn = 0;
        std::int64_t triangles = 0; // drawn
    };

    GlSceneRenderer();
    ~GlSceneRenderer();
    GlSceneRenderer(const GlSceneRenderer &) = delete;
    GlSceneRenderer &operator=(const GlSceneRenderer &) = delete;

    // Compiles the shaders; false (with a warning) when the context cannot run them.
    bool Initialize();
    // Renders into a framebuffer of pixelSize; the projection may be in another unit of the
    // same aspect (logical pixels on a high-DPI screen).
    void Render(const SceneGeometry &scene, const Projection &projection, const QSize &pixelSize,
                const ViewOptions &options);
    // Frees the buffers and programs; the context must be current.
    void Release();

    const Statistics &LastStatistics() const { return m_statistics; }

private:
    struct Mesh;
    struct TerrainTileMesh;

    void Upload(const SceneGeometry &scene);
    void DrawSky(const Projection &projection, const QSize &pixelSize);

    std::unique_ptr<QOpenGLShaderProgram> m_pSceneProgram;
    std::unique_ptr<QOpenGLShaderProgram> m_pGroundProgram;
    std::unique_ptr<QOpenGLShaderProgram> m_pSkyProgram;
    std::unique_ptr<QOpenGLVertexArrayObject> m_pSkyArray;
    std::vector<std::unique_ptr<Mesh>> m_sceneTiles;
    std::vector<std::unique_ptr<TerrainTileMesh>> m_terrainTiles;
    std::unique_ptr<Mesh> m_pGround;
    // The scene the buffers hold: its address and revision.
    const SceneGeometry *m_pUploaded = nullptr;
    std::uint64_t m_uploadedRevision = 0;
    Statistics m_statistics;
};

} // namespace roamhost
