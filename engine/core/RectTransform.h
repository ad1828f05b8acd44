#pragma once
// The Transform of a UI object: besides the 3D pose it carries the rectangle's layout inputs as
// plain data, in the units of its canvas. UI layout reads and writes these; the engine keeps them
// and marks a change (version, change stamp) like any pose change.
//
// A UI object is made with one: Scene::CreateUIObject, or in content a "RectTransform" component
// entry, which turns the object's plain Transform into a RectTransform (pose, parent and children
// carry over; refs to the plain Transform read empty). Either way the object keeps one Transform.
//
// anchorMin/anchorMax: where the rectangle's corners are pinned, as fractions of the parent's
//   rectangle. pivot: the point, as a fraction of the rectangle, that anchoredPosition places and
//   rotation turns about. sizeDelta: the size beyond the anchors' span. offsetMin/offsetMax: the
//   lower-left and upper-right corners relative to their anchors, derived from the three above.

#include "engine/core/Transform.h"

#include <glm/glm.hpp>

namespace engine {

template <class T> class TypeBuilder;

class RectTransform final : public Transform {
public:
    const glm::vec2& anchorMin() const { return m_anchorMin; }
    const glm::vec2& anchorMax() const { return m_anchorMax; }
    const glm::vec2& pivot() const { return m_pivot; }
    const glm::vec2& sizeDelta() const { return m_sizeDelta; }
    const glm::vec2& anchoredPosition() const { return m_anchoredPosition; }
    glm::vec2 offsetMin() const { return m_anchoredPosition - m_sizeDelta * m_pivot; }
    glm::vec2 offsetMax() const { return m_anchoredPosition + m_sizeDelta * (glm::vec2(1.0f) - m_pivot); }

    void SetAnchorMin(const glm::vec2& value) { Change(m_anchorMin, value); }
    void SetAnchorMax(const glm::vec2& value) { Change(m_anchorMax, value); }
    void SetPivot(const glm::vec2& value) { Change(m_pivot, value); }
    void SetSizeDelta(const glm::vec2& value) { Change(m_sizeDelta, value); }
    void SetAnchoredPosition(const glm::vec2& value) { Change(m_anchoredPosition, value); }
    // Move one corner and keep the other where it is.
    void SetOffsetMin(const glm::vec2& value);
    void SetOffsetMax(const glm::vec2& value);

    static void Reflect(TypeBuilder<RectTransform>& t);

private:
    void Change(glm::vec2& field, const glm::vec2& value) {
        if (field == value)
            return;
        field = value;
        Invalidate();
    }

    glm::vec2 m_anchorMin{0.5f};
    glm::vec2 m_anchorMax{0.5f};
    glm::vec2 m_pivot{0.5f};
    glm::vec2 m_sizeDelta{100.0f};
    glm::vec2 m_anchoredPosition{0.0f};
};

} // namespace engine
