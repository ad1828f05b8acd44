/*
 * Records GPU work as a flat list of commands without running any of it. Each recording method
 * appends one entry through Add and fills in just the fields its operation uses, leaving the rest
 * at their defaults. Fields are shared between operations, so their meaning depends on the op, and
 * code that replays the list must read them accordingly.
 */
#include "engine/render/CommandBuffer.h"

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace engine {

CommandBuffer::~CommandBuffer() {
    // Cameras hold raw pointers to this buffer, so it must leave every event list before it goes;
    // the 4 matches the number of CameraEvent values. Cameras whose Ref yields null are skipped,
    // and removing from an event that lacks the buffer does nothing.
    for (const Ref<Camera>& camera : m_attachedTo)
        if (Camera* c = camera.Get())
            for (int event = 0; event < 4; ++event)
                c->RemoveCommandBuffer(static_cast<CameraEvent>(event), *this);
}

CommandBuffer::Command& CommandBuffer::Add(Op op) {
    // The returned reference lasts only until the next Add, which may reallocate the vector.
    Command& command = m_commands.emplace_back();
    command.op = op;
    return command;
}

void CommandBuffer::SetRenderTarget(RenderTarget target) {
    Add(Op::SetTarget).a = target;
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, const glm::vec4& color) {
    Command& c = Add(Op::Clear);
    c.flagA = clearDepth;
    c.flagB = clearColor;
    c.color = color;
}

void CommandBuffer::SetViewProjectionMatrices(const glm::mat4& view, const glm::mat4& projection) {
    Command& c = Add(Op::SetViewProjection);
    c.m0 = view;
    c.m1 = projection;
}

void CommandBuffer::DrawRenderer(Renderer& renderer, Material& material, int subMesh, int pass) {
    Command& c = Add(Op::DrawRenderer);
    c.renderer = &renderer;
    c.material = &material;
    c.subMesh = subMesh;
    c.pass = pass;
}

void CommandBuffer::DrawMesh(std::shared_ptr<Mesh> mesh, const glm::mat4& matrix, Material& material,
                             int subMesh, int pass) {
    Command& c = Add(Op::DrawMesh);
    // The command shares ownership of the mesh, so the caller may drop its own pointer after
    // recording.
    c.mesh = std::move(mesh);
    c.m0 = matrix;
    c.material = &material;
    c.subMesh = subMesh;
    c.pass = pass;
}

void CommandBuffer::Blit(RenderTarget source, RenderTarget dest) {
    // Same op as the overload with a material; the unset material is what marks a plain copy.
    Command& c = Add(Op::Blit);
    c.a = source;
    c.b = dest;
}

void CommandBuffer::Blit(RenderTarget source, RenderTarget dest, Material& material, int pass) {
    Command& c = Add(Op::Blit);
    c.a = source;
    c.b = dest;
    c.material = &material;
    c.pass = pass;
}

void CommandBuffer::GetTemporaryRT(int nameId, int width, int height, int depthBits, FilterMode filter,
                                   TextureFormat format) {
    Command& c = Add(Op::GetTemporary);
    // Sizes are stored as given, so zero or negative ones are still unresolved in the recorded
    // command.
    c.nameId = nameId;
    c.width = width;
    c.height = height;
    c.depthBits = depthBits;
    c.filter = filter;
    c.format = format;
}

void CommandBuffer::ReleaseTemporaryRT(int nameId) {
    Add(Op::ReleaseTemporary).nameId = nameId;
}

void CommandBuffer::SetGlobalTexture(int nameId, RenderTarget texture) {
    Command& c = Add(Op::SetGlobalTexture);
    c.nameId = nameId;
    c.a = texture;
}

} // namespace engine
