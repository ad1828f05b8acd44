#pragma once
#include "engine/content/Reflect.h"

// Registers the customers' components and structs with the registry.
void RegisterCustomerTypes(engine::TypeRegistry& registry);
