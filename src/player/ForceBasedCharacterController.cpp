/*
 * Moves a character by pushing a separate rigid body with forces and letting the character's own
 * transform follow that body through a parent constraint. Creation detaches the body and builds
 * the constraint, which enabling and disabling then switch together with the body's collider and
 * kinematic state. Callers store a wanted horizontal velocity; each fixed step turns it into a
 * force while grounded and turns the body toward it. Teleports must place the body as well as the
 * character, or the constraint would pull the character back.
 */
#include "player/ForceBasedCharacterController.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Collider.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace Tessmark {
namespace {

constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};

// Removes the part of v along world up, so (3, 5, 4) becomes (3, 0, 4). The length isn't
// normalized.
glm::vec3 Horizontal(const glm::vec3& v) {
    return v - glm::dot(v, kWorldUp) * kWorldUp;
}

} // namespace

// Returns false and leaves out untouched when no facing is defined: forward is near zero, not
// finite, or parallel to up.
bool Facing::LookRotation(const glm::vec3& forward, const glm::vec3& up, glm::quat& out) {
    const float length = glm::length(forward);
    if (!std::isfinite(length) || length < 1e-6f)
        return false;
    const glm::vec3 f = forward / length;
    const glm::vec3 side = glm::cross(up, f);
    if (glm::length(side) < 1e-6f)
        return false;
    out = glm::quatLookAtLH(f, up);
    return true;
}

glm::quat Facing::RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    // q and -q are the same rotation, hence the absolute value; the cap at 1 keeps rounding from
    // giving acos an invalid input.
    const float cosHalf = std::min(std::abs(glm::dot(from, to)), 1.0f);
    const float angle = glm::degrees(2.0f * std::acos(cosHalf));
    if (angle <= maxDegrees || angle < 1e-4f)
        return to;
    // For rotations 90 degrees apart and a limit of 30, this goes a third of the way.
    return glm::slerp(from, to, maxDegrees / angle);
}

void ForceBasedCharacterController::Link::Reflect(engine::TypeBuilder<Link>& t) {
    t.Field("Controller", &Link::Controller);
}

void ForceBasedCharacterController::SetMoveDirection(const glm::vec3& moveVector) {
    // The length counts: it is multiplied by speed in the fixed step, and the value holds until
    // the next call.
    targetXZVelocity = Horizontal(moveVector);
}

bool ForceBasedCharacterController::OnGround() const {
    const engine::PhysicsWorld* world = engine::PhysicsWorld::Find(scene());
    if (!world)
        return false;
    const engine::Transform& t = transform();
    engine::RaycastHit hit;
    // The sphere's lowest point sweeps from 0.1 above the character's position to 0.1 below it,
    // along the character's own up axis.
    return world->SphereCast(t.position() + t.up() * 0.3f, 0.2f, -t.up(), hit, 0.2f,
                             engine::LayerMask::kDefaultRaycastLayers,
                             engine::QueryTriggerInteraction::UseGlobal, rb.Get());
}

void ForceBasedCharacterController::SetRotation(const glm::quat& rotation) {
    engine::Rigidbody* body = rb.Get();
    glm::quat facing;
    // Only the heading is kept; a rotation that looks straight up or down changes nothing.
    if (body && Facing::LookRotation(Horizontal(rotation * glm::vec3(0, 0, 1)), kWorldUp, facing))
        body->SetRotation(facing);
}

void ForceBasedCharacterController::PlaceAt(const glm::vec3& position, const glm::quat& rotation) {
    engine::Rigidbody* body = rb.Get();
    engine::ParentConstraint* follow = constraint.Get();
    if (body && follow && follow->sourceCount() > 0) {
        // The constraint keeps the character at a fixed offset from the body: undo it.
        engine::Transform& bodyTransform = body->transform();
        const glm::quat bodyRotation = rotation * glm::inverse(follow->GetRotationOffset(0));
        // The rotation must be set first, because TransformPoint below uses it to turn the local
        // offset into world space.
        bodyTransform.SetRotation(bodyRotation);
        const glm::vec3 offset =
            bodyTransform.TransformPoint(follow->GetTranslationOffset(0)) - bodyTransform.position();
        bodyTransform.SetPosition(position - offset);
        body->SetVelocity(glm::vec3(0.0f));
        body->SetAngularVelocity(glm::vec3(0.0f));
    }
    transform().SetPositionAndRotation(position, rotation);
}

void ForceBasedCharacterController::OnCreate() {
    engine::Rigidbody* body = rb.Get();
    if (!body) {
        engine::Log::Error("'" + gameObject().name() +
                           "': ForceBasedCharacterController has no body; it moves nothing");
        return;
    }
    engine::GameObject& bodyObject = body->gameObject();
    // The character follows the body, so a body left beneath it in the hierarchy would be moved by
    // its own follower.
    bodyObject.transform().SetParent(transform().parent(), true);
    bodyObject.AddComponent<Link>().Controller = this;
    bodyObject.SetName(gameObject().name() + "_" + bodyObject.name());
    auto& made = gameObject().AddComponent<engine::ParentConstraint>();
    // The character keeps the placement it had relative to the body when it was authored.
    made.AddSource(body->transform(), 1.0f, true);
    made.SetConstraintActive(false);
    constraint = made;
}

void ForceBasedCharacterController::SetBodyActive(bool active) {
    if (engine::ParentConstraint* c = constraint.Get())
        c->SetConstraintActive(active);
    engine::Rigidbody* body = rb.Get();
    // Without the constraint, setup hasn't completed, so the body is left as it is.
    if (!body || !constraint)
        return;
    if (auto* collider = body->gameObject().GetComponent<engine::Collider>())
        collider->SetEnabled(active);
    body->SetIsKinematic(!active);
}

void ForceBasedCharacterController::OnEnable() {
    SetBodyActive(true);
}
void ForceBasedCharacterController::OnDisable() {
    SetBodyActive(false);
}

void ForceBasedCharacterController::OnFixedUpdate() {
    engine::Rigidbody* body = rb.Get();
    const float dt = time().fixedDeltaTime;
    if (!body || dt <= 0.0f)
        return;
    // Vertical speed is left out, so falling isn't braked.
    const glm::vec3 horizontal = Horizontal(body->velocity());
    const glm::vec3 desired = speed * targetXZVelocity;
    // With mass 1, multiplier 1 and a 0.02 s step, a gap of 2 gives a force of 100, which closes
    // it in one step. In the air no force is added.
    if (OnGround())
        body->AddForce((desired - horizontal) * currentAdaptiveForceMultiplier / dt,
                       engine::ForceMode::Force);
    const glm::vec3 gap = desired - horizontal;
    currentAdaptiveForceMultiplier =
        glm::dot(gap, gap) < 1e-10f
            ? 1.0f
            : std::clamp(dt * adaptiveForceIncreaseSpeed, 1.0f, std::max(1.0f, adaptiveForceMultiplierMax));
    glm::quat facing;
    // Below this length the last facing is kept. At 360 degrees per second, a 0.02 s step turns at
    // most 7.2 degrees.
    if (glm::length(targetXZVelocity) > 0.01f && Facing::LookRotation(targetXZVelocity, kWorldUp, facing))
        body->SetRotation(Facing::RotateTowards(body->rotation(), facing, dt * rotationSpeed));
    // Clears spin picked up from contacts, leaving turning to SetRotation.
    body->SetAngularVelocity(glm::vec3(0.0f));
}

void ForceBasedCharacterController::Reflect(engine::TypeBuilder<ForceBasedCharacterController>& t) {
    // The move direction, multiplier and constraint aren't registered, as they are set at run
    // time.
    t.Field("rb", &ForceBasedCharacterController::rb)
        .Field("speed", &ForceBasedCharacterController::speed)
        .Field("adaptiveForceMultiplierMax", &ForceBasedCharacterController::adaptiveForceMultiplierMax)
        .Field("adaptiveForceIncreaseSpeed", &ForceBasedCharacterController::adaptiveForceIncreaseSpeed)
        .Field("rotationSpeed", &ForceBasedCharacterController::rotationSpeed);
}

} // namespace Tessmark
