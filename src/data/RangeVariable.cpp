#include "data/RangeVariable.h"

#include "data/RangeMath.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <limits>

float RangeFloatVariable::CalcInverseLerpValue(const float& value) const {
    return Orvelle::RangeMath::InverseLerp(minValue(), maxValue(), value);
}

float RangeFloatVariable::CalcInterpolatedValue(float weight) const {
    return Orvelle::RangeMath::Lerp(minValue(), maxValue(), weight);
}

bool RangeFloatVariable::IsOutOfRange(const float& value) const {
    return value < minValue() || value > maxValue();
}

float RangeIntVariable::CalcInverseLerpValue(const int32_t& value) const {
    return Orvelle::RangeMath::InverseLerp(static_cast<float>(minValue()), static_cast<float>(maxValue()),
                                           static_cast<float>(value));
}

int32_t RangeIntVariable::CalcInterpolatedValue(float weight) const {
    const float value =
        Orvelle::RangeMath::Lerp(static_cast<float>(minValue()), static_cast<float>(maxValue()), weight);
    // Near the ends of the int range the float rounds past them; converting that would be undefined.
    const double saturated =
        std::clamp(static_cast<double>(value), double(std::numeric_limits<int32_t>::min()),
                   double(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(saturated);
}

bool RangeIntVariable::IsOutOfRange(const int32_t& value) const {
    return value < minValue() || value > maxValue();
}

namespace {

// How far off the segment's line a value may lie and still count as on it, relative to the
// magnitude of the coordinates: a value lerped onto the segment is only that close to it.
constexpr float kLineTolerance = 16.0f * std::numeric_limits<float>::epsilon();

} // namespace

float RangeVector3Variable::CalcInverseLerpValue(const glm::vec3& value) const {
    if (IsOutOfRange(value))
        return 0.0f;
    const glm::vec3 segment = maxValue() - minValue();
    const float squaredLength = glm::dot(segment, segment);
    // A zero-length segment holds only its min, which is at fraction 0 (not 0/0).
    if (squaredLength == 0.0f)
        return 0.0f;
    return Orvelle::RangeMath::Clamp01(glm::dot(value - minValue(), segment) / squaredLength);
}

glm::vec3 RangeVector3Variable::CalcInterpolatedValue(float weight) const {
    return minValue() + (maxValue() - minValue()) * Orvelle::RangeMath::Clamp01(weight);
}

// In range when the offset from min points along the segment and is no longer than it. "Along" is
// judged by the distance from the segment's line, not by an exact zero angle: acos near 1 magnifies
// rounding so much that about one in five lerped points would read as off the segment.
bool RangeVector3Variable::IsOutOfRange(const glm::vec3& value) const {
    const glm::vec3 offset = value - minValue();
    const glm::vec3 segment = maxValue() - minValue();
    if (glm::length(offset) > glm::length(segment))
        return true;
    const float along = glm::dot(offset, segment);
    if (along < 0.0f)
        return true;
    const float squaredLength = glm::dot(segment, segment);
    if (squaredLength == 0.0f)
        return false; // the offset is no longer than the empty segment, so the value is min itself
    const glm::vec3 offLine = offset - segment * (along / squaredLength);
    const float scale = std::max(glm::length(minValue()), glm::length(maxValue()));
    return glm::length(offLine) > kLineTolerance * scale;
}
