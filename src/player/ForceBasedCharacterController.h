#pragma once
// Moves a character's rigid body by force toward a desired horizontal velocity and turns it toward
// the direction of travel at a bounded angular speed. The body is detached from the character when
// the controller is created (it becomes the character's sibling, renamed "<character>_<body>") and
// the character follows it through a ParentConstraint, so animation and physics do not fight.
//
// Every fixed step: on the ground, a force that closes the gap between the body's horizontal
// velocity and speed x the move direction within one step for a body of mass 1; in the air, none.
// The body turns toward the move direction (when it is longer than 0.01) by at most
// rotationSpeed x dt degrees, and its angular velocity is cleared so collisions never spin it.
// Enabled: constraint on, body collider on, body dynamic. Disabled: the reverse, so the character
// stays put and the body no longer collides.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Constraints.h"
#include "engine/physics/Rigidbody.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Tessmark {

class ForceBasedCharacterController : public engine::Component {
public:
    // Sits on the body's object and leads back to the controller that owns the body.
    class Link : public engine::Component {
    public:
        engine::Ref<ForceBasedCharacterController> Controller;
        static void Reflect(engine::TypeBuilder<Link>& t);
    };

    engine::Ref<engine::Rigidbody> rb;
    float speed = 10.0f;
    float adaptiveForceMultiplierMax = 5.0f;
    float adaptiveForceIncreaseSpeed = 2.0f;
    float rotationSpeed = 360.0f; // degrees per second
    float currentAdaptiveForceMultiplier = 1.0f;
    glm::vec3 targetXZVelocity{0.0f};
    engine::Ref<engine::ParentConstraint> constraint;

    // Keeps the horizontal part of the vector, unnormalised: length 1 asks for full speed.
    void SetMoveDirection(const glm::vec3& moveVector);
    // A sphere of radius 0.2 cast 0.2 down from 0.3 above the character, against the default ray-cast
    // layers: any hit is ground.
    bool OnGround() const;
    // Faces the body along the horizontal part of the rotation's forward axis at once; a vertical
    // forward leaves the rotation as it is.
    void SetRotation(const glm::quat& rotation);
    // Puts the character at the pose, the body first and at rest: the character follows the body
    // through the constraint, so a pose given to the character alone is undone when the body moves.
    void PlaceAt(const glm::vec3& position, const glm::quat& rotation);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFixedUpdate() override;

    static void Reflect(engine::TypeBuilder<ForceBasedCharacterController>& t);

private:
    void SetBodyActive(bool active);
};

// Rotation helpers shared by the movement code; forward is +Z.
namespace Facing {
// The rotation whose forward is `forward` with `up` as up; false (out untouched) when forward has
// no length or is parallel to up.
bool LookRotation(const glm::vec3& forward, const glm::vec3& up, glm::quat& out);
// From `from` toward `to` by at most maxDegrees.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
} // namespace Facing

} // namespace Tessmark
