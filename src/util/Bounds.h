#pragma once
// Volumes that random positions are drawn in or on.

#include <glm/glm.hpp>

namespace Orvelle::Helpers {

// An axis-aligned box: center plus half its size along each axis.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};
};

struct BoundingSphere {
    glm::vec3 center{0.0f};
    float radius = 0.0f;
};

} // namespace Orvelle::Helpers
