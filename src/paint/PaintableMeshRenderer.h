#pragma once
// Mesh surfaces that take part in painting. Both own a PaintRenderTexture sized for them, bind its
// paint layer into a private copy of their material ("_PaintTex"), and tag themselves and all their
// descendants "PaintableRenderer" (tag and layer). A PaintableMeshRenderer starts transparent; a
// CleanableMeshRenderer starts with its layer filled from a dirt texture, for strokes to wipe away.

#include "engine/content/EnumNames.h"
#include "paint/IPaintableRenderer.h"
#include "paint/PaintRenderTexture.h"

#include <memory>

enum class TextureSize {
    Texture128x128 = 128,
    Texture256x256 = 256,
    Texture512x512 = 512,
    Texture1024x1024 = 1024,
    Texture2048x2048 = 2048,
    Texture4096x4096 = 4096
};

template <> struct engine::EnumNames<TextureSize> {
    static constexpr std::pair<TextureSize, std::string_view> values[] = {
        {TextureSize::Texture128x128, "Texture128x128"},
        {TextureSize::Texture256x256, "Texture256x256"},
        {TextureSize::Texture512x512, "Texture512x512"},
        {TextureSize::Texture1024x1024, "Texture1024x1024"},
        {TextureSize::Texture2048x2048, "Texture2048x2048"},
        {TextureSize::Texture4096x4096, "Texture4096x4096"}};
};

class PaintableMeshRenderer : public engine::Component, public IPaintableRenderer {
public:
    int paintTextureResolution() const { return static_cast<int>(m_PaintTextureResolution); }
    void SetPaintTextureResolution(TextureSize size) { m_PaintTextureResolution = size; }
    void SetUnitBrushScaler(FloatVariable* scaler) { m_UnitBrushScaler = scaler; }

    uint32_t originTexture() const override { return m_OriginTexture; }
    engine::RenderTexture* paintBrushTexture() const override;
    engine::RenderTexture* paintTexture() const override;
    engine::RenderTexture* lastPaintTexture() const override;
    engine::MeshRenderer* renderer() const override;
    FloatVariable* unitBrushScaler() const override { return m_UnitBrushScaler.Get(); }
    // Clears all three textures to transparent.
    void Clear() override;
    // Spreads the painted texels across texture seams through the pipeline.
    void BlendPaintTexture();
    engine::Material* paintableMaterial() const { return m_PaintableMaterial; }

    void OnStart() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<PaintableMeshRenderer>& t);

protected:
    // Called after the layer is made and before it is bound; the cleanable surface fills it here.
    virtual void FillLayer() {}

    TextureSize m_PaintTextureResolution = TextureSize::Texture1024x1024;
    engine::Ref<engine::MeshRenderer> m_MeshRenderer;
    engine::Ref<FloatVariable> m_UnitBrushScaler;
    uint32_t m_OriginTexture = 0;
    engine::Material* m_PaintableMaterial = nullptr;
    std::unique_ptr<PaintRenderTexture> m_PaintRenderTexture;
};

class CleanableMeshRenderer final : public PaintableMeshRenderer {
public:
    // Id of the dirt texture the layer starts with.
    uint32_t dirtyTexture = 0;
    static void Reflect(engine::TypeBuilder<CleanableMeshRenderer>& t);

protected:
    void FillLayer() override;
};
