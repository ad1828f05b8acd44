/*
 * Keeps a list of overrides and the renderer's property block in step. OnCreate turns names into
 * ids and writes the whole list into an emptied block; later changes go through UpdateProperty,
 * which updates the block first and the list second. From then on entries are matched by id and
 * never by name, so a property passed in must already carry its id.
 */
#include "paint/MaterialPropertySetter.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"

#include <algorithm>

namespace Orvelle::Optimizations {

// The id is not registered because OnCreate derives it from the name; the texture id is not
// registered either and has to be set from code.
void MaterialPropertySetter::MaterialProperty::Reflect(engine::TypeBuilder<MaterialProperty>& t) {
    t.Field("type", &MaterialProperty::type)
        .Field("propertyName", &MaterialProperty::propertyName)
        .Field("propertyIndex", &MaterialProperty::propertyIndex)
        .Field("floatValue", &MaterialProperty::floatValue)
        .Field("vectorValue", &MaterialProperty::vectorValue)
        .Field("colorValue", &MaterialProperty::colorValue);
}

void MaterialPropertySetter::Reflect(engine::TypeBuilder<MaterialPropertySetter>& t) {
    t.Field("materialProperties", &MaterialPropertySetter::materialProperties)
        .Field("m_MeshRenderer", &MaterialPropertySetter::m_MeshRenderer);
}

engine::MeshRenderer* MaterialPropertySetter::meshRenderer() {
    // The lookup repeats on each call until a renderer is found, then the cached one is used.
    if (!m_MeshRenderer)
        m_MeshRenderer = gameObject().GetComponent<engine::MeshRenderer>();
    return m_MeshRenderer.Get();
}

// Being const, this does no lookup: it returns null until a renderer was assigned or
// meshRenderer() has found one.
engine::Material* MaterialPropertySetter::material() const {
    engine::MeshRenderer* renderer = m_MeshRenderer.Get();
    return renderer ? renderer->sharedMaterial() : nullptr;
}

// Color and Vector are both written as vectors but come from separate fields, so the type decides
// which value counts. Float and Range share floatValue.
void MaterialPropertySetter::Write(engine::MaterialPropertyBlock& block, const MaterialProperty& property) {
    switch (property.type) {
    case ShaderPropertyType::Color:
        block.SetVector(property.propertyID, property.colorValue);
        break;
    case ShaderPropertyType::Vector:
        block.SetVector(property.propertyID, property.vectorValue);
        break;
    case ShaderPropertyType::Texture:
        block.SetTexture(property.propertyID, property.texture);
        break;
    case ShaderPropertyType::Float:
    case ShaderPropertyType::Range:
        block.SetFloat(property.propertyID, property.floatValue);
        break;
    }
}

void MaterialPropertySetter::OnCreate() {
    materialPropertyBlock.Clear();
    for (MaterialProperty& property : materialProperties) {
        // Overwrites whatever id the entry held before.
        property.propertyID = engine::NameToId(property.propertyName);
        Write(materialPropertyBlock, property);
    }
    if (engine::MeshRenderer* renderer = meshRenderer())
        renderer->SetPropertyBlock(materialPropertyBlock);
}

void MaterialPropertySetter::UpdateProperty(const MaterialProperty& property) {
    engine::MeshRenderer* renderer = meshRenderer();
    // Starting from the renderer's current block keeps values that other code has set on it;
    // otherwise the write below would replace them with this object's older copy.
    if (renderer)
        renderer->GetPropertyBlock(materialPropertyBlock);
    Write(materialPropertyBlock, property);
    if (renderer)
        renderer->SetPropertyBlock(materialPropertyBlock);
    // Erasing shifts later elements, so a reference into the list would then name a different
    // property or none.
    const MaterialProperty kept = property; // the argument may be an element of the list
    auto same = std::find_if(materialProperties.begin(), materialProperties.end(),
                             [&](const MaterialProperty& p) { return p.propertyID == kept.propertyID; });
    if (same != materialProperties.end())
        materialProperties.erase(same);
    // The updated entry moves to the end: with ids 4, 7, 9, updating 7 leaves 4, 9, 7.
    materialProperties.push_back(kept);
}

void MaterialPropertySetter::UpdateProperties(std::span<const MaterialProperty> properties) {
    // UpdateProperty erases and appends, which would invalidate a span over the list in mid-loop.
    const std::vector<MaterialProperty> copy(properties.begin(), properties.end());
    for (const MaterialProperty& property : copy)
        UpdateProperty(property);
}

} // namespace Orvelle::Optimizations
