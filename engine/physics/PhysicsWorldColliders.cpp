// The physics world's colliders: each one's Bullet object or compound child, its shape, and moves
// between bodies.

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletWorld.h"
#include "engine/physics/detail/PhysicsWorldHelpers.h"

#include <algorithm>
#include <cmath>

namespace engine {

using detail::Allocate;
using detail::PoseOf;
using detail::SafeScale;

// Gives each collider component a Bullet shape in a slot of `colliders` and decides where that
// shape lives. Solid shapes with a body above them become children of that body's compound;
// triggers, meshes and colliders without a body get a collision object of their own. AddCollider
// builds the shape and MoveToBody places it, also when ReassignCollider finds a new body. Code
// that changes a compound's children then has the body's settings applied again. The component's
// handle holds slot index and generation, and RemoveCollider raises the generation before the slot
// is reused.
btTransform PhysicsWorld::Impl::ColliderWorldTransform(const PhysicsCollider& collider) const {
    const Transform& t = collider.transform();
    const glm::quat rotation = t.rotation();
    // The centre is scaled first, then rotated. With position (5,0,0), scale 2, centre (0,1,0) and
    // a 90 degree turn about z, it becomes (0,2,0), then (-2,0,0), and ends at (3,0,0).
    const glm::vec3 position = t.position() + rotation * (collider.center() * SafeScale(t));
    return btTransform(ToBt(rotation), ToBt(position));
}

void PhysicsWorld::Impl::AddCollider(PhysicsCollider& collider) {
    const uint32_t index = Allocate(colliders, freeColliders);
    ColliderSlot& slot = colliders[index];
    slot.shape = BuildShape(collider, slot);
    // Without a shape the index goes straight back to the free list. No handle was made from it,
    // so the generation can stay as it is.
    if (!slot.shape) {
        freeColliders.push_back(index);
        return;
    }
    slot.owner = &collider;
    slot.shape->setUserIndex(static_cast<int>(index));
    slot.trigger = collider.isTrigger();
    PhysicsWorldAccess::HandleOf(collider) = PhysicsHandle{handles.Make(index, slot.generation)};
    // MoveToBody reads the slot's owner, shape and trigger flag, so they must be set before this
    // call.
    MoveToBody(index, BodyAbove(collider.gameObject()));
    if (slot.inBodyShape)
        ApplyBodySettings(bodies[slot.body]);
}

void PhysicsWorld::Impl::RemoveCollider(PhysicsCollider& collider) {
    ColliderSlot* found = ColliderOf(PhysicsWorldAccess::HandleOf(collider));
    PhysicsWorldAccess::HandleOf(collider) = {};
    if (!found)
        return;
    ColliderSlot& slot = *found;
    const auto index = static_cast<uint32_t>(&slot - colliders.data());
    if (slot.inBodyShape) {
        BodySlot& body = bodies[slot.body];
        body.compound->removeChildShape(slot.shape.get());
        slot.inBodyShape = false;
        ApplyBodySettings(body);
    } else {
        RemoveOwnObject(slot);
    }
    // Handing out the exits may add colliders, so the slot is looked up again afterwards.
    ForgetPairsOf(index);
    ColliderSlot& gone = colliders[index];
    // The owner must stay set until here, because ForgetPairsOf copies it into the exit events.
    gone.owner = nullptr;
    // The shape goes before its mesh: Bullet's triangle mesh shape points at the triangles without
    // owning them.
    gone.shape.reset();
    gone.mesh.reset();
    gone.body = kNone;
    gone.onChildObject = false;
    ++gone.generation;
    // Freed last, so a collider added from an exit callback cannot be given this slot while it is
    // still being cleared.
    freeColliders.push_back(index);
}

void PhysicsWorld::Impl::ReassignCollider(PhysicsCollider& collider) {
    ColliderSlot* slot = ColliderOf(PhysicsWorldAccess::HandleOf(collider));
    if (!slot)
        return;
    // The old body is noted now because MoveToBody overwrites it, and both bodies need their
    // settings applied after the change.
    const uint32_t previous = slot->body, next = BodyAbove(collider.gameObject());
    if (next == previous)
        return;
    MoveToBody(static_cast<uint32_t>(slot - colliders.data()), next);
    if (previous != kNone)
        ApplyBodySettings(bodies[previous]);
    if (next != kNone)
        ApplyBodySettings(bodies[next]);
}

void PhysicsWorld::Impl::MoveToBody(uint32_t index, uint32_t bodyIndex) {
    ColliderSlot& c = colliders[index];
    if (c.inBodyShape) {
        bodies[c.body].compound->removeChildShape(c.shape.get());
        c.inBodyShape = false;
    }
    c.body = bodyIndex;
    c.onChildObject = false;
    // Contact response is a flag of a whole Bullet object, so a trigger cannot share the compound
    // of a solid body. Bullet's triangle mesh shape is meant for objects that are not simulated,
    // so meshes stay out as well.
    if (bodyIndex != kNone && !c.trigger && !dynamic_cast<MeshCollider*>(c.owner)) {
        // The own object must go first, or the collider would be in the world twice.
        RemoveOwnObject(c);
        BodySlot& body = bodies[bodyIndex];
        c.offset = OffsetInBody(*c.owner, body);
        c.onChildObject = &c.owner->gameObject() != &body.owner->gameObject();
        c.syncedVersion = c.owner->transform().version();
        body.compound->addChildShape(c.offset, c.shape.get());
        c.inBodyShape = true;
    } else if (c.object) {
        ReAddOwnObject(c); // its flags follow whether it has a body
    } else {
        AddOwnObject(index);
    }
}

btTransform PhysicsWorld::Impl::OffsetInBody(const PhysicsCollider& collider, const BodySlot& body) const {
    const Transform& own = body.owner->transform();
    // On the body's own object the offset is just the scaled centre: centre (0,1,0) at scale 2
    // gives (0,2,0). For a child object both world poses are needed: body at (10,0,0), collider at
    // (10,3,0), neither rotated, gives (0,3,0).
    if (&collider.transform() == &own)
        return btTransform(btQuaternion::getIdentity(), ToBt(collider.center() * SafeScale(own)));
    return PoseOf(own).inverseTimes(ColliderWorldTransform(collider));
}

void PhysicsWorld::Impl::FollowChildCollider(ColliderSlot& slot) {
    BodySlot& body = bodies[slot.body];
    const btTransform offset = OffsetInBody(*slot.owner, body);
    // Writing the body's pose back moves its children too; only a move relative to it counts.
    constexpr float kTolerance = 1e-4f;
    if (offset.getOrigin().distance2(slot.offset.getOrigin()) < kTolerance * kTolerance &&
        std::abs(offset.getRotation().dot(slot.offset.getRotation())) > 1.0f - kTolerance * kTolerance)
        return;
    // Only an applied offset is stored, so small moves that returned early add up against it
    // instead of being lost.
    slot.offset = offset;
    btCompoundShape& compound = *body.compound;
    // The child is searched by its shape because Bullet fills the gap of a removed child with the
    // last one, so a remembered index could go stale.
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        if (compound.getChildShape(i) == slot.shape.get())
            compound.updateChildTransform(i, offset);
    // A body that carries its one shape itself must take the compound now: that changes its pairs.
    if (body.body->getCollisionShape() == &compound)
        ApplyShapeProperties(body);
    else
        ApplyBodySettings(body);
}

// Removing and adding again also resets contacts: touching pairs are dropped with their exits, and
// a pair that still touches enters anew after the next step. A collider without a live slot is
// left out of the world.
void PhysicsWorld::Impl::RebuildCollider(PhysicsCollider& collider) {
    if (!ColliderOf(PhysicsWorldAccess::HandleOf(collider)))
        return;
    RemoveCollider(collider);
    AddCollider(collider);
}

void PhysicsWorld::Impl::AddOwnObject(uint32_t index) {
    ColliderSlot& slot = colliders[index];
    slot.object = std::make_unique<btCollisionObject>();
    slot.object->setCollisionShape(slot.shape.get());
    slot.object->setUserIndex(static_cast<int>(index));
    slot.object->setUserIndex2(kColliderObject);
    int flags = 0;
    if (slot.trigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // The two flags are independent: a trigger without a body gets both, a solid mesh on a body
    // gets neither.
    if (slot.body == kNone)
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    slot.object->setCollisionFlags(flags);
    slot.object->setFriction(slot.owner->friction());
    slot.object->setRestitution(slot.owner->bounciness());
    slot.object->setWorldTransform(ColliderWorldTransform(*slot.owner));
    // Bullet skips a pair when both objects are inactive. Keeping this one active means its
    // contacts with a sleeping body are still found.
    slot.object->setActivationState(DISABLE_DEACTIVATION);
    slot.syncedVersion = slot.owner->transform().version();
    // Shape and pose must be set by now, since Bullet computes the object's broadphase box when it
    // is added.
    world->addCollisionObject(slot.object.get());
}

void PhysicsWorld::Impl::RemoveOwnObject(ColliderSlot& slot) {
    if (!slot.object)
        return;
    world->removeCollisionObject(slot.object.get());
    slot.object.reset();
}

void PhysicsWorld::Impl::ReAddOwnObject(ColliderSlot& slot) {
    if (!slot.object)
        return;
    RemoveOwnObject(slot);
    AddOwnObject(static_cast<uint32_t>(&slot - colliders.data()));
}

std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::BuildShape(PhysicsCollider& collider,
                                                                 ColliderSlot& slot) {
    // Scale is worked into the dimensions below, so a shape keeps the scale it was built with.
    const glm::vec3 scale = SafeScale(collider.transform());
    auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
    constexpr float kSmallest = 0.01f;
    if (auto* box = dynamic_cast<BoxCollider*>(&collider)) {
        glm::vec3 size = box->size();
        if (!positive(size.x) || !positive(size.y) || !positive(size.z)) {
            collider.ReportBadShape("box size must be positive; using 0.01");
            // Only the bad sides are replaced: (2, 0, 3) becomes (2, 0.01, 3).
            for (int i = 0; i < 3; ++i)
                size[i] = positive(size[i]) ? size[i] : kSmallest;
        }
        // Bullet takes half extents, hence the 0.5.
        return std::make_unique<btBoxShape>(ToBt(size * scale * 0.5f));
    }
    if (auto* sphere = dynamic_cast<SphereCollider*>(&collider)) {
        float radius = sphere->radius();
        if (!positive(radius)) {
            collider.ReportBadShape("sphere radius must be positive; using 0.01");
            radius = kSmallest;
        }
        // A sphere cannot be stretched, so the largest scale wins: radius 0.5 at scale (1,3,2)
        // gives 1.5.
        return std::make_unique<btSphereShape>(radius * std::max({scale.x, scale.y, scale.z}));
    }
    if (auto* capsule = dynamic_cast<CapsuleCollider*>(&collider)) {
        float radius = capsule->radius();
        float height = capsule->height();
        if (!positive(radius) || !std::isfinite(height) || height < 0.0f) {
            collider.ReportBadShape("capsule radius must be positive and height not negative; using 0.01");
            radius = positive(radius) ? radius : kSmallest;
            height = std::isfinite(height) && height >= 0.0f ? height : 0.0f;
        }
        const int axis = static_cast<int>(capsule->direction());
        const float axial = scale[axis];
        const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
        const float r = radius * across;
        // Bullet's capsule height leaves out the round ends. Height 2 and radius 0.5 at scale 1
        // leave 1 straight; height 0.6 would leave -0.4, so it becomes 0 and the capsule a sphere.
        const float straight = std::max(height * axial - 2.0f * r, 0.0f);
        if (axis == 0)
            return std::make_unique<btCapsuleShapeX>(r, straight);
        if (axis == 2)
            return std::make_unique<btCapsuleShapeZ>(r, straight);
        return std::make_unique<btCapsuleShape>(r, straight);
    }
    if (auto* mesh = dynamic_cast<MeshCollider*>(&collider)) {
        const auto& vertices = mesh->vertices();
        const auto& indices = mesh->indices();
        auto triangles = std::make_unique<btTriangleMesh>();
        bool dropped = indices.size() % 3 != 0;
        // Writing i + 2 on the left avoids the unsigned wrap that size() - 2 would give for an
        // empty list. Seven indices yield two triangles and one leftover.
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
            if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) {
                dropped = true;
                continue;
            }
            const glm::vec3 pa = vertices[a] * scale, pb = vertices[b] * scale, pc = vertices[c] * scale;
            // The cross product's length is twice the area; a vertex that is not finite shows up
            // here too.
            const float area = glm::length(glm::cross(pb - pa, pc - pa));
            if (!std::isfinite(area) || area <= 1e-12f) {
                dropped = true;
                continue;
            }
            triangles->addTriangle(ToBt(pa), ToBt(pb), ToBt(pc));
        }
        if (triangles->getNumTriangles() == 0) {
            collider.ReportBadShape("mesh collider has no triangles; it takes no part in physics");
            return nullptr;
        }
        if (dropped)
            collider.ReportBadShape(
                "mesh collider has triangles with bad indices or no area; they are dropped");
        // The shape builds its search tree from the triangles here, so all must be added before.
        // It keeps a plain pointer to them, which is why the slot takes ownership.
        auto shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
        slot.mesh = std::move(triangles);
        return shape;
    }
    return nullptr;
}

} // namespace engine
