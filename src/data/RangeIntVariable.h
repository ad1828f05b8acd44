#pragma once

#include <cstdint>

#include "data/RangeVariable.h"

class RangeIntVariable : public RangeVariable<int32_t> {
public:
    float CalcInverseLerpValue(const int32_t& value) const override;
    // Interpolates in floats and truncates toward zero: 0..10 at weight 0.99 gives 9.
    int32_t CalcInterpolatedValue(float weight) const override;
    // Both bounds are in range.
    bool IsOutOfRange(const int32_t& value) const override;
};
