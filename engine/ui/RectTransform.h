#pragma once
// The rectangle of a UI element, relative to its parent's rectangle: anchors (fractions of the
// parent), pivot (fraction of the own rectangle), size delta (size beyond the anchored span) and
// anchored position (the pivot's offset from its anchor reference point). Offsets are the same
// data seen as the corners' distances from the anchors. Sibling order is the Transform's child
// order. The canvas computes the actual rectangles once per layout pass (rect()).

#include "engine/content/TypeRegistry.h"
#include "engine/core/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

struct Rect {
    glm::vec2 min{0.0f}, max{0.0f};
    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

class RectTransform : public Component {
public:
    const glm::vec2& anchorMin() const { return m_AnchorMin; }
    void SetAnchorMin(glm::vec2 v) { m_AnchorMin = v; }
    const glm::vec2& anchorMax() const { return m_AnchorMax; }
    void SetAnchorMax(glm::vec2 v) { m_AnchorMax = v; }
    const glm::vec2& pivot() const { return m_Pivot; }
    void SetPivot(glm::vec2 v) { m_Pivot = v; }
    const glm::vec2& sizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(glm::vec2 v) { m_SizeDelta = v; }
    const glm::vec2& anchoredPosition() const { return m_AnchoredPosition; }
    void SetAnchoredPosition(glm::vec2 v) { m_AnchoredPosition = v; }
    // The anchored position with the Transform's local z.
    glm::vec3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(const glm::vec3& v);
    glm::vec2 offsetMin() const { return m_AnchoredPosition - m_SizeDelta * m_Pivot; }
    void SetOffsetMin(glm::vec2 v);
    glm::vec2 offsetMax() const { return m_AnchoredPosition + m_SizeDelta * (glm::vec2(1.0f) - m_Pivot); }
    void SetOffsetMax(glm::vec2 v);

    // The rectangle in the element's own space as of the last layout, (0, 0) at the pivot.
    Rect rect() const { return m_rect; }
    // The rectangle in canvas units as of the last layout (scale of the element and its parents included).
    Rect canvasRect() const { return m_canvasRect; }

    static void Reflect(TypeBuilder<RectTransform>& t);

private:
    friend class Canvas;
    glm::vec2 m_AnchorMin{0.5f};
    glm::vec2 m_AnchorMax{0.5f};
    glm::vec2 m_Pivot{0.5f};
    glm::vec2 m_SizeDelta{100.0f};
    glm::vec2 m_AnchoredPosition{0.0f};
    Rect m_rect;
    Rect m_canvasRect;
};

} // namespace engine
