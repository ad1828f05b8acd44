#include "engine/render/RenderSystem.h"

// The shadow map: the region it covers, and the casters drawn into it.

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <array>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>

namespace engine {

namespace {
const glm::mat4 kFlipZ = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
} // namespace

// The covered region: the part of the main camera's view within shadow distance that lies in the
// height range of the scene's renderers, as a square in light space. A camera looking down on a
// level sees a small part of its frustum's bounding sphere, so fitting the region to what it sees
// puts the shadow map's texels where they show. The square's side is rounded up to whole steps,
// so its texel size (and with it the snapping below) holds still while the camera only moves.
// With nothing of the scene in view, the sphere around the view's slice is used.
void RenderSystem::FitShadowRegion(Scene& scene, const Camera& camera, float shadowDistance,
                                   const glm::quat& lightRotation, glm::vec3& centre, float& radius) const {
    float low = std::numeric_limits<float>::max(), high = -std::numeric_limits<float>::max();
    for (Renderer* renderer : Renderer::All()) {
        if (&renderer->scene() != &scene || !renderer->enabled())
            continue;
        const Bounds bounds = renderer->bounds();
        low = std::min(low, bounds.min.y);
        high = std::max(high, bounds.max.y);
    }
    const glm::mat4 inverse = glm::inverse(camera.viewProjectionMatrix());
    const float far = std::min(camera.farClipPlane(), shadowDistance);
    const glm::vec3 eye = camera.transform().position();
    const glm::vec3 forward = camera.transform().forward();
    const glm::quat toLight = glm::inverse(lightRotation);
    glm::vec3 sliceCentre(0.0f), lo(std::numeric_limits<float>::max()),
        hi(-std::numeric_limits<float>::max());
    std::array<glm::vec3, 8> slice{};
    size_t n = 0;
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
            auto corner = [&](float sz) {
                const glm::vec4 p = inverse * glm::vec4(sx, sy, sz, 1.0f);
                const glm::vec3 at = glm::vec3(p) / p.w;
                const float depth = glm::dot(at - eye, forward);
                return depth > far ? eye + (at - eye) * (far / depth) : at;
            };
            const glm::vec3 nearPoint = corner(-1.0f), farPoint = corner(1.0f);
            slice[n++] = nearPoint;
            slice[n++] = farPoint;
            // The stretch of this edge of the view within the renderers' heights.
            const glm::vec3 d = farPoint - nearPoint;
            float t0 = 0.0f, t1 = 1.0f;
            if (std::abs(d.y) > 1e-6f) {
                const float a = (low - nearPoint.y) / d.y, b = (high - nearPoint.y) / d.y;
                t0 = std::max(t0, std::min(a, b));
                t1 = std::min(t1, std::max(a, b));
            } else if (nearPoint.y < low || nearPoint.y > high) {
                continue;
            }
            if (t0 > t1)
                continue;
            for (float t : {t0, t1}) {
                const glm::vec3 local = toLight * (nearPoint + d * t);
                lo = glm::min(lo, local);
                hi = glm::max(hi, local);
            }
        }
    if (lo.x > hi.x) {
        for (const glm::vec3& corner : slice)
            sliceCentre += corner / 8.0f;
        radius = 0.0f;
        for (const glm::vec3& corner : slice)
            radius = std::max(radius, glm::length(corner - sliceCentre));
        centre = sliceCentre;
        return;
    }
    // Half a unit of slack on each side, then whole half units: the texel size holds still.
    constexpr float kStep = 0.5f;
    const float half = 0.5f * std::max(hi.x - lo.x, hi.y - lo.y) + kStep;
    radius = std::ceil(half / kStep) * kStep;
    centre = lightRotation * ((lo + hi) * 0.5f);
}

void RenderSystem::RenderShadowMap(Scene& scene, const Light& light, const Camera* mainCamera) {
    Shader* casterShader = m_shadowMaterial->shader();
    if (!casterShader || casterShader->isError())
        return;
    const int size = m_quality.shadowMapSize;
    if (!m_shadowMap || m_shadowMap->width() != size) {
        m_shadowMap = std::make_unique<RenderTexture>(size, size, 0, TextureFormat::Depth,
                                                      FilterMode::Bilinear, WrapMode::Clamp);
        SamplingState sampling;
        sampling.repeat = false;
        sampling.compareDepth = true;
        m_device.SetSampling(m_shadowMap->handle(), TextureKind::Flat, sampling);
    }
    glm::quat rotation = glm::quatLookAtLH(m_lightDirection, std::abs(m_lightDirection.y) > 0.99f
                                                                 ? glm::vec3(0.0f, 0.0f, 1.0f)
                                                                 : glm::vec3(0.0f, 1.0f, 0.0f));
    glm::vec3 centre(0.0f);
    float radius = light.shadowDistance() * 0.5f;
    if (mainCamera)
        FitShadowRegion(scene, *mainCamera, light.shadowDistance(), rotation, centre, radius);
    glm::mat4 lightView =
        kFlipZ * glm::inverse(glm::translate(glm::mat4(1.0f), centre) * glm::mat4_cast(rotation));
    // Snap the centre to whole texels so the shadow edges do not crawl as the camera moves.
    const float texel = 2.0f * radius / static_cast<float>(size);
    glm::vec4 origin = lightView * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    glm::vec2 snap = glm::vec2(origin) - glm::floor(glm::vec2(origin) / texel) * texel;
    lightView = glm::translate(glm::mat4(1.0f), glm::vec3(-snap, 0.0f)) * lightView;
    const float depthRange = radius + 100.0f;
    glm::mat4 lightProjection = glm::ortho(-radius, radius, -radius, radius, -depthRange, depthRange);

    m_view.view = lightView;
    m_view.projection = lightProjection;
    m_view.viewProjection = lightProjection * lightView;
    m_view.position = centre - m_lightDirection * depthRange;
    m_view.outputSrgb = false;
    ++m_viewStamp;
    m_boundProgram = 0;
    m_boundMaterial = nullptr;

    m_shadowMap->Bind();
    m_device.Clear(false, glm::vec4(0.0f), true);
    m_device.SetDepthOffset(true);
    const ShaderPass& pass = casterShader->pass(0);
    m_device.ApplyState(pass.state);
    const int before = m_stats.drawCalls;
    for (Renderer* renderer : Renderer::All()) {
        if (&renderer->scene() != &scene || !renderer->castShadows())
            continue;
        Mesh* mesh = renderer->renderMesh();
        if (!mesh || mesh->vertices().empty())
            continue;
        Bounds bounds = renderer->bounds();
        glm::vec3 c = glm::vec3(lightView * glm::vec4(bounds.center(), 1.0f));
        float r = glm::length(bounds.extents());
        if (std::abs(c.x) > radius + r || std::abs(c.y) > radius + r)
            continue;
        for (size_t sub = 0; sub < mesh->subMeshCount(); ++sub) {
            Material* material = renderer->MaterialAt(sub);
            if (material && material->renderQueue() >= RenderQueue::Transparent)
                continue;
            DrawPass(*mesh, renderer->renderMatrix(), m_shadowMaterial.get(), nullptr, static_cast<int>(sub),
                     pass);
        }
    }
    m_stats.shadowDrawCalls = m_stats.drawCalls - before;
    m_device.SetDepthOffset(false);

    const glm::mat4 toTexture =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    m_shadowMatrix = toTexture * lightProjection * lightView;
    m_shadowParams = glm::vec4(1.0f / static_cast<float>(size),
                               static_cast<float>(m_quality.shadowFilterTaps), light.shadowStrength(), 1.0f);
}

} // namespace engine
