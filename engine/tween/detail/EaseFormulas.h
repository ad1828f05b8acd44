/*
 * Maps a tween's progress t to an eased fraction and blends two values by such a fraction.
 * EvaluateEase pins both ends, then picks a tweeny formula by enumerator; the flash eases instead
 * bend t and pass it to Triangle. Nothing here keeps state, so the functions can be called in any
 * order.
 */
#pragma once
// The ease formulas, inline so the tween step can evaluate them without a call. Only the engine's
// own sources include this (tweeny's headers are private to the engine).

#include <cmath>
#include <cstdint>
// tweeny's headers use fixed-width integers without including <cstdint>.
#include "engine/tween/Ease.h"

#include <tweeny/easing.h>

namespace engine::detail {

// This form lands exactly on b at t = 1.
inline float Lerp(float a, float b, float t) {
    // The shorter a + (b - a) * t can miss b through rounding: from 1e8 to 1 it gives 0 at t = 1.
    // t is not clamped here, so a fraction beyond 0..1 carries past the ends.
    return a * (1.0f - t) + b * t;
}

// A zigzag of straight legs between 0 and 1: even legs rise, odd legs fall. At t = 0.4, x is 1.2,
// which is 0.2 into leg 1, so the result is 0.8.
inline float Triangle(float t) {
    // Must stay odd: the last leg then rises to 1, meeting the 1 that EvaluateEase returns at the
    // end. An even count would finish near 0 and jump.
    constexpr float kBlinks = 3.0f;
    const float x = t * kBlinks;
    const float step = std::floor(x);
    const float within = x - step;
    return static_cast<int>(step) % 2 == 0 ? within : 1.0f - within;
}

// Always inlined, so a caller with a constant ease keeps that formula alone.
[[gnu::always_inline]] inline float EvaluateEase(Ease ease, float t) {
    // Pins the ends to exact values whatever the formula would round to, and keeps t strictly
    // between 0 and 1 for the cases below.
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    switch (ease) {
    case Ease::Linear:
        // Running from 0 to 1 makes the result the fraction itself, here and in the other tweeny
        // cases.
        return tweeny::easing::linear.run(t, 0.0f, 1.0f);
    case Ease::InSine:
        return tweeny::easing::sinusoidalIn.run(t, 0.0f, 1.0f);
    case Ease::OutSine:
        return tweeny::easing::sinusoidalOut.run(t, 0.0f, 1.0f);
    case Ease::InOutSine:
        return tweeny::easing::sinusoidalInOut.run(t, 0.0f, 1.0f);
    case Ease::InQuad:
        return tweeny::easing::quadraticIn.run(t, 0.0f, 1.0f);
    // A tween with no ease chosen gets the OutQuad curve.
    case Ease::Unset:
    case Ease::OutQuad:
        return tweeny::easing::quadraticOut.run(t, 0.0f, 1.0f);
    case Ease::InOutQuad:
        return tweeny::easing::quadraticInOut.run(t, 0.0f, 1.0f);
    case Ease::InCubic:
        return tweeny::easing::cubicIn.run(t, 0.0f, 1.0f);
    case Ease::OutCubic:
        return tweeny::easing::cubicOut.run(t, 0.0f, 1.0f);
    case Ease::InOutCubic:
        return tweeny::easing::cubicInOut.run(t, 0.0f, 1.0f);
    case Ease::InQuart:
        return tweeny::easing::quarticIn.run(t, 0.0f, 1.0f);
    case Ease::OutQuart:
        return tweeny::easing::quarticOut.run(t, 0.0f, 1.0f);
    case Ease::InOutQuart:
        return tweeny::easing::quarticInOut.run(t, 0.0f, 1.0f);
    case Ease::InQuint:
        return tweeny::easing::quinticIn.run(t, 0.0f, 1.0f);
    case Ease::OutQuint:
        return tweeny::easing::quinticOut.run(t, 0.0f, 1.0f);
    case Ease::InOutQuint:
        return tweeny::easing::quinticInOut.run(t, 0.0f, 1.0f);
    case Ease::InExpo:
        return tweeny::easing::exponentialIn.run(t, 0.0f, 1.0f);
    case Ease::OutExpo:
        return tweeny::easing::exponentialOut.run(t, 0.0f, 1.0f);
    case Ease::InOutExpo:
        return tweeny::easing::exponentialInOut.run(t, 0.0f, 1.0f);
    case Ease::InCirc:
        return tweeny::easing::circularIn.run(t, 0.0f, 1.0f);
    case Ease::OutCirc:
        return tweeny::easing::circularOut.run(t, 0.0f, 1.0f);
    case Ease::InOutCirc:
        return tweeny::easing::circularInOut.run(t, 0.0f, 1.0f);
    case Ease::InElastic:
        return tweeny::easing::elasticIn.run(t, 0.0f, 1.0f);
    case Ease::OutElastic:
        return tweeny::easing::elasticOut.run(t, 0.0f, 1.0f);
    case Ease::InOutElastic:
        return tweeny::easing::elasticInOut.run(t, 0.0f, 1.0f);
    case Ease::InBack:
        return tweeny::easing::backIn.run(t, 0.0f, 1.0f);
    case Ease::OutBack:
        return tweeny::easing::backOut.run(t, 0.0f, 1.0f);
    case Ease::InOutBack:
        return tweeny::easing::backInOut.run(t, 0.0f, 1.0f);
    case Ease::InBounce:
        return tweeny::easing::bounceIn.run(t, 0.0f, 1.0f);
    case Ease::OutBounce:
        return tweeny::easing::bounceOut.run(t, 0.0f, 1.0f);
    case Ease::InOutBounce:
        return tweeny::easing::bounceInOut.run(t, 0.0f, 1.0f);
    case Ease::Flash:
        return Triangle(t);
    case Ease::InFlash:
        // Squaring t stretches the first leg and crowds the later ones: t = 0.5 becomes 0.25 and
        // yields 0.75. OutFlash mirrors this, with the short legs first.
        return Triangle(t * t);
    case Ease::OutFlash:
        return Triangle(1.0f - (1.0f - t) * (1.0f - t));
    case Ease::InOutFlash:
        return Triangle(tweeny::easing::quadraticInOut.run(t, 0.0f, 1.0f));
    }
    // The switch has no default label, so compilers can warn about an enumerator left out; a value
    // matching no case ends here as OutQuad.
    return tweeny::easing::quadraticOut.run(t, 0.0f, 1.0f);
}

} // namespace engine::detail
