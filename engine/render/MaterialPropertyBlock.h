#pragma once
// Named shader properties held on the engine side: a material's own values, or a per-renderer block
// that overrides them. The renderer reads these when it draws; tweens and game code write them.
// Names are interned once (NameToId), so setting a property in a frame loop is a short linear
// search over a handful of entries and allocates nothing once the property exists.

#include "engine/core/NameId.h"

#include <cstdint>
#include <glm/vec4.hpp>
#include <string_view>
#include <vector>

namespace engine {

class MaterialPropertyBlock {
public:
    enum class Kind : uint8_t { Float, Vector, Texture };

    void SetFloat(int nameId, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(NameToId(name), value); }
    // Colours are vectors (r, g, b, a), linear.
    void SetVector(int nameId, const glm::vec4& value);
    void SetVector(std::string_view name, const glm::vec4& value) { SetVector(NameToId(name), value); }
    // A texture is named by the renderer's texture id; 0 means none.
    void SetTexture(int nameId, uint32_t textureId);
    void SetTexture(std::string_view name, uint32_t textureId) { SetTexture(NameToId(name), textureId); }

    bool HasProperty(int nameId) const { return Find(nameId) != nullptr; }
    // The fallback is returned when the block has no property of that name and kind.
    float GetFloat(int nameId, float fallback = 0.0f) const;
    glm::vec4 GetVector(int nameId, const glm::vec4& fallback = glm::vec4(0.0f)) const;
    uint32_t GetTexture(int nameId, uint32_t fallback = 0) const;

    void Clear() {
        m_entries.clear();
        ++m_version;
        ++m_layout;
    }
    bool empty() const { return m_entries.empty(); }
    // Bumped on every change, so a renderer can tell cheaply whether to upload again.
    uint32_t version() const { return m_version; }
    // Bumped only when entries are added or cleared: an entry's index holds until then.
    uint32_t layout() const { return m_layout; }

    struct Entry {
        int nameId;
        Kind kind;
        glm::vec4 value;
        uint32_t texture;
    };
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    Entry* Find(int nameId);
    const Entry* Find(int nameId) const;
    Entry& Put(int nameId, Kind kind);

    std::vector<Entry> m_entries;
    uint32_t m_version = 0;
    uint32_t m_layout = 0;
};

} // namespace engine
