/*
 * Binds each customer-side type to the name it carries in the type registry.
 */
#include "customers/CustomerTypes.h"

#include "customers/Customer.h"
#include "customers/CustomerLook.h"
#include "customers/CustomerManager.h"
#include "customers/CustomerUI.h"
#include "customers/GoToTargetPosition.h"
#include "customers/PolyPath.h"
#include "customers/RandomCustomerProvider.h"
#include "engine/content/TypeRegistry.h"

void RegisterCustomerTypes(engine::TypeRegistry& registry) {
    // Point is registered as a type of its own because PolyPath's points list is made of it.
    registry.Register<PolyPath::Point>("PolyPathPoint");
    registry.Register<PolyPath>("PolyPath");
    registry.Register<GoToTargetPosition>("GoToTargetPosition");
    registry.Register<Customer>("Customer");
    registry.Register<CustomerLook>("CustomerLook");
    registry.Register<CustomerManager>("CustomerManager");
    registry.Register<RandomCustomerProvider>("RandomCustomerProvider");
    registry.Register<CustomerUI>("CustomerUI");
    // CustomerEmoji and CustomerVFXManager are declared in CustomerUI.h beside CustomerUI, which
    // is why no include above bears their names.
    registry.Register<CustomerEmoji>("CustomerEmoji");
    registry.Register<CustomerVFXManager>("CustomerVFXManager");
}
