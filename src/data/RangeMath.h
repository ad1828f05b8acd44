#pragma once
// The interpolation conventions shared by range assets, progress bars and other code that maps
// values to fractions. Weights are clamped, so no result ever leaves the range; an empty range
// maps every value to 0.

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <limits>

namespace Orvelle::RangeMath {

inline float Clamp01(float value) {
    if (value < 0.0f)
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    return value;
}

inline float Lerp(float a, float b, float weight) {
    return a + (b - a) * Clamp01(weight);
}

// 0 when the ends are equal, otherwise the clamped fraction of value between a and b.
inline float InverseLerp(float a, float b, float value) {
    if (a == b)
        return 0.0f;
    return Clamp01((value - a) / (b - a));
}

// Degrees between two directions; 0 when either is (nearly) the zero vector.
inline float Angle(const glm::vec3& a, const glm::vec3& b) {
    const float denominator = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denominator < 1e-15f)
        return 0.0f;
    return std::acos(std::clamp(glm::dot(a, b) / denominator, -1.0f, 1.0f)) * 57.29578f;
}

// Equal within a millionth of the larger magnitude (or a few of the smallest floats near zero).
inline bool Approximately(float x, float y) {
    const float tolerance = std::max(0.000001f * std::max(std::fabs(x), std::fabs(y)),
                                     8.0f * std::numeric_limits<float>::denorm_min());
    return std::fabs(y - x) < tolerance;
}

} // namespace Orvelle::RangeMath
