/*
 * Binds RectTransform's layout members to their names in content, and registers GameObject,
 * Transform and RectTransform, with SetActive reachable by name and taking a bool.
 */
#include "engine/content/EngineTypes.h"

#include "engine/core/RectTransform.h"

namespace engine {

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("m_AnchorMin", &RectTransform::m_anchorMin)
        .Field("m_AnchorMax", &RectTransform::m_anchorMax)
        .Field("m_Pivot", &RectTransform::m_pivot)
        .Field("m_SizeDelta", &RectTransform::m_sizeDelta)
        .Field("m_AnchoredPosition", &RectTransform::m_anchoredPosition);
}

void RegisterEngineTypes(TypeRegistry& registry) {
    registry.Register<GameObject>("GameObject").MethodWithArgument<&GameObject::SetActive, bool>("SetActive");
    registry.Register<Transform>("Transform");
    // Transform is passed as the base type and is registered just before it.
    registry.Register<RectTransform, Transform>("RectTransform");
}

} // namespace engine
