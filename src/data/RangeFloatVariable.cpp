/*
 * Converts between floats and fractions of the runtime bounds: with 0..10, the value 15 gives
 * fraction 1 and the weight 0.25 gives 2.5.
 */
#include "data/RangeFloatVariable.h"

#include "data/RangeMath.h"

float RangeFloatVariable::CalcInverseLerpValue(const float& value) const {
    return Orvelle::RangeMath::InverseLerp(minValue(), maxValue(), value);
}

float RangeFloatVariable::CalcInterpolatedValue(float weight) const {
    return Orvelle::RangeMath::Lerp(minValue(), maxValue(), weight);
}

bool RangeFloatVariable::IsOutOfRange(const float& value) const { return value < minValue() || value > maxValue(); }
