#pragma once
// A door leaf that swings open and shut, the shorter way, in the door timing of the game data.
// Each swing starts from the exact angles of the other end, whatever the leaf was doing, so
// repeated scene reactions never leave it half-way. The door always starts closed.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "ui/AnimationConfig.h"

#include <glm/vec3.hpp>

class ToiletDoor : public engine::Component {
public:
    glm::vec3 doorOpenRotation{0.0f, 90.0f, 0.0f}; // local Euler angles, degrees
    glm::vec3 doorCloseRotation{0.0f, 0.0f, 0.0f}; // local Euler angles, degrees

    bool isOpen() const { return m_isOpen; }
    engine::GameObject* door() const { return m_Door.Get(); }

    // Does nothing on an open door.
    void OpenDoor();
    // Does nothing on a closed door.
    void CloseDoor();

    void OnCreate() override;

    static void Reflect(engine::TypeBuilder<ToiletDoor>& t);

private:
    void Swing(const glm::vec3& from, const glm::vec3& to);

    engine::Ref<engine::GameObject> m_Door;
    bool m_isOpen = false;
    engine::Ref<IdleArcade::AnimationConfig> m_AnimationConfig;
    engine::Tween m_swing;
};
