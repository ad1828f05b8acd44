/*
 * Registers the tween config's four fields with the type builder, each under a string equal to its
 * member name.
 */
#include "ui/AnimationConfig.h"

#include "engine/content/TypeRegistry.h"

namespace IdleArcade {

void AnimationConfig::Reflect(engine::TypeBuilder<AnimationConfig>& t) {
    t.Field("ease", &AnimationConfig::ease)
        .Field("curve", &AnimationConfig::curve)
        .Field("coefficient", &AnimationConfig::coefficient)
        .Field("duration", &AnimationConfig::duration);
}

} // namespace IdleArcade
