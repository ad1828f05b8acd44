#include "engine/render/RenderSystem.h"

// Sections: construction and settings; the frame (cameras, culling, sorting); shadows; drawing
// (state, uniforms); command buffers and blits; display targets (MSAA, FXAA, render scale).

#include "engine/core/FrameAlgorithms.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/NameId.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/detail/Gl.h"
#include "engine/render/detail/UIPass.h"

#include <algorithm>
#include <array>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <utility>

namespace engine {

namespace {
RenderSystem* g_current = nullptr;
const int kMainTexId = NameToId("_MainTex");
const glm::mat4 kFlipZ = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));

glm::vec4 EncodeSrgb(const glm::vec4& linear) {
    glm::vec3 c = glm::clamp(glm::vec3(linear), 0.0f, 1.0f);
    glm::vec3 encoded = glm::mix(c * 12.92f, 1.055f * glm::pow(c, glm::vec3(1.0f / 2.4f)) - 0.055f,
                                 glm::step(glm::vec3(0.0031308f), c));
    return glm::vec4(encoded, linear.a);
}
} // namespace

struct RenderSystem::ExecutionState {
    Camera* camera = nullptr;
    int width = 1;
    int height = 1;
};

// ---- construction and settings ------------------------------------------------------------------

RenderSystem::RenderSystem(GraphicsDevice& device, std::filesystem::path shaderRoot,
                           const RenderQuality& quality)
    : m_device(device), m_shaders(std::move(shaderRoot), detail::kShaderVersionLine), m_quality(quality) {
    m_quality.Sanitize();
    g_current = this;
    Material::SetLibrary(&m_shaders);
    m_white = std::make_unique<Texture2D>(1, 1);
    m_white->SetName("white");
    m_blitQuad = MeshPrimitives::Quad(2.0f, 2.0f);
    m_copyMaterial = std::make_unique<Material>("Hidden/BlitCopy");
    m_fxaaMaterial = std::make_unique<Material>("Hidden/FXAA");
    m_shadowMaterial = std::make_unique<Material>("Hidden/ShadowCaster");
    m_errorMaterial = std::make_unique<Material>("Hidden/Error");
    m_ui = std::make_unique<detail::UIPass>(m_shaders);
    glEnable(GL_DEPTH_TEST);
    glFrontFace(GL_CW);
}

RenderSystem::~RenderSystem() {
    if (m_msaaFramebuffer) {
        glDeleteFramebuffers(1, &m_msaaFramebuffer);
        glDeleteRenderbuffers(1, &m_msaaColor);
        glDeleteRenderbuffers(1, &m_msaaDepth);
    }
    if (g_current == this) {
        g_current = nullptr;
        Material::SetLibrary(nullptr);
    }
}

RenderSystem* RenderSystem::Current() {
    return g_current;
}

RenderSystem* RenderSystem::ExchangeCurrent(RenderSystem* system) {
    return std::exchange(g_current, system);
}

void RenderSystem::SetQuality(const RenderQuality& quality) {
    m_quality = quality;
    m_quality.Sanitize();
    m_sceneWidth = m_sceneHeight = 0; // display targets are rebuilt on the next frame
    if (m_shadowMap && m_shadowMap->width() != m_quality.shadowMapSize)
        m_shadowMap.reset();
}

void RenderSystem::SetGlobalTexture(int nameId, uint32_t textureId) {
    m_globals[nameId] = textureId;
}

uint32_t RenderSystem::GetGlobalTexture(int nameId) const {
    auto found = m_globals.find(nameId);
    return found == m_globals.end() ? 0 : found->second;
}

void RenderSystem::RunStage(FrameStage stage, Scene& scene) {
    if (stage == FrameStage::Render)
        RenderFrame(scene);
}

// ---- the frame ----------------------------------------------------------------------------------

void RenderSystem::RenderFrame(Scene& scene) {
    m_stats = FrameStats{};
    m_time = static_cast<float>(scene.time().time);
    Camera::SetScreenSize(m_device.width(), m_device.height());

    m_cameras.clear();
    for (Camera* camera : Camera::All())
        if (&camera->scene() == &scene)
            m_cameras.push_back(camera);
    // Equal depths keep the cameras' enabling order.
    StableSortShortList(m_cameras, [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });

    const Light* light = nullptr;
    for (const Light* candidate : Light::All())
        if (&candidate->scene() == &scene) {
            light = candidate;
            break;
        }
    m_ambientSky = glm::vec3(0.55f, 0.62f, 0.75f);
    m_ambientGround = glm::vec3(0.35f, 0.32f, 0.3f);
    if (const LightingSettings* lighting = scene.FindObjectOfType<LightingSettings>()) {
        m_ambientSky = lighting->ambientSky;
        m_ambientGround = lighting->ambientGround;
    }
    m_lightColor = light ? light->color() * light->intensity() : glm::vec3(0.0f);
    m_lightDirection = light ? light->transform().forward() : glm::vec3(0.0f, -1.0f, 0.0f);
    m_shadowParams = glm::vec4(0.0f);
    if (light && light->shadows() && m_quality.shadowMapSize > 0)
        RenderShadowMap(scene, *light, Camera::main());

    m_ui->Collect(scene, m_device.width(), m_device.height(), Camera::main());
    PrepareSceneTarget();
    if (m_cameras.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_sceneFramebuffer);
        glViewport(0, 0, m_sceneWidth, m_sceneHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* camera : m_cameras)
        RenderCamera(*camera, scene);
    FinishSceneTarget();
    DrawOverlayCanvases();
}

void RenderSystem::RenderCamera(Camera& camera, Scene& scene) {
    RenderTexture* target = camera.targetTexture();
    const int fullWidth = target ? target->width() : m_sceneWidth;
    const int fullHeight = target ? target->height() : m_sceneHeight;
    const glm::vec4 rect = glm::clamp(camera.rect(), 0.0f, 1.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, target ? target->glFramebuffer() : m_sceneFramebuffer);
    const GLint x = static_cast<GLint>(rect.x * fullWidth), y = static_cast<GLint>(rect.y * fullHeight);
    const GLsizei w = std::max(1, static_cast<int>(std::lround(rect.z * fullWidth)));
    const GLsizei h = std::max(1, static_cast<int>(std::lround(rect.w * fullHeight)));
    glViewport(x, y, w, h);

    m_view.view = camera.worldToCameraMatrix();
    m_view.projection = camera.projectionMatrix();
    m_view.viewProjection = m_view.projection * m_view.view;
    m_view.position = camera.transform().position();
    m_view.outputSrgb = target == nullptr;
    ++m_viewStamp;
    m_boundProgram = 0;
    m_boundMaterial = nullptr;

    if (camera.clearFlags() != CameraClearFlags::Nothing) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        glDepthMask(GL_TRUE);
        m_stateZWrite = 1;
        GLbitfield bits = GL_DEPTH_BUFFER_BIT;
        if (camera.clearFlags() == CameraClearFlags::SolidColor) {
            glm::vec4 c = m_view.outputSrgb ? EncodeSrgb(camera.backgroundColor()) : camera.backgroundColor();
            glClearColor(c.r, c.g, c.b, c.a);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        glClear(bits);
        glDisable(GL_SCISSOR_TEST);
    }

    for (CommandBuffer* buffer : camera.GetCommandBuffers(CameraEvent::BeforeForwardOpaque))
        ExecuteCommands(*buffer, &camera);

    m_opaque.clear();
    m_transparent.clear();
    const Frustum frustum(m_view.viewProjection);
    const uint32_t mask = camera.cullingMask();
    for (Renderer* renderer : Renderer::All()) {
        if (&renderer->scene() != &scene || !(mask & (1u << (renderer->gameObject().layer() & 31))))
            continue;
        renderer->PrepareForCamera(camera);
        Mesh* mesh = renderer->renderMesh();
        if (!mesh || mesh->vertices().empty())
            continue;
        Bounds bounds = renderer->bounds();
        if (!frustum.Contains(bounds)) {
            ++m_stats.culledRenderers;
            continue;
        }
        ++m_stats.visibleRenderers;
        const float distance = glm::dot(bounds.center() - m_view.position, camera.transform().forward());
        for (size_t sub = 0; sub < mesh->subMeshCount(); ++sub) {
            Material* material = renderer->MaterialAt(sub);
            if (!material || !material->shader())
                material = m_errorMaterial.get();
            Shader* shader = material->shader();
            if (!shader || shader->passCount() == 0)
                continue;
            int passIndex = shader->FindPass("FORWARD");
            const ShaderPass& pass = shader->pass(passIndex < 0 ? 0 : static_cast<size_t>(passIndex));
            const int queue = material->renderQueue();
            DrawItem item{renderer, mesh, material, &pass, static_cast<int>(sub), queue, distance};
            (queue >= RenderQueue::Transparent ? m_transparent : m_opaque).push_back(item);
        }
    }
    std::sort(m_opaque.begin(), m_opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue)
            return a.queue < b.queue;
        if (a.pass->program != b.pass->program)
            return a.pass->program < b.pass->program;
        // Front to back before material: a software rasteriser is bound by pixels, and early depth
        // rejection saves more than the uniform uploads a material change costs.
        if (a.distance != b.distance)
            return a.distance < b.distance;
        if (a.material != b.material)
            return a.material < b.material;
        return a.mesh < b.mesh;
    });
    std::sort(m_transparent.begin(), m_transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue)
            return a.queue < b.queue;
        return a.distance > b.distance;
    });

    DrawQueue(m_opaque);
    for (CommandBuffer* buffer : camera.GetCommandBuffers(CameraEvent::AfterForwardOpaque))
        ExecuteCommands(*buffer, &camera);
    DrawQueue(m_transparent);
    DrawWorldCanvases(camera);
    for (CommandBuffer* buffer : camera.GetCommandBuffers(CameraEvent::AfterForwardAlpha))
        ExecuteCommands(*buffer, &camera);
    for (CommandBuffer* buffer : camera.GetCommandBuffers(CameraEvent::AfterEverything))
        ExecuteCommands(*buffer, &camera);
}

void RenderSystem::DrawQueue(const std::vector<DrawItem>& items) {
    for (const DrawItem& item : items) {
        const MaterialPropertyBlock* block =
            item.renderer->HasPropertyBlock() ? &item.renderer->propertyBlock() : nullptr;
        ApplyState(*item.pass);
        DrawPass(*item.mesh, item.renderer->renderMatrix(), item.material, block, item.subMesh, *item.pass);
    }
}

// ---- UI ---------------------------------------------------------------------------------------

void RenderSystem::DrawWorldCanvases(const Camera& camera) {
    if (!m_ui->pass())
        return;
    ApplyState(*m_ui->pass());
    const int calls = m_ui->DrawWorld(m_view.viewProjection, m_view.position, camera.cullingMask());
    m_stats.uiDrawCalls += calls;
    m_stats.drawCalls += calls;
    ForgetDrawState();
}

void RenderSystem::DrawOverlayCanvases() {
    if (!m_ui->pass() || !m_ui->hasOverlay())
        return;
    // Over the display itself, after anti-aliasing, whatever the render scale: UI stays crisp.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, m_device.width(), m_device.height());
    ApplyState(*m_ui->pass());
    glDisable(GL_DEPTH_TEST);
    const int calls = m_ui->DrawOverlay();
    glEnable(GL_DEPTH_TEST);
    m_stats.uiDrawCalls += calls;
    m_stats.drawCalls += calls;
    ForgetDrawState();
}

void RenderSystem::ForgetDrawState() {
    m_boundProgram = 0;
    m_boundMaterial = nullptr;
}

// ---- shadows ------------------------------------------------------------------------------------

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
        glBindTexture(GL_TEXTURE_2D, m_shadowMap->glName());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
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
    glDepthMask(GL_TRUE);
    m_stateZWrite = 1;
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    const ShaderPass& pass = casterShader->pass(0);
    ApplyState(pass);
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
    glDisable(GL_POLYGON_OFFSET_FILL);

    const glm::mat4 toTexture =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    m_shadowMatrix = toTexture * lightProjection * lightView;
    m_shadowParams = glm::vec4(1.0f / static_cast<float>(size),
                               static_cast<float>(m_quality.shadowFilterTaps), light.shadowStrength(), 1.0f);
}

// ---- drawing ------------------------------------------------------------------------------------

void RenderSystem::ApplyState(const ShaderPass& pass) {
    const int blend = static_cast<int>(pass.blend);
    if (blend != m_stateBlend) {
        m_stateBlend = blend;
        switch (pass.blend) {
        case BlendMode::Off:
            glDisable(GL_BLEND);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
        case BlendMode::Premultiplied:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Multiply:
            glEnable(GL_BLEND);
            glBlendFunc(GL_DST_COLOR, GL_ZERO);
            break;
        }
    }
    const int cull = static_cast<int>(pass.cull);
    if (cull != m_stateCull) {
        m_stateCull = cull;
        if (pass.cull == CullMode::Off) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(pass.cull == CullMode::Back ? GL_BACK : GL_FRONT);
        }
    }
    const int zTest = static_cast<int>(pass.zTest);
    if (zTest != m_stateZTest) {
        m_stateZTest = zTest;
        const GLenum functions[] = {GL_LEQUAL, GL_LESS, GL_ALWAYS, GL_EQUAL};
        glDepthFunc(functions[zTest]);
    }
    const int zWrite = pass.zWrite ? 1 : 0;
    if (zWrite != m_stateZWrite) {
        m_stateZWrite = zWrite;
        glDepthMask(pass.zWrite ? GL_TRUE : GL_FALSE);
    }
}

void RenderSystem::Draw(Mesh& mesh, const glm::mat4& model, Material* material,
                        const MaterialPropertyBlock* block, int subMesh, int passIndex) {
    if (!material || !material->shader())
        material = m_errorMaterial.get();
    Shader* shader = material->shader();
    if (!shader)
        return;
    if (passIndex >= static_cast<int>(shader->passCount()))
        return;
    const size_t first = passIndex < 0 ? 0 : static_cast<size_t>(passIndex);
    const size_t last = passIndex < 0 ? shader->passCount() : first + 1;
    for (size_t p = first; p < last; ++p) {
        ApplyState(shader->pass(p));
        DrawPass(mesh, model, material, block, subMesh, shader->pass(p));
    }
}

void RenderSystem::DrawPass(Mesh& mesh, const glm::mat4& model, const Material* material,
                            const MaterialPropertyBlock* block, int subMesh, const ShaderPass& pass) {
    if (!pass.program || subMesh < 0 || static_cast<size_t>(subMesh) >= mesh.subMeshCount())
        return;
    if (m_boundProgram != pass.program) {
        glUseProgram(pass.program);
        m_boundProgram = pass.program;
        m_boundMaterial = nullptr;
    }
    if (pass.viewStamp != m_viewStamp) {
        pass.viewStamp = m_viewStamp;
        auto set4 = [&](BuiltinUniform u, const glm::mat4& m) {
            if (int at = pass.Location(u); at >= 0)
                glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(m));
        };
        auto set3 = [&](BuiltinUniform u, const glm::vec3& v) {
            if (int at = pass.Location(u); at >= 0)
                glUniform3fv(at, 1, glm::value_ptr(v));
        };
        set4(BuiltinUniform::View, m_view.view);
        set4(BuiltinUniform::Projection, m_view.projection);
        set4(BuiltinUniform::ViewProjection, m_view.viewProjection);
        set4(BuiltinUniform::ShadowMatrix, m_shadowMatrix);
        set3(BuiltinUniform::CameraPosition, m_view.position);
        set3(BuiltinUniform::LightDirection, m_lightDirection);
        set3(BuiltinUniform::LightColor, m_lightColor);
        set3(BuiltinUniform::AmbientSky, m_ambientSky);
        set3(BuiltinUniform::AmbientGround, m_ambientGround);
        if (int at = pass.Location(BuiltinUniform::ShadowParams); at >= 0)
            glUniform4fv(at, 1, glm::value_ptr(m_shadowParams));
        if (int at = pass.Location(BuiltinUniform::OutputSrgb); at >= 0)
            glUniform1i(at, m_view.outputSrgb ? 1 : 0);
        if (int at = pass.Location(BuiltinUniform::Time); at >= 0)
            glUniform1f(at, m_time);
    }
    if (pass.Location(BuiltinUniform::ShadowMap) >= 0) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_shadowMap && m_shadowParams.w > 0.0f ? m_shadowMap->glName() : 0);
    }
    if (int at = pass.Location(BuiltinUniform::Model); at >= 0)
        glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(model));
    if (int at = pass.Location(BuiltinUniform::NormalMatrix); at >= 0) {
        glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
        glUniformMatrix3fv(at, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    }
    const uint32_t blockVersion = block ? block->version() : 0;
    if (m_boundMaterial != material || m_boundBlock != block || m_boundBlockVersion != blockVersion ||
        block) {
        UploadProperties(pass, material, block);
        m_boundMaterial = material;
        m_boundBlock = block;
        m_boundBlockVersion = blockVersion;
    }
    mesh.BindForDraw();
    uint32_t first = 0, count = 0;
    mesh.SubMeshRange(static_cast<size_t>(subMesh), first, count);
    if (count == 0)
        return;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
    ++m_stats.drawCalls;
}

void RenderSystem::UploadProperties(const ShaderPass& pass, const Material* material,
                                    const MaterialPropertyBlock* block) {
    for (const ShaderPass::Property& property : pass.properties) {
        const MaterialPropertyBlock::Entry* entry = nullptr;
        if (block)
            for (const auto& e : block->entries())
                if (e.nameId == property.nameId) {
                    entry = &e;
                    break;
                }
        if (!entry && material)
            for (const auto& e : material->properties().entries())
                if (e.nameId == property.nameId) {
                    entry = &e;
                    break;
                }
        switch (property.glType) {
        case GL_FLOAT:
            glUniform1f(property.location, entry ? entry->value.x : 0.0f);
            break;
        case GL_FLOAT_VEC2:
            glUniform2fv(property.location, 1, glm::value_ptr(entry ? entry->value : glm::vec4(0.0f)));
            break;
        case GL_FLOAT_VEC3:
            glUniform3fv(property.location, 1, glm::value_ptr(entry ? entry->value : glm::vec4(1.0f)));
            break;
        case GL_FLOAT_VEC4:
            glUniform4fv(property.location, 1, glm::value_ptr(entry ? entry->value : glm::vec4(1.0f)));
            break;
        case GL_INT:
        case GL_BOOL:
            glUniform1i(property.location, (material && material->IsKeywordEnabled(property.nameId)) ||
                                               (entry && entry->value.x != 0.0f));
            break;
        case GL_SAMPLER_2D:
        case GL_SAMPLER_2D_ARRAY: {
            uint32_t id = entry ? entry->texture : 0;
            if (!entry)
                id = GetGlobalTexture(property.nameId);
            Texture* texture = Texture::Resolve(id);
            const GLenum target = property.glType == GL_SAMPLER_2D ? GL_TEXTURE_2D : GL_TEXTURE_2D_ARRAY;
            if (texture && texture->glTarget() != target)
                texture = nullptr;
            if (!texture && target == GL_TEXTURE_2D)
                texture = m_white.get();
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(property.textureUnit));
            glBindTexture(target, texture ? texture->glName() : 0);
            break;
        }
        default:
            break;
        }
    }
}

// ---- command buffers and blits ------------------------------------------------------------------

void RenderSystem::Execute(const CommandBuffer& buffer) {
    PrepareSceneTarget();
    ExecuteCommands(buffer, nullptr);
}

RenderTexture* RenderSystem::ResolveTarget(const RenderTarget& target) const {
    switch (target.kind) {
    case RenderTarget::Kind::Texture:
        return dynamic_cast<RenderTexture*>(Texture::Resolve(target.value));
    case RenderTarget::Kind::Temporary:
        for (const Temporary& t : m_temporaries)
            if (t.inUse && t.nameId == static_cast<int>(target.value))
                return t.texture.get();
        return nullptr;
    case RenderTarget::Kind::CameraTarget:
        return nullptr;
    }
    return nullptr;
}

void RenderSystem::BindTarget(const RenderTarget& target, ExecutionState& state) {
    if (target.kind == RenderTarget::Kind::CameraTarget) {
        RenderTexture* cameraTexture = state.camera ? state.camera->targetTexture() : nullptr;
        if (cameraTexture) {
            cameraTexture->Bind();
            state.width = cameraTexture->width();
            state.height = cameraTexture->height();
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, m_sceneFramebuffer);
            glViewport(0, 0, m_sceneWidth, m_sceneHeight);
            state.width = m_sceneWidth;
            state.height = m_sceneHeight;
        }
        m_view.outputSrgb = !cameraTexture;
    } else if (RenderTexture* texture = ResolveTarget(target)) {
        texture->Bind();
        state.width = texture->width();
        state.height = texture->height();
        m_view.outputSrgb = false;
    } else {
        Log::Error("Command buffer: the render target no longer exists; drawing into nothing");
        return;
    }
    ++m_viewStamp;
}

RenderTexture* RenderSystem::AcquireTemporary(int nameId, int width, int height, int depthBits,
                                              FilterMode filter, TextureFormat format) {
    ReleaseTemporary(nameId);
    for (Temporary& t : m_temporaries)
        if (!t.inUse && t.texture->width() == width && t.texture->height() == height &&
            t.texture->depthBits() == depthBits && t.texture->format() == format) {
            t.inUse = true;
            t.nameId = nameId;
            t.texture->SetFilterMode(filter);
            return t.texture.get();
        }
    Temporary& made = m_temporaries.emplace_back();
    made.texture = std::make_unique<RenderTexture>(width, height, depthBits, format, filter, WrapMode::Clamp);
    made.inUse = true;
    made.nameId = nameId;
    return made.texture.get();
}

void RenderSystem::ReleaseTemporary(int nameId) {
    for (Temporary& t : m_temporaries)
        if (t.inUse && t.nameId == nameId)
            t.inUse = false;
}

void RenderSystem::ExecuteCommands(const CommandBuffer& buffer, Camera* camera) {
    ExecutionState state;
    state.camera = camera;
    // A camera's buffers draw into its target with its matrices until they say otherwise.
    const View saved = m_view;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    state.width = viewport[2];
    state.height = viewport[3];
    m_boundMaterial = nullptr;
    for (const CommandBuffer::Command& c : buffer.commands()) {
        switch (c.op) {
        case CommandBuffer::Op::SetTarget:
            BindTarget(c.a, state);
            break;
        case CommandBuffer::Op::Clear: {
            GLbitfield bits = 0;
            if (c.flagA) {
                glDepthMask(GL_TRUE);
                m_stateZWrite = 1;
                bits |= GL_DEPTH_BUFFER_BIT;
            }
            if (c.flagB) {
                glm::vec4 color = m_view.outputSrgb ? EncodeSrgb(c.color) : c.color;
                glClearColor(color.r, color.g, color.b, color.a);
                bits |= GL_COLOR_BUFFER_BIT;
            }
            glClear(bits);
            break;
        }
        case CommandBuffer::Op::SetViewProjection:
            m_view.view = c.m0;
            m_view.projection = c.m1;
            m_view.viewProjection = c.m1 * c.m0;
            m_view.position = glm::vec3(glm::inverse(c.m0)[3]);
            ++m_viewStamp;
            break;
        case CommandBuffer::Op::DrawRenderer:
            if (Renderer* renderer = c.renderer.Get())
                if (Mesh* mesh = renderer->renderMesh())
                    Draw(*mesh, renderer->renderMatrix(), c.material.Get(),
                         renderer->HasPropertyBlock() ? &renderer->propertyBlock() : nullptr, c.subMesh,
                         c.pass);
            break;
        case CommandBuffer::Op::DrawMesh:
            if (c.mesh)
                Draw(*c.mesh, c.m0, c.material.Get(), nullptr, c.subMesh, c.pass);
            break;
        case CommandBuffer::Op::Blit: {
            uint32_t sourceId = 0;
            unsigned sourceName = 0;
            if (c.a.kind == RenderTarget::Kind::Texture) {
                if (Texture* t = Texture::Resolve(c.a.value)) {
                    sourceId = t->id();
                    sourceName = t->glName();
                }
            } else if (RenderTexture* t = ResolveTarget(c.a)) {
                sourceId = t->id();
                sourceName = t->glName();
            }
            BindTarget(c.b, state);
            BlitPass(sourceId, sourceName, c.material.Get(), c.material ? c.pass : -1, state.width,
                     state.height);
            break;
        }
        case CommandBuffer::Op::GetTemporary: {
            int width = c.width > 0 ? c.width : (camera ? camera->pixelWidth() : m_device.width());
            int height = c.height > 0 ? c.height : (camera ? camera->pixelHeight() : m_device.height());
            RenderTexture* t = AcquireTemporary(c.nameId, width, height, c.depthBits, c.filter, c.format);
            SetGlobalTexture(c.nameId, t->id());
            break;
        }
        case CommandBuffer::Op::ReleaseTemporary:
            ReleaseTemporary(c.nameId);
            break;
        case CommandBuffer::Op::SetGlobalTexture:
            if (c.a.kind == RenderTarget::Kind::Texture)
                SetGlobalTexture(c.nameId, c.a.value);
            else if (RenderTexture* t = ResolveTarget(c.a))
                SetGlobalTexture(c.nameId, t->id());
            break;
        }
    }
    m_view = saved;
    ++m_viewStamp;
    m_boundMaterial = nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void RenderSystem::BlitPass(uint32_t sourceId, unsigned sourceGlName, Material* material, int pass, int width,
                            int height) {
    Material* used = material ? material : m_copyMaterial.get();
    Shader* shader = used->shader();
    if (!shader)
        return;
    // The source goes in as "_MainTex" through a block, so the material itself is left untouched.
    MaterialPropertyBlock& block = m_blitBlock;
    block.SetTexture(kMainTexId, sourceId);
    const View saved = m_view;
    m_view.view = m_view.projection = m_view.viewProjection = glm::mat4(1.0f);
    ++m_viewStamp;
    glDisable(GL_DEPTH_TEST);
    const size_t first = pass < 0 ? 0 : static_cast<size_t>(pass);
    const size_t last = pass < 0 ? shader->passCount() : std::min(first + 1, shader->passCount());
    for (size_t p = first; p < last; ++p) {
        const ShaderPass& shaderPass = shader->pass(p);
        ApplyState(shaderPass);
        glDisable(GL_CULL_FACE);
        m_stateCull = -1;
        if (sourceGlName == 0)
            block.SetTexture(kMainTexId, 0);
        if (int at = shaderPass.Location(BuiltinUniform::MainTexelSize); at >= 0) {
            glUseProgram(shaderPass.program);
            m_boundProgram = shaderPass.program;
            Texture* source = Texture::Resolve(sourceId);
            float sw = source ? static_cast<float>(source->width()) : static_cast<float>(width);
            float sh = source ? static_cast<float>(source->height()) : static_cast<float>(height);
            glUniform4f(at, 1.0f / sw, 1.0f / sh, sw, sh);
        }
        m_boundMaterial = nullptr;
        DrawPass(*m_blitQuad, glm::mat4(1.0f), used, &block, 0, shaderPass);
    }
    glEnable(GL_DEPTH_TEST);
    m_view = saved;
    ++m_viewStamp;
}

// ---- display targets ----------------------------------------------------------------------------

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
