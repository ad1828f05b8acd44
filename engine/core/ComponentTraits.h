#pragma once
// What the scene needs to know about a component type at compile time: which per-frame phases it
// overrides (only those cost a call) and its execution order (a static constexpr int
// kExecutionOrder in the class; 0 when absent).

#include "engine/core/Component.h"
#include "engine/core/ContactDispatch.h"

#include <cstdint>
#include <type_traits>

namespace engine {

enum Phase : uint8_t { kFixedUpdatePhase = 0, kUpdatePhase = 1, kLateUpdatePhase = 2, kPhaseCount = 3 };

template <class T> constexpr uint8_t PhaseMaskOf() {
    using Hook = void (Component::*)();
    uint8_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFixedUpdate), Hook>)
        mask |= 1u << kFixedUpdatePhase;
    if constexpr (!std::is_same_v<decltype(&T::OnUpdate), Hook>)
        mask |= 1u << kUpdatePhase;
    if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), Hook>)
        mask |= 1u << kLateUpdatePhase;
    return mask;
}

template <class T> constexpr uint8_t ContactMaskOf() {
    using TriggerHook = void (Component::*)(Collider&);
    using CollisionHook = void (Component::*)(const Collision&);
    uint8_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), TriggerHook> ||
                  !std::is_same_v<decltype(&T::OnTriggerStay), TriggerHook> ||
                  !std::is_same_v<decltype(&T::OnTriggerExit), TriggerHook>)
        mask |= kTriggerContacts;
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), CollisionHook> ||
                  !std::is_same_v<decltype(&T::OnCollisionStay), CollisionHook> ||
                  !std::is_same_v<decltype(&T::OnCollisionExit), CollisionHook>)
        mask |= kCollisionContacts;
    return mask;
}

template <class T> constexpr int ExecutionOrderOf() {
    if constexpr (requires { T::kExecutionOrder; })
        return T::kExecutionOrder;
    else
        return 0;
}

struct ComponentTraits {
    uint8_t phaseMask = 0;
    int executionOrder = 0;
    uint8_t contactMask = 0;
    template <class T> static constexpr ComponentTraits Of() {
        return {PhaseMaskOf<T>(), ExecutionOrderOf<T>(), ContactMaskOf<T>()};
    }
};

} // namespace engine
