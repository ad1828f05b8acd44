/*
 * Gives PolyPath, its nested Point struct and GoToTargetPosition the names they have in the
 * registry.
 */
#include "customers/CustomerTypes.h"

#include "customers/GoToTargetPosition.h"
#include "customers/PolyPath.h"
#include "engine/content/TypeRegistry.h"

void RegisterCustomerTypes(engine::TypeRegistry& registry) {
    registry.Register<PolyPath::Point>("PolyPathPoint");
    registry.Register<PolyPath>("PolyPath");
    registry.Register<GoToTargetPosition>("GoToTargetPosition");
}
