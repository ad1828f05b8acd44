/*
 * Stores shader properties as a flat list with one entry per name id, searched from the front.
 * Each setter goes through Put, which finds or appends the entry and moves the counters that tell
 * readers what became stale. Getters check the kind as well as the name, so a float read as a
 * vector gives the fallback.
 */
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {

MaterialPropertyBlock::Entry* MaterialPropertyBlock::Find(int nameId) {
    for (Entry& entry : m_entries)
        if (entry.nameId == nameId)
            return &entry;
    return nullptr;
}

const MaterialPropertyBlock::Entry* MaterialPropertyBlock::Find(int nameId) const {
    for (const Entry& entry : m_entries)
        if (entry.nameId == nameId)
            return &entry;
    return nullptr;
}

// Changing the kind of an existing entry keeps its index, so only m_version moves; appending also
// moves m_layout. The returned reference must be used at once, as a later append can reallocate
// the list.
MaterialPropertyBlock::Entry& MaterialPropertyBlock::Put(int nameId, Kind kind) {
    ++m_version;
    if (Entry* entry = Find(nameId)) {
        entry->kind = kind;
        return *entry;
    }
    m_entries.push_back(Entry{nameId, kind, glm::vec4(0.0f), 0});
    ++m_layout;
    return m_entries.back();
}

void MaterialPropertyBlock::SetFloat(int nameId, float value) {
    Put(nameId, Kind::Float).value.x = value;
}

void MaterialPropertyBlock::SetVector(int nameId, const glm::vec4& value) {
    Put(nameId, Kind::Vector).value = value;
}

void MaterialPropertyBlock::SetTexture(int nameId, uint32_t textureId) {
    Put(nameId, Kind::Texture).texture = textureId;
}

float MaterialPropertyBlock::GetFloat(int nameId, float fallback) const {
    const Entry* entry = Find(nameId);
    return entry && entry->kind == Kind::Float ? entry->value.x : fallback;
}

glm::vec4 MaterialPropertyBlock::GetVector(int nameId, const glm::vec4& fallback) const {
    const Entry* entry = Find(nameId);
    return entry && entry->kind == Kind::Vector ? entry->value : fallback;
}

uint32_t MaterialPropertyBlock::GetTexture(int nameId, uint32_t fallback) const {
    const Entry* entry = Find(nameId);
    return entry && entry->kind == Kind::Texture ? entry->texture : fallback;
}

} // namespace engine
