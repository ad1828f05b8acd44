/*
 * Draw chooses the shader passes and applies each one's state, DrawPass sets uniforms and issues
 * the indexed draw, and UploadProperties fills in the material's values. Work is skipped by
 * comparing with what was last sent: the bound program, material and block, and a view stamp kept
 * on each pass. Code elsewhere that changes the view or selects a program has to keep these in
 * step, or a draw runs with stale uniforms.
 */
#include "engine/render/RenderSystem.h"

// Drawing one pass: its render state, the view's and the object's uniforms, the material's
// properties, the draw call.

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace engine {

// A missing material or shader falls back to the error material. A negative pass index draws every
// pass; index 2 of a two-pass shader draws nothing.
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
        const ShaderPass& pass = shader->pass(p, Variant());
        m_device.ApplyState(pass.state);
        DrawPass(mesh, model, material, block, subMesh, pass);
    }
}

// The caller must have applied the render state already. A pass without a program or a submesh out
// of range draws nothing.
void RenderSystem::DrawPass(Mesh& mesh, const glm::mat4& model, const Material* material,
                            const MaterialPropertyBlock* block, int subMesh, const ShaderPass& pass) {
    if (!pass.program || subMesh < 0 || static_cast<size_t>(subMesh) >= mesh.subMeshCount())
        return;
    // Uniform values stay with their program, so after a switch the new one may still hold another
    // material's; forgetting the bound material forces an upload.
    if (m_boundProgram != pass.program) {
        m_device.UseProgram(pass.program);
        m_boundProgram = pass.program;
        m_boundMaterial = nullptr;
    }
    // Each program holds its own view uniforms, hence a stamp per pass: with an unchanged view, a
    // hundred draws of one pass send them once. SetUniform acts on the program in use, so the
    // switch comes first.
    if (pass.viewStamp != m_viewStamp) {
        pass.viewStamp = m_viewStamp;
        auto set4 = [&](BuiltinUniform u, const glm::mat4& m) {
            if (int at = pass.Location(u); at >= 0)
                m_device.SetUniform(at, UniformType::Mat4, glm::value_ptr(m));
        };
        auto set3 = [&](BuiltinUniform u, const glm::vec3& v) {
            if (int at = pass.Location(u); at >= 0)
                m_device.SetUniform(at, UniformType::Vec3, glm::value_ptr(v));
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
            m_device.SetUniform(at, UniformType::Vec4, glm::value_ptr(m_shadowParams));
        if (int at = pass.Location(BuiltinUniform::OutputSrgb); at >= 0)
            m_device.SetUniformInt(at, m_view.outputSrgb ? 1 : 0);
        if (int at = pass.Location(BuiltinUniform::Time); at >= 0)
            m_device.SetUniform(at, UniformType::Float, &m_time);
    }
    // Texture bindings are not part of a program, so the shadow map is bound on every draw that
    // samples it, outside the stamp check.
    if (pass.Location(BuiltinUniform::ShadowMap) >= 0)
        m_device.BindTexture(0, TextureKind::Flat,
                             m_shadowMap && m_shadowParams.w > 0.0f ? m_shadowMap->handle() : 0);
    if (int at = pass.Location(BuiltinUniform::Model); at >= 0)
        m_device.SetUniform(at, UniformType::Mat4, glm::value_ptr(model));
    if (int at = pass.Location(BuiltinUniform::NormalMatrix); at >= 0) {
        // The inverse transpose keeps normals perpendicular under uneven scale: a scale of (2, 1,
        // 1) gives the diagonal (0.5, 1, 1).
        glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
        m_device.SetUniform(at, UniformType::Mat3, glm::value_ptr(normalMatrix));
    }
    const uint32_t blockVersion = block ? block->version() : 0;
    // With a block the properties go up on every draw. Without one they are skipped when the last
    // upload used the same material, also without a block, and the program has not changed.
    if (m_boundMaterial != material || m_boundBlock != block || m_boundBlockVersion != blockVersion ||
        block) {
        UploadProperties(pass, material, block);
        m_boundMaterial = material;
        m_boundBlock = block;
        m_boundBlockVersion = blockVersion;
    }
    const uint32_t geometry = mesh.Upload(m_device);
    uint32_t first = 0, count = 0;
    mesh.SubMeshRange(static_cast<size_t>(subMesh), first, count);
    if (count == 0)
        return;
    m_device.DrawIndexed(geometry, first, count);
    ++m_stats.drawCalls;
}

// A block's entry wins over the material's; a texture with neither comes from the globals. Slots
// run parallel to the pass's properties, each an index into the material's entries or negative
// when there is none.
void RenderSystem::UploadProperties(const ShaderPass& pass, const Material* material,
                                    const MaterialPropertyBlock* block) {
    const std::vector<int>* slots = material ? &material->SlotsFor(pass) : nullptr;
    for (size_t p = 0; p < pass.properties.size(); ++p) {
        const ShaderPass::Property& property = pass.properties[p];
        const MaterialPropertyBlock::Entry* entry = nullptr;
        // A renderer's block is small and changes per renderer; the material's slots are resolved.
        if (block)
            for (const auto& e : block->entries())
                if (e.nameId == property.nameId) {
                    entry = &e;
                    break;
                }
        if (!entry && slots && (*slots)[p] >= 0)
            entry = &material->properties().entries()[static_cast<size_t>((*slots)[p])];
        switch (property.type) {
        case UniformType::Float:
        case UniformType::Vec2:
            m_device.SetUniform(property.location, property.type,
                                glm::value_ptr(entry ? entry->value : glm::vec4(0.0f)));
            break;
        case UniformType::Vec3:
        case UniformType::Vec4:
            m_device.SetUniform(property.location, property.type,
                                glm::value_ptr(entry ? entry->value : glm::vec4(1.0f)));
            break;
        // Both types are sent as 0 or 1: an enabled keyword of that name gives 1, and so does a
        // stored 3.0.
        case UniformType::Int:
        case UniformType::Bool:
            m_device.SetUniformInt(property.location,
                                   (material && material->IsKeywordEnabled(property.nameId)) ||
                                       (entry && entry->value.x != 0.0f));
            break;
        case UniformType::Sampler2D:
        case UniformType::Sampler2DArray: {
            uint32_t id = entry ? entry->texture : 0;
            if (!entry)
                id = GetGlobalTexture(property.nameId);
            Texture* texture = Texture::Resolve(id);
            const TextureKind kind =
                property.type == UniformType::Sampler2D ? TextureKind::Flat : TextureKind::Array;
            // A texture of the wrong kind counts as missing. Flat samplers then get white, array
            // samplers handle 0; binding even then replaces whatever the unit held.
            if (texture && texture->kind() != kind)
                texture = nullptr;
            if (!texture && kind == TextureKind::Flat)
                texture = m_white.get();
            m_device.BindTexture(property.textureUnit, kind, texture ? texture->handle() : 0);
            break;
        }
        default:
            break;
        }
    }
}

} // namespace engine
