#pragma once
// The on-screen joystick: drag anywhere on the screen and it reports, every frame, the unit
// direction from the drag anchor to the finger ((0, 0) while the finger rests on the anchor or
// nothing is dragged). The anchor trails the finger at the drag radius, so reversing the drag turns
// at once. While nothing is dragged, arrows and WASD give the direction instead.

#include "data/Variable.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/events/Event.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

class VirtualJoyStick : public engine::Component {
public:
    engine::Event<void(glm::vec2)> onDragging;

    // 1 when threshold <= value, else 0.
    static float Step(float threshold, float value) { return threshold <= value ? 1.0f : 0.0f; }

    bool dragging() const { return m_Dragging; }
    const glm::vec3& currentMousePosition() const { return m_CurrentMousePosition; }
    const glm::vec3& previousMousePosition() const { return m_PreviousMousePosition; }
    void SetDragSize(FloatVariable* dragSize) { m_VirtualJoystickDragSize = dragSize; }

    void OnUpdate() override;
    void OnDisable() override { m_Dragging = false; }

    static void Reflect(engine::TypeBuilder<VirtualJoyStick>& t);

private:
    engine::Ref<FloatVariable> m_VirtualJoystickDragSize;
    glm::vec3 m_CurrentMousePosition{0.0f};
    glm::vec3 m_PreviousMousePosition{0.0f};
    bool m_Dragging = false;
};
