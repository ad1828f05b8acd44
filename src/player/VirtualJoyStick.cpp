/*
 * Turns pointer or keyboard input into a direction of length one or zero and sends it to
 * onDragging on every update, zero included, so subscribers learn of a stop without a separate
 * release event.
 */
#include "player/VirtualJoyStick.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/InputState.h"

#include <glm/geometric.hpp>

namespace {
glm::vec3 NormalizedOrZero(const glm::vec3& v) {
    const float length = glm::length(v);
    return length < 0.00001f ? glm::vec3(0.0f) : v / length;
}
} // namespace

void VirtualJoyStick::Reflect(engine::TypeBuilder<VirtualJoyStick>& t) {
    t.Field("m_VirtualJoystickDragSize", &VirtualJoyStick::m_VirtualJoystickDragSize);
}

void VirtualJoyStick::OnUpdate() {
    const engine::InputState& input = engine::Input();
    const glm::vec2 pointer = input.pointerPosition();
    m_CurrentMousePosition = glm::vec3(pointer, 0.0f);
    if (input.GetPointerDown()) {
        m_Dragging = true;
        m_PreviousMousePosition = m_CurrentMousePosition;
    }
    if (input.GetPointerUp())
        m_Dragging = false;
    else if (m_Dragging) {
        const glm::vec3 delta = m_CurrentMousePosition - m_PreviousMousePosition;
        const glm::vec3 direction = NormalizedOrZero(delta);
        onDragging.Invoke(glm::vec2(direction));
        const FloatVariable* dragSize = m_VirtualJoystickDragSize.Get();
        const float radius = dragSize ? dragSize->Value() : 0.0f;
        // Keeps the anchor one radius behind the pointer: anchor x = 0, pointer x = 150 and radius
        // 100 move the anchor to x = 50. Without a drag size the radius is 0, so the anchor lands
        // on the pointer and the direction follows the latest movement.
        if (glm::length(delta) > radius)
            m_PreviousMousePosition = m_CurrentMousePosition - direction * radius;
        return;
    }
    const glm::vec2 keys = input.KeyboardDirection();
    onDragging.Invoke(keys == glm::vec2(0.0f) ? keys : glm::normalize(keys));
}
