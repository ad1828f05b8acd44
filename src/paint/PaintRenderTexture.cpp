/*
 * Creates, clears and releases a surface's paint textures as one set. The textures are held by
 * unique pointers and may be null, either because they were passed in that way or after Dispose,
 * so Clear checks each one before using it.
 */
#include "paint/PaintRenderTexture.h"

#include "engine/render/CommandBuffer.h"
#include "engine/render/RenderSystem.h"

PaintRenderTexture::PaintRenderTexture(int resolution, int depth, engine::TextureFormat format,
                                       engine::FilterMode filterMode, engine::WrapMode wrapMode) {
    auto make = [&] {
        return std::make_unique<engine::RenderTexture>(resolution, resolution, depth, format, filterMode,
                                                       wrapMode);
    };
    m_PaintBrushTexture = make();
    m_PaintTexture = make();
    m_LastPaintTexture = make();
    // Needs a current render system; without one Clear returns early and the new textures are not
    // cleared.
    Clear();
}

// Unlike the other constructor this does not clear, so the textures keep the content they arrive
// with.
PaintRenderTexture::PaintRenderTexture(std::unique_ptr<engine::RenderTexture> paintBrushTexture,
                                       std::unique_ptr<engine::RenderTexture> paintTexture,
                                       std::unique_ptr<engine::RenderTexture> lastPaintTexture)
    : m_PaintBrushTexture(std::move(paintBrushTexture)), m_PaintTexture(std::move(paintTexture)),
      m_LastPaintTexture(std::move(lastPaintTexture)) {}

void PaintRenderTexture::Clear() {
    engine::RenderSystem* renderer = engine::RenderSystem::Current();
    if (!renderer)
        return;
    // The clears are gathered in one buffer and executed together at the end.
    engine::CommandBuffer buffer("Command Buffer - ClearPaintRenderTexture");
    for (engine::RenderTexture* texture :
         {m_PaintTexture.get(), m_LastPaintTexture.get(), m_PaintBrushTexture.get()})
        if (texture) {
            buffer.SetRenderTarget(engine::RenderTarget::Of(*texture));
            buffer.ClearRenderTarget(true, true, glm::vec4(0.0f));
        }
    renderer->Execute(buffer);
}

// Pointers handed out earlier dangle after this, while the accessors return null. Calling it again
// does nothing.
void PaintRenderTexture::Dispose() {
    m_PaintBrushTexture.reset();
    m_PaintTexture.reset();
    m_LastPaintTexture.reset();
}
