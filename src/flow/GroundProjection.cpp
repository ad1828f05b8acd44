/*
 * Builds a ground caster that sends a downward ray into a scene's physics world.
 */
#include "flow/GroundProjection.h"

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace Tessmark {

GroundCaster PhysicsGroundCaster(engine::Scene& scene) {
    return [&scene](const glm::vec3& origin) -> std::optional<glm::vec3> {
        // Looked up on each cast, so a world added after the caster was made is used.
        const engine::PhysicsWorld* world = scene.FindSystem<engine::PhysicsWorld>();
        engine::RaycastHit hit;
        if (world && world->Raycast(origin, glm::vec3(0.0f, -1.0f, 0.0f), hit))
            return hit.point;
        return std::nullopt;
    };
}

} // namespace Tessmark
