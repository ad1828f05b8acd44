/*
 * A float range asset whose conversions read the runtime bounds on each call, so a changed bound
 * counts from the next one.
 */
#pragma once

#include "data/RangeVariable.h"

class RangeFloatVariable : public RangeVariable<float> {
public:
    float CalcInverseLerpValue(const float& value) const override;
    float CalcInterpolatedValue(float weight) const override;
    // Both bounds are in range.
    bool IsOutOfRange(const float& value) const override;
};
