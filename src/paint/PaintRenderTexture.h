#pragma once
// The three render textures one paintable surface owns: the scratch target of the current brush
// stroke, the paint layer its material samples, and the layer as it was before the current
// operation. Square, all of one format; cleared to transparent when made.

#include "engine/render/Texture.h"

#include <memory>

class PaintRenderTexture {
public:
    PaintRenderTexture(int resolution, int depth, engine::TextureFormat format, engine::FilterMode filterMode,
                       engine::WrapMode wrapMode);
    // Wraps textures made elsewhere; this object then owns them.
    PaintRenderTexture(std::unique_ptr<engine::RenderTexture> paintBrushTexture,
                       std::unique_ptr<engine::RenderTexture> paintTexture,
                       std::unique_ptr<engine::RenderTexture> lastPaintTexture);
    PaintRenderTexture(const PaintRenderTexture&) = delete;
    PaintRenderTexture& operator=(const PaintRenderTexture&) = delete;

    engine::RenderTexture* paintBrushTexture() const { return m_PaintBrushTexture.get(); }
    engine::RenderTexture* paintTexture() const { return m_PaintTexture.get(); }
    engine::RenderTexture* lastPaintTexture() const { return m_LastPaintTexture.get(); }
    // The paint layer, as the material samples it.
    operator engine::Texture*() const { return m_PaintTexture.get(); }

    // Clears the paint, last-paint and brush textures to transparent black.
    void Clear();
    // Releases the textures; operations afterwards draw into nothing.
    void Dispose();

private:
    std::unique_ptr<engine::RenderTexture> m_PaintBrushTexture;
    std::unique_ptr<engine::RenderTexture> m_PaintTexture;
    std::unique_ptr<engine::RenderTexture> m_LastPaintTexture;
};
