#include "flow/FlowTypes.h"

#include "flow/RoutineRunner.h"

void RegisterFlowTypes(engine::TypeRegistry& registry) {
    using namespace Tessmark;
    registry.Register<RoutineRunner>("RoutineRunner");
}
