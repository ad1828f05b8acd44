#pragma once
// Small helpers the tween system's files share: the value packing of TweenValues, safe durations
// and the transform hash behind KillTweensUnder.

#include "engine/core/Transform.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <limits>

namespace engine::detail {

inline constexpr float kToEnd = std::numeric_limits<float>::infinity();

inline glm::vec3 Vec3(const float (&v)[4]) {
    return glm::vec3(v[0], v[1], v[2]);
}
inline void Store(float (&out)[4], const glm::vec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
inline glm::quat Quat(const float (&v)[4]) {
    return glm::quat(v[3], v[0], v[1], v[2]);
}
inline void Store(float (&out)[4], const glm::quat& q) {
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
    out[3] = q.w;
}
// Counters keep their 64-bit ends in the first two floats of from/to.
inline void StoreInt64(float (&out)[4], int64_t value) {
    std::memcpy(out, &value, sizeof value);
}
inline int64_t LoadInt64(const float (&in)[4]) {
    int64_t value;
    std::memcpy(&value, in, sizeof value);
    return value;
}

inline float SafeSeconds(float seconds) {
    return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

inline uint64_t TransformHash(const Transform* transform) {
    return (reinterpret_cast<uintptr_t>(transform) >> 4) * 0x9E3779B97F4A7C15ull;
}

// One of 64 bits, from the hash's top bits.
inline uint64_t TransformBit(const Transform* transform) {
    return uint64_t{1} << (TransformHash(transform) >> 58);
}

} // namespace engine::detail
