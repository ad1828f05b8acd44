/*
 * Stateless helpers that measure the gap to a target and cover at most a given part of it.
 * RotateTowards takes its gap from Angle and turns the step into a slerp fraction.
 */
#include "util/TransformMath.h"

#include <algorithm>
#include <cmath>

namespace Orvelle::Helpers {

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta) {
    const glm::vec3 toTarget = target - current;
    const float distance = glm::length(toTarget);
    // The zero test matters for a negative step: the first test then fails at distance 0, and the
    // division below would be 0 / 0.
    if (distance <= maxDistanceDelta || distance == 0.0f)
        return target;
    return current + toTarget / distance * maxDistanceDelta;
}

float Angle(const glm::quat& a, const glm::quat& b) {
    // q and -q are the same rotation, hence abs; rounding can push the dot product past 1, where
    // acos gives NaN.
    const float c = std::min(std::abs(glm::dot(a, b)), 1.0f);
    // The cut-off makes gaps below about 0.16 degrees count as 0.
    return c > 0.999999f ? 0.0f : glm::degrees(std::acos(c) * 2.0f);
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle <= maxDegreesDelta)
        return to;
    // For 90 degrees apart and a step of 30, slerp gets 1/3.
    return glm::normalize(glm::slerp(from, to, maxDegreesDelta / angle));
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    return glm::quatLookAtLH(glm::normalize(forward), up);
}

} // namespace Orvelle::Helpers
