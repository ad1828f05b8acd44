// The physics world's rigid bodies: added, removed and kept in step with their components' settings.

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletWorld.h"
#include "engine/physics/detail/PhysicsWorldHelpers.h"

#include <algorithm>

namespace engine {

using detail::Allocate;
using detail::PoseOf;

// Makes a body with an empty compound shape, gathers the colliders that now belong to it, and only
// then applies the settings, which also puts it into Bullet's world.
void PhysicsWorld::Impl::AddBody(Rigidbody& rb) {
    const uint32_t index = Allocate(bodies, freeBodies);
    BodySlot& slot = bodies[index];
    slot.owner = &rb;
    // The false leaves out the compound's own bounding-box tree over its children.
    slot.compound = std::make_unique<btCompoundShape>(false);
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, slot.compound.get());
    slot.body = std::make_unique<btRigidBody>(info);
    slot.body->setUserIndex(static_cast<int>(index));
    slot.body->setUserIndex2(kBodyObject);
    slot.body->setWorldTransform(PoseOf(rb.transform()));
    // Without a motion state the constructor leaves both transforms at identity, so the
    // interpolation pose has to be brought along by hand.
    slot.body->setInterpolationWorldTransform(slot.body->getWorldTransform());
    slot.body->setActivationState(DISABLE_DEACTIVATION);
    // Both poses start out equal, so blending between them gives the starting pose for any factor.
    slot.currentPosition = slot.previousPosition = rb.transform().position();
    slot.currentRotation = slot.previousRotation = rb.transform().rotation();
    slot.syncedVersion = rb.transform().version();
    // Must be set before the loop below: BodyAbove recognises a body by its handle, and without
    // one no collider would find this body.
    PhysicsWorldAccess::HandleOf(rb) = PhysicsHandle{handles.Make(index, slot.generation)};

    // The colliders below that had no nearer body (or one further up) become part of this one.
    for (uint32_t i = 0; i < colliders.size(); ++i) {
        const ColliderSlot& c = colliders[i];
        if (!c.owner || c.body == index || !c.owner->transform().IsChildOf(rb.transform()) ||
            BodyAbove(c.owner->gameObject()) != index)
            continue;
        // Kept first because c refers to the live slot, which MoveToBody changes. The body that
        // lost the collider then needs its shape, inertia and friction worked out again.
        const uint32_t previous = c.body;
        MoveToBody(i, index);
        if (previous != kNone)
            ApplyBodySettings(bodies[previous]);
    }
    // Done after the loop, so the mass and shape are worked out once with all gathered colliders.
    ApplyBodySettings(slot);
    // A joint waiting for this body links at the next step.
    for (uint32_t i = 0; i < joints.size(); ++i)
        if (joints[i].owner && !joints[i].constraint &&
            std::find(unlinkedJoints.begin(), unlinkedJoints.end(), i) == unlinkedJoints.end())
            unlinkedJoints.push_back(i);
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody& rb) {
    BodySlot* found = Body(PhysicsWorldAccess::HandleOf(rb));
    // Emptied whether or not a slot was found, so a second removal does nothing.
    PhysicsWorldAccess::HandleOf(rb) = {};
    if (!found)
        return;
    BodySlot& slot = *found;
    const auto index = static_cast<uint32_t>(&slot - bodies.data());
    // Constraints refer to their bodies, so they go before the body does. The joint slots keep
    // their owners, and AddBody can queue them to link again.
    for (uint32_t j = 0; j < joints.size(); ++j)
        if (joints[j].owner && joints[j].constraint && (joints[j].bodyA == index || joints[j].bodyB == index))
            Unlink(joints[j], j);
    world->removeRigidBody(slot.body.get());
    // Its colliders pass to the next body up, or stand on their own.
    for (uint32_t i = 0; i < colliders.size(); ++i) {
        const ColliderSlot& c = colliders[i];
        if (!c.owner || c.body != index)
            continue;
        // The leaving body's handle is already empty, so the search passes over it and finds the
        // next one up, or kNone.
        const uint32_t next = BodyAbove(c.owner->gameObject());
        MoveToBody(i, next);
        if (next != kNone)
            ApplyBodySettings(bodies[next]);
    }
    slot.body.reset();
    slot.compound.reset();
    slot.owner = nullptr;
    // Makes old handles stale before the index can be used again: a copy holding generation 7 no
    // longer matches a slot at 8.
    ++slot.generation;
    freeBodies.push_back(index);
}

// Can be called again after any change of settings or colliders. The body leaves Bullet's world
// and is added back at the end, because Bullet sorts bodies into static and moving ones when they
// are added, and because its pairs are then filtered afresh.
void PhysicsWorld::Impl::ApplyBodySettings(BodySlot& slot) {
    Rigidbody& rb = *slot.owner;
    btRigidBody& body = *slot.body;
    if (body.isInWorld())
        world->removeRigidBody(&body);
    const bool kinematic = rb.isKinematic();
    // Both bits are cleared because Bullet marks a body of zero mass as static, which would
    // otherwise remain when a kinematic body becomes dynamic.
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    // A body of one collider at its origin carries that shape itself: a compound would cost a child
    // algorithm (and its allocation) for every pair the body meets.
    btCompoundShape& compound = *slot.compound;
    // A bare shape has no child transform, so this works only without offset or rotation; a box
    // raised by 0.5 keeps the compound.
    const bool sole = compound.getNumChildShapes() == 1 &&
                      compound.getChildTransform(0).getOrigin().fuzzyZero() &&
                      compound.getChildTransform(0).getBasis() == btMatrix3x3::getIdentity();
    body.setCollisionShape(sole ? compound.getChildShape(0) : static_cast<btCollisionShape*>(&compound));
    // Needs the collision shape chosen above, from which it computes the inertia.
    ApplyShapeProperties(slot);
    // Without the flag, addRigidBody would give a dynamic body the world's gravity again and undo
    // the zero set below.
    if (rb.useGravity())
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(rb.useGravity() && !kinematic ? world->getGravity() : btVector3(0, 0, 0));
    // Drag as a per-step velocity factor 1 / (1 + drag dt), turned into Bullet's per-second damping.
    const float dt = std::max(scene.time().fixedDeltaTime, 1e-4f);
    auto damping = [dt](float drag) {
        // With drag 1 and dt 0.02 the step factor is 1 / 1.02 = 0.980; to the power of 50 that is
        // 0.372, so the damping is 0.628. Bullet raises 1 - 0.628 to the power of dt and is back
        // at 0.980 per step.
        return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f);
    };
    body.setDamping(damping(rb.drag()), damping(rb.angularDrag()));
    const RigidbodyConstraints frozen = rb.constraints();
    // A factor of 0 stops motion on that axis: FreezePositionY alone gives (1, 0, 1).
    auto axis = [frozen](RigidbodyConstraints flag) { return HasFlag(frozen, flag) ? 0.0f : 1.0f; };
    body.setLinearFactor(btVector3(axis(RigidbodyConstraints::FreezePositionX),
                                   axis(RigidbodyConstraints::FreezePositionY),
                                   axis(RigidbodyConstraints::FreezePositionZ)));
    body.setAngularFactor(btVector3(axis(RigidbodyConstraints::FreezeRotationX),
                                    axis(RigidbodyConstraints::FreezeRotationY),
                                    axis(RigidbodyConstraints::FreezeRotationZ)));
    // A Bullet body has one friction and one restitution, so the first collider in slot order that
    // is part of its shape decides for all. These defaults hold when there is none.
    float friction = 0.6f, bounciness = 0.0f;
    for (const ColliderSlot& c : colliders)
        if (c.owner && c.inBodyShape && c.body == static_cast<uint32_t>(&slot - bodies.data())) {
            friction = c.owner->friction();
            bounciness = c.owner->bounciness();
            break;
        }
    body.setFriction(friction);
    body.setRestitution(bounciness);
    body.setActivationState(DISABLE_DEACTIVATION);
    world->addRigidBody(&body);
}

void PhysicsWorld::Impl::ApplyShapeProperties(BodySlot& slot) {
    const Rigidbody& rb = *slot.owner;
    btRigidBody& body = *slot.body;
    const btCompoundShape& compound = *slot.compound;
    const bool kinematic = rb.isKinematic();
    // Bullet reads zero mass as immovable, so contacts never push a kinematic body.
    const float mass = kinematic ? 0.0f : rb.mass();
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        if (compound.getNumChildShapes() > 0)
            body.getCollisionShape()->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(mass, mass, mass) * 0.1f; // a point-like body: a small sphere's inertia
    }
    body.setMassProps(mass, inertia);
    // The world-space tensor depends on the rotation and is not refreshed by setMassProps.
    body.updateInertiaTensor();
    if (rb.collisionDetectionMode() != CollisionDetectionMode::Discrete && compound.getNumChildShapes() > 0) {
        btVector3 low, high;
        compound.getAabb(btTransform::getIdentity(), low, high);
        const btVector3 extent = (high - low) * 0.5f;
        // Half extents of (1, 0.5, 0.05) give 0.05: the sweep starts once a step moves the body
        // further than that, with a sphere of radius 0.04. The floor of 0.01 keeps a flat shape
        // from reaching 0, which would switch the sweep off.
        const float smallest = std::max(std::min({extent.x(), extent.y(), extent.z()}), 0.01f);
        body.setCcdMotionThreshold(smallest);
        body.setCcdSweptSphereRadius(smallest * 0.8f);
    } else {
        body.setCcdMotionThreshold(0.0f);
    }
}

} // namespace engine
