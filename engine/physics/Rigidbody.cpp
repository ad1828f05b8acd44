/*
 * Carries a component's physics settings and requests over to its Bullet body. Setters store their
 * value in a field and finish in PushSettings, which repairs bad numbers and applies the fields if
 * the body is in a world. Velocity, pose and force methods keep nothing in the component: they
 * find the slot through m_handle and work on the Bullet body itself. OnEnable and OnDisable
 * bracket the time in which that lookup can succeed.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/detail/BulletWorld.h"

#include <cmath>

namespace engine {
namespace {

// Looked up afresh in each method because slots live in a vector, whose growth would leave a
// stored pointer dangling. Null means no valid handle, no world for the scene or no such slot, so
// callers must check it.
PhysicsWorld::Impl::BodySlot* SlotOf(const Component& component, PhysicsHandle handle) {
    if (!handle.valid())
        return nullptr;
    PhysicsWorld* world = PhysicsWorld::Find(component.scene());
    return world ? world->impl().Body(handle) : nullptr;
}

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

void Rigidbody::SetMass(float mass) {
    m_Mass = mass;
    PushSettings();
}
void Rigidbody::SetDrag(float drag) {
    m_Drag = drag;
    PushSettings();
}
void Rigidbody::SetAngularDrag(float angularDrag) {
    m_AngularDrag = angularDrag;
    PushSettings();
}
void Rigidbody::SetUseGravity(bool use) {
    m_UseGravity = use;
    PushSettings();
}
void Rigidbody::SetIsKinematic(bool kinematic) {
    // An unchanged value stops here, so calling this every frame does not re-enter the body each
    // time.
    if (m_IsKinematic == kinematic)
        return;
    m_IsKinematic = kinematic;
    PushSettings();
}
void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    if (m_CollisionDetection == mode)
        return;
    m_CollisionDetection = mode;
    PushSettings();
}
void Rigidbody::SetIsKinematic(bool kinematic, CollisionDetectionMode mode) {
    if (m_IsKinematic == kinematic && m_CollisionDetection == mode)
        return;
    m_IsKinematic = kinematic;
    m_CollisionDetection = mode;
    PushSettings();
}
void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    m_Constraints = static_cast<uint8_t>(constraints);
    PushSettings();
}

void Rigidbody::PushSettings() {
    // Written as a negation so that NaN, which fails every comparison, is replaced along with
    // zero, negative and infinite masses.
    if (!(std::isfinite(m_Mass) && m_Mass > 0.0f)) {
        if (!m_reportedBadMass)
            Log::Error("'" + gameObject().name() + "': Rigidbody mass must be positive; using 1");
        m_reportedBadMass = true;
        m_Mass = 1.0f;
    }
    auto badDrag = [](float d) { return !std::isfinite(d) || d < 0.0f; };
    if (badDrag(m_Drag) || badDrag(m_AngularDrag)) {
        if (!m_reportedBadDrag)
            Log::Error("'" + gameObject().name() + "': Rigidbody drag must not be negative; using 0");
        m_reportedBadDrag = true;
        // Each drag is judged separately: -1 with an angular drag of 0.05 becomes 0 and 0.05.
        m_Drag = badDrag(m_Drag) ? 0.0f : m_Drag;
        m_AngularDrag = badDrag(m_AngularDrag) ? 0.0f : m_AngularDrag;
    }
    // Without a slot the repaired values simply wait in the fields.
    if (auto* slot = SlotOf(*this, m_handle))
        PhysicsWorld::Find(scene())->impl().ApplyBodySettings(*slot);
}

glm::vec3 Rigidbody::velocity() const {
    auto* slot = SlotOf(*this, m_handle);
    return slot ? ToGlm(slot->body->getLinearVelocity()) : glm::vec3(0.0f);
}

// Not remembered while out of the world: a velocity set before enabling is dropped, as is a
// non-finite one.
void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    if (auto* slot = SlotOf(*this, m_handle); slot && Finite(velocity))
        slot->body->setLinearVelocity(ToBt(velocity));
}

glm::vec3 Rigidbody::angularVelocity() const {
    auto* slot = SlotOf(*this, m_handle);
    return slot ? ToGlm(slot->body->getAngularVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(const glm::vec3& angularVelocity) {
    if (auto* slot = SlotOf(*this, m_handle); slot && Finite(angularVelocity))
        slot->body->setAngularVelocity(ToBt(angularVelocity));
}

glm::vec3 Rigidbody::position() const {
    auto* slot = SlotOf(*this, m_handle);
    return slot ? ToGlm(slot->body->getWorldTransform().getOrigin()) : transform().position();
}

glm::quat Rigidbody::rotation() const {
    auto* slot = SlotOf(*this, m_handle);
    return slot ? glm::normalize(ToGlm(slot->body->getWorldTransform().getRotation()))
                : transform().rotation();
}

void Rigidbody::SetRotation(const glm::quat& rotation) {
    auto* slot = SlotOf(*this, m_handle);
    const glm::quat q = glm::normalize(rotation);
    // Unit components cannot overflow when added, and one NaN spoils the sum, so a single test
    // covers all four.
    if (!slot || !std::isfinite(q.w + q.x + q.y + q.z))
        return;
    // Starting from the current pose keeps the body's origin; only the rotation changes.
    btTransform pose = slot->body->getWorldTransform();
    pose.setRotation(ToBt(q));
    slot->body->setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the gap between its interpolation and world
    // transforms, so that gap is left for kinematic bodies and closed for the others.
    if (!m_IsKinematic)
        slot->body->setInterpolationWorldTransform(pose);
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    auto* slot = SlotOf(*this, m_handle);
    if (!slot || m_IsKinematic || !Finite(force))
        return;
    btRigidBody& body = *slot->body;
    // Forces accumulate until the step, while impulses change velocity at once. Multiplying by
    // mass cancels Bullet's division: with mass 2, a VelocityChange of 5 becomes an impulse of 10.
    switch (mode) {
    case ForceMode::Force:
        body.applyCentralForce(ToBt(force));
        break;
    case ForceMode::Acceleration:
        body.applyCentralForce(ToBt(force * m_Mass));
        break;
    case ForceMode::Impulse:
        body.applyCentralImpulse(ToBt(force));
        break;
    case ForceMode::VelocityChange:
        body.applyCentralImpulse(ToBt(force * m_Mass));
        break;
    }
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode) {
    auto* slot = SlotOf(*this, m_handle);
    if (!slot || m_IsKinematic || !Finite(force) || !Finite(position))
        return;
    btRigidBody& body = *slot->body;
    // Bullet wants an offset from the centre of mass, not a world point. A point one unit above
    // the centre pushed by (3, 0, 0) gives a torque of (0, 0, -3).
    const btVector3 arm = ToBt(position) - body.getCenterOfMassPosition();
    const bool byMass = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
    const btVector3 f = ToBt(byMass ? force * m_Mass : force);
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        body.applyForce(f, arm);
    else
        body.applyImpulse(f, arm);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    auto* slot = SlotOf(*this, m_handle);
    if (!slot || m_IsKinematic || !Finite(torque))
        return;
    btRigidBody& body = *slot->body;
    const bool byInertia = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
    // Inverting the world inverse inertia gives the inertia itself, the angular counterpart of
    // mass: with 4 about an axis, a requested 0.5 becomes a torque of 2.
    const btVector3 t = byInertia ? body.getInvInertiaTensorWorld().inverse() * ToBt(torque) : ToBt(torque);
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        body.applyTorque(t);
    else
        body.applyTorqueImpulse(t);
}

void Rigidbody::OnEnable() {
    // Must precede AddBody, since fields filled through Reflect bypass the setters and may hold
    // values not yet repaired.
    PushSettings();
    PhysicsWorld::Of(scene()).impl().AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Find(scene()))
        world->impl().RemoveBody(*this);
    // Cleared even when the world is already gone, so isInWorld turns false and later calls take
    // their no-slot paths.
    m_handle = {};
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    // The strings are separate from the member names: "m_Interpolate" binds m_Interpolation. The
    // handle and the reported flags are runtime state and stay unregistered.
    t.Field("m_Mass", &Rigidbody::m_Mass)
        .Field("m_Drag", &Rigidbody::m_Drag)
        .Field("m_AngularDrag", &Rigidbody::m_AngularDrag)
        .Field("m_UseGravity", &Rigidbody::m_UseGravity)
        .Field("m_IsKinematic", &Rigidbody::m_IsKinematic)
        .Field("m_Interpolate", &Rigidbody::m_Interpolation)
        .Field("m_CollisionDetection", &Rigidbody::m_CollisionDetection)
        .Field("m_Constraints", &Rigidbody::m_Constraints);
}

} // namespace engine
