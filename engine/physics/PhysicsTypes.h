#pragma once
// Small value types shared by the physics components and queries.

#include "engine/core/Handle.h"

#include <cstdint>
#include <glm/glm.hpp>

namespace engine {

class Collider;
class TypeRegistry;

// Registers the physics components (bodies, colliders, joints, constraints) for content, and the
// project file's "collisionMatrix" section (CollisionLayers).
void RegisterPhysicsTypes(TypeRegistry& registry);

// Layer masks: bit n stands for layer n (see LayerRegistry). Layer 2 is "Ignore Raycast".
namespace LayerMask {
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr uint32_t kIgnoreRaycastLayer = 2;
constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
constexpr uint32_t Of(int layer) {
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}
} // namespace LayerMask

// Whether a query reports trigger colliders; UseGlobal follows PhysicsWorld::queriesHitTriggers.
enum class QueryTriggerInteraction : uint8_t { UseGlobal, Ignore, Collide };

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
};

// How AddForce reads its vector: Force (mass x distance / s^2, applied over the step), Impulse
// (mass x distance / s, at once), Acceleration (distance / s^2, mass ignored), VelocityChange
// (distance / s, mass ignored).
enum class ForceMode : uint8_t { Force, Impulse, Acceleration, VelocityChange };

enum class RigidbodyInterpolation : uint8_t { None, Interpolate, Extrapolate };

// Continuous modes sweep fast bodies so they do not tunnel through thin colliders; Bullet has one
// swept test, which both continuous modes use.
enum class CollisionDetectionMode : uint8_t {
    Discrete,
    Continuous,
    ContinuousDynamic,
    ContinuousSpeculative
};

// Per-axis freezing of a body's motion; flags, combine with |.
enum class RigidbodyConstraints : uint8_t {
    None = 0,
    FreezePositionX = 1 << 0,
    FreezePositionY = 1 << 1,
    FreezePositionZ = 1 << 2,
    FreezeRotationX = 1 << 3,
    FreezeRotationY = 1 << 4,
    FreezeRotationZ = 1 << 5,
    FreezePosition = 0x07,
    FreezeRotation = 0x38,
    FreezeAll = 0x3F,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints value, RigidbodyConstraints flag) {
    return (static_cast<uint8_t>(value) & static_cast<uint8_t>(flag)) == static_cast<uint8_t>(flag);
}

class PhysicsWorld;

// A body, collider or joint in a physics world (Handle.h): finds nothing once it was removed or its
// world is gone.
struct PhysicsHandle : Handle {
    bool valid() const { return !empty(); }
    // The world that holds it, or null once that world is gone.
    PhysicsWorld* world() const;
};

} // namespace engine
