#pragma once
// The equality that decides whether an assignment is a change. Exact for every value type, except
// that NaN equals NaN (also per vector component): assigning NaN over NaN must not raise an event
// each time. Texts compare by characters; scene objects by identity.

#include <cmath>
#include <glm/vec3.hpp>

namespace Orvelle {

template <class T> bool ValueEquals(const T& a, const T& b) {
    return a == b;
}

inline bool ValueEquals(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

inline bool ValueEquals(const glm::vec3& a, const glm::vec3& b) {
    return ValueEquals(a.x, b.x) && ValueEquals(a.y, b.y) && ValueEquals(a.z, b.z);
}

} // namespace Orvelle
