/*
 * Turns a door leaf between two fixed local rotations. OpenDoor and CloseDoor guard on m_isOpen
 * and hand Swing the start and end angles; Swing replaces the running tween with a new one, timed
 * by the config that OnCreate looked up.
 */
#include "rooms/ToiletDoor.h"

#include "core/GameReference.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"

void ToiletDoor::Reflect(engine::TypeBuilder<ToiletDoor>& t) {
    t.Field("doorOpenRotation", &ToiletDoor::doorOpenRotation)
        .Field("doorCloseRotation", &ToiletDoor::doorCloseRotation)
        .Field("m_Door", &ToiletDoor::m_Door)
        .template Method<&ToiletDoor::OpenDoor>("OpenDoor")
        .template Method<&ToiletDoor::CloseDoor>("CloseDoor");
}

void ToiletDoor::OnCreate() {
    if (!m_Door)
        engine::Log::Error("toilet door '" + gameObject().name() +
                           "': m_Door is not set; the door never turns");
    GameReference* reference = GameReference::Instance();
    const Orvelle::GameData::GameData* data = reference ? reference->gameData() : nullptr;
    // Null both when the game data is absent and when the asset is of another type; Swing copes
    // with either.
    m_AnimationConfig =
        data ? dynamic_cast<IdleArcade::AnimationConfig*>(data->toiletDoorAnimationConfig.Get()) : nullptr;
    if (!m_AnimationConfig)
        engine::Log::Error("toilet door '" + gameObject().name() +
                           "': the game data names no door animation config; the door swings in the "
                           "default timing");
}

void ToiletDoor::OpenDoor() {
    if (m_isOpen)
        return;
    // The state flips even when no leaf is set, since Swing checks that later.
    m_isOpen = true;
    Swing(doorCloseRotation, doorOpenRotation);
}

void ToiletDoor::CloseDoor() {
    if (!m_isOpen)
        return;
    m_isOpen = false;
    Swing(doorOpenRotation, doorCloseRotation);
}

void ToiletDoor::Swing(const glm::vec3& from, const glm::vec3& to) {
    engine::GameObject* leaf = m_Door.Get();
    if (!leaf)
        return;
    // The swing still running would keep turning the leaf away from the angles snapped to here.
    m_swing.Kill();
    // With the default angles, closing a leaf that has opened to 40 degrees first jumps it to 90,
    // then turns it to 0.
    leaf->transform().SetLocalRotation(engine::RotationFromEulerDegrees(from));
    const IdleArcade::AnimationConfig defaults;
    const IdleArcade::AnimationConfig& config = m_AnimationConfig ? *m_AnimationConfig : defaults;
    m_swing =
        engine::Tweens(scene()).RotateLocal(leaf->transform(), to, config.duration).SetEase(config.ease);
}
