/*
 * Compares positions and rotations within a tolerance, using non-fatal expectations so the calling
 * test carries on.
 */
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace test {

inline void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_LE(glm::distance(actual, expected), tolerance)
        << "actual (" << actual.x << ", " << actual.y << ", " << actual.z << ") expected (" << expected.x
        << ", " << expected.y << ", " << expected.z << ")";
}

// The same rotation, whichever sign the quaternion has.
inline void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected, float tolerance = 1e-4f) {
    // Opposite quaternions have a dot product of -1, hence the absolute value. The default
    // tolerance admits about 1.6 degrees of difference.
    EXPECT_GE(std::abs(glm::dot(actual, expected)), 1.0f - tolerance);
}

} // namespace test
