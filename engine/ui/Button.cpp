/*
 * Turns pointer events into two flags, hovered and pressed, and derives the target graphic's tint
 * from them. Each handler that changes a flag calls ApplyTint, which recomputes the colour from
 * scratch. Interactability is asked again at every press, click and tint rather than stored,
 * because canvas groups above can change it.
 */
#include "engine/ui/Button.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Button::Reflect(TypeBuilder<Button>& t) {
    t.Field("onClick", &Button::onClick)
        .Field("m_TargetGraphic", &Button::m_TargetGraphic)
        .Field("m_Interactable", &Button::m_Interactable)
        .Field("m_NormalColor", &Button::m_NormalColor)
        .Field("m_HighlightedColor", &Button::m_HighlightedColor)
        .Field("m_PressedColor", &Button::m_PressedColor)
        .Field("m_DisabledColor", &Button::m_DisabledColor);
}

void Button::OnCreate() {
    // A graphic that is already assigned is kept; only an empty reference falls back to the
    // object's own graphic.
    if (!m_TargetGraphic)
        m_TargetGraphic = gameObject().GetComponent<Graphic>();
}

void Button::OnDisable() {
    // Clears both flags so that enabling again does not show an old hover or press. The white tint
    // multiplies to the graphic's own colour.
    m_hovered = m_pressed = false;
    if (Graphic* g = m_TargetGraphic.Get())
        g->SetTint(glm::vec4(1.0f));
}

bool Button::IsInteractable() const {
    return m_Interactable && CanvasGroup::AllowsInteraction(gameObject());
}

void Button::SetColors(glm::vec4 normal, glm::vec4 highlighted, glm::vec4 pressed, glm::vec4 disabled) {
    m_NormalColor = normal;
    m_HighlightedColor = highlighted;
    m_PressedColor = pressed;
    m_DisabledColor = disabled;
    ApplyTint();
}

void Button::ApplyTint() {
    Graphic* g = m_TargetGraphic.Get();
    if (!g)
        return;
    // The order is the priority: disabled hides pressed, and pressed hides highlighted.
    if (!IsInteractable())
        g->SetTint(m_DisabledColor);
    else if (m_pressed)
        g->SetTint(m_PressedColor);
    else if (m_hovered)
        g->SetTint(m_HighlightedColor);
    else
        g->SetTint(m_NormalColor);
}

void Button::OnPointerEnter(const PointerEventData&) {
    m_hovered = true;
    ApplyTint();
}

void Button::OnPointerExit(const PointerEventData&) {
    m_hovered = false;
    ApplyTint();
}

void Button::OnPointerDown(const PointerEventData&) {
    // A press begun while not interactable is not remembered, even if the button becomes
    // interactable during the hold.
    m_pressed = IsInteractable();
    ApplyTint();
}

void Button::OnPointerUp(const PointerEventData&) {
    m_pressed = false;
    ApplyTint();
}

void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable())
        onClick.Invoke();
}

} // namespace engine
