#pragma once
// Rounding to a number of decimal digits, and a step function.

namespace Orvelle::Helpers {

class FloatHelper {
public:
    FloatHelper() = delete;

    // ceil(value × 10^digits) / 10^digits
    static float Ceil(float value, int digits);
    // floor(value × 10^digits) / 10^digits
    static float Floor(float value, int digits);
    // 1 when value >= threshold, else 0.
    static float Step(float threshold, float value);
};

} // namespace Orvelle::Helpers
