#pragma once
// A ragdoll of eleven rigid bodies that can be switched between physical (enabled: bodies dynamic,
// colliders on) and kinematic (disabled: bodies kinematic, colliders off), and pushed with a force
// that falls off with distance.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"

#include <vector>

namespace Tessmark {

class DragdollController : public engine::Component {
public:
    engine::Ref<engine::Rigidbody> pelvis, lHip, lKnee, rHip, rKnee, lArm, lElbow, rArm, rElbow, mSpine, head;

    engine::Rigidbody* RootRb() const { return pelvis.Get(); }
    // The eleven bodies in field order (null where one is missing), a new array on every call: for
    // rare use.
    std::vector<engine::Rigidbody*> rigidbodies() const;

    // Each body gets force x clamp(1 - distance / falloff, 0, 1), applied at position: full at the
    // point, nothing at falloff or beyond. A falloff <= 0 reaches only a body exactly at the point.
    void AddForce(const glm::vec3& force, const glm::vec3& position, float falloff,
                  engine::ForceMode mode = engine::ForceMode::Force);
    // The share of the force a body at this distance gets.
    static float FalloffWeight(float distance, float falloff);

    void OnEnable() override { SetPhysical(true); }
    void OnDisable() override { SetPhysical(false); }
    void OnValidate() override { SetPhysical(enabled()); }

    static void Reflect(engine::TypeBuilder<DragdollController>& t);

private:
    void SetPhysical(bool physical);
};

} // namespace Tessmark
