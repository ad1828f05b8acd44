#include "flow/FlowTypes.h"

#include "flow/FollowPath.h"
#include "flow/RoutineRunner.h"

void RegisterFlowTypes(engine::TypeRegistry& registry) {
    using namespace Tessmark;
    registry.Register<RoutineRunner>("RoutineRunner");
    registry.Register<StateMachine::FollowPath>("FollowPath");
}
