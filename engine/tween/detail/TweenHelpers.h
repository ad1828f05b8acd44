#pragma once
// Small helpers the tween system's files share: safe durations and the transform hash behind
// KillTweensUnder.

#include "engine/core/Transform.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine::detail {

inline constexpr float kToEnd = std::numeric_limits<float>::infinity();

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
