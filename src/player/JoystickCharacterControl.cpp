/*
 * Carries the drag from the joystick to the character in two rhythms: drag events store a
 * flattened unit direction in m_normalizedDrag, and the fixed step passes the stored value on to
 * the controller and the animator. Enabling and disabling add and remove the drag subscription,
 * while the lock and open handlers switch the component itself off and on. The stored direction
 * outlives the event that set it, so whatever stops the drag events also has to clear it.
 */
#include "player/JoystickCharacterControl.h"

#include "camera/VirtualCameraManager.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "events/EventCodes.h"
#include "events/LevelEventHandler.h"

#include <glm/geometric.hpp>

namespace Tessmark::Template {

namespace {
using Orvelle::Events::LevelEventHandler;
using Orvelle::Events::PlayerEventCode;
} // namespace

void JoystickCharacterControl::Reflect(engine::TypeBuilder<JoystickCharacterControl>& t) {
    t.Field("virtualJoyStick", &JoystickCharacterControl::virtualJoyStick)
        .Field("characterController", &JoystickCharacterControl::characterController)
        .Field("animator", &JoystickCharacterControl::animator)
        .Field("movingBlendKey", &JoystickCharacterControl::movingBlendKey);
}

void JoystickCharacterControl::OnCreate() {
    if (engine::Component* controller = characterController.Get())
        controller->SetEnabled(true);
    if (engine::Component* character = animator.Get())
        character->SetEnabled(true);
    // Subscribed at creation and left in place by OnDisable: the open event has to reach the
    // component while it is disabled, or a lock could not be undone.
    LevelEventHandler::AddNewActionEvent<&JoystickCharacterControl::OnLockControl>(
        PlayerEventCode::OnLockControl, this);
    LevelEventHandler::AddNewActionEvent<&JoystickCharacterControl::OnOpenControl>(
        PlayerEventCode::OnOpenControl, this);
}

void JoystickCharacterControl::OnEnable() {
    if (VirtualJoyStick* joystick = virtualJoyStick.Get())
        joystick->onDragging.Subscribe<&JoystickCharacterControl::OnDragging>(this);
}

void JoystickCharacterControl::OnDisable() {
    if (VirtualJoyStick* joystick = virtualJoyStick.Get())
        joystick->onDragging.Unsubscribe<&JoystickCharacterControl::OnDragging>(this);
    // A locked character must not keep running in its last direction.
    m_normalizedDrag = glm::vec3(0.0f);
    // Pushed out here because a disabled component gets no further fixed step to carry the zero to
    // the animator and the controller.
    WriteBlend(0.0f);
    if (ForceBasedCharacterController* controller = characterController.Get())
        controller->SetMoveDirection(m_normalizedDrag);
}

void JoystickCharacterControl::WriteBlend(float blend) {
    m_movingBlend = blend;
    if (engine::Animator* character = animator.Get())
        character->SetFloat(movingBlendKey, blend); // a missing parameter is reported once by the animator
}

void JoystickCharacterControl::OnLockControl() {
    SetEnabled(false);
}
void JoystickCharacterControl::OnOpenControl() {
    SetEnabled(true);
}

engine::Transform* JoystickCharacterControl::MainCamera() {
    if (const VirtualCameraManager* manager = VirtualCameraManager::Instance())
        if (engine::Camera* camera = manager->mainCamera())
            return &camera->transform();
    // One scan of the scene, hit or miss. After a miss the result is null, and OnDragging then
    // reads the drag along the world axes.
    if (!m_taggedCamera && !m_cameraSearched) {
        m_cameraSearched = true;
        std::vector<engine::Transform*> transforms;
        scene().FindObjectsOfType(transforms);
        for (engine::Transform* t : transforms)
            if (t->gameObject().CompareTag("MainCamera")) {
                m_taggedCamera = t;
                break;
            }
    }
    return m_taggedCamera.Get();
}

void JoystickCharacterControl::OnDragging(glm::vec2 drag) {
    glm::vec3 direction(drag.x, 0.0f, drag.y);
    if (engine::Transform* camera = MainCamera())
        direction = camera->TransformDirection(direction);
    // Flattened after the camera's rotation but before the length is taken, so the camera's pitch
    // does not weaken the result. With a camera pitched 60 degrees down, drag (0, 1) turns into
    // about (0, -0.87, 0.5), flattens to (0, 0, 0.5) and is stored as (0, 0, 1).
    direction *= glm::vec3(1.0f, 0.0f, 1.0f);
    const float length = glm::length(direction);
    m_normalizedDrag = length > 0.0f ? direction / length : glm::vec3(0.0f);
}

void JoystickCharacterControl::OnFixedUpdate() {
    if (ForceBasedCharacterController* controller = characterController.Get())
        controller->SetMoveDirection(m_normalizedDrag);
    WriteBlend(glm::length(m_normalizedDrag));
}

} // namespace Tessmark::Template
