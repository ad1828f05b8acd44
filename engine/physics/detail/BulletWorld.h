#pragma once
// The Bullet side of a PhysicsWorld. Included only by the physics sources; nothing outside
// engine/physics sees a Bullet type.

#include "engine/core/Collision.h"
#include "engine/core/ContactDispatch.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

namespace engine {

class Rigidbody;
class PhysicsCollider;
class HingeJoint;

inline btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

// What the components let the world touch.
struct PhysicsWorldAccess {
    static PhysicsHandle& HandleOf(Rigidbody& body);
    static PhysicsHandle& HandleOf(PhysicsCollider& collider);
    static PhysicsHandle& HandleOf(HingeJoint& joint);
};

struct PhysicsWorld::Impl {
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

    struct ColliderSlot {
        PhysicsCollider* owner = nullptr;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btTriangleMesh> mesh;
        std::unique_ptr<btCollisionObject> object;       // when not part of a body's shape
        uint32_t body = kNone;                           // the body of its object or nearest ancestor, if any
        btTransform offset = btTransform::getIdentity(); // in the body's shape, relative to the body
        uint32_t generation = 1;
        uint32_t syncedVersion = 0;
        bool trigger = false;
        bool inBodyShape = false;
        bool onChildObject = false; // in the shape of a body on an ancestor object
    };
    struct BodySlot {
        Rigidbody* owner = nullptr;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> body;
        uint32_t generation = 1;
        uint32_t syncedVersion = 0;
        glm::vec3 previousPosition{0.0f}, currentPosition{0.0f};
        glm::quat previousRotation{1, 0, 0, 0}, currentRotation{1, 0, 0, 0};
    };
    struct JointSlot {
        HingeJoint* owner = nullptr;
        // The body on the joint's own object as last found: a re-link checks it instead of
        // searching every body again.
        Ref<Rigidbody> ownBody;
        std::unique_ptr<btHingeConstraint> constraint;
        uint32_t bodyA = kNone, bodyB = kNone;
        uint32_t generation = 1;
    };
    struct Pair {
        uint64_t key = 0;
        uint32_t a = 0, b = 0; // collider slots, a < b
        bool trigger = false;
        int32_t contact = -1; // index into contacts, this step only
    };
    struct ContactData {
        std::array<ContactPoint, Collision::kMaxContacts> points{}; // normals point toward a
        int count = 0;
        glm::vec3 velocityA{0.0f}, velocityB{0.0f};
    };
    struct Event {
        ContactPhase phase = ContactPhase::Enter;
        Collider* a = nullptr;
        Collider* b = nullptr;
        uint32_t slotA = 0, slotB = 0;
        int32_t contact = -1;
        bool trigger = false;
        bool voided = false;
    };

    Impl(PhysicsWorld& owner, Scene& scene);
    ~Impl();

    // Components join and leave.
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void AddCollider(PhysicsCollider& collider);
    void RemoveCollider(PhysicsCollider& collider);
    void RebuildCollider(PhysicsCollider& collider);
    // Moves a collider into the body it now belongs to (its nearest ancestor's), after a change of
    // parent or of bodies above it.
    void ReassignCollider(PhysicsCollider& collider);
    void AddJoint(HingeJoint& joint);
    void RemoveJoint(HingeJoint& joint);
    void RelinkJoint(HingeJoint& joint);
    void ApplyJointLimits(JointSlot& slot);
    float JointAngle(const JointSlot& slot) const;

    BodySlot* Body(PhysicsHandle handle);
    ColliderSlot* ColliderOf(PhysicsHandle handle);
    JointSlot* Joint(PhysicsHandle handle);
    void ApplyBodySettings(BodySlot& slot);
    // Mass, inertia and continuous detection, from the body's shape.
    void ApplyShapeProperties(BodySlot& slot);

    // The frame.
    void Step(float dt);
    void Interpolate(float alpha);

    // Pair filtering and contact lookup.
    struct Participant {
        int layer = 0;
        uint32_t body = kNone;
        bool trigger = false;
        bool dynamic = false;
    };
    Participant Describe(const btCollisionObject& object) const;
    uint32_t ColliderSlotOf(const btCollisionObject& object, int childIndex) const;
    bool Passes(const btCollisionObject& object, int childIndex, uint32_t layerMask, bool hitTriggers) const;
    Collider* ColliderAt(const btCollisionObject& object, int childIndex) const;

    PhysicsWorld& owner;
    Scene& scene;
    HandleOwner handles; // names the world in its handles
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::vector<ColliderSlot> colliders;
    std::vector<BodySlot> bodies;
    std::vector<JointSlot> joints;
    std::vector<uint32_t> freeColliders, freeBodies, freeJoints;
    std::vector<uint32_t> unlinkedJoints;
    float lastStep = 0.02f;

    std::vector<Pair> pairs;   // touching after the last step, sorted by key
    std::vector<Pair> current; // being gathered
    std::vector<ContactData> contacts;
    std::vector<Event> events;
    size_t dispatchCursor = 0;
    int dispatchDepth = 0;

private:
    void Dispatch();
    void GatherContacts();
    void DiffContacts();
    void PushTransforms();
    void PullTransforms();
    void LinkPendingJoints();
    void Unlink(JointSlot& slot, uint32_t index);
    bool Link(JointSlot& slot, bool atStep = false);
    // Puts a collider into a body's shape (a solid one) or beside it (a trigger or mesh), or on its
    // own when bodyIndex is kNone; the bodies' settings are the caller's to refresh.
    void MoveToBody(uint32_t colliderIndex, uint32_t bodyIndex);
    btTransform OffsetInBody(const PhysicsCollider& collider, const BodySlot& body) const;
    void FollowChildCollider(ColliderSlot& slot);
    void AddOwnObject(uint32_t colliderIndex);
    void RemoveOwnObject(ColliderSlot& slot);
    void ReAddOwnObject(ColliderSlot& slot);
    btTransform ColliderWorldTransform(const PhysicsCollider& collider) const;
    std::unique_ptr<btCollisionShape> BuildShape(PhysicsCollider& collider, ColliderSlot& slot);
    uint32_t BodyOfObject(const GameObject& object) const;
    // The body of the object or of its nearest ancestor that has one in this world.
    uint32_t BodyAbove(const GameObject& object) const;
    void ForgetPairsOf(uint32_t colliderIndex);
};

} // namespace engine
