#pragma once
// Timing and easing of a tween, authored as a data asset and shared by every tween that names it.
// Only ease and duration are read; curve and coefficient are authored data nothing reads.

#include "engine/animation/AnimationCurve.h"
#include "engine/content/Asset.h"
#include "engine/tween/Ease.h"

namespace engine {
template <class T> class TypeBuilder;
}

namespace IdleArcade {

class AnimationConfig : public engine::Asset {
public:
    // Unset means the default ease (OutQuad).
    engine::Ease ease = engine::Ease::Unset;
    engine::AnimationCurve curve;
    float coefficient = 1.0f;
    static constexpr float kDefaultDuration = 0.5f;

    // Seconds; a negative or NaN duration counts as 0.
    float duration = kDefaultDuration;

    // The duration a tween plays for: 0 for a negative or NaN one.
    float playDuration() const { return duration > 0.0f ? duration : 0.0f; }

    static void Reflect(engine::TypeBuilder<AnimationConfig>& t);
};

// What a tween plays with: its config's duration and ease, or the defaults when it has none. A
// plain value, so code without a config makes no asset to read the defaults from.
struct AnimationTiming {
    float duration = AnimationConfig::kDefaultDuration;
    engine::Ease ease = engine::Ease::Unset;

    static AnimationTiming Of(const AnimationConfig* config) {
        return config ? AnimationTiming{config->playDuration(), config->ease} : AnimationTiming{};
    }
};

} // namespace IdleArcade
