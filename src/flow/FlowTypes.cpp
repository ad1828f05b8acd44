#include "flow/FlowTypes.h"

#include "flow/AnimationCurve.h"
#include "flow/RoutineRunner.h"

void RegisterFlowTypes(engine::TypeRegistry& registry) {
    using namespace Tessmark;
    registry.Register<Keyframe>("Keyframe");
    registry.Register<AnimationCurve>("AnimationCurve");
    registry.Register<RoutineRunner>("RoutineRunner");
}
