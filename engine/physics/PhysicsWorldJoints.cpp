// The physics world's hinge joints: linked to their bodies when both are in the world.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletWorld.h"
#include "engine/physics/detail/PhysicsWorldHelpers.h"

#include <algorithm>
#include <cmath>

namespace engine {

using detail::Allocate;
using detail::SafeScale;

// Keeps a slot for each added hinge joint and builds its Bullet constraint once the bodies are
// there. Link does the building; when it fails, the slot's index waits in `unlinkedJoints`, and
// LinkPendingJoints tries again at the start of each step. RelinkJoint rebuilds a constraint from
// the joint's present settings, while Unlink drops it and queues the joint. A constraint is taken
// out of the world before it is destroyed, as Bullet holds only a pointer to it.
void PhysicsWorld::Impl::AddJoint(HingeJoint& joint) {
    const uint32_t index = Allocate(joints, freeJoints);
    JointSlot& slot = joints[index];
    slot.owner = &joint;
    PhysicsWorldAccess::HandleOf(joint) = PhysicsHandle{handles.Make(index, slot.generation)};
    // Bodies of the same batch may not have joined yet; the joint links at the next step at the latest.
    if (!Link(slot))
        unlinkedJoints.push_back(index);
}

void PhysicsWorld::Impl::RemoveJoint(HingeJoint& joint) {
    JointSlot* found = Joint(PhysicsWorldAccess::HandleOf(joint));
    PhysicsWorldAccess::HandleOf(joint) = {};
    if (!found)
        return;
    const auto index = static_cast<uint32_t>(found - joints.data());
    if (found->constraint)
        world->removeConstraint(found->constraint.get());
    found->constraint.reset();
    found->owner = nullptr;
    ++found->generation;
    // Erased from the waiting list too, so a joint that later reuses this slot does not find an
    // old entry there.
    std::erase(unlinkedJoints, index);
    freeJoints.push_back(index);
}

void PhysicsWorld::Impl::RelinkJoint(HingeJoint& joint) {
    JointSlot* found = Joint(PhysicsWorldAccess::HandleOf(joint));
    if (!found)
        return;
    const auto index = static_cast<uint32_t>(found - joints.data());
    if (found->constraint) {
        world->removeConstraint(found->constraint.get());
        found->constraint.reset();
        found->bodyA = found->bodyB = kNone;
    }
    // Keeps the list in step with the result: a linked joint is not in it, a waiting one is in it
    // once.
    if (Link(*found))
        std::erase(unlinkedJoints, index);
    else if (std::find(unlinkedJoints.begin(), unlinkedJoints.end(), index) == unlinkedJoints.end())
        unlinkedJoints.push_back(index);
}

// The slot must have a constraint, which is passed to Bullet unchecked. The owner stays, so the
// joint can link again at a later step.
void PhysicsWorld::Impl::Unlink(JointSlot& slot, uint32_t index) {
    world->removeConstraint(slot.constraint.get());
    slot.constraint.reset();
    slot.bodyA = slot.bodyB = kNone;
    if (std::find(unlinkedJoints.begin(), unlinkedJoints.end(), index) == unlinkedJoints.end())
        unlinkedJoints.push_back(index);
}

void PhysicsWorld::Impl::LinkPendingJoints() {
    for (size_t i = 0; i < unlinkedJoints.size();) {
        const uint32_t index = unlinkedJoints[i];
        JointSlot& slot = joints[index];
        // Entries without an owner or already linked just leave the list. The index moves on only
        // when an entry stays, because erasing pulls the next one into its place.
        if (!slot.owner || slot.constraint || Link(slot, true))
            unlinkedJoints.erase(unlinkedJoints.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

// With atStep false a missing body only means waiting, so the call fails quietly. With atStep true
// a missing own body is reported and the joint keeps waiting, while a missing connected body is
// replaced by the world.
bool PhysicsWorld::Impl::Link(JointSlot& slot, bool atStep) {
    HingeJoint& joint = *slot.owner;
    const Rigidbody* cached = slot.ownBody.Get();
    // The remembered Rigidbody is reused only while it sits on the joint's object and its handle
    // still finds a body; otherwise the object is searched again.
    const bool cachedHolds = cached && &cached->gameObject() == &joint.gameObject() && Body(cached->handle());
    const uint32_t own = cachedHolds ? cached->handle().index : BodyOfObject(joint.gameObject());
    slot.ownBody = own != kNone ? bodies[own].owner : nullptr;
    if (own == kNone) {
        if (atStep)
            joint.ReportOnce("hinge joint has no Rigidbody on its object; it holds nothing");
        return false;
    }
    uint32_t other = kNone;
    if (Rigidbody* connected = joint.connectedBody()) {
        other = Body(connected->handle()) ? connected->handle().index : kNone;
        if (other == own) {
            joint.ReportOnce("hinge joint is connected to its own body; hinged to the world instead");
            other = kNone;
        } else if (other == kNone) {
            if (!atStep)
                return false;
            joint.ReportOnce("connected body '" + connected->gameObject().name() +
                             "' is not in the physics world; hinged to the world instead");
        }
    }
    BodySlot& a = bodies[own];
    const Transform& ta = a.owner->transform();
    glm::vec3 axis = joint.axis();
    // Adding the components tests all three at once, since one NaN or infinity makes the sum not
    // finite. The length test guards the normalize below against a division by zero.
    if (!std::isfinite(axis.x + axis.y + axis.z) || glm::length(axis) < 1e-6f) {
        joint.ReportOnce("hinge axis must not be zero; using (1, 0, 0)");
        axis = {1, 0, 0};
    }
    axis = glm::normalize(axis);
    // Bullet bodies carry no scale, so it goes into the pivot: anchor (0,1,0) at scale 2 becomes
    // (0,2,0).
    const glm::vec3 pivotA = joint.anchor() * SafeScale(ta);
    const glm::vec3 worldPivot = ta.TransformPoint(joint.anchor());
    const glm::vec3 worldAxis = ta.rotation() * axis;
    glm::vec3 pivotB, axisB;
    // Bullet's shared fixed body sits at the origin without rotation, so world coordinates serve
    // as its local ones.
    btRigidBody* bodyB = &btTypedConstraint::getFixedBody();
    if (other != kNone) {
        BodySlot& b = bodies[other];
        const Transform& tb = b.owner->transform();
        bodyB = b.body.get();
        // Turns the world pivot into the other body's frame, leaving scale in. With that body at
        // (4,0,0), not rotated, a pivot at (5,0,0) becomes (1,0,0).
        pivotB = joint.autoConfigureConnectedAnchor()
                     ? glm::inverse(tb.rotation()) * (worldPivot - tb.position())
                     : joint.connectedAnchor() * SafeScale(tb);
        axisB = glm::inverse(tb.rotation()) * worldAxis;
    } else {
        pivotB = joint.autoConfigureConnectedAnchor() ? worldPivot : joint.connectedAnchor();
        axisB = worldAxis;
    }
    // Dividing by scale undoes the multiplication used for a connected anchor set by hand, so the
    // stored value names the same point if the automatic mode is turned off.
    if (joint.autoConfigureConnectedAnchor())
        joint.m_ConnectedAnchor =
            other != kNone ? pivotB / SafeScale(bodies[other].owner->transform()) : pivotB;
    slot.constraint = std::make_unique<btHingeConstraint>(*a.body, *bodyB, ToBt(pivotA), ToBt(pivotB),
                                                          ToBt(axis), ToBt(axisB));
    // Zero or less leaves the solver's own iteration count in force.
    if (joint.solverIterations() > 0)
        slot.constraint->setOverrideNumSolverIterations(joint.solverIterations());
    slot.bodyA = own;
    slot.bodyB = other;
    ApplyJointLimits(slot);
    // The true stops the two linked bodies from colliding with each other.
    world->addConstraint(slot.constraint.get(), true);
    return true;
}

void PhysicsWorld::Impl::ApplyJointLimits(JointSlot& slot) {
    if (!slot.constraint)
        return;
    const HingeJoint& joint = *slot.owner;
    if (!joint.useLimits()) {
        slot.constraint->setLimit(1.0f, -1.0f); // lower above upper: a free hinge
        return;
    }
    float low = glm::radians(joint.limits().min), high = glm::radians(joint.limits().max);
    // A limit that is not finite locks the hinge at angle 0.
    if (!std::isfinite(low) || !std::isfinite(high))
        low = high = 0.0f;
    // The order matters, because Bullet takes a lower limit above the upper one as no limit at
    // all.
    if (low > high)
        std::swap(low, high);
    // Limits of -270 and 90 degrees become -pi and pi / 2.
    slot.constraint->setLimit(std::clamp(low, -SIMD_PI, SIMD_PI), std::clamp(high, -SIMD_PI, SIMD_PI));
}

// Gives degrees, like the joint's limits, and 0 while there is no constraint.
float PhysicsWorld::Impl::JointAngle(const JointSlot& slot) const {
    return slot.constraint ? glm::degrees(slot.constraint->getHingeAngle()) : 0.0f;
}

} // namespace engine
