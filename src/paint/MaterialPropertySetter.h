#pragma once
// Lets many objects share one material while each shows its own values: overrides are stored with
// the object and applied through a property block on its mesh renderer, so no material copy is made.

#include "engine/content/Reflect.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Renderer.h"

#include <span>
#include <string>
#include <vector>

namespace Orvelle::Optimizations {

enum class ShaderPropertyType { Color = 0, Vector = 1, Float = 2, Range = 3, Texture = 4 };

class MaterialPropertySetter : public engine::Component {
public:
    class MaterialProperty {
    public:
        MaterialProperty() = default;
        explicit MaterialProperty(ShaderPropertyType propertyType) : type(propertyType) {}
        MaterialProperty(int id, float floatValue_, const glm::vec4& vectorValue_,
                         const glm::vec4& colorValue_, uint32_t texture_, ShaderPropertyType propertyType)
            : type(propertyType), propertyID(id), floatValue(floatValue_), vectorValue(vectorValue_),
              colorValue(colorValue_), texture(texture_) {}

        ShaderPropertyType type = ShaderPropertyType::Color;
        std::string propertyName;
        int propertyIndex = -1;
        int propertyID = -1;
        float floatValue = 0.0f;
        glm::vec4 vectorValue{0.0f};
        glm::vec4 colorValue{0.0f};
        uint32_t texture = 0; // texture id
        static void Reflect(engine::TypeBuilder<MaterialProperty>& t);
    };

    std::vector<MaterialProperty> materialProperties;

    engine::Material* material() const;
    engine::MeshRenderer* meshRenderer();
    // Writes one property (by its propertyID) into the renderer's block and keeps it in the list,
    // replacing the entry with the same id.
    void UpdateProperty(const MaterialProperty& property);
    // Works on a copy of the sequence, so passing materialProperties itself is safe.
    void UpdateProperties(std::span<const MaterialProperty> properties);

    void OnCreate() override;
    static void Reflect(engine::TypeBuilder<MaterialPropertySetter>& t);

private:
    static void Write(engine::MaterialPropertyBlock& block, const MaterialProperty& property);

    engine::Ref<engine::MeshRenderer> m_MeshRenderer;
    engine::MaterialPropertyBlock materialPropertyBlock;
};

} // namespace Orvelle::Optimizations

template <> struct engine::EnumNames<Orvelle::Optimizations::ShaderPropertyType> {
    using T = Orvelle::Optimizations::ShaderPropertyType;
    static constexpr std::pair<T, std::string_view> values[] = {{T::Color, "Color"},
                                                                {T::Vector, "Vector"},
                                                                {T::Float, "Float"},
                                                                {T::Range, "Range"},
                                                                {T::Texture, "Texture"}};
};
