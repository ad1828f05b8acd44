#pragma once
// A button: raises onClick when clicked while interactable (its own flag and every canvas group
// above it), and tints its target graphic by state: normal, highlighted (pointer over it),
// pressed (held down on it), disabled.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "engine/events/SceneEvent.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

#include <glm/vec4.hpp>

namespace engine {

class Graphic;

class Button : public Component,
               public IPointerEnterHandler,
               public IPointerExitHandler,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
public:
    SceneEvent onClick;

    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable) {
        m_Interactable = interactable;
        ApplyTint();
    }
    bool IsInteractable() const;
    Graphic* targetGraphic() const { return m_TargetGraphic.Get(); }
    void SetTargetGraphic(Graphic* graphic) { m_TargetGraphic = graphic; }
    void SetColors(glm::vec4 normal, glm::vec4 highlighted, glm::vec4 pressed, glm::vec4 disabled);
    bool isPressed() const { return m_pressed; }

    void OnPointerEnter(const PointerEventData& data) override;
    void OnPointerExit(const PointerEventData& data) override;
    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnPointerClick(const PointerEventData& data) override;

    void OnCreate() override;
    void OnEnable() override { ApplyTint(); }
    void OnDisable() override;
    // Canvas groups may change interactability at any time: the tint follows each frame.
    void OnLateUpdate() override { ApplyTint(); }

    static void Reflect(TypeBuilder<Button>& t);

private:
    void ApplyTint();

    Ref<Graphic> m_TargetGraphic;
    bool m_Interactable = true;
    glm::vec4 m_NormalColor{1.0f};
    glm::vec4 m_HighlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 m_PressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 m_DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace engine
