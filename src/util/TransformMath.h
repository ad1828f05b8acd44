#pragma once
// Pose mathematics on top of glm: bounded steps toward a target and rotations built from directions.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Orvelle::Helpers {

// current moved toward target by at most maxDistanceDelta; exactly target once within reach.
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta);

// The angle in degrees between two rotations; 0 when they are practically the same.
float Angle(const glm::quat& a, const glm::quat& b);

// from turned toward to by at most maxDegreesDelta, along the shorter way; exactly to once within reach.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta);

// The rotation that turns +Z onto forward and keeps +Y as close to up as it can.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up);

} // namespace Orvelle::Helpers
