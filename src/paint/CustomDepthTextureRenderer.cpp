/*
 * Records draw commands for registered renderers and keeps them attached to the main camera until
 * the next rebuild. AddRenderer only changes the lists, while BuildCommandBuffers turns them into
 * one buffer for each flag set in depthTextureMode. The flags and materials are read while
 * recording, so a later change to either shows up only after RefreshCommandBuffer. The dictionary
 * owns the buffers, which is why they are detached from the camera before being destroyed.
 */
#include "paint/CustomDepthTextureRenderer.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"

#include <algorithm>

void CustomDepthTextureRenderer::Reflect(engine::TypeBuilder<CustomDepthTextureRenderer>& t) {
    t.Field("depthTextureMode", &CustomDepthTextureRenderer::depthTextureMode)
        .Field("initialRenderers", &CustomDepthTextureRenderer::initialRenderers);
}

void CameraDepthTextureMode::Reflect(engine::TypeBuilder<CameraDepthTextureMode>& t) {
    t.Field("depthTextureMode", &CameraDepthTextureMode::depthTextureMode);
}

void CameraDepthTextureMode::OnCreate() {
    // Keeps the two defined flag bits and drops the rest: 7 becomes 3, 4 becomes 0.
    depthTextureMode &= 3;
}

void CustomDepthTextureRenderer::OnCreate() {
    // The camera is looked up once here; a later change of main camera is not followed.
    mainCamera = engine::Camera::main();
    depthNormalsMaterial = std::make_unique<engine::Material>(std::string(DepthNormalsTextureShader));
    // Calls AddRenderer rather than OnAddRenderer, which would rebuild the buffers for each entry;
    // OnEnable does the building.
    for (const engine::Ref<engine::Renderer>& renderer : initialRenderers)
        if (engine::Renderer* r = renderer.Get())
            AddRenderer(*r);
}

void CustomDepthTextureRenderer::OnEnable() {
    BuildCommandBuffers();
}
void CustomDepthTextureRenderer::OnDisable() {
    RemoveCommandBuffers();
}

void CustomDepthTextureRenderer::AddRenderer(engine::Renderer& renderer) {
    engine::Material* material = renderer.sharedMaterial();
    // A renderer without a material is filed under the geometry queue. The queue is read only now,
    // so changing it on the material later does not move the renderer to another list.
    const int queue = material ? material->renderQueue() : engine::RenderQueue::Geometry;
    if (queue >= 2500)
        return;
    // The ordered map supplies the ascending queue order when the buffers are recorded. Duplicates
    // are not filtered: a renderer registered twice is drawn twice.
    auto& list = m_RenderersDictionary[queue];
    list.emplace_back(&renderer);
    // Each addition re-sorts this queue by the positions of that moment, and equal z keeps the
    // order of registration. Destroyed renderers may still be listed here, so they count as z 0
    // instead of being dereferenced.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        const float za = a ? a->transform().position().z : 0.0f, zb = b ? b->transform().position().z : 0.0f;
        return za < zb;
    });
}

void CustomDepthTextureRenderer::OnAddRenderer(engine::Renderer& renderer) {
    AddRenderer(renderer);
    RefreshCommandBuffer();
}

void CustomDepthTextureRenderer::RefreshCommandBuffer() {
    RemoveCommandBuffers();
    BuildCommandBuffers();
}

// The pointer stays owned by the dictionary and is valid only until the next rebuild or disable.
engine::CommandBuffer* CustomDepthTextureRenderer::commandBuffer(int flag) const {
    auto found = m_CommandBufferDictionary.find(flag);
    return found == m_CommandBufferDictionary.end() ? nullptr : found->second.get();
}

void CustomDepthTextureRenderer::BuildCommandBuffers() {
    // Detaching the old buffers first keeps a repeated build from leaving them on the camera
    // beside the new ones.
    RemoveCommandBuffers();
    engine::Camera* camera = mainCamera.Get();
    // Renderers destroyed since they were registered leave the lists here.
    for (auto& [queue, list] : m_RenderersDictionary)
        std::erase_if(list, [](const engine::Ref<engine::Renderer>& r) { return !r; });
    if (depthTextureMode & DepthFlag) {
        auto buffer = std::make_unique<engine::CommandBuffer>(std::string(BufferUpdateDepthTextureName));
        buffer->GetTemporaryRT(DepthTexture_ID, -1, -1, 16, engine::FilterMode::Bilinear,
                               engine::TextureFormat::Depth);
        buffer->SetRenderTarget(engine::RenderTarget::Temporary(DepthTexture_ID));
        buffer->ClearRenderTarget(true, true, glm::vec4(0.0f));
        for (const auto& [queue, list] : m_RenderersDictionary)
            for (const engine::Ref<engine::Renderer>& renderer : list) {
                // Dereferencing without a check relies on the destroyed renderers having been
                // erased above.
                engine::Material* material = renderer->sharedMaterial();
                // Without a material or a pass of that name the index is -1, and the renderer is
                // left out of the depth texture.
                const int pass = material ? material->FindPass(ShadowCasterPassName) : -1;
                if (pass >= 0)
                    buffer->DrawRenderer(*renderer, *material, 0, pass);
            }
        buffer->ReleaseTemporaryRT(DepthTexture_ID);
        // With no camera the buffer is still stored and can be fetched through commandBuffer(),
        // but it is attached to nothing.
        if (camera)
            camera->AddCommandBuffer(engine::CameraEvent::BeforeForwardOpaque, *buffer);
        // Only ownership moves; the buffer object keeps its address, so the later removal passes
        // the camera the same object.
        m_CommandBufferDictionary[DepthFlag] = std::move(buffer);
    }
    if (depthTextureMode & DepthNormalsFlag) {
        auto buffer = std::make_unique<engine::CommandBuffer>(std::string(BufferDepthNormalsTextureName));
        buffer->GetTemporaryRT(DepthNormalsTexture_ID, -1, -1, 16, engine::FilterMode::Bilinear,
                               engine::TextureFormat::RGBA8);
        buffer->SetRenderTarget(engine::RenderTarget::Temporary(DepthNormalsTexture_ID));
        buffer->ClearRenderTarget(true, true, glm::vec4(0.5f, 0.5f, 1.0f, 1.0f));
        // One shared material replaces each renderer's own, so nothing is skipped here for lacking
        // a pass.
        for (const auto& [queue, list] : m_RenderersDictionary)
            for (const engine::Ref<engine::Renderer>& renderer : list)
                buffer->DrawRenderer(*renderer, *depthNormalsMaterial, 0, -1);
        buffer->ReleaseTemporaryRT(DepthNormalsTexture_ID);
        if (camera)
            camera->AddCommandBuffer(engine::CameraEvent::BeforeForwardOpaque, *buffer);
        m_CommandBufferDictionary[DepthNormalsFlag] = std::move(buffer);
    }
}

void CustomDepthTextureRenderer::RemoveCommandBuffers() {
    if (engine::Camera* camera = mainCamera.Get())
        for (auto& [flag, buffer] : m_CommandBufferDictionary)
            camera->RemoveCommandBuffer(engine::CameraEvent::BeforeForwardOpaque, *buffer);
    // Clearing destroys the buffers, so it must come after the camera has let go of them.
    m_CommandBufferDictionary.clear();
}
