/*
 * Records brush strokes, seam bleeding and texture copies into one command buffer and lets the
 * current render system run them. A stroke is drawn into the surface's brush texture, blended with
 * the last paint into the paint texture, then copied back to the last one, so the next stroke
 * builds on it. OnEnable has to run first: until it has made the command buffer, the painting and
 * copying calls return without drawing. Those that record anything end in Submit, which leaves the
 * buffer empty for the next call.
 */
#include "paint/PaintRendererManager.h"

#include "camera/VirtualCameraManager.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

void Brush::Reflect(engine::TypeBuilder<Brush>& t) {
    t.Field("radius", &Brush::radius).Field("color", &Brush::color);
}

void PaintRendererManager::Reflect(engine::TypeBuilder<PaintRendererManager>& t) {
    ReflectSingleton(t);
}

void PaintRendererManager::OnEnable() {
    // Made once and reused on later enablings, so toggling the manager leaks nothing.
    if (!m_commandBuffer) {
        paintBrushUnlitMaterial = std::make_unique<engine::Material>(std::string(PaintBrushUnlitShaderName));
        paintBleedingMaterial = std::make_unique<engine::Material>(std::string(PaintBleedingShaderName));
        paintBlendingMaterial = std::make_unique<engine::Material>(std::string(PaintBlendingShaderName));
        blitCopyWithMaskMaterial =
            std::make_unique<engine::Material>(std::string(BlitCopyWithMaskShaderName));
        // Made last because it doubles as the "already set up" mark: a non-null buffer means all
        // four materials exist, which the drawing methods rely on when they test only the buffer.
        m_commandBuffer = std::make_unique<engine::CommandBuffer>();
    }
    // Set on every enabling, so the label follows a renamed object.
    m_commandBuffer->SetName("Command Buffer - " + gameObject().name());
}

// Runs what was recorded and empties the buffer. With no current render system the commands are
// dropped rather than kept, so they cannot pile up and run later.
void PaintRendererManager::Submit() {
    if (engine::RenderSystem* renderer = engine::RenderSystem::Current())
        renderer->Execute(*m_commandBuffer);
    m_commandBuffer->Clear();
}

// Leaves the target bound after clearing it. Clean depends on this, because its DrawRenderer call
// names no target of its own.
void PaintRendererManager::ClearTarget(const engine::RenderTexture& target) {
    m_commandBuffer->SetRenderTarget(engine::RenderTarget::Of(target));
    m_commandBuffer->ClearRenderTarget(true, true, glm::vec4(0.0f));
}

void PaintRendererManager::Clean(IPaintableRenderer& paintableRenderer, const glm::vec3& point,
                                 const Brush& brush) {
    if (!m_commandBuffer)
        return;
    VirtualCameraManager* cameras = VirtualCameraManager::Instance();
    engine::Camera* camera = cameras ? cameras->mainCamera() : nullptr;
    engine::MeshRenderer* renderer = paintableRenderer.renderer();
    engine::RenderTexture* brushTexture = paintableRenderer.paintBrushTexture();
    engine::RenderTexture* paint = paintableRenderer.paintTexture();
    engine::RenderTexture* last = paintableRenderer.lastPaintTexture();
    if (!camera || !renderer || !brushTexture || !paint || !last) {
        engine::Log::Error("PaintRendererManager " + gameObject().name() + ": Clean refused, " +
                           (!camera ? "no main camera" : "the surface has no renderer or paint textures"));
        return;
    }
    // A surface without a scaler counts as 1. With a brush radius of 0.1 and a scaler value of 2,
    // the shader receives 0.2.
    const float scale =
        paintableRenderer.unitBrushScaler() ? paintableRenderer.unitBrushScaler()->Value() : 1.0f;
    // The materials are shared by all surfaces, so every stroke sets its values again; otherwise
    // it would be drawn with those of the previous surface or brush.
    engine::MaterialPropertyBlock& brushProperties = paintBrushUnlitMaterial->properties();
    brushProperties.SetTexture(SplatPaintTex_ID, brush.splatMaskTexture);
    brushProperties.SetVector(BrushPoint_ID, glm::vec4(point, 0.0f));
    brushProperties.SetVector(BrushColor_ID, brush.color);
    brushProperties.SetFloat(BrushRadius_ID, scale * brush.radius);
    paintBlendingMaterial->properties().SetTexture(PaintBrushTex_ID, brushTexture->id());
    paintBlendingMaterial->properties().SetVector(OverlayColor_ID, brush.color);

    // The brush pass draws the surface's own mesh, so it needs the camera's matrices in place
    // before DrawRenderer.
    m_commandBuffer->SetViewProjectionMatrices(camera->worldToCameraMatrix(), camera->projectionMatrix());
    // Emptied first so that the brush texture holds this stroke alone; marks left from an earlier
    // one would be blended in again.
    ClearTarget(*brushTexture);
    m_commandBuffer->DrawRenderer(*renderer, *paintBrushUnlitMaterial, 0,
                                  static_cast<int>(PaintBrushPass::CircleSDF));
    ClearTarget(*paint);
    // Reads the last paint and writes the current one, because a texture cannot safely be sampled
    // while it is the render target. The brush texture reaches the shader through the
    // PaintBrushTex_ID property set above.
    m_commandBuffer->Blit(engine::RenderTarget::Of(*last), engine::RenderTarget::Of(*paint),
                          *paintBlendingMaterial, 1);
    // Clearing the last texture is possible only now that its content has gone into the paint
    // texture. Swapping these steps would lose every earlier stroke.
    ClearTarget(*last);
    m_commandBuffer->Blit(engine::RenderTarget::Of(*paint), engine::RenderTarget::Of(*last));
    Submit();
}

void PaintRendererManager::BlendPaintTexture(IPaintableRenderer& paintableRenderer) {
    engine::RenderTexture* paint = paintableRenderer.paintTexture();
    engine::RenderTexture* last = paintableRenderer.lastPaintTexture();
    if (!m_commandBuffer || !paint || !last)
        return;
    // Filters from the last texture into the paint texture and then copies the result back. Each
    // call therefore starts from the previous result, and repeated calls spread the paint further.
    m_commandBuffer->Blit(engine::RenderTarget::Of(*last), engine::RenderTarget::Of(*paint),
                          *paintBleedingMaterial, static_cast<int>(BleedingKernelPass::GaussianKernel3x3));
    ClearTarget(*last);
    m_commandBuffer->Blit(engine::RenderTarget::Of(*paint), engine::RenderTarget::Of(*last));
    Submit();
}

// The destination is cleared before the copy reads the source, so the two must be different
// textures.
void PaintRendererManager::BlitCopy(const engine::Texture& source, const engine::RenderTexture& dest) {
    if (!m_commandBuffer)
        return;
    ClearTarget(dest);
    m_commandBuffer->Blit(engine::RenderTarget::Of(source), engine::RenderTarget::Of(dest));
    Submit();
}

void PaintRendererManager::BlitCopy(const engine::Texture& source, const engine::RenderTexture& dest,
                                    const engine::Texture& mask, const glm::vec4& colorChannelMask) {
    if (!m_commandBuffer)
        return;
    // Both values are set on each call because the one mask material serves every masked copy.
    blitCopyWithMaskMaterial->properties().SetTexture(MaskTex_ID, mask.id());
    blitCopyWithMaskMaterial->properties().SetVector(ColorChannelMask_ID, colorChannelMask);
    ClearTarget(dest);
    m_commandBuffer->Blit(engine::RenderTarget::Of(source), engine::RenderTarget::Of(dest),
                          *blitCopyWithMaskMaterial);
    Submit();
}

void PaintRendererManager::BlitCopy(const engine::Texture& source, const engine::RenderTexture& dest,
                                    engine::Material& customMaterial) {
    if (!m_commandBuffer)
        return;
    ClearTarget(dest);
    m_commandBuffer->Blit(engine::RenderTarget::Of(source), engine::RenderTarget::Of(dest), customMaterial);
    Submit();
}
