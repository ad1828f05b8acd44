#include "engine/tween/Ease.h"

#include "engine/tween/detail/EaseFormulas.h"

namespace engine {

float EaseValue(Ease ease, float t) {
    return detail::EvaluateEase(ease, t);
}

Ease EaseFromNumber(int number) {
    return number >= 0 && number < kEaseCount ? static_cast<Ease>(number) : Ease::Unset;
}

} // namespace engine
