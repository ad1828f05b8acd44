#pragma once
// A material: a shader (by name) and named property values, with a render queue. Content authors
// materials as data assets; code makes them from a shader. A renderer's private instance is a
// Clone, so changing it leaves every other user of the original alone.
//
//   {"type": "Material", "id": "wall_blue", "fields": {"shader": "Plumbrook/Lit",
//    "colors": [{"name": "_Color", "value": [0.2, 0.4, 0.9, 1]}], "floats": [...], "keywords": [...]}}
//
// Colours are linear RGBA. Render queues: below 2450 opaque, 2450..2999 alpha-tested, from 3000 on
// transparent (drawn after the opaque ones, back to front).

#include "engine/content/Asset.h"
#include "engine/content/Reflect.h"
#include "engine/render/MaterialPropertyBlock.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Shader;
class ShaderLibrary;
struct ShaderPass;

namespace RenderQueue {
constexpr int Background = 1000;
constexpr int Geometry = 2000;
constexpr int AlphaTest = 2450;
constexpr int Transparent = 3000;
constexpr int Overlay = 4000;
} // namespace RenderQueue

struct MaterialColor {
    std::string name;
    glm::vec4 value{1.0f};
    static void Reflect(TypeBuilder<MaterialColor>& t);
};
struct MaterialFloat {
    std::string name;
    float value = 0.0f;
    static void Reflect(TypeBuilder<MaterialFloat>& t);
};

class Material : public Asset {
public:
    Material() = default;
    explicit Material(std::string shaderName) : m_shaderName(std::move(shaderName)) {}
    // A private copy with the same shader, queue, properties and keywords.
    std::unique_ptr<Material> Clone() const;

    const std::string& shaderName() const { return m_shaderName; }
    void SetShaderName(std::string shaderName);
    // The shader from the active library (the error shader when the name does not load); null
    // while no library exists (no graphics device).
    Shader* shader() const;
    int passCount() const;
    // -1 when the shader has no pass of that name.
    int FindPass(std::string_view passName) const;

    // The authored queue, or the shader's when none was authored (-1).
    int renderQueue() const;
    void SetRenderQueue(int queue) { m_renderQueue = queue; }

    void SetColor(std::string_view name, const glm::vec4& color) { m_block.SetVector(name, color); }
    void SetFloat(std::string_view name, float value) { m_block.SetFloat(name, value); }
    void SetVector(std::string_view name, const glm::vec4& value) { m_block.SetVector(name, value); }
    void SetTexture(std::string_view name, uint32_t textureId) { m_block.SetTexture(name, textureId); }
    glm::vec4 GetColor(std::string_view name) const {
        return m_block.GetVector(NameToId(name), glm::vec4(1.0f));
    }
    float GetFloat(std::string_view name) const { return m_block.GetFloat(NameToId(name)); }
    uint32_t GetTexture(std::string_view name) const { return m_block.GetTexture(NameToId(name)); }
    bool HasProperty(std::string_view name) const { return m_block.HasProperty(NameToId(name)); }
    const MaterialPropertyBlock& properties() const { return m_block; }
    MaterialPropertyBlock& properties() { return m_block; }

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(int keywordId) const;
    bool IsKeywordEnabled(std::string_view keyword) const { return IsKeywordEnabled(NameToId(keyword)); }

    void OnAfterLoad() override;
    static void Reflect(TypeBuilder<Material>& t);

    // The library materials resolve their shader names in; set by the render system.
    static void SetLibrary(ShaderLibrary* library);

    // Renderer internals: for each property of the pass, the index of this material's entry that
    // feeds it (-1: none), resolved once per pass and again only after properties were added.
    const std::vector<int>& SlotsFor(const ShaderPass& pass) const;

private:
    struct PassSlots {
        const ShaderPass* pass;
        uint32_t generation; // of the shader library the pass belongs to
        uint32_t layout;
        std::vector<int> entries;
    };

    std::string m_shaderName;
    int m_renderQueue = -1;
    std::vector<MaterialColor> m_colors;
    std::vector<MaterialFloat> m_floats;
    std::vector<std::string> m_keywords;
    MaterialPropertyBlock m_block;
    std::vector<int> m_keywordIds;
    mutable Shader* m_shader = nullptr;
    mutable uint32_t m_shaderLibraryGeneration = 0;
    mutable std::vector<PassSlots> m_slots;
};

} // namespace engine
