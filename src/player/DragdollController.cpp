/*
 * Switches a set of ragdoll bodies between simulated and kinematic and spreads a push over them.
 * Both operations walk the list from rigidbodies() and skip missing bodies, so a partly assigned
 * ragdoll still works.
 */
#include "player/DragdollController.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Collider.h"
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Tessmark {

std::vector<engine::Rigidbody*> DragdollController::rigidbodies() const {
    return {pelvis.Get(), lHip.Get(), lKnee.Get(),  rHip.Get(),   rKnee.Get(), lArm.Get(),
            lElbow.Get(), rArm.Get(), rElbow.Get(), mSpine.Get(), head.Get()};
}

float DragdollController::FalloffWeight(float distance, float falloff) {
    // Written as a negated test so that NaN is caught as well as zero and negative values, before
    // the division below. An infinite falloff is handled the same way.
    if (!(falloff > 0.0f) || !std::isfinite(falloff))
        return distance <= 0.0f ? 1.0f : 0.0f;
    // At distance 1 with falloff 4 the weight is 0.75; at distance 5 the raw value is -0.25 and is
    // clamped to 0.
    return std::clamp(1.0f - distance / falloff, 0.0f, 1.0f);
}

void DragdollController::AddForce(const glm::vec3& force, const glm::vec3& position, float falloff,
                                  engine::ForceMode mode) {
    for (engine::Rigidbody* body : rigidbodies()) {
        if (!body)
            continue;
        const float weight = FalloffWeight(glm::distance(body->position(), position), falloff);
        // The force acts at the given point, not at the body's centre, so a body can be spun as
        // well as pushed. Distance, however, is measured from the body's own position.
        if (weight > 0.0f)
            body->AddForceAtPosition(force * weight, position, mode);
    }
}

// Collision and simulation are switched together, so a kinematic ragdoll does not collide through
// these colliders. Only a collider on the body's own object is found, not one on a child.
void DragdollController::SetPhysical(bool physical) {
    for (engine::Rigidbody* body : rigidbodies()) {
        if (!body)
            continue;
        body->SetIsKinematic(!physical);
        if (auto* collider = body->gameObject().GetComponent<engine::Collider>())
            collider->SetEnabled(physical);
    }
}

void DragdollController::Reflect(engine::TypeBuilder<DragdollController>& t) {
    t.Field("pelvis", &DragdollController::pelvis)
        .Field("lHip", &DragdollController::lHip)
        .Field("lKnee", &DragdollController::lKnee)
        .Field("rHip", &DragdollController::rHip)
        .Field("rKnee", &DragdollController::rKnee)
        .Field("lArm", &DragdollController::lArm)
        .Field("lElbow", &DragdollController::lElbow)
        .Field("rArm", &DragdollController::rArm)
        .Field("rElbow", &DragdollController::rElbow)
        .Field("mSpine", &DragdollController::mSpine)
        .Field("head", &DragdollController::head);
}

} // namespace Tessmark
