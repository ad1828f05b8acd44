/*
 * Chooses where the scene is drawn and then brings the result to the display. PrepareSceneTarget
 * sets m_sceneTarget to 0 for drawing straight to the display, or else to a multisampled target or
 * a texture. FinishSceneTarget reads that choice back, so it belongs after the drawing. The screen
 * readers take their pixels from the display, so they see the scene once it has been resolved
 * there.
 */
#include "engine/render/RenderSystem.h"

// The display targets: where display cameras draw when anti-aliasing or render scale needs a
// target of their own, and how it is resolved into the display.

#include "engine/core/Log.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Material.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace engine {

void RenderSystem::PrepareSceneTarget() {
    // The scaled size is rounded to whole pixels, so 1920 at 0.75 gives 1440, and a tiny scale
    // still leaves one pixel.
    const int width = std::max(1, static_cast<int>(std::lround(m_device.width() * m_quality.renderScale)));
    const int height = std::max(1, static_cast<int>(std::lround(m_device.height() * m_quality.renderScale)));
    const int samples = m_quality.msaaSamples();
    const bool direct =
        samples == 0 && m_quality.antiAliasing == AntiAliasing::Off && m_quality.renderScale >= 1.0f;
    if (direct) {
        m_sceneTarget = 0;
        m_sceneWidth = m_device.width();
        m_sceneHeight = m_device.height();
        return;
    }
    if (width != m_sceneWidth || height != m_sceneHeight || (samples > 0) != (m_msaaTarget != 0)) {
        m_sceneWidth = width;
        m_sceneHeight = height;
        if (m_msaaTarget) {
            m_device.DestroyTarget(m_msaaTarget);
            m_msaaTarget = 0;
        }
        // With multisampling this texture just receives the resolved colour and needs no depth;
        // otherwise the scene is drawn into it and needs 24 depth bits.
        m_sceneTexture = std::make_unique<RenderTexture>(
            width, height, samples > 0 ? 0 : 24, TextureFormat::RGBA8, FilterMode::Bilinear, WrapMode::Clamp);
        if (samples > 0) {
            TargetDescription multisampled;
            multisampled.width = width;
            multisampled.height = height;
            multisampled.samples = samples;
            m_msaaTarget = m_device.CreateTarget(multisampled);
        }
    }
    m_sceneTarget = m_msaaTarget ? m_msaaTarget : m_sceneTexture->target();
}

void RenderSystem::FinishSceneTarget() {
    if (m_sceneTarget == 0)
        return;
    // GL does not scale while resolving samples, so both sizes match here and the step to the
    // display does the scaling.
    if (m_msaaTarget)
        m_device.BlitTarget(m_msaaTarget, m_sceneWidth, m_sceneHeight, m_sceneTexture->target(), m_sceneWidth,
                            m_sceneHeight);
    if (m_quality.antiAliasing == AntiAliasing::FXAA) {
        m_device.BindTarget(0);
        // FXAA is a draw, not a blit, so the viewport must cover the display rather than the
        // scaled scene.
        m_device.SetViewport(glm::ivec4(0, 0, m_device.width(), m_device.height()));
        BlitPass(m_sceneTexture->id(), m_sceneTexture->handle(), m_fxaaMaterial.get(), 0, m_device.width(),
                 m_device.height());
    } else {
        m_device.BlitTarget(m_sceneTexture->target(), m_sceneWidth, m_sceneHeight, 0, m_device.width(),
                            m_device.height());
    }
    m_device.BindTarget(0);
}

void RenderSystem::ReadScreen(std::vector<uint8_t>& rgba) const {
    m_device.ReadDisplay(rgba);
}

bool RenderSystem::SaveScreenshot(const std::string& path) const {
    std::vector<uint8_t> rgba;
    ReadScreen(rgba);
    return WritePng(path, m_device.width(), m_device.height(), rgba);
}

} // namespace engine
