#pragma once
// A rigid body on its object: while enabled it joins the scene's PhysicsWorld with one shape made of
// the solid colliders of its object and of the objects below it that have no nearer body, each at
// its pose relative to the body.
// A dynamic body moves its object's transform after each step; a kinematic body follows its
// transform and pushes dynamic bodies out of its way. Mass, drag and the rest may be changed at any
// time; bad values (a mass <= 0, negative or non-finite drag) are logged once with the object's name
// and replaced by safe ones, so no NaN ever reaches the world.

#include "engine/content/EnumNames.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class PhysicsWorld;

class Rigidbody : public Component {
public:
    float mass() const { return m_Mass; }
    void SetMass(float mass);
    float drag() const { return m_Drag; }
    void SetDrag(float drag);
    float angularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float angularDrag);
    bool useGravity() const { return m_UseGravity; }
    void SetUseGravity(bool use);
    bool isKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool kinematic);
    // Both at once: each setting re-enters the body into the world, so a switch between carried
    // and free motion pays that once.
    void SetIsKinematic(bool kinematic, CollisionDetectionMode mode);
    RigidbodyInterpolation interpolation() const { return m_Interpolation; }
    void SetInterpolation(RigidbodyInterpolation mode) { m_Interpolation = mode; }
    CollisionDetectionMode collisionDetectionMode() const { return m_CollisionDetection; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode);
    RigidbodyConstraints constraints() const { return static_cast<RigidbodyConstraints>(m_Constraints); }
    void SetConstraints(RigidbodyConstraints constraints);

    // World space. Zero while the body is not in a world.
    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    glm::vec3 angularVelocity() const; // radians per second
    void SetAngularVelocity(const glm::vec3& angularVelocity);
    // The pose of the body in the world (its transform may show an interpolated one).
    glm::vec3 position() const;
    glm::quat rotation() const;
    // Moves the body at once, as teleporting its transform would.
    void SetRotation(const glm::quat& rotation);

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position,
                            ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    bool isInWorld() const { return m_handle.valid(); }
    PhysicsHandle handle() const { return m_handle; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Rigidbody>& t);

private:
    friend struct PhysicsWorldAccess;
    void PushSettings();

    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    RigidbodyInterpolation m_Interpolation = RigidbodyInterpolation::None;
    CollisionDetectionMode m_CollisionDetection = CollisionDetectionMode::Discrete;
    uint8_t m_Constraints = 0;
    PhysicsHandle m_handle;
    bool m_reportedBadMass = false;
    bool m_reportedBadDrag = false;
};

} // namespace engine

template <> struct engine::EnumNames<engine::RigidbodyInterpolation> {
    static constexpr std::pair<engine::RigidbodyInterpolation, std::string_view> values[] = {
        {engine::RigidbodyInterpolation::None, "None"},
        {engine::RigidbodyInterpolation::Interpolate, "Interpolate"},
        {engine::RigidbodyInterpolation::Extrapolate, "Extrapolate"}};
};

template <> struct engine::EnumNames<engine::CollisionDetectionMode> {
    static constexpr std::pair<engine::CollisionDetectionMode, std::string_view> values[] = {
        {engine::CollisionDetectionMode::Discrete, "Discrete"},
        {engine::CollisionDetectionMode::Continuous, "Continuous"},
        {engine::CollisionDetectionMode::ContinuousDynamic, "ContinuousDynamic"},
        {engine::CollisionDetectionMode::ContinuousSpeculative, "ContinuousSpeculative"}};
};
