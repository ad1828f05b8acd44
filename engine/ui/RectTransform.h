#pragma once
// The rectangle of a UI element, relative to its parent's rectangle: anchors (fractions of the
// parent), pivot (fraction of the own rectangle), size delta (size beyond the anchored span) and
// anchored position (the pivot's offset from its anchor reference point). Offsets are the same
// data seen as the corners' distances from the anchors. Sibling order is the Transform's child
// order. The canvas computes the actual rectangles once per layout pass
// (Canvas::LocalRectOf).

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/ui/UIChanges.h"
#include "engine/ui/UIRect.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

class RectTransform : public Component {
public:
    const glm::vec2& anchorMin() const { return m_AnchorMin; }
    void SetAnchorMin(glm::vec2 v) { SetUIField(*this, m_AnchorMin, v); }
    const glm::vec2& anchorMax() const { return m_AnchorMax; }
    void SetAnchorMax(glm::vec2 v) { SetUIField(*this, m_AnchorMax, v); }
    const glm::vec2& pivot() const { return m_Pivot; }
    void SetPivot(glm::vec2 v) { SetUIField(*this, m_Pivot, v); }
    const glm::vec2& sizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(glm::vec2 v) { SetUIField(*this, m_SizeDelta, v); }
    const glm::vec2& anchoredPosition() const { return m_AnchoredPosition; }
    void SetAnchoredPosition(glm::vec2 v) { SetUIField(*this, m_AnchoredPosition, v); }
    // The anchored position with the Transform's local z.
    glm::vec3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(const glm::vec3& v);
    glm::vec2 offsetMin() const { return m_AnchoredPosition - m_SizeDelta * m_Pivot; }
    void SetOffsetMin(glm::vec2 v);
    glm::vec2 offsetMax() const { return m_AnchoredPosition + m_SizeDelta * (glm::vec2(1.0f) - m_Pivot); }
    void SetOffsetMax(glm::vec2 v);

    void OnEnable() override { NoteUIChange(*this); }
    void OnDisable() override { NoteUIChange(*this); }
    // A new parent or a new order of the children changes what its canvas draws.
    void OnTransformParentChanged() override { NoteUIChange(*this); }
    void OnTransformChildrenChanged() override { NoteUIChange(*this); }

    static void Reflect(TypeBuilder<RectTransform>& t);

private:
    glm::vec2 m_AnchorMin{0.5f};
    glm::vec2 m_AnchorMax{0.5f};
    glm::vec2 m_Pivot{0.5f};
    glm::vec2 m_SizeDelta{100.0f};
    glm::vec2 m_AnchoredPosition{0.0f};
};

} // namespace engine
