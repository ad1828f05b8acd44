#pragma once
// A range along the segment from minValue to maxValue. Values off the segment (beside its line,
// before min or past max) are out of range and have the fraction 0; a zero-length segment holds
// only min.

#include <glm/vec3.hpp>

#include "data/RangeVariable.h"

class RangeVector3Variable : public RangeVariable<glm::vec3> {
public:
    float CalcInverseLerpValue(const glm::vec3& value) const override;
    glm::vec3 CalcInterpolatedValue(float weight) const override;
    bool IsOutOfRange(const glm::vec3& value) const override;
};
