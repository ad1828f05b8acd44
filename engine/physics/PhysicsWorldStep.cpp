// The physics world's fixed step: transforms pushed in, one Bullet step, poses written back and
// interpolated between steps.

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletWorld.h"
#include "engine/physics/detail/PhysicsWorldHelpers.h"

namespace engine {

using detail::PoseOf;

namespace {

// Runs one fixed step: transforms changed from outside go into Bullet, the world advances, and the
// new body poses are written back before contacts are handed out. Each slot remembers the
// transform version it last synced, and a differing version means someone else moved the object.
// Writes made here record the new version, so they are not read back as moves. Between steps,
// Interpolate puts a smoothed pose on the transforms without touching the Bullet bodies.
void WritePose(Transform& t, const glm::vec3& position, const glm::quat& rotation) {
    if (!t.parent()) {
        // Without a parent the local pose is the world pose, so both parts are set in one call.
        t.SetLocalPose(position, rotation, t.localScale());
        return;
    }
    t.SetPosition(position);
    t.SetRotation(rotation);
}

} // namespace

void PhysicsWorld::Impl::Step(float dt) {
    if (dt <= 0.0f)
        return;
    // The comparison is exact, so a caller with a varying dt has all bodies' settings applied
    // again at every change.
    if (dt != lastStep) {
        lastStep = dt;
        for (auto& slot : bodies)
            if (slot.owner)
                ApplyBodySettings(slot);
    }
    LinkPendingJoints();
    PushTransforms();
    // With zero substeps Bullet advances once by exactly dt, without its own time accumulator.
    world->stepSimulation(dt, 0, dt);
    PullTransforms();
    GatherContacts();
    DiffContacts();
    // Runs last and outside Bullet's step, so callbacks see the new poses and may add or remove
    // colliders.
    Dispatch();
}

void PhysicsWorld::Impl::PushTransforms() {
    for (auto& slot : bodies) {
        if (!slot.owner)
            continue;
        const Transform& t = slot.owner->transform();
        if (t.version() == slot.syncedVersion)
            continue;
        slot.syncedVersion = t.version();
        const btTransform pose = PoseOf(t);
        slot.body->setWorldTransform(pose);
        // Setting both poses alike keeps Interpolate from sweeping across a teleport: after a jump
        // from 0 to 100 both are 100.
        slot.previousPosition = slot.currentPosition = t.position();
        slot.previousRotation = slot.currentRotation = t.rotation();
        // A kinematic body's velocity comes from how far it moved; a teleported dynamic one keeps its own.
        if (!slot.owner->isKinematic())
            slot.body->setInterpolationWorldTransform(pose);
        world->updateSingleAabb(slot.body.get());
    }
    for (auto& slot : colliders) {
        // Shapes on the body's own object are skipped, since they move with the body.
        if (!slot.owner || !(slot.object || slot.onChildObject))
            continue;
        const Transform& t = slot.owner->transform();
        if (t.version() == slot.syncedVersion)
            continue;
        slot.syncedVersion = t.version();
        if (slot.onChildObject) {
            FollowChildCollider(slot);
            continue;
        }
        slot.object->setWorldTransform(ColliderWorldTransform(*slot.owner));
        world->updateSingleAabb(slot.object.get());
    }
}

void PhysicsWorld::Impl::PullTransforms() {
    for (auto& slot : bodies) {
        // A kinematic body is driven by its transform, so nothing is read back.
        if (!slot.owner || slot.owner->isKinematic())
            continue;
        const btTransform& pose = slot.body->getWorldTransform();
        // The old current pose must be saved before it is overwritten; Interpolate blends between
        // the two.
        slot.previousPosition = slot.currentPosition;
        slot.previousRotation = slot.currentRotation;
        slot.currentPosition = ToGlm(pose.getOrigin());
        slot.currentRotation = glm::normalize(ToGlm(pose.getRotation()));
        Transform& t = slot.owner->transform();
        WritePose(t, slot.currentPosition, slot.currentRotation);
        // Read after the write, so PushTransforms does not take this pose for an outside move.
        slot.syncedVersion = t.version();
    }
    // Triggers and solid colliders of a body's object that live on their own follow it at once.
    for (auto& slot : colliders) {
        if (!slot.owner || !slot.object || slot.body == kNone)
            continue;
        const Transform& t = slot.owner->transform();
        if (t.version() == slot.syncedVersion)
            continue;
        slot.syncedVersion = t.version();
        slot.object->setWorldTransform(ColliderWorldTransform(*slot.owner));
        world->updateSingleAabb(slot.object.get());
    }
}

void PhysicsWorld::Impl::Interpolate(float alpha) {
    for (auto& slot : bodies) {
        if (!slot.owner || slot.owner->isKinematic())
            continue;
        const RigidbodyInterpolation mode = slot.owner->interpolation();
        if (mode == RigidbodyInterpolation::None)
            continue;
        glm::vec3 position;
        glm::quat rotation;
        if (mode == RigidbodyInterpolation::Interpolate) {
            // Shows the past step: alpha 0 is the previous pose, 1 the current one, and from 0 to
            // 1 an alpha of 0.25 gives 0.25.
            position = glm::mix(slot.previousPosition, slot.currentPosition, alpha);
            rotation = glm::slerp(slot.previousRotation, slot.currentRotation, alpha);
        } else {
            // Looks ahead instead: velocity 3, a step of 0.02 and alpha 0.5 put the body 0.03
            // further on. The rotation is not carried forward.
            position = slot.currentPosition + ToGlm(slot.body->getLinearVelocity()) * (alpha * lastStep);
            rotation = slot.currentRotation;
        }
        Transform& t = slot.owner->transform();
        WritePose(t, position, rotation);
        // Without this the next PushTransforms would push the smoothed pose into Bullet as a
        // teleport.
        slot.syncedVersion = t.version();
    }
}

} // namespace engine
