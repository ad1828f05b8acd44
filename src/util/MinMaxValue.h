#pragma once
// The constant range of a particle-style min-max value: draws fall between the two ends.

#include "engine/content/Reflect.h"

namespace Orvelle::Helpers {

struct MinMaxValue {
    float constantMin = 0.0f;
    float constantMax = 0.0f;

    static void Reflect(engine::TypeBuilder<MinMaxValue>& t);
};

} // namespace Orvelle::Helpers
