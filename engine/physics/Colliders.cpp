/*
 * Passes collider edits and component events on to the scene's physics world. A setter stores its
 * value first and then calls OnColliderChanged, which has the world rebuild this collider.
 * Enabling adds the collider, disabling removes it, and a change of parent has the world reassign
 * it, as the nearest body above it may now be another. m_handle links the component to its slot in
 * the world.
 */
#include "engine/physics/Colliders.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletWorld.h"

namespace engine {
namespace {

// Null when Find has no world for the scene; callers then change only their own fields.
PhysicsWorld::Impl* ImplOf(const Component& component) {
    PhysicsWorld* world = PhysicsWorld::Find(component.scene());
    return world ? &world->impl() : nullptr;
}

} // namespace

void PhysicsCollider::SetCenter(const glm::vec3& center) {
    m_Center = center;
    OnColliderChanged();
}

void PhysicsCollider::SetFriction(float friction) {
    m_Friction = friction;
    OnColliderChanged();
}

void PhysicsCollider::SetBounciness(float bounciness) {
    m_Bounciness = bounciness;
    OnColliderChanged();
}

// Null without a world, without a slot for the handle, or when the slot is not part of a body's
// shape. The body index is read only once inBodyShape holds.
Rigidbody* PhysicsCollider::attachedRigidbody() const {
    auto* impl = ImplOf(*this);
    auto* slot = impl ? impl->ColliderOf(m_handle) : nullptr;
    return slot && slot->inBodyShape ? impl->bodies[slot->body].owner : nullptr;
}

void PhysicsCollider::OnColliderChanged() {
    if (auto* impl = ImplOf(*this))
        impl->RebuildCollider(*this);
}

// One flag covers every kind of problem, so after the first report a different one on the same
// collider is not logged.
void PhysicsCollider::ReportBadShape(const char* problem) {
    if (!m_reportedBadShape)
        Log::Error("'" + gameObject().name() + "': " + problem);
    m_reportedBadShape = true;
}

void PhysicsCollider::OnEnable() {
    PhysicsWorld::Of(scene()).impl().AddCollider(*this);
}

void PhysicsCollider::OnDisable() {
    if (auto* impl = ImplOf(*this))
        impl->RemoveCollider(*this);
    // Cleared after the removal, because RemoveCollider receives this component and may still need
    // its handle. From here on isInWorld() is false.
    m_handle = {};
}

void PhysicsCollider::OnTransformParentChanged() {
    if (auto* impl = ImplOf(*this))
        impl->ReassignCollider(*this);
}

void PhysicsCollider::Reflect(TypeBuilder<PhysicsCollider>& t) {
    // m_IsTrigger is inherited, so its member pointer has the base class's type; the cast turns it
    // into one of PhysicsCollider, like the other fields.
    t.Field("m_IsTrigger", static_cast<bool PhysicsCollider::*>(&PhysicsCollider::m_IsTrigger))
        .Field("m_Center", &PhysicsCollider::m_Center)
        .Field("m_Friction", &PhysicsCollider::m_Friction)
        .Field("m_Bounciness", &PhysicsCollider::m_Bounciness);
}

void BoxCollider::SetSize(const glm::vec3& size) {
    m_Size = size;
    OnColliderChanged();
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.Field("m_Size", &BoxCollider::m_Size);
}

void SphereCollider::SetRadius(float radius) {
    m_Radius = radius;
    OnColliderChanged();
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.Field("m_Radius", &SphereCollider::m_Radius);
}

void CapsuleCollider::SetRadius(float radius) {
    m_Radius = radius;
    OnColliderChanged();
}

void CapsuleCollider::SetHeight(float height) {
    m_Height = height;
    OnColliderChanged();
}

void CapsuleCollider::SetDirection(Axis axis) {
    m_Direction = axis;
    OnColliderChanged();
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.Field("m_Radius", &CapsuleCollider::m_Radius)
        .Field("m_Height", &CapsuleCollider::m_Height)
        .Field("m_Direction", &CapsuleCollider::m_Direction);
}

// An enabled mesh collider can be outside the world, since one without triangles takes no part.
// Hence three cases: rebuild if it is in the world, add it if it is only enabled, and otherwise
// just keep the data until OnEnable.
void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices) {
    m_Vertices = std::move(vertices);
    m_Indices = std::move(indices);
    if (isInWorld())
        PhysicsWorld::Of(scene()).impl().RebuildCollider(*this);
    else if (isActiveAndEnabled())
        PhysicsWorld::Of(scene()).impl().AddCollider(*this);
}

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
    t.Field("m_Vertices", &MeshCollider::m_Vertices).Field("m_Indices", &MeshCollider::m_Indices);
}

} // namespace engine
