/*
 * Rounds by scaling with a power of ten and back; negative digits round to tens or hundreds.
 */
#include "util/FloatHelper.h"

#include <cmath>

namespace Orvelle::Helpers {
namespace {
float PowerOfTen(int digits) {
    return std::pow(10.0f, static_cast<float>(digits));
}
} // namespace

// With two digits, 1.234 becomes 123.4, then 124, then 1.24.
float FloatHelper::Ceil(float value, int digits) {
    const float scale = PowerOfTen(digits);
    return std::ceil(value * scale) / scale;
}

float FloatHelper::Floor(float value, int digits) {
    const float scale = PowerOfTen(digits);
    return std::floor(value * scale) / scale;
}

float FloatHelper::Step(float threshold, float value) {
    return value >= threshold ? 1.0f : 0.0f;
}

} // namespace Orvelle::Helpers
