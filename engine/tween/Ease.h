#pragma once
// The ease set of the tween layer in its standard numbering, so authored ease numbers keep their
// meaning. Unset means the default ease, OutQuad.

#include <cstdint>

namespace engine {

enum class Ease : uint8_t {
    Unset = 0,
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    // The value blinks between start and end three times (so it ends at the end); the In, Out and
    // InOut forms speed the blinking up, slow it down, or both.
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutFlash) + 1;

// The eased fraction for a time fraction t; exactly 0 at t <= 0 and 1 at t >= 1. A number outside
// the set (bad content) evaluates as the default ease.
float EaseValue(Ease ease, float t);

// An authored number as an ease; numbers outside the set read as Unset.
Ease EaseFromNumber(int number);

} // namespace engine
