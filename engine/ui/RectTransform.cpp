/*
 * Exposes a rectangle's placement as a 3D position and as edge offsets, converting both to the
 * stored anchored position and size delta.
 */
#include "engine/ui/RectTransform.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Transform.h"

namespace engine {

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("m_AnchorMin", &RectTransform::m_AnchorMin)
        .Field("m_AnchorMax", &RectTransform::m_AnchorMax)
        .Field("m_Pivot", &RectTransform::m_Pivot)
        .Field("m_SizeDelta", &RectTransform::m_SizeDelta)
        .Field("m_AnchoredPosition", &RectTransform::m_AnchoredPosition);
}

glm::vec3 RectTransform::anchoredPosition3D() const {
    return {m_AnchoredPosition, transform().localPosition().z};
}

// Depth lives in the Transform's local position, so only its z is replaced there and x and y are
// kept.
void RectTransform::SetAnchoredPosition3D(const glm::vec3& v) {
    SetUIField(*this, m_AnchoredPosition, glm::vec2(v));
    glm::vec3 p = transform().localPosition();
    p.z = v.z;
    transform().SetLocalPosition(p);
}

void RectTransform::SetOffsetMin(glm::vec2 v) {
    const glm::vec2 change = v - offsetMin();
    SetUIField(*this, m_SizeDelta, m_SizeDelta - change);
    // Holds the opposite edges still. With pivot 0.5, a change of 10 shrinks the size by 10 and
    // moves the pivot by 5.
    SetUIField(*this, m_AnchoredPosition, m_AnchoredPosition + change * (glm::vec2(1.0f) - m_Pivot));
}

void RectTransform::SetOffsetMax(glm::vec2 v) {
    const glm::vec2 change = v - offsetMax();
    SetUIField(*this, m_SizeDelta, m_SizeDelta + change);
    // The pivot moves by its share of the growth, so the minimum edges stay put.
    SetUIField(*this, m_AnchoredPosition, m_AnchoredPosition + change * m_Pivot);
}

} // namespace engine
