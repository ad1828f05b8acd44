// The physics world: the service and its Bullet set-up, and how a handle finds its slot. Bodies,
// colliders, joints, the fixed step and the contact hand-out each have a file of their own
// (PhysicsWorldBodies.cpp ... PhysicsWorldContacts.cpp); queries are in PhysicsQueries.cpp.

#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/CollisionLayers.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsMemory.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletWorld.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Finds a slot only if the handle belongs to this world, its index is in range, and the slot is in
// use with the same generation. Removing a body raises its slot's generation: a handle to index 3,
// generation 1 finds nothing once the slot is at generation 2, even when another body has moved
// in. The return type follows the container, so const slots give a const pointer.
template <class Slots>
auto Lookup(Slots& slots, const HandleOwner& world, PhysicsHandle handle) -> decltype(&slots[0]) {
    if (!world.Owns(handle) || handle.index >= slots.size())
        return nullptr;
    auto& slot = slots[handle.index];
    return slot.generation == handle.generation && slot.owner ? &slot : nullptr;
}

// Bullet's pair cache asks this when two bounding boxes begin to overlap, and a refused pair never
// reaches contact computation. The answer is not asked again while the pair exists, so a change
// that affects it needs the object taken out of the world and added again, as ApplyBodySettings
// does for bodies.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld::Impl& impl) : m_impl(impl) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        const auto& a = *static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const auto& b = *static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        // Query objects of our own (overlap tests) are not ours to filter.
        if (a.getUserIndex2() == 0 || b.getUserIndex2() == 0)
            return true;
        const auto pa = m_impl.Describe(a);
        const auto pb = m_impl.Describe(b);
        if (!CollisionLayers::Global().Collide(pa.layer, pb.layer))
            return false;
        // A collider object can belong to a body while being a Bullet object of its own, so it can
        // meet the very body it rides on. Such pairs are dropped.
        if (pa.body != PhysicsWorld::Impl::kNone && pa.body == pb.body)
            return false;
        if (pa.trigger || pb.trigger)
            return pa.body != PhysicsWorld::Impl::kNone || pb.body != PhysicsWorld::Impl::kNone;
        // Describe marks only non-kinematic bodies as dynamic. A kinematic platform against a wall
        // without a body therefore makes no pair, while a falling crate against either one does.
        return pa.dynamic || pb.dynamic;
    }

private:
    const PhysicsWorld::Impl& m_impl;
};

} // namespace

// Returns a reference to the component's private handle, so the world can both read it and
// overwrite it when the component joins or leaves.
PhysicsHandle& PhysicsWorldAccess::HandleOf(Rigidbody& body) {
    return body.m_handle;
}
PhysicsHandle& PhysicsWorldAccess::HandleOf(PhysicsCollider& collider) {
    return collider.m_handle;
}
PhysicsHandle& PhysicsWorldAccess::HandleOf(HingeJoint& joint) {
    return joint.m_handle;
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(Scene& scene) : m_scene(scene), m_impl(std::make_unique<Impl>(*this, scene)) {
    // Checked before this world adds itself to the scene, so that it looks for another world and
    // not for itself.
    if (Find(scene))
        Log::Error("a scene has two physics worlds; components join the first");
    scene.AddSystem(FrameStage::PhysicsStep, *this);
    scene.AddSystem(FrameStage::PreRender, *this);
}

PhysicsWorld::~PhysicsWorld() {
    // Runs before m_impl is destroyed, so the scene no longer holds this system while the Bullet
    // objects go away.
    m_scene.RemoveSystem(*this);
}

PhysicsWorld& PhysicsWorld::Of(Scene& scene) {
    if (PhysicsWorld* found = Find(scene))
        return *found;
    return scene.CreateSystem<PhysicsWorld>(scene);
}

PhysicsWorld* PhysicsHandle::world() const {
    return HandleOwner::Find<PhysicsWorld>(owner);
}

bool PhysicsWorld::HasBody(PhysicsHandle body) const {
    return m_impl->Body(body) != nullptr;
}

PhysicsWorld* PhysicsWorld::Find(const Scene& scene) {
    return scene.FindSystem<PhysicsWorld>();
}

glm::vec3 PhysicsWorld::gravity() const {
    return ToGlm(m_impl->world->getGravity());
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    // The world's value has to change first, because ApplyBodySettings reads it back when it sets
    // each body's own gravity.
    m_impl->world->setGravity(ToBt(gravity));
    for (auto& slot : m_impl->bodies)
        if (slot.owner)
            m_impl->ApplyBodySettings(slot);
}

void PhysicsWorld::RunStage(FrameStage stage, Scene& scene) {
    const Time& time = scene.time();
    if (stage == FrameStage::PhysicsStep) {
        // The count goes up after the step, so code that runs during a step still sees the number
        // of completed ones.
        m_impl->Step(time.fixedDeltaTime);
        ++m_stepCount;
    } else if (stage == FrameStage::PreRender) {
        m_impl->Interpolate(time.interpolationFactor);
    }
}

// ---------------------------------------------------------------------------------------------
// Impl: set-up

PhysicsWorld::Impl::Impl(PhysicsWorld& owner, Scene& scene) : owner(owner), scene(scene), handles(&owner) {
    // Comes before the Bullet objects below: a block allocated earlier would lack the header that
    // Release checks when Bullet frees it.
    InstallPhysicsAllocator();
    // The later objects keep plain pointers to the earlier ones, so the order of creation matters,
    // and the parts must outlive the world that uses them.
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      configuration.get());
    world->setGravity(btVector3(0, -9.81f, 0));
    // Joints only (contacts use erp2): Bullet's 0.2 leaves a long hanging chain stretched for good
    // after a hard swing, as ten solver passes never pull the error out against its weight.
    world->getSolverInfo().m_erp = 0.8f;
    // Moved statics are updated one by one (PushTransforms), so the world need not touch every AABB.
    world->setForceUpdateAllAabbs(false);
    // The pair cache keeps only a plain pointer to the filter, so the filter must stay alive as
    // long as pairs can still be made.
    filter = std::make_unique<PairFilter>(*this);
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
}

PhysicsWorld::Impl::~Impl() {
    // Takes everything out of Bullet's world before the slots free it: constraints first, since
    // they refer to bodies, then bodies, then separate collider objects. Components may outlive
    // the world, so their handles are emptied on the way.
    for (auto& slot : joints)
        if (slot.owner) {
            if (slot.constraint)
                world->removeConstraint(slot.constraint.get());
            PhysicsWorldAccess::HandleOf(*slot.owner) = {};
        }
    for (auto& slot : bodies)
        if (slot.owner) {
            world->removeRigidBody(slot.body.get());
            PhysicsWorldAccess::HandleOf(*slot.owner) = {};
        }
    for (auto& slot : colliders)
        if (slot.owner) {
            if (slot.object)
                world->removeCollisionObject(slot.object.get());
            PhysicsWorldAccess::HandleOf(*slot.owner) = {};
        }
    joints.clear();
    bodies.clear();
    colliders.clear();
}

// The pointer leads into the slot array, so it must not be kept across a call that can add a body
// and move the array.
PhysicsWorld::Impl::BodySlot* PhysicsWorld::Impl::Body(PhysicsHandle handle) {
    return Lookup(bodies, handles, handle);
}
PhysicsWorld::Impl::ColliderSlot* PhysicsWorld::Impl::ColliderOf(PhysicsHandle handle) {
    return Lookup(colliders, handles, handle);
}
PhysicsWorld::Impl::JointSlot* PhysicsWorld::Impl::Joint(PhysicsHandle handle) {
    return Lookup(joints, handles, handle);
}

// Matches only a body on this very object, not on a parent, by going through all slots. BodyAbove
// is the search that climbs.
uint32_t PhysicsWorld::Impl::BodyOfObject(const GameObject& object) const {
    for (uint32_t i = 0; i < bodies.size(); ++i)
        if (bodies[i].owner && &bodies[i].owner->gameObject() == &object)
            return i;
    return kNone;
}

// Starts at the object itself, so its own body wins over a parent's. A Rigidbody counts only when
// its handle finds a slot in this world: if a crate's own body is disabled, the search goes on to
// the cart it stands under.
uint32_t PhysicsWorld::Impl::BodyAbove(const GameObject& object) const {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (const Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
            rb && Lookup(bodies, handles, rb->handle()))
            return rb->handle().index;
    return kNone;
}

// The second user index tells which slot array the first one points into. A body object reports
// the layer of the Rigidbody's own object, so colliders on child objects are paired by that layer,
// whereas Passes tests the layer of the collider itself.
PhysicsWorld::Impl::Participant PhysicsWorld::Impl::Describe(const btCollisionObject& object) const {
    Participant p;
    const auto index = static_cast<uint32_t>(object.getUserIndex());
    if (object.getUserIndex2() == kBodyObject) {
        const BodySlot& slot = bodies[index];
        p.layer = slot.owner->gameObject().layer();
        p.body = index;
        p.dynamic = !slot.owner->isKinematic();
    } else {
        const ColliderSlot& slot = colliders[index];
        p.layer = slot.owner->gameObject().layer();
        p.body = slot.body;
        p.trigger = slot.trigger;
    }
    return p;
}

uint32_t PhysicsWorld::Impl::ColliderSlotOf(const btCollisionObject& object, int childIndex) const {
    if (object.getUserIndex2() == kColliderObject)
        return static_cast<uint32_t>(object.getUserIndex());
    if (object.getUserIndex2() != kBodyObject)
        return kNone;
    const BodySlot& slot = bodies[static_cast<uint32_t>(object.getUserIndex())];
    // A body with a single centred collider carries that collider's shape directly, so there is no
    // child to choose and the slot index is read from the shape.
    if (object.getCollisionShape() != slot.compound.get())
        return static_cast<uint32_t>(object.getCollisionShape()->getUserIndex());
    const int count = slot.compound->getNumChildShapes();
    if (count == 0)
        return kNone;
    // An index that names no child falls back to the first: with three children, both -1 and 5
    // give child 0.
    const int child = childIndex >= 0 && childIndex < count ? childIndex : 0;
    return static_cast<uint32_t>(slot.compound->getChildShape(child)->getUserIndex());
}

Collider* PhysicsWorld::Impl::ColliderAt(const btCollisionObject& object, int childIndex) const {
    const uint32_t slot = ColliderSlotOf(object, childIndex);
    return slot == kNone ? nullptr : colliders[slot].owner;
}

bool PhysicsWorld::Impl::Passes(const btCollisionObject& object, int childIndex, uint32_t layerMask,
                                bool hitTriggers) const {
    const uint32_t slot = ColliderSlotOf(object, childIndex);
    if (slot == kNone)
        return false;
    const ColliderSlot& c = colliders[slot];
    // A layer outside 0 to 31 gives an empty bit and never passes. With the default mask, layer 2
    // gives 4 & ~4 = 0 and is refused, while layer 3 passes.
    return (layerMask & LayerMask::Of(c.owner->gameObject().layer())) && (hitTriggers || !c.trigger);
}

} // namespace engine
