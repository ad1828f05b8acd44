#pragma once
// Dropping a point straight down onto the ground: a ray cast downwards (unlimited length, default
// layers), giving the hit point, or the point itself when nothing is hit. The steering behaviours
// take their caster from whoever sets them up (PhysicsGroundCaster for the scene's colliders);
// without one nothing is hit, which is what a scene without colliders gives.

#include <functional>
#include <glm/glm.hpp>
#include <optional>

namespace engine {
class Scene;
}

namespace Tessmark {

// Casts from origin along (0, -1, 0); the hit point, if any.
using GroundCaster = std::function<std::optional<glm::vec3>(const glm::vec3& origin)>;

// Casts against the scene's physics world, if it has one when asked (else hits nothing). The
// scene must outlive the caster.
GroundCaster PhysicsGroundCaster(engine::Scene& scene);

inline glm::vec3 ProjectToGround(const GroundCaster& caster, const glm::vec3& position) {
    if (caster)
        if (std::optional<glm::vec3> hit = caster(position))
            return *hit;
    return position;
}

// A direction of the same heading with at most unit length; zero for a zero vector.
inline glm::vec3 NormalizedOrZero(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > 0.0f ? v / length : glm::vec3(0.0f);
}

} // namespace Tessmark
