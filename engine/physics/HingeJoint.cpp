/*
 * Holds a hinge's settings and passes changes on to the scene's physics world, which owns the
 * Bullet constraint behind m_handle. A setter stores its value first; then limit changes are
 * applied to the existing joint slot, while the other changes ask the world to link the joint
 * again. OnEnable enters the joint in the world and OnDisable takes it out.
 */
#include "engine/physics/HingeJoint.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletWorld.h"

namespace engine {
namespace {

// Looks the world up without making one, so setting a property on a joint in a scene without
// physics only stores the value.
PhysicsWorld::Impl* ImplOf(const Component& component) {
    PhysicsWorld* world = PhysicsWorld::Find(component.scene());
    return world ? &world->impl() : nullptr;
}

} // namespace

void JointLimits::Reflect(TypeBuilder<JointLimits>& t) {
    t.Field("min", &JointLimits::min)
        .Field("max", &JointLimits::max)
        .Field("bounciness", &JointLimits::bounciness)
        .Field("bounceMinVelocity", &JointLimits::bounceMinVelocity)
        .Field("contactDistance", &JointLimits::contactDistance);
}

void HingeJoint::SetConnectedBody(Rigidbody* body) {
    m_ConnectedBody = body;
    Relink();
}

void HingeJoint::SetAnchor(const glm::vec3& anchor) {
    m_Anchor = anchor;
    Relink();
}

void HingeJoint::SetConnectedAnchor(const glm::vec3& anchor) {
    m_ConnectedAnchor = anchor;
    m_AutoConfigureConnectedAnchor = false;
    Relink();
}

void HingeJoint::Connect(Rigidbody* body, const glm::vec3& connectedAnchor, const JointLimits& limits) {
    // The anchors are compared exactly, so the smallest difference re-links. Automatic mode must
    // be off too, because a link made with it used a computed anchor.
    const bool sameLink = m_ConnectedBody.Get() == body && m_ConnectedAnchor == connectedAnchor &&
                          !m_AutoConfigureConnectedAnchor;
    if (sameLink) {
        SetLimits(limits);
        return;
    }
    // The fields are written directly because going through the setters would re-link after each
    // one.
    m_ConnectedBody = body;
    m_ConnectedAnchor = connectedAnchor;
    m_Limits = limits;
    m_AutoConfigureConnectedAnchor = false;
    Relink();
}

void HingeJoint::SetAutoConfigureConnectedAnchor(bool automatic) {
    m_AutoConfigureConnectedAnchor = automatic;
    Relink();
}

void HingeJoint::SetAxis(const glm::vec3& axis) {
    m_Axis = axis;
    Relink();
}

void HingeJoint::SetLimits(const JointLimits& limits) {
    m_Limits = limits;
    if (auto* impl = ImplOf(*this))
        if (auto* slot = impl->Joint(m_handle))
            impl->ApplyJointLimits(*slot);
}

void HingeJoint::SetUseLimits(bool use) {
    m_UseLimits = use;
    if (auto* impl = ImplOf(*this))
        if (auto* slot = impl->Joint(m_handle))
            impl->ApplyJointLimits(*slot);
}

void HingeJoint::SetSolverIterations(int iterations) {
    // Negative counts are stored as 0, so -3 reads back as 0.
    m_SolverIterations = iterations > 0 ? iterations : 0;
    Relink();
}

float HingeJoint::angle() const {
    // Without a world or a slot the result is also 0, so the number alone does not show whether
    // the joint is linked.
    auto* impl = ImplOf(*this);
    auto* slot = impl ? impl->Joint(m_handle) : nullptr;
    return slot ? impl->JointAngle(*slot) : 0.0f;
}

void HingeJoint::Relink() {
    if (auto* impl = ImplOf(*this))
        impl->RelinkJoint(*this);
}

void HingeJoint::ReportOnce(const std::string& problem) {
    // The flag belongs to the joint and not to the message: once it is set, a different problem is
    // not logged either.
    if (!m_reported)
        Log::Error("'" + gameObject().name() + "': " + problem);
    m_reported = true;
}

void HingeJoint::OnEnable() {
    PhysicsWorld::Of(scene()).impl().AddJoint(*this);
}

void HingeJoint::OnDisable() {
    if (auto* impl = ImplOf(*this))
        impl->RemoveJoint(*this);
    // Emptied even when the world has already gone, so isLinked turns false either way.
    m_handle = {};
}

void HingeJoint::Reflect(TypeBuilder<HingeJoint>& t) {
    t.Field("m_ConnectedBody", &HingeJoint::m_ConnectedBody)
        .Field("m_Anchor", &HingeJoint::m_Anchor)
        .Field("m_ConnectedAnchor", &HingeJoint::m_ConnectedAnchor)
        .Field("m_AutoConfigureConnectedAnchor", &HingeJoint::m_AutoConfigureConnectedAnchor)
        .Field("m_Axis", &HingeJoint::m_Axis)
        .Field("m_Limits", &HingeJoint::m_Limits)
        .Field("m_UseLimits", &HingeJoint::m_UseLimits)
        .Field("m_SolverIterations", &HingeJoint::m_SolverIterations);
}

} // namespace engine
