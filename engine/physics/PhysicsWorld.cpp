// The physics world: Bullet set-up, component slots, the fixed step with its transform sync, and the
// contact hand-out. Queries are in PhysicsQueries.cpp.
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

uint32_t NextWorldId() {
    static uint32_t next = 0;
    return ++next;
}

// Solid contacts within this distance count as touching, so a body resting on the floor does not
// flicker between stay and exit when the solver leaves it a hair above the surface.
constexpr float kContactSkin = 0.01f;

template <class Slot> uint32_t Allocate(std::vector<Slot>& slots, std::vector<uint32_t>& free) {
    if (!free.empty()) {
        uint32_t index = free.back();
        free.pop_back();
        return index;
    }
    slots.emplace_back();
    return static_cast<uint32_t>(slots.size() - 1);
}

template <class Slots>
auto Lookup(Slots& slots, uint32_t world, PhysicsHandle handle) -> decltype(&slots[0]) {
    if (handle.world != world || handle.index >= slots.size())
        return nullptr;
    auto& slot = slots[handle.index];
    return slot.generation == handle.generation && slot.owner ? &slot : nullptr;
}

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
        if (pa.body != PhysicsWorld::Impl::kNone && pa.body == pb.body)
            return false;
        if (pa.trigger || pb.trigger)
            return pa.body != PhysicsWorld::Impl::kNone || pb.body != PhysicsWorld::Impl::kNone;
        return pa.dynamic || pb.dynamic;
    }

private:
    const PhysicsWorld::Impl& m_impl;
};

glm::vec3 SafeScale(const Transform& t) {
    glm::vec3 s = glm::abs(t.lossyScale());
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(s[i]) || s[i] < 1e-4f)
            s[i] = 1e-4f;
    return s;
}

btTransform PoseOf(const Transform& t) {
    return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

void WritePose(Transform& t, const glm::vec3& position, const glm::quat& rotation) {
    if (!t.parent()) {
        t.SetLocalPose(position, rotation, t.localScale());
        return;
    }
    t.SetPosition(position);
    t.SetRotation(rotation);
}

} // namespace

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
    if (Find(scene))
        Log::Error("a scene has two physics worlds; components join the first");
    scene.AddSystem(FrameStage::PhysicsStep, *this);
    scene.AddSystem(FrameStage::PreRender, *this);
}

PhysicsWorld::~PhysicsWorld() {
    m_scene.RemoveSystem(*this);
}

PhysicsWorld& PhysicsWorld::Of(Scene& scene) {
    if (PhysicsWorld* found = Find(scene))
        return *found;
    return scene.CreateSystem<PhysicsWorld>(scene);
}

PhysicsWorld* PhysicsWorld::Find(const Scene& scene) {
    return scene.FindSystem<PhysicsWorld>();
}

glm::vec3 PhysicsWorld::gravity() const {
    return ToGlm(m_impl->world->getGravity());
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    m_impl->world->setGravity(ToBt(gravity));
    for (auto& slot : m_impl->bodies)
        if (slot.owner)
            m_impl->ApplyBodySettings(slot);
}

void PhysicsWorld::RunStage(FrameStage stage, Scene& scene) {
    const Time& time = scene.time();
    if (stage == FrameStage::PhysicsStep) {
        m_impl->Step(time.fixedDeltaTime);
        ++m_stepCount;
    } else if (stage == FrameStage::PreRender) {
        m_impl->Interpolate(time.interpolationFactor);
    }
}

// ---------------------------------------------------------------------------------------------
// Impl: set-up

PhysicsWorld::Impl::Impl(PhysicsWorld& owner, Scene& scene) : owner(owner), scene(scene), id(NextWorldId()) {
    InstallPhysicsAllocator();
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
    filter = std::make_unique<PairFilter>(*this);
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
}

PhysicsWorld::Impl::~Impl() {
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

PhysicsWorld::Impl::BodySlot* PhysicsWorld::Impl::Body(PhysicsHandle handle) {
    return Lookup(bodies, id, handle);
}
PhysicsWorld::Impl::ColliderSlot* PhysicsWorld::Impl::ColliderOf(PhysicsHandle handle) {
    return Lookup(colliders, id, handle);
}
PhysicsWorld::Impl::JointSlot* PhysicsWorld::Impl::Joint(PhysicsHandle handle) {
    return Lookup(joints, id, handle);
}

uint32_t PhysicsWorld::Impl::BodyOfObject(const GameObject& object) const {
    for (uint32_t i = 0; i < bodies.size(); ++i)
        if (bodies[i].owner && &bodies[i].owner->gameObject() == &object)
            return i;
    return kNone;
}

uint32_t PhysicsWorld::Impl::BodyAbove(const GameObject& object) const {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (const Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
            rb && Lookup(bodies, id, rb->handle()))
            return rb->handle().index;
    return kNone;
}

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
    if (object.getCollisionShape() != slot.compound.get())
        return static_cast<uint32_t>(object.getCollisionShape()->getUserIndex());
    const int count = slot.compound->getNumChildShapes();
    if (count == 0)
        return kNone;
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
    return (layerMask & LayerMask::Of(c.owner->gameObject().layer())) && (hitTriggers || !c.trigger);
}

// ---------------------------------------------------------------------------------------------
// Impl: bodies

void PhysicsWorld::Impl::AddBody(Rigidbody& rb) {
    const uint32_t index = Allocate(bodies, freeBodies);
    BodySlot& slot = bodies[index];
    slot.owner = &rb;
    slot.compound = std::make_unique<btCompoundShape>(false);
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, slot.compound.get());
    slot.body = std::make_unique<btRigidBody>(info);
    slot.body->setUserIndex(static_cast<int>(index));
    slot.body->setUserIndex2(kBodyObject);
    slot.body->setWorldTransform(PoseOf(rb.transform()));
    slot.body->setInterpolationWorldTransform(slot.body->getWorldTransform());
    slot.body->setActivationState(DISABLE_DEACTIVATION);
    slot.currentPosition = slot.previousPosition = rb.transform().position();
    slot.currentRotation = slot.previousRotation = rb.transform().rotation();
    slot.syncedVersion = rb.transform().version();
    PhysicsWorldAccess::HandleOf(rb) = {id, index, slot.generation};

    // The colliders below that had no nearer body (or one further up) become part of this one.
    for (uint32_t i = 0; i < colliders.size(); ++i) {
        const ColliderSlot& c = colliders[i];
        if (!c.owner || c.body == index || !c.owner->transform().IsChildOf(rb.transform()) ||
            BodyAbove(c.owner->gameObject()) != index)
            continue;
        const uint32_t previous = c.body;
        MoveToBody(i, index);
        if (previous != kNone)
            ApplyBodySettings(bodies[previous]);
    }
    ApplyBodySettings(slot);
    // A joint waiting for this body links at the next step.
    for (uint32_t i = 0; i < joints.size(); ++i)
        if (joints[i].owner && !joints[i].constraint &&
            std::find(unlinkedJoints.begin(), unlinkedJoints.end(), i) == unlinkedJoints.end())
            unlinkedJoints.push_back(i);
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody& rb) {
    BodySlot* found = Body(PhysicsWorldAccess::HandleOf(rb));
    PhysicsWorldAccess::HandleOf(rb) = {};
    if (!found)
        return;
    BodySlot& slot = *found;
    const auto index = static_cast<uint32_t>(&slot - bodies.data());
    for (uint32_t j = 0; j < joints.size(); ++j)
        if (joints[j].owner && joints[j].constraint && (joints[j].bodyA == index || joints[j].bodyB == index))
            Unlink(joints[j], j);
    world->removeRigidBody(slot.body.get());
    // Its colliders pass to the next body up, or stand on their own.
    for (uint32_t i = 0; i < colliders.size(); ++i) {
        const ColliderSlot& c = colliders[i];
        if (!c.owner || c.body != index)
            continue;
        const uint32_t next = BodyAbove(c.owner->gameObject());
        MoveToBody(i, next);
        if (next != kNone)
            ApplyBodySettings(bodies[next]);
    }
    slot.body.reset();
    slot.compound.reset();
    slot.owner = nullptr;
    ++slot.generation;
    freeBodies.push_back(index);
}

void PhysicsWorld::Impl::ApplyBodySettings(BodySlot& slot) {
    Rigidbody& rb = *slot.owner;
    btRigidBody& body = *slot.body;
    if (body.isInWorld())
        world->removeRigidBody(&body);
    const bool kinematic = rb.isKinematic();
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    // A body of one collider at its origin carries that shape itself: a compound would cost a child
    // algorithm (and its allocation) for every pair the body meets.
    btCompoundShape& compound = *slot.compound;
    const bool sole = compound.getNumChildShapes() == 1 &&
                      compound.getChildTransform(0).getOrigin().fuzzyZero() &&
                      compound.getChildTransform(0).getBasis() == btMatrix3x3::getIdentity();
    body.setCollisionShape(sole ? compound.getChildShape(0) : static_cast<btCollisionShape*>(&compound));
    ApplyShapeProperties(slot);
    if (rb.useGravity())
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(rb.useGravity() && !kinematic ? world->getGravity() : btVector3(0, 0, 0));
    // Drag as a per-step velocity factor 1 / (1 + drag dt), turned into Bullet's per-second damping.
    const float dt = std::max(scene.time().fixedDeltaTime, 1e-4f);
    auto damping = [dt](float drag) {
        return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f);
    };
    body.setDamping(damping(rb.drag()), damping(rb.angularDrag()));
    const RigidbodyConstraints frozen = rb.constraints();
    auto axis = [frozen](RigidbodyConstraints flag) { return HasFlag(frozen, flag) ? 0.0f : 1.0f; };
    body.setLinearFactor(btVector3(axis(RigidbodyConstraints::FreezePositionX),
                                   axis(RigidbodyConstraints::FreezePositionY),
                                   axis(RigidbodyConstraints::FreezePositionZ)));
    body.setAngularFactor(btVector3(axis(RigidbodyConstraints::FreezeRotationX),
                                    axis(RigidbodyConstraints::FreezeRotationY),
                                    axis(RigidbodyConstraints::FreezeRotationZ)));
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
    const float mass = kinematic ? 0.0f : rb.mass();
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        if (compound.getNumChildShapes() > 0)
            body.getCollisionShape()->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(mass, mass, mass) * 0.1f; // a point-like body: a small sphere's inertia
    }
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
    if (rb.collisionDetectionMode() != CollisionDetectionMode::Discrete && compound.getNumChildShapes() > 0) {
        btVector3 low, high;
        compound.getAabb(btTransform::getIdentity(), low, high);
        const btVector3 extent = (high - low) * 0.5f;
        const float smallest = std::max(std::min({extent.x(), extent.y(), extent.z()}), 0.01f);
        body.setCcdMotionThreshold(smallest);
        body.setCcdSweptSphereRadius(smallest * 0.8f);
    } else {
        body.setCcdMotionThreshold(0.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Impl: colliders

btTransform PhysicsWorld::Impl::ColliderWorldTransform(const PhysicsCollider& collider) const {
    const Transform& t = collider.transform();
    const glm::quat rotation = t.rotation();
    const glm::vec3 position = t.position() + rotation * (collider.center() * SafeScale(t));
    return btTransform(ToBt(rotation), ToBt(position));
}

void PhysicsWorld::Impl::AddCollider(PhysicsCollider& collider) {
    const uint32_t index = Allocate(colliders, freeColliders);
    ColliderSlot& slot = colliders[index];
    slot.shape = BuildShape(collider, slot);
    if (!slot.shape) {
        freeColliders.push_back(index);
        return;
    }
    slot.owner = &collider;
    slot.shape->setUserIndex(static_cast<int>(index));
    slot.trigger = collider.isTrigger();
    PhysicsWorldAccess::HandleOf(collider) = {id, index, slot.generation};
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
    gone.owner = nullptr;
    gone.shape.reset();
    gone.mesh.reset();
    gone.body = kNone;
    gone.onChildObject = false;
    ++gone.generation;
    freeColliders.push_back(index);
}

void PhysicsWorld::Impl::ReassignCollider(PhysicsCollider& collider) {
    ColliderSlot* slot = ColliderOf(PhysicsWorldAccess::HandleOf(collider));
    if (!slot)
        return;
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
    if (bodyIndex != kNone && !c.trigger && !dynamic_cast<MeshCollider*>(c.owner)) {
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
    slot.offset = offset;
    btCompoundShape& compound = *body.compound;
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        if (compound.getChildShape(i) == slot.shape.get())
            compound.updateChildTransform(i, offset);
    // A body that carries its one shape itself must take the compound now: that changes its pairs.
    if (body.body->getCollisionShape() == &compound)
        ApplyShapeProperties(body);
    else
        ApplyBodySettings(body);
}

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
    if (slot.body == kNone)
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    slot.object->setCollisionFlags(flags);
    slot.object->setFriction(slot.owner->friction());
    slot.object->setRestitution(slot.owner->bounciness());
    slot.object->setWorldTransform(ColliderWorldTransform(*slot.owner));
    slot.object->setActivationState(DISABLE_DEACTIVATION);
    slot.syncedVersion = slot.owner->transform().version();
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
    const glm::vec3 scale = SafeScale(collider.transform());
    auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
    constexpr float kSmallest = 0.01f;
    if (auto* box = dynamic_cast<BoxCollider*>(&collider)) {
        glm::vec3 size = box->size();
        if (!positive(size.x) || !positive(size.y) || !positive(size.z)) {
            collider.ReportBadShape("box size must be positive; using 0.01");
            for (int i = 0; i < 3; ++i)
                size[i] = positive(size[i]) ? size[i] : kSmallest;
        }
        return std::make_unique<btBoxShape>(ToBt(size * scale * 0.5f));
    }
    if (auto* sphere = dynamic_cast<SphereCollider*>(&collider)) {
        float radius = sphere->radius();
        if (!positive(radius)) {
            collider.ReportBadShape("sphere radius must be positive; using 0.01");
            radius = kSmallest;
        }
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
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
            if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) {
                dropped = true;
                continue;
            }
            const glm::vec3 pa = vertices[a] * scale, pb = vertices[b] * scale, pc = vertices[c] * scale;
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
        auto shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
        slot.mesh = std::move(triangles);
        return shape;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Impl: joints

void PhysicsWorld::Impl::AddJoint(HingeJoint& joint) {
    const uint32_t index = Allocate(joints, freeJoints);
    JointSlot& slot = joints[index];
    slot.owner = &joint;
    PhysicsWorldAccess::HandleOf(joint) = {id, index, slot.generation};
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
    if (Link(*found))
        std::erase(unlinkedJoints, index);
    else if (std::find(unlinkedJoints.begin(), unlinkedJoints.end(), index) == unlinkedJoints.end())
        unlinkedJoints.push_back(index);
}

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
        if (!slot.owner || slot.constraint || Link(slot, true))
            unlinkedJoints.erase(unlinkedJoints.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

bool PhysicsWorld::Impl::Link(JointSlot& slot, bool atStep) {
    HingeJoint& joint = *slot.owner;
    const Rigidbody* cached = slot.ownBody.Get();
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
    if (!std::isfinite(axis.x + axis.y + axis.z) || glm::length(axis) < 1e-6f) {
        joint.ReportOnce("hinge axis must not be zero; using (1, 0, 0)");
        axis = {1, 0, 0};
    }
    axis = glm::normalize(axis);
    const glm::vec3 pivotA = joint.anchor() * SafeScale(ta);
    const glm::vec3 worldPivot = ta.TransformPoint(joint.anchor());
    const glm::vec3 worldAxis = ta.rotation() * axis;
    glm::vec3 pivotB, axisB;
    btRigidBody* bodyB = &btTypedConstraint::getFixedBody();
    if (other != kNone) {
        BodySlot& b = bodies[other];
        const Transform& tb = b.owner->transform();
        bodyB = b.body.get();
        pivotB = joint.autoConfigureConnectedAnchor()
                     ? glm::inverse(tb.rotation()) * (worldPivot - tb.position())
                     : joint.connectedAnchor() * SafeScale(tb);
        axisB = glm::inverse(tb.rotation()) * worldAxis;
    } else {
        pivotB = joint.autoConfigureConnectedAnchor() ? worldPivot : joint.connectedAnchor();
        axisB = worldAxis;
    }
    if (joint.autoConfigureConnectedAnchor())
        joint.m_ConnectedAnchor =
            other != kNone ? pivotB / SafeScale(bodies[other].owner->transform()) : pivotB;
    slot.constraint = std::make_unique<btHingeConstraint>(*a.body, *bodyB, ToBt(pivotA), ToBt(pivotB),
                                                          ToBt(axis), ToBt(axisB));
    if (joint.solverIterations() > 0)
        slot.constraint->setOverrideNumSolverIterations(joint.solverIterations());
    slot.bodyA = own;
    slot.bodyB = other;
    ApplyJointLimits(slot);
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
    if (!std::isfinite(low) || !std::isfinite(high))
        low = high = 0.0f;
    if (low > high)
        std::swap(low, high);
    slot.constraint->setLimit(std::clamp(low, -SIMD_PI, SIMD_PI), std::clamp(high, -SIMD_PI, SIMD_PI));
}

float PhysicsWorld::Impl::JointAngle(const JointSlot& slot) const {
    return slot.constraint ? glm::degrees(slot.constraint->getHingeAngle()) : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Impl: the fixed step

void PhysicsWorld::Impl::Step(float dt) {
    if (dt <= 0.0f)
        return;
    if (dt != lastStep) {
        lastStep = dt;
        for (auto& slot : bodies)
            if (slot.owner)
                ApplyBodySettings(slot);
    }
    LinkPendingJoints();
    PushTransforms();
    world->stepSimulation(dt, 0, dt);
    PullTransforms();
    GatherContacts();
    DiffContacts();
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
        slot.previousPosition = slot.currentPosition = t.position();
        slot.previousRotation = slot.currentRotation = t.rotation();
        // A kinematic body's velocity comes from how far it moved; a teleported dynamic one keeps its own.
        if (!slot.owner->isKinematic())
            slot.body->setInterpolationWorldTransform(pose);
        world->updateSingleAabb(slot.body.get());
    }
    for (auto& slot : colliders) {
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
        if (!slot.owner || slot.owner->isKinematic())
            continue;
        const btTransform& pose = slot.body->getWorldTransform();
        slot.previousPosition = slot.currentPosition;
        slot.previousRotation = slot.currentRotation;
        slot.currentPosition = ToGlm(pose.getOrigin());
        slot.currentRotation = glm::normalize(ToGlm(pose.getRotation()));
        Transform& t = slot.owner->transform();
        WritePose(t, slot.currentPosition, slot.currentRotation);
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
            position = glm::mix(slot.previousPosition, slot.currentPosition, alpha);
            rotation = glm::slerp(slot.previousRotation, slot.currentRotation, alpha);
        } else {
            position = slot.currentPosition + ToGlm(slot.body->getLinearVelocity()) * (alpha * lastStep);
            rotation = slot.currentRotation;
        }
        Transform& t = slot.owner->transform();
        WritePose(t, position, rotation);
        slot.syncedVersion = t.version();
    }
}

// ---------------------------------------------------------------------------------------------
// Impl: contacts

void PhysicsWorld::Impl::GatherContacts() {
    current.clear();
    contacts.clear();
    const int manifolds = dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold& manifold = *dispatcher->getManifoldByIndexInternal(m);
        const btCollisionObject& o0 = *manifold.getBody0();
        const btCollisionObject& o1 = *manifold.getBody1();
        if (o0.getUserIndex2() == 0 || o1.getUserIndex2() == 0)
            continue;
        const bool trigger = !o0.hasContactResponse() || !o1.hasContactResponse();
        const size_t manifoldStart = current.size();
        for (int p = 0; p < manifold.getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            // Triggers count overlaps only; solid contacts also count a resting touch.
            if (trigger ? point.getDistance() >= 0.0f : point.getDistance() > kContactSkin)
                continue;
            const uint32_t c0 = ColliderSlotOf(o0, point.m_index0);
            const uint32_t c1 = ColliderSlotOf(o1, point.m_index1);
            if (c0 == kNone || c1 == kNone || c0 == c1)
                continue;
            const bool swapped = c0 > c1;
            const uint32_t a = swapped ? c1 : c0, b = swapped ? c0 : c1;
            const uint64_t key = (static_cast<uint64_t>(a) << 32) | b;
            auto pair = std::find_if(current.begin() + static_cast<std::ptrdiff_t>(manifoldStart),
                                     current.end(), [key](const Pair& q) { return q.key == key; });
            if (pair == current.end()) {
                Pair made{key, a, b, trigger, -1};
                if (!trigger) {
                    made.contact = static_cast<int32_t>(contacts.size());
                    ContactData& data = contacts.emplace_back();
                    auto velocityOf = [](const btCollisionObject& o) {
                        const btRigidBody* body = btRigidBody::upcast(&o);
                        return body ? ToGlm(body->getLinearVelocity()) : glm::vec3(0.0f);
                    };
                    data.velocityA = velocityOf(swapped ? o1 : o0);
                    data.velocityB = velocityOf(swapped ? o0 : o1);
                }
                current.push_back(made);
                pair = current.end() - 1;
            }
            if (pair->contact < 0)
                continue;
            ContactData& data = contacts[static_cast<size_t>(pair->contact)];
            if (data.count == Collision::kMaxContacts)
                continue;
            // Bullet's normal points from body1 toward body0; ours points toward collider a.
            const glm::vec3 normal = ToGlm(point.m_normalWorldOnB);
            data.points[static_cast<size_t>(data.count++)] = {
                (ToGlm(point.getPositionWorldOnA()) + ToGlm(point.getPositionWorldOnB())) * 0.5f,
                swapped ? -normal : normal, point.getDistance()};
        }
    }
    std::sort(current.begin(), current.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
    // One collider pair may have come from several manifolds: merge their points.
    size_t kept = 0;
    for (size_t i = 0; i < current.size(); ++i) {
        if (kept > 0 && current[kept - 1].key == current[i].key) {
            Pair& into = current[kept - 1];
            if (into.contact >= 0 && current[i].contact >= 0) {
                ContactData& to = contacts[static_cast<size_t>(into.contact)];
                const ContactData& from = contacts[static_cast<size_t>(current[i].contact)];
                for (int k = 0; k < from.count && to.count < Collision::kMaxContacts; ++k)
                    to.points[static_cast<size_t>(to.count++)] = from.points[static_cast<size_t>(k)];
            }
            continue;
        }
        current[kept++] = current[i];
    }
    current.resize(kept);
}

void PhysicsWorld::Impl::DiffContacts() {
    events.clear();
    size_t i = 0, j = 0;
    auto push = [this](ContactPhase phase, const Pair& pair, int32_t contact) {
        events.push_back({phase, colliders[pair.a].owner, colliders[pair.b].owner, pair.a, pair.b, contact,
                          pair.trigger, false});
    };
    while (i < pairs.size() || j < current.size()) {
        if (j == current.size() || (i < pairs.size() && pairs[i].key < current[j].key)) {
            push(ContactPhase::Exit, pairs[i++], -1);
        } else if (i == pairs.size() || current[j].key < pairs[i].key) {
            push(ContactPhase::Enter, current[j], current[j].contact);
            ++j;
        } else {
            push(ContactPhase::Stay, current[j], current[j].contact);
            ++i;
            ++j;
        }
    }
    pairs.swap(current);
}

void PhysicsWorld::Impl::Dispatch() {
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(dispatchDepth);
    for (dispatchCursor = 0; dispatchCursor < events.size(); ++dispatchCursor) {
        const Event event = events[dispatchCursor];
        if (event.voided)
            continue;
        for (int side = 0; side < 2; ++side) {
            Collider& self = side == 0 ? *event.a : *event.b;
            Collider& other = side == 0 ? *event.b : *event.a;
            if (event.trigger) {
                ContactDispatch::SendTrigger(self.gameObject(), event.phase, other);
                continue;
            }
            Collision collision;
            collision.collider = &other;
            collision.gameObject = &other.gameObject();
            if (event.contact >= 0) {
                const ContactData& data = contacts[static_cast<size_t>(event.contact)];
                const float sign = side == 0 ? 1.0f : -1.0f;
                collision.relativeVelocity = (data.velocityB - data.velocityA) * sign;
                collision.contactCount = data.count;
                for (int k = 0; k < data.count; ++k) {
                    ContactPoint point = data.points[static_cast<size_t>(k)];
                    point.normal *= sign;
                    collision.contacts[static_cast<size_t>(k)] = point;
                }
            }
            ContactDispatch::SendCollision(self.gameObject(), event.phase, collision);
        }
    }
    events.clear();
    dispatchCursor = 0;
}

void PhysicsWorld::Impl::ForgetPairsOf(uint32_t index) {
    const bool dispatching = dispatchDepth > 0;
    const size_t pendingFrom = dispatching ? dispatchCursor + 1 : events.size();
    const size_t exitsFrom = events.size();
    for (size_t e = pendingFrom; e < exitsFrom; ++e) {
        Event& event = events[e];
        if (!event.voided && event.phase != ContactPhase::Exit &&
            (event.slotA == index || event.slotB == index))
            event.voided = true;
    }
    for (size_t p = 0; p < pairs.size();) {
        const Pair& pair = pairs[p];
        if (pair.a != index && pair.b != index) {
            ++p;
            continue;
        }
        // A pair whose enter has not been handed out yet was never seen: it needs no exit.
        bool enterPending = false;
        for (size_t e = pendingFrom; e < exitsFrom; ++e)
            enterPending = enterPending || (events[e].phase == ContactPhase::Enter &&
                                            events[e].slotA == pair.a && events[e].slotB == pair.b);
        if (!enterPending)
            events.push_back({ContactPhase::Exit, colliders[pair.a].owner, colliders[pair.b].owner, pair.a,
                              pair.b, -1, pair.trigger, false});
        pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(p));
    }
    if (dispatching)
        return;
    if (scene.isPlaying())
        Dispatch();
    events.clear();
}

} // namespace engine
