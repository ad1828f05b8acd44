/*
 * Makes the animation types known to a type registry, each under a string equal to its C++ name,
 * which is separate from the field names their Reflect methods give.
 */
#include "engine/animation/AnimationTypes.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationCurve.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/content/TypeRegistry.h"

namespace engine {

void RegisterAnimationTypes(TypeRegistry& registry) {
    // Parts come before the types that hold them: keys before curves, curves before tracks, tracks
    // and events before clips, states before layers.
    registry.Register<Keyframe>("Keyframe");
    registry.Register<AnimationCurve>("AnimationCurve");
    registry.Register<AnimationTrack>("AnimationTrack");
    registry.Register<AnimationEvent>("AnimationEvent");
    registry.Register<AnimationClip>("AnimationClip");
    registry.Register<AnimatorParameter>("AnimatorParameter");
    registry.Register<AnimatorCondition>("AnimatorCondition");
    registry.Register<AnimatorTransition>("AnimatorTransition");
    registry.Register<BlendTreeChild>("BlendTreeChild");
    registry.Register<AnimatorState>("AnimatorState");
    registry.Register<AnimatorLayer>("AnimatorLayer");
    registry.Register<AnimatorController>("AnimatorController");
    registry.Register<Animator>("Animator");
}

} // namespace engine
