/*
 * Maps a time fraction to an eased fraction. EaseValue settles the two ends itself and hands
 * everything between to a tweeny curve run from 0 to 1, or to a triangle wave for the flash eases.
 * EaseFromNumber turns authored numbers into the enum, sending bad ones to Unset, which shares the
 * default curve.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <cstdint>
// tweeny's headers use fixed-width integers without including <cstdint>.
#include <tweeny/easing.h>

namespace engine {
namespace {

using tweeny::easing;

// Splits t into three legs that go up, down and up, so the wave ends at 1. At t = 0.4, x is 1.2,
// the second leg is 0.2 in and the result is 0.8.
float Triangle(float t) {
    constexpr float kBlinks = 3.0f;
    const float x = t * kBlinks;
    const float step = std::floor(x);
    const float within = x - step;
    return static_cast<int>(step) % 2 == 0 ? within : 1.0f - within;
}

} // namespace

float EaseValue(Ease ease, float t) {
    // Returning the ends directly makes them exact, with no rounding from the curves.
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    switch (ease) {
    case Ease::Linear:
        return easing::linear.run(t, 0.0f, 1.0f);
    case Ease::InSine:
        return easing::sinusoidalIn.run(t, 0.0f, 1.0f);
    case Ease::OutSine:
        return easing::sinusoidalOut.run(t, 0.0f, 1.0f);
    case Ease::InOutSine:
        return easing::sinusoidalInOut.run(t, 0.0f, 1.0f);
    case Ease::InQuad:
        return easing::quadraticIn.run(t, 0.0f, 1.0f);
    case Ease::Unset:
    case Ease::OutQuad:
        return easing::quadraticOut.run(t, 0.0f, 1.0f);
    case Ease::InOutQuad:
        return easing::quadraticInOut.run(t, 0.0f, 1.0f);
    case Ease::InCubic:
        return easing::cubicIn.run(t, 0.0f, 1.0f);
    case Ease::OutCubic:
        return easing::cubicOut.run(t, 0.0f, 1.0f);
    case Ease::InOutCubic:
        return easing::cubicInOut.run(t, 0.0f, 1.0f);
    case Ease::InQuart:
        return easing::quarticIn.run(t, 0.0f, 1.0f);
    case Ease::OutQuart:
        return easing::quarticOut.run(t, 0.0f, 1.0f);
    case Ease::InOutQuart:
        return easing::quarticInOut.run(t, 0.0f, 1.0f);
    case Ease::InQuint:
        return easing::quinticIn.run(t, 0.0f, 1.0f);
    case Ease::OutQuint:
        return easing::quinticOut.run(t, 0.0f, 1.0f);
    case Ease::InOutQuint:
        return easing::quinticInOut.run(t, 0.0f, 1.0f);
    case Ease::InExpo:
        return easing::exponentialIn.run(t, 0.0f, 1.0f);
    case Ease::OutExpo:
        return easing::exponentialOut.run(t, 0.0f, 1.0f);
    case Ease::InOutExpo:
        return easing::exponentialInOut.run(t, 0.0f, 1.0f);
    case Ease::InCirc:
        return easing::circularIn.run(t, 0.0f, 1.0f);
    case Ease::OutCirc:
        return easing::circularOut.run(t, 0.0f, 1.0f);
    case Ease::InOutCirc:
        return easing::circularInOut.run(t, 0.0f, 1.0f);
    // Elastic and back curves can leave the 0 to 1 range on the way; only t is limited above, not
    // the result.
    case Ease::InElastic:
        return easing::elasticIn.run(t, 0.0f, 1.0f);
    case Ease::OutElastic:
        return easing::elasticOut.run(t, 0.0f, 1.0f);
    case Ease::InOutElastic:
        return easing::elasticInOut.run(t, 0.0f, 1.0f);
    case Ease::InBack:
        return easing::backIn.run(t, 0.0f, 1.0f);
    case Ease::OutBack:
        return easing::backOut.run(t, 0.0f, 1.0f);
    case Ease::InOutBack:
        return easing::backInOut.run(t, 0.0f, 1.0f);
    case Ease::InBounce:
        return easing::bounceIn.run(t, 0.0f, 1.0f);
    case Ease::OutBounce:
        return easing::bounceOut.run(t, 0.0f, 1.0f);
    case Ease::InOutBounce:
        return easing::bounceInOut.run(t, 0.0f, 1.0f);
    case Ease::Flash:
        return Triangle(t);
    case Ease::InFlash:
        // Squaring makes the first leg last longest: t = 0.5 gives 0.25, still on the first rise.
        return Triangle(t * t);
    case Ease::OutFlash:
        // The mirror image: t = 0.5 gives 0.75, already on the last rise.
        return Triangle(1.0f - (1.0f - t) * (1.0f - t));
    case Ease::InOutFlash:
        return Triangle(easing::quadraticInOut.run(t, 0.0f, 1.0f));
    }
    // Reached by a value that matches no case, such as a byte cast to Ease from outside the set.
    return easing::quadraticOut.run(t, 0.0f, 1.0f);
}

Ease EaseFromNumber(int number) {
    // The range is tested on the int, before narrowing: 262 cast straight to a byte would turn
    // into 6, OutQuad. 27 gives OutBack, while -1 and 36 give Unset.
    return number >= 0 && number < kEaseCount ? static_cast<Ease>(number) : Ease::Unset;
}

} // namespace engine
