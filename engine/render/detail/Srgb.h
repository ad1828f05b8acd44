#pragma once
// The display's encoding, for colours the renderer itself writes there (clears) rather than a
// shader: the same curve as EncodeOutput in content/shaders/Lighting.glsl.

#include <glm/glm.hpp>

namespace engine::detail {

inline glm::vec4 EncodeSrgb(const glm::vec4& linear) {
    glm::vec3 c = glm::clamp(glm::vec3(linear), 0.0f, 1.0f);
    glm::vec3 encoded = glm::mix(c * 12.92f, 1.055f * glm::pow(c, glm::vec3(1.0f / 2.4f)) - 0.055f,
                                 glm::step(glm::vec3(0.0031308f), c));
    return glm::vec4(encoded, linear.a);
}

} // namespace engine::detail
