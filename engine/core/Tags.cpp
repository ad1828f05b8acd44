/*
 * Keeps the process-wide tag names in a growing list and the layer names in a table of 32 slots,
 * both filled with built-in names on the first call of Global.
 */
#include "engine/core/Tags.h"

#include <algorithm>

namespace engine {

TagRegistry& TagRegistry::Global() {
    static TagRegistry registry;
    return registry;
}

TagRegistry::TagRegistry() : m_tags{"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player"} {}

bool TagRegistry::Contains(std::string_view tag) const {
    return std::find(m_tags.begin(), m_tags.end(), tag) != m_tags.end();
}

void TagRegistry::Add(std::string_view tag) {
    if (!tag.empty() && !Contains(tag))
        m_tags.emplace_back(tag);
}

LayerRegistry& LayerRegistry::Global() {
    static LayerRegistry registry;
    return registry;
}

LayerRegistry::LayerRegistry() {
    m_names[0] = "Default";
    m_names[1] = "TransparentFX";
    m_names[2] = "Ignore Raycast";
    m_names[4] = "Water";
    m_names[5] = "UI";
}

int LayerRegistry::NameToLayer(std::string_view name) const {
    // Unnamed slots are skipped, so an empty name gives -1 instead of the first free slot.
    for (int layer = 0; layer < kLayerCount; ++layer)
        if (!m_names[layer].empty() && m_names[layer] == name)
            return layer;
    return -1;
}

const std::string& LayerRegistry::LayerToName(int layer) const {
    // Static, so the returned reference stays valid for a number out of range.
    static const std::string none;
    return layer >= 0 && layer < kLayerCount ? m_names[layer] : none;
}

bool LayerRegistry::Define(int layer, std::string_view name) {
    if (layer < 0 || layer >= kLayerCount || name.empty())
        return false;
    if (m_names[layer] == name)
        return true;
    // A name belongs to one layer: defining "Water" at 4 again succeeds above, while defining it
    // at 3 fails here.
    if (!m_names[layer].empty() || NameToLayer(name) >= 0)
        return false;
    m_names[layer] = name;
    return true;
}

} // namespace engine
