#pragma once
// The project's object tags and layers. The engine knows the built-in ones; content adds its own
// through a project file (see AssetDatabase).

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TagRegistry {
public:
    static TagRegistry& Global();
    bool Contains(std::string_view tag) const;
    void Add(std::string_view tag);
    const std::vector<std::string>& tags() const { return m_tags; }

private:
    TagRegistry();
    std::vector<std::string> m_tags;
};

class LayerRegistry {
public:
    static constexpr int kLayerCount = 32;
    static LayerRegistry& Global();
    // -1 when no layer has this name.
    int NameToLayer(std::string_view name) const;
    const std::string& LayerToName(int layer) const;
    // False (nothing changed) when the number is out of range or already names another layer.
    bool Define(int layer, std::string_view name);

private:
    LayerRegistry();
    std::array<std::string, kLayerCount> m_names;
};

} // namespace engine
