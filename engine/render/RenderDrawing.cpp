#include "engine/render/RenderSystem.h"

// Drawing one pass: its render state, the view's and the object's uniforms, the material's
// properties, the draw call.

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/render/detail/Gl.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace engine {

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
        const ShaderPass& pass = shader->pass(p, Variant());
        ApplyState(pass);
        DrawPass(mesh, model, material, block, subMesh, pass);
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

} // namespace engine
