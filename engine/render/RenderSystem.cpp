/*
 * Draws a scene into the display once per Render stage. RenderFrame first gathers what the whole
 * frame shares (cameras, one light, ambient colours, shadow map, UI), then RenderCamera turns each
 * camera's visible submeshes into DrawItems, sorts them and hands them to DrawQueue. Overlay UI
 * comes last, once the scene target is finished. The order matters because the steps talk through
 * members: the shadow parameters decide which shader variant the cameras pick, m_view holds the
 * view being drawn, and the bound program and material are caches that must be dropped whenever
 * something else has drawn.
 */
#include "engine/render/RenderSystem.h"

// Construction, settings and the frame (cameras, culling, sorting, canvases). The rest of the
// render system is in RenderShadows.cpp (the shadow map), RenderDrawing.cpp (state and uniforms),
// RenderCommands.cpp (command buffers and blits) and RenderTargets.cpp (MSAA, FXAA, render scale).

#include "engine/core/FrameAlgorithms.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/detail/Srgb.h"
#include "engine/render/detail/UIPass.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {
// Not an owner. The latest constructed system takes this place, and a host can swap it with
// ExchangeCurrent.
RenderSystem* g_current = nullptr;
} // namespace

// ---- construction and settings ------------------------------------------------------------------

RenderSystem::RenderSystem(GraphicsDevice& display, std::filesystem::path shaderRoot,
                           const RenderQuality& quality)
    : RenderSystem(display.renderDevice(), std::move(shaderRoot), quality) {}

// Becomes the current system at once, replacing any other without remembering it. The shader
// library is registered before the built-in materials, which are requested by shader name.
RenderSystem::RenderSystem(RenderDevice& device, std::filesystem::path shaderRoot,
                           const RenderQuality& quality)
    : m_device(device), m_shaders(device, std::move(shaderRoot), device.shaderVersionLine()),
      m_quality(quality) {
    m_quality.Sanitize();
    m_device.ForgetState(); // whatever drew before (another renderer, a hand-written loop) left its own
    g_current = this;
    Material::SetLibrary(&m_shaders);
    m_white = std::make_unique<Texture2D>(1, 1);
    m_white->SetName("white");
    m_blitQuad = MeshPrimitives::Quad(2.0f, 2.0f);
    m_copyMaterial = std::make_unique<Material>("Hidden/BlitCopy");
    m_fxaaMaterial = std::make_unique<Material>("Hidden/FXAA");
    m_shadowMaterial = std::make_unique<Material>("Hidden/ShadowCaster");
    m_errorMaterial = std::make_unique<Material>("Hidden/Error");
    m_ui = std::make_unique<detail::UIPass>(m_device, m_shaders);
}

RenderSystem::~RenderSystem() {
    // The device is held by reference and may already be gone, so its address is checked before
    // the target is given back.
    if (m_msaaTarget && RenderDevice::Alive(&m_device))
        m_device.DestroyTarget(m_msaaTarget);
    // A system constructed later has put itself and its own library here, and those must survive
    // this one's destruction.
    if (g_current == this) {
        g_current = nullptr;
        Material::SetLibrary(nullptr);
    }
}

RenderSystem* RenderSystem::Current() {
    return g_current;
}

// Null leaves no current system. Passing the returned pointer back later restores the earlier one.
RenderSystem* RenderSystem::ExchangeCurrent(RenderSystem* system) {
    return std::exchange(g_current, system);
}

void RenderSystem::SetQuality(const RenderQuality& quality) {
    m_quality = quality;
    m_quality.Sanitize();
    m_sceneWidth = m_sceneHeight = 0; // display targets are rebuilt on the next frame
    // A changed size only drops the map; RenderShadowMap creates the new one when a frame next
    // needs it. At size 0 RenderFrame skips that call, so no map exists.
    if (m_shadowMap && m_shadowMap->width() != m_quality.shadowMapSize)
        m_shadowMap.reset();
}

void RenderSystem::SetGlobalTexture(int nameId, uint32_t textureId) {
    m_globals[nameId] = textureId;
}

uint32_t RenderSystem::GetGlobalTexture(int nameId) const {
    auto found = m_globals.find(nameId);
    // An unset name and a name set to 0 read the same.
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

    // The list is rebuilt each frame, so it holds no camera from an earlier frame or another
    // scene.
    m_cameras.clear();
    for (Camera* camera : Camera::All())
        if (&camera->scene() == &scene)
            m_cameras.push_back(camera);
    // Equal depths keep the cameras' enabling order.
    StableSortShortList(m_cameras, [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });

    // The first light listed for this scene lights the whole frame; later ones are ignored.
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
    // Without a light the colour is black and the direction straight down, so no value from an
    // earlier frame remains.
    m_lightColor = light ? light->color() * light->intensity() : glm::vec3(0.0f);
    m_lightDirection = light ? light->transform().forward() : glm::vec3(0.0f, -1.0f, 0.0f);
    // With w at 0, Variant() picks the passes without shadows. RenderShadowMap sets w to 1 as its
    // last step, so a frame where it returns early, for want of a caster shader, is drawn
    // unshadowed.
    m_shadowParams = glm::vec4(0.0f);
    if (light && light->shadows() && m_quality.shadowMapSize > 0)
        RenderShadowMap(scene, *light, Camera::main());

    // Must precede the cameras, since each of them draws world canvases at the end of its own
    // pass.
    m_ui->Collect(scene, m_device.width(), m_device.height(), Camera::main());
    PrepareSceneTarget();
    // No camera will clear the target, so it is made black here; overlay UI can still appear on
    // top.
    if (m_cameras.empty()) {
        m_device.BindTarget(m_sceneTarget);
        m_device.SetViewport(glm::ivec4(0, 0, m_sceneWidth, m_sceneHeight));
        m_device.Clear(true, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), true);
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
    m_device.BindTarget(target ? target->target() : m_sceneTarget);
    // The origin is truncated and the size rounded, with at least one pixel each way. A rect of
    // (0.5, 0, 0.5, 1) on a 1280x720 target gives x 640, y 0, width 640, height 720.
    const glm::ivec4 viewport(static_cast<int>(rect.x * fullWidth), static_cast<int>(rect.y * fullHeight),
                              std::max(1, static_cast<int>(std::lround(rect.z * fullWidth))),
                              std::max(1, static_cast<int>(std::lround(rect.w * fullHeight))));
    m_device.SetViewport(viewport);

    m_view.view = camera.worldToCameraMatrix();
    m_view.projection = camera.projectionMatrix();
    m_view.viewProjection = m_view.projection * m_view.view;
    m_view.position = camera.transform().position();
    m_view.outputSrgb = target == nullptr;
    // The view has changed, so the stamp moves on and the cached program and material, perhaps
    // left by the shadow pass or another camera, are dropped.
    ++m_viewStamp;
    m_boundProgram = 0;
    m_boundMaterial = nullptr;

    if (camera.clearFlags() != CameraClearFlags::Nothing) {
        // A clear does not pass through the shaders that encode display colours, so the background
        // is encoded here to match them.
        const glm::vec4 c =
            m_view.outputSrgb ? detail::EncodeSrgb(camera.backgroundColor()) : camera.backgroundColor();
        // Colour is cleared only for SolidColor, but depth for every mode except Nothing, so a
        // later camera can draw over an earlier picture. The viewport keeps the clear inside this
        // camera's part of the target.
        m_device.Clear(camera.clearFlags() == CameraClearFlags::SolidColor, c, true, viewport);
    }

    for (CommandBuffer* buffer : camera.GetCommandBuffers(CameraEvent::BeforeForwardOpaque))
        ExecuteCommands(*buffer, &camera);

    m_opaque.clear();
    m_transparent.clear();
    const Frustum frustum(m_view.viewProjection);
    const uint32_t mask = camera.cullingMask();
    for (Renderer* renderer : Renderer::All()) {
        // The & 31 keeps the shift within the 32-bit mask: layer 33 tests bit 1.
        if (&renderer->scene() != &scene || !(mask & (1u << (renderer->gameObject().layer() & 31))))
            continue;
        // Runs before the mesh and bounds are read, so both reflect any change made for this
        // camera.
        renderer->PrepareForCamera(camera);
        Mesh* mesh = renderer->renderMesh();
        if (!mesh || mesh->vertices().empty())
            continue;
        Bounds bounds = renderer->bounds();
        if (!frustum.Contains(bounds)) {
            // Counted per camera: a renderer tested by two cameras adds two to the totals. One
            // without geometry is in neither count.
            ++m_stats.culledRenderers;
            continue;
        }
        ++m_stats.visibleRenderers;
        // Depth along the view direction, not straight-line distance: a centre 3 to the side and 4
        // ahead gives 4, not 5. All submeshes of a renderer share it.
        const float distance = glm::dot(bounds.center() - m_view.position, camera.transform().forward());
        for (size_t sub = 0; sub < mesh->subMeshCount(); ++sub) {
            Material* material = renderer->MaterialAt(sub);
            // A submesh without a usable material is drawn with the error material, and skipped
            // only if that has no shader or passes either.
            if (!material || !material->shader())
                material = m_errorMaterial.get();
            Shader* shader = material->shader();
            if (!shader || shader->passCount() == 0)
                continue;
            int passIndex = shader->FindPass("FORWARD");
            const ShaderPass& pass =
                shader->pass(passIndex < 0 ? 0 : static_cast<size_t>(passIndex), Variant());
            const int queue = material->renderQueue();
            // Items hold plain pointers, so what they point to must stay in place until both
            // queues are drawn.
            DrawItem item{renderer, mesh, material, &pass, static_cast<int>(sub), queue, distance};
            (queue >= RenderQueue::Transparent ? m_transparent : m_opaque).push_back(item);
        }
    }
    // Queue outranks everything. Within it, grouping by program limits switches. Material and mesh
    // addresses only settle equal distances, as between submeshes of one renderer.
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
    // Within a queue the farthest goes first: of distances 4 and 9, 9 is drawn before 4, so the
    // nearer surface blends over it.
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
        // Null when the renderer has no overrides; otherwise one block serves all its submeshes.
        const MaterialPropertyBlock* block =
            item.renderer->HasPropertyBlock() ? &item.renderer->propertyBlock() : nullptr;
        m_device.ApplyState(item.pass->state);
        DrawPass(*item.mesh, item.renderer->renderMatrix(), item.material, block, item.subMesh, *item.pass);
    }
}

// ---- UI ---------------------------------------------------------------------------------------

void RenderSystem::DrawWorldCanvases(const Camera& camera) {
    if (!m_ui->pass())
        return;
    m_device.ApplyState(m_ui->pass()->state);
    // Relies on m_view as RenderCamera set it, so this belongs inside a camera's drawing.
    const int calls = m_ui->DrawWorld(m_view.viewProjection, m_view.position, camera.cullingMask());
    m_stats.uiDrawCalls += calls;
    m_stats.drawCalls += calls;
    // The UI pass draws by itself, so the caches no longer describe the device; kept, they could
    // make the next draw skip a needed bind.
    ForgetDrawState();
}

void RenderSystem::DrawOverlayCanvases() {
    if (!m_ui->pass() || !m_ui->hasOverlay())
        return;
    // Over the display itself, after anti-aliasing, whatever the render scale: UI stays crisp.
    m_device.BindTarget(0);
    m_device.SetViewport(glm::ivec4(0, 0, m_device.width(), m_device.height()));
    // A copy, so that only overlays lose the depth test while world canvases keep the pass's own
    // state.
    RenderState state = m_ui->pass()->state;
    state.depthTest = false;
    m_device.ApplyState(state);
    const int calls = m_ui->DrawOverlay();
    m_stats.uiDrawCalls += calls;
    m_stats.drawCalls += calls;
    ForgetDrawState();
}

// Zero and null match no real program or material, so the next draw must bind both again. The view
// stamp stays, as the view itself has not changed.
void RenderSystem::ForgetDrawState() {
    m_boundProgram = 0;
    m_boundMaterial = nullptr;
}

} // namespace engine
