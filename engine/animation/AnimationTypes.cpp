#include "engine/animation/AnimationTypes.h"

#include "engine/animation/AnimationCurve.h"

namespace engine {

void RegisterAnimationTypes(TypeRegistry& registry) {
    registry.Register<Keyframe>("Keyframe");
    registry.Register<AnimationCurve>("AnimationCurve");
}

} // namespace engine
