// Ray cast, sphere cast and sphere overlap, filtered by layer mask and trigger choice.
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletWorld.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Far enough for any level, near enough that Bullet's ray arithmetic stays exact.
constexpr float kFarDistance = 10000.0f;

// Applied to a query's start point, so that a NaN or infinite coordinate makes the query report
// nothing instead of reaching Bullet.
bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Keeps the nearest hit that passes the caller's filter. Layer and trigger tests wait for
// addSingleResult, because one body may hold colliders on different layers and the hit alone tells
// which child was struck.
struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const PhysicsWorld::Impl& impl, const btVector3& from, const btVector3& to, uint32_t mask,
                bool triggers)
        : ClosestRayResultCallback(from, to), impl(impl), mask(mask), triggers(triggers) {}

    // Takes the place of the group and mask test in Bullet's base class.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto& object = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object.getUserIndex2() != 0;
    }
    // A refused hit returns the fraction unchanged, so the ray keeps its length and a collider
    // behind a filtered one can still be found. With triggers off, a trigger at 0.2 is refused,
    // the wall at 0.6 is accepted, and the result is 0.6.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        // The same field holds a child number or a triangle number. MoveToBody keeps meshes out of
        // body compounds, so on a body object it is a child; elsewhere it is dropped.
        const int part = IsCompound(*result.m_collisionObject) ? child : -1;
        if (!impl.Passes(*result.m_collisionObject, part, mask, triggers))
            return m_closestHitFraction;
        // A hit accepted later is no farther away than this one, so hitChild ends up belonging to
        // the same hit as m_collisionObject.
        hitChild = part;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    // True for a body object even when it carries its single shape itself; ColliderSlotOf ignores
    // the child number in that case.
    static bool IsCompound(const btCollisionObject& object) {
        return object.getUserIndex2() == PhysicsWorld::Impl::kBodyObject;
    }

    const PhysicsWorld::Impl& impl;
    uint32_t mask;
    bool triggers;
    int hitChild = -1;
};

// The swept-sphere counterpart of RayCallback, with one object that can be left out, so a cast may
// start within a body without meeting it.
struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const PhysicsWorld::Impl& impl, const btVector3& from, const btVector3& to, uint32_t mask,
                  bool triggers, const btCollisionObject* ignored)
        : ClosestConvexResultCallback(from, to), impl(impl), mask(mask), triggers(triggers),
          ignored(ignored) {}

    // The ignored object is dropped here by address, before its shapes are swept.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto& object = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object.getUserIndex2() != 0 && &object != ignored;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        // A sweep that starts inside a collider reports it at fraction 0: such colliders are not hits.
        if (result.m_hitFraction <= 0.0f)
            return m_closestHitFraction;
        const bool compound = result.m_hitCollisionObject->getUserIndex2() == PhysicsWorld::Impl::kBodyObject;
        const int part = compound && result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        if (!impl.Passes(*result.m_hitCollisionObject, part, mask, triggers))
            return m_closestHitFraction;
        hitChild = part;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    const PhysicsWorld::Impl& impl;
    uint32_t mask;
    bool triggers;
    const btCollisionObject* ignored;
    int hitChild = -1;
};

// Collects colliders instead of a nearest hit. Bullet reports contact points, often several for
// one pair of shapes, so they are reduced to one entry for each collider.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const PhysicsWorld::Impl& impl, const btCollisionObject& probe,
                    std::vector<Collider*>& out, uint32_t mask, bool triggers)
        : impl(impl), probe(probe), out(out), mask(mask), triggers(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto& object = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object.getUserIndex2() != 0;
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                             const btCollisionObjectWrapper* wrap1, int, int index1) override {
        // Bullet may also report points between shapes that are near but still apart; a positive
        // distance is such a gap. An exact touch at zero counts as overlap.
        if (point.getDistance() > 0.0f)
            return 0;
        // The probe may be either side of the pair, so the other object and its child index are
        // picked together.
        const bool firstIsProbe = wrap0->getCollisionObject() == &probe;
        const btCollisionObject& other = *(firstIsProbe ? wrap1 : wrap0)->getCollisionObject();
        const int index = firstIsProbe ? index1 : index0;
        const int part = other.getUserIndex2() == PhysicsWorld::Impl::kBodyObject ? index : -1;
        if (!impl.Passes(other, part, mask, triggers))
            return 0;
        // The search starts at first, so a collider that was in the caller's vector before this
        // query is still reported.
        Collider* collider = impl.ColliderAt(other, part);
        if (collider &&
            std::find(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), collider) == out.end())
            out.push_back(collider);
        return 0;
    }

    const PhysicsWorld::Impl& impl;
    const btCollisionObject& probe;
    std::vector<Collider*>& out;
    uint32_t mask;
    bool triggers;
    // Marks where this query's own results start. It must stay declared below out, which has to be
    // bound before its size is read.
    size_t first = out.size();
};

} // namespace

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                           float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) const {
    // A NaN or infinite component makes the length non-finite, so testing the length covers the
    // whole vector. The negated comparison also refuses a NaN maxDistance, while an infinite one
    // passes and is cut to kFarDistance.
    const float length = glm::length(direction);
    if (!Finite(origin) || !std::isfinite(length) || length < 1e-8f || !(maxDistance >= 0.0f))
        return false;
    const float reach = std::min(maxDistance, kFarDistance);
    // Bullet answers in fractions of the segment, so reach turns them back into distance. With
    // direction (0, 0, 5) and maxDistance 20 the segment is 20 long along z, and a hit at fraction
    // 0.25 gives distance 5.
    const glm::vec3 unit = direction / length;
    const btVector3 from = ToBt(origin), to = ToBt(origin + unit * reach);
    const bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal
                                 ? m_queriesHitTriggers
                                 : triggers == QueryTriggerInteraction::Collide;
    RayCallback callback(*m_impl, from, to, layerMask, hitTriggers);
    m_impl->world->rayTest(from, to, callback);
    if (!callback.hasHit())
        return false;
    // The caller's hit is first written here, so a miss leaves it as it was.
    hit.point = ToGlm(callback.m_hitPointWorld);
    hit.normal = glm::normalize(ToGlm(callback.m_hitNormalWorld));
    hit.distance = callback.m_closestHitFraction * reach;
    hit.collider = m_impl->ColliderAt(*callback.m_collisionObject, callback.hitChild);
    return hit.collider != nullptr;
}

bool PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                              RaycastHit& hit, float maxDistance, uint32_t layerMask,
                              QueryTriggerInteraction triggers, const Rigidbody* ignoredBody) const {
    const float length = glm::length(direction);
    if (!Finite(origin) || !std::isfinite(length) || length < 1e-8f || !(maxDistance >= 0.0f) ||
        !(std::isfinite(radius) && radius > 0.0f))
        return false;
    const float reach = std::min(maxDistance, kFarDistance);
    const glm::vec3 unit = direction / length;
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + unit * reach));
    const bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal
                                 ? m_queriesHitTriggers
                                 : triggers == QueryTriggerInteraction::Collide;
    btSphereShape sphere(radius);
    // A handle that no longer resolves gives no slot, and the cast then ignores nothing.
    const btCollisionObject* ignored = nullptr;
    if (ignoredBody)
        if (const Impl::BodySlot* slot = m_impl->Body(ignoredBody->handle()))
            ignored = slot->body.get();
    SweepCallback callback(*m_impl, from.getOrigin(), to.getOrigin(), layerMask, hitTriggers, ignored);
    m_impl->world->convexSweepTest(&sphere, from, to, callback);
    if (!callback.hasHit())
        return false;
    hit.point = ToGlm(callback.m_hitPointWorld);
    hit.normal = glm::normalize(ToGlm(callback.m_hitNormalWorld));
    // How far the sphere's centre travels before it touches, not how far away the contact point
    // is: radius 0.5 cast straight at a wall 5 ahead gives about 4.5.
    hit.distance = callback.m_closestHitFraction * reach;
    hit.collider = m_impl->ColliderAt(*callback.m_hitCollisionObject, callback.hitChild);
    return hit.collider != nullptr;
}

// Appends to out without clearing it and returns how many colliders were added, so one vector can
// gather several queries. A bad centre or radius adds nothing.
size_t PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                                   uint32_t layerMask, QueryTriggerInteraction triggers) const {
    if (!Finite(center) || !(std::isfinite(radius) && radius > 0.0f))
        return 0;
    const bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal
                                 ? m_queriesHitTriggers
                                 : triggers == QueryTriggerInteraction::Collide;
    btSphereShape sphere(radius);
    // Not added to the world: contactTest compares it with the world's objects during the call and
    // keeps no pointer to it, so the stack is enough.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    const size_t before = out.size();
    OverlapCallback callback(*m_impl, probe, out, layerMask, hitTriggers);
    m_impl->world->contactTest(&probe, callback);
    return out.size() - before;
}

} // namespace engine
