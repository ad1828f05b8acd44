#pragma once
// The physics service of one scene, on Bullet, at the scene's PhysicsStep and PreRender stages.
// The first rigid body, collider or joint that is enabled makes it (Of: owned by the scene, gone
// after the scene's last object); one made beside the scene instead must be destroyed before it.
// Components join the world while they are enabled; a world that goes first leaves them out.
//
// Each fixed step: transforms that code moved since the last step are pushed into the world
// (kinematic bodies, static colliders and triggers follow their objects; a dynamic body moved by
// code is teleported), the world advances exactly one fixed step (Bullet never sub-steps behind
// our back), dynamic bodies write their poses back to their transforms, and then the contacts are
// diffed against the previous step and handed out (see Component.h) outside Bullet's own call.
// Bodies, colliders and joints added, removed or changed from a contact hook take effect in Bullet
// at once but never disturb the hand-out in progress: a collider that leaves during the hand-out
// reports its exits and gets no later stay.
//
// Pairs: solid colliders touch when at least one belongs to a dynamic body; a trigger reports a
// contact with any collider when at least one of the two has a body (kinematic bodies count).
// Colliders without a body are static and never meet each other. The layer matrix of the project
// (CollisionLayers.h) filters every pair.
//
// The same scene and input give bit-identical results on every run: bodies never sleep, and the
// world is built afresh with each PhysicsWorld.

#include "engine/core/FrameSystem.h"
#include "engine/physics/PhysicsTypes.h"

#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <vector>

namespace engine {

class Rigidbody;
class Scene;

class PhysicsWorld final : public FrameSystem {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of a scene, or null when the scene has none yet.
    static PhysicsWorld* Find(const Scene& scene);
    // The world of a scene, made and owned by the scene on first use.
    static PhysicsWorld& Of(Scene& scene);

    Scene& scene() const { return m_scene; }
    glm::vec3 gravity() const;
    void SetGravity(const glm::vec3& gravity);
    // Whether queries with QueryTriggerInteraction::UseGlobal report triggers (true by default).
    bool queriesHitTriggers() const { return m_queriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_queriesHitTriggers = hit; }
    uint64_t stepCount() const { return m_stepCount; }
    // Whether `body` names a rigid body of this world (a handle of another world, or of a body since
    // removed, does not).
    bool HasBody(PhysicsHandle body) const;

    static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

    // The nearest collider along the ray within maxDistance. direction need not be unit length;
    // a zero direction hits nothing.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                 float maxDistance = kUnlimited, uint32_t layerMask = LayerMask::kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // A sphere swept along the ray; colliders the sphere overlaps where it starts are not reported.
    // The colliders of ignoredBody are passed over before any contact is computed: a character that
    // probes the ground from inside its own capsule would otherwise pay for a penetration test.
    bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                    float maxDistance = kUnlimited, uint32_t layerMask = LayerMask::kDefaultRaycastLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                    const Rigidbody* ignoredBody = nullptr) const;
    // Appends each collider that overlaps the sphere once; returns how many were appended.
    size_t OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                         uint32_t layerMask = LayerMask::kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;

    void RunStage(FrameStage stage, Scene& scene) override;

    struct Impl;
    Impl& impl() const { return *m_impl; }

private:
    Scene& m_scene;
    std::unique_ptr<Impl> m_impl;
    uint64_t m_stepCount = 0;
    bool m_queriesHitTriggers = true;
};

} // namespace engine
