/*
 * Enters the tween config and the tween animators in the type registry, each under its class name
 * without the namespace.
 */
#include "ui/AnimatorTypes.h"

#include "engine/content/TypeRegistry.h"
#include "ui/AnimationConfig.h"
#include "ui/TweeningAnimators.h"

void RegisterAnimatorTypes(engine::TypeRegistry& registry) {
    using namespace IdleArcade;
    registry.Register<AnimationConfig>("AnimationConfig");
    registry.Register<AbstractTweeningAnimator>("AbstractTweeningAnimator");
    // The base class is registered above, before the animators that name it as their second
    // template argument.
    registry.Register<PunchScaleTweeningAnimator, AbstractTweeningAnimator>("PunchScaleTweeningAnimator");
    registry.Register<ScaleTweeningAnimator, AbstractTweeningAnimator>("ScaleTweeningAnimator");
    registry.Register<TranslateTweeningAnimator, AbstractTweeningAnimator>("TranslateTweeningAnimator");
    registry.Register<FadeAlphaCutoffTweeningAnimator, AbstractTweeningAnimator>(
        "FadeAlphaCutoffTweeningAnimator");
}
