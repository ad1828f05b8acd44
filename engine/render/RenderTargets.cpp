#include "engine/render/RenderSystem.h"

// The display targets: where display cameras draw when anti-aliasing or render scale needs a
// target of their own, and how it is resolved into the display.

#include "engine/core/Log.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/render/detail/Gl.h"

#include <algorithm>
#include <cmath>

namespace engine {

void RenderSystem::PrepareSceneTarget() {
    const int width = std::max(1, static_cast<int>(std::lround(m_device.width() * m_quality.renderScale)));
    const int height = std::max(1, static_cast<int>(std::lround(m_device.height() * m_quality.renderScale)));
    const int samples = m_quality.msaaSamples();
    const bool direct =
        samples == 0 && m_quality.antiAliasing == AntiAliasing::Off && m_quality.renderScale >= 1.0f;
    if (direct) {
        m_sceneFramebuffer = 0;
        m_sceneWidth = m_device.width();
        m_sceneHeight = m_device.height();
        return;
    }
    if (width != m_sceneWidth || height != m_sceneHeight || (samples > 0) != (m_msaaFramebuffer != 0)) {
        m_sceneWidth = width;
        m_sceneHeight = height;
        if (m_msaaFramebuffer) {
            glDeleteFramebuffers(1, &m_msaaFramebuffer);
            glDeleteRenderbuffers(1, &m_msaaColor);
            glDeleteRenderbuffers(1, &m_msaaDepth);
            m_msaaFramebuffer = 0;
        }
        m_sceneTexture = std::make_unique<RenderTexture>(
            width, height, samples > 0 ? 0 : 24, TextureFormat::RGBA8, FilterMode::Bilinear, WrapMode::Clamp);
        if (samples > 0) {
            glGenFramebuffers(1, &m_msaaFramebuffer);
            glGenRenderbuffers(1, &m_msaaColor);
            glGenRenderbuffers(1, &m_msaaDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, m_msaaColor);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
            glBindRenderbuffer(GL_RENDERBUFFER, m_msaaDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
            glBindFramebuffer(GL_FRAMEBUFFER, m_msaaFramebuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_msaaColor);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_msaaDepth);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                Log::Error("Multisampled target refused by the GL driver; anti-aliasing may be missing");
        }
    }
    m_sceneFramebuffer = m_msaaFramebuffer ? m_msaaFramebuffer : m_sceneTexture->glFramebuffer();
}

void RenderSystem::FinishSceneTarget() {
    if (m_sceneFramebuffer == 0)
        return;
    if (m_msaaFramebuffer) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_msaaFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_sceneTexture->glFramebuffer());
        glBlitFramebuffer(0, 0, m_sceneWidth, m_sceneHeight, 0, 0, m_sceneWidth, m_sceneHeight,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (m_quality.antiAliasing == AntiAliasing::FXAA) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, m_device.width(), m_device.height());
        BlitPass(m_sceneTexture->id(), m_sceneTexture->glName(), m_fxaaMaterial.get(), 0, m_device.width(),
                 m_device.height());
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_sceneTexture->glFramebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, m_sceneWidth, m_sceneHeight, 0, 0, m_device.width(), m_device.height(),
                          GL_COLOR_BUFFER_BIT, m_sceneWidth == m_device.width() ? GL_NEAREST : GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderSystem::ReadScreen(std::vector<uint8_t>& rgba) const {
    m_device.ReadPixels(rgba);
}

bool RenderSystem::SaveScreenshot(const std::string& path) const {
    std::vector<uint8_t> rgba;
    ReadScreen(rgba);
    return WritePng(path, m_device.width(), m_device.height(), rgba);
}

} // namespace engine
