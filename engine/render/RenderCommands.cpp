/*
 * Walks a buffer's commands in order and turns them into device calls, meshes through Draw and
 * full-screen quads through BlitPass. Each command acts on what earlier ones left: the bound
 * target, the temporaries in use, the global textures and m_view. Changes to m_view reach a shader
 * only when m_viewStamp moves, so the two are changed together. The caller's view, target and
 * viewport come back at the end; temporaries and globals stay as the buffer left them.
 */
#include "engine/render/RenderSystem.h"

// Command buffers, run at a camera's events or at once, their render targets and temporaries, and
// the full-screen blits they (and the display targets) draw.

#include "engine/core/Log.h"
#include "engine/core/NameId.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/detail/Srgb.h"

#include <algorithm>

namespace engine {

namespace {
const int kMainTexId = NameToId("_MainTex");
} // namespace

// Width and height follow the bound target, so a blit can pass on its destination's size. With a
// null camera, CameraTarget means the scene target and an unsized temporary takes the device's
// size.
struct RenderSystem::ExecutionState {
    Camera* camera = nullptr;
    int width = 1;
    int height = 1;
};

void RenderSystem::Execute(const CommandBuffer& buffer) {
    PrepareSceneTarget();
    ExecuteCommands(buffer, nullptr);
}

// Null for the camera target, which BindTarget handles itself, for a texture that is not a
// RenderTexture, and for a temporary name not in use. The pool keeps ownership of a temporary's
// texture.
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
            m_device.BindTarget(m_sceneTarget);
            m_device.SetViewport(glm::ivec4(0, 0, m_sceneWidth, m_sceneHeight));
            state.width = m_sceneWidth;
            state.height = m_sceneHeight;
        }
        // Only the scene target takes sRGB output. The flag is sent as a view uniform, so the
        // stamp moves below even when the matrices stay the same.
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

// Releasing the name first keeps at most one texture in use per name and lets the one just freed
// serve again: asking twice for one name at 256x256, with equal depth and format, adds one texture
// at most. The filter is set on reuse, so it need not match. Old texels are not cleared here.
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

// Only marks the entry free: the texture stays in the pool for a later request, and an unknown
// name does nothing.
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
    const glm::ivec4 viewport = m_device.viewport();
    const uint32_t target = m_device.boundTarget();
    state.width = viewport.z;
    state.height = viewport.w;
    m_boundMaterial = nullptr;
    for (const CommandBuffer::Command& c : buffer.commands()) {
        switch (c.op) {
        case CommandBuffer::Op::SetTarget:
            BindTarget(c.a, state);
            break;
        case CommandBuffer::Op::Clear:
            // A clear runs no shader that could encode its output, so the colour is encoded here
            // when the target expects sRGB. flagB selects colour, flagA depth.
            m_device.Clear(c.flagB, m_view.outputSrgb ? detail::EncodeSrgb(c.color) : c.color, c.flagA);
            break;
        case CommandBuffer::Op::SetViewProjection:
            m_view.view = c.m0;
            m_view.projection = c.m1;
            m_view.viewProjection = c.m1 * c.m0;
            // The inverse of a view matrix maps camera space to world space, so its last column is
            // the camera's position: a view that translates by (0, 0, -5) gives (0, 0, 5).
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
            uint32_t sourceHandle = 0;
            if (c.a.kind == RenderTarget::Kind::Texture) {
                if (Texture* t = Texture::Resolve(c.a.value)) {
                    sourceId = t->id();
                    sourceHandle = t->handle();
                }
            } else if (RenderTexture* t = ResolveTarget(c.a)) {
                sourceId = t->id();
                sourceHandle = t->handle();
            }
            BindTarget(c.b, state);
            // The pass index belongs to the given material; without one, -1 runs every pass of the
            // copy material. The size is the destination's, set by the bind above.
            BlitPass(sourceId, sourceHandle, c.material.Get(), c.material ? c.pass : -1, state.width,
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
    // Passes drawn by the buffer hold its matrices, so the stamp has to move for later draws to
    // send the restored ones.
    ++m_viewStamp;
    m_boundMaterial = nullptr;
    m_device.BindTarget(target);
    m_device.SetViewport(viewport);
}

void RenderSystem::BlitPass(uint32_t sourceId, uint32_t sourceHandle, Material* material, int pass, int width,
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
    const size_t first = pass < 0 ? 0 : static_cast<size_t>(pass);
    // Pass 1 of 3 gives first 1 and last 2, a single round; pass 5 of 3 gives first 5 and last 3,
    // so nothing is drawn.
    const size_t last = pass < 0 ? shader->passCount() : std::min(first + 1, shader->passCount());
    for (size_t p = first; p < last; ++p) {
        const ShaderPass& shaderPass = shader->pass(p, Variant());
        // Full-screen: no depth test and no culling, whatever the pass says.
        RenderState state = shaderPass.state;
        state.depthTest = false;
        state.cull = CullMode::Off;
        m_device.ApplyState(state);
        if (sourceHandle == 0)
            block.SetTexture(kMainTexId, 0);
        if (int at = shaderPass.Location(BuiltinUniform::MainTexelSize); at >= 0) {
            // SetUniform writes to the program in use, so it is selected before DrawPass would do
            // so. A 512x256 source gives (1/512, 1/256, 512, 256); one that does not resolve
            // borrows the destination's size.
            m_device.UseProgram(shaderPass.program);
            m_boundProgram = shaderPass.program;
            Texture* source = Texture::Resolve(sourceId);
            float sw = source ? static_cast<float>(source->width()) : static_cast<float>(width);
            float sh = source ? static_cast<float>(source->height()) : static_cast<float>(height);
            const glm::vec4 texelSize(1.0f / sw, 1.0f / sh, sw, sh);
            m_device.SetUniform(at, UniformType::Vec4, &texelSize.x);
        }
        // The program may have been switched above without DrawPass noticing, so the bound
        // material is forgotten. DrawPass is called directly because Draw would apply the pass's
        // own depth and cull state again.
        m_boundMaterial = nullptr;
        DrawPass(*m_blitQuad, glm::mat4(1.0f), used, &block, 0, shaderPass);
    }
    m_view = saved;
    ++m_viewStamp;
}

} // namespace engine
