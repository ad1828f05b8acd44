#pragma once
// The GPU side of painting: four hidden shaders with one material each and one reusable command
// buffer. Every operation records into the buffer, executes it at once and empties it, so its
// result is visible in the same frame.

#include "core/Singleton.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Material.h"
#include "paint/IPaintableRenderer.h"

#include <memory>
#include <string_view>

struct Brush {
    float radius = 0.1f; // world units before the surface's scaling
    glm::vec4 color{1.0f};
    uint32_t splatMaskTexture = 0; // the stroke's shape mask; 0 paints a full disc
    static void Reflect(engine::TypeBuilder<Brush>& t);
};

class PaintRendererManager : public Singleton<PaintRendererManager> {
public:
    enum class PaintBrushPass { Default = 0, CircleSDF = 1, PaintAll = 2 };
    enum class BleedingKernelPass { Default = 0, BoxKernel = 1, GaussianKernel3x3 = 2 };

    static inline const int BrushPoint_ID = engine::NameToId("_BrushPoint");
    static inline const int BrushColor_ID = engine::NameToId("_BrushColor");
    static inline const int BrushRadius_ID = engine::NameToId("_BrushRadius");
    static inline const int SplatPaintTex_ID = engine::NameToId("_SplatPaintTex");
    static inline const int PaintBrushTex_ID = engine::NameToId("_PaintBrushTex");
    static inline const int OverlayColor_ID = engine::NameToId("_OverlayColor");
    static inline const int MaskTex_ID = engine::NameToId("_MaskTex");
    static inline const int ColorChannelMask_ID = engine::NameToId("_ColorChannelMask");
    static inline const int TemporaryTex_ID = engine::NameToId("_TemporaryTex");

    static constexpr std::string_view PaintBrushUnlitShaderName = "Hidden/PaintBrushUnlitShader";
    static constexpr std::string_view PaintBleedingShaderName = "Hidden/PaintBleedingShader";
    static constexpr std::string_view PaintBlendingShaderName = "Hidden/PaintBlendingShader";
    static constexpr std::string_view BlitCopyWithMaskShaderName = "Hidden/BlitCopyWithMask";

    // Paints one brush stroke at a world point into the surface's layer. Needs the camera manager's
    // main camera (its matrices shape the stroke); without one the stroke is refused with a log line.
    void Clean(IPaintableRenderer& paintableRenderer, const glm::vec3& point, const Brush& brush);
    // Spreads painted texels into their neighbours (hides texture seams).
    void BlendPaintTexture(IPaintableRenderer& paintableRenderer);
    void BlitCopy(const engine::Texture& source, const engine::RenderTexture& dest);
    // Copies only what the mask selects through the channel mask (dot of the mask texel and it).
    void BlitCopy(const engine::Texture& source, const engine::RenderTexture& dest,
                  const engine::Texture& mask, const glm::vec4& colorChannelMask);
    void BlitCopy(const engine::Texture& source, const engine::RenderTexture& dest,
                  engine::Material& customMaterial);

    engine::CommandBuffer* commandBuffer() const { return m_commandBuffer.get(); }

    void OnEnable() override;
    static void Reflect(engine::TypeBuilder<PaintRendererManager>& t);

private:
    void Submit();
    void ClearTarget(const engine::RenderTexture& target);

    std::unique_ptr<engine::Material> paintBrushUnlitMaterial;
    std::unique_ptr<engine::Material> paintBleedingMaterial;
    std::unique_ptr<engine::Material> paintBlendingMaterial;
    std::unique_ptr<engine::Material> blitCopyWithMaskMaterial;
    std::unique_ptr<engine::CommandBuffer> m_commandBuffer;
};
