/*
 * Converts between int32_t values and fractions with float arithmetic, saturating and truncating
 * on the way back to an integer.
 */
#include "data/RangeIntVariable.h"

#include <algorithm>
#include <limits>

#include "data/RangeMath.h"

float RangeIntVariable::CalcInverseLerpValue(const int32_t& value) const {
    // The bounds become floats before they are subtracted, so a span wider than int32_t cannot
    // overflow; beyond 2^24 neighbouring integers may share one float.
    return Orvelle::RangeMath::InverseLerp(static_cast<float>(minValue()), static_cast<float>(maxValue()),
                                           static_cast<float>(value));
}

int32_t RangeIntVariable::CalcInterpolatedValue(float weight) const {
    const float value =
        Orvelle::RangeMath::Lerp(static_cast<float>(minValue()), static_cast<float>(maxValue()), weight);
    // Near the ends of the int range the float rounds past them; converting that would be undefined.
    const double saturated = std::clamp(static_cast<double>(value), double(std::numeric_limits<int32_t>::min()),
                                        double(std::numeric_limits<int32_t>::max()));
    // Double holds both int32_t limits exactly, so a float of 2147483648 has become 2147483647
    // before this cast.
    return static_cast<int32_t>(saturated);
}

bool RangeIntVariable::IsOutOfRange(const int32_t& value) const { return value < minValue() || value > maxValue(); }
