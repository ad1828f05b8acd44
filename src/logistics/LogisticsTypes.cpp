#include "logistics/LogisticsTypes.h"

#include "logistics/WobbleStack.h"

void RegisterLogisticsTypes(engine::TypeRegistry& registry) {
    registry.Register<WobbleStack>("WobbleStack");
}
