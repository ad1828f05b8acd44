#pragma once
// Steers the player's character from the joystick: the screen direction is turned into a ground
// direction as the main camera sees it (the camera manager's main camera, else the camera tagged
// "MainCamera"; screen up is the camera's forward, flattened), handed to the force-based character
// controller every physics step, and writes the idle/run blend (0 standing, 1 running) into the
// animator's float parameter named movingBlendKey ("MovingBlendKey" in player_animator).
// The event bus's OnLockControl disables it (the character stops: the direction and the blend go
// to zero, the animator's included) and OnOpenControl enables it again.

#include "engine/animation/Animator.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "player/ForceBasedCharacterController.h"
#include "player/VirtualJoyStick.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>

namespace Tessmark::Template {

class JoystickCharacterControl : public engine::Component {
public:
    void SetJoystick(VirtualJoyStick* joystick) { virtualJoyStick = joystick; }
    void SetCharacterController(ForceBasedCharacterController* controller) {
        characterController = controller;
    }
    void SetAnimator(engine::Animator* character) { animator = character; }
    const glm::vec3& normalizedDrag() const { return m_normalizedDrag; }
    // The value written to the blend parameter named movingBlendKey at the last physics step.
    float movingBlend() const { return m_movingBlend; }
    const std::string& MovingBlendKey() const { return movingBlendKey; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFixedUpdate() override;

    static void Reflect(engine::TypeBuilder<JoystickCharacterControl>& t);

private:
    void OnDragging(glm::vec2 drag);
    void OnLockControl();
    void OnOpenControl();
    engine::Transform* MainCamera();
    void WriteBlend(float blend);

    engine::Ref<VirtualJoyStick> virtualJoyStick;
    engine::Ref<ForceBasedCharacterController> characterController;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Transform> m_taggedCamera; // found once when there is no camera manager
    std::string movingBlendKey = "MovingBlendKey";
    glm::vec3 m_normalizedDrag{0.0f};
    float m_movingBlend = 0.0f;
    bool m_cameraSearched = false;
};

} // namespace Tessmark::Template
