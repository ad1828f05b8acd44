#pragma once
#include "engine/content/TypeRegistry.h"

// Registers the customers' components and structs with the registry.
void RegisterCustomerTypes(engine::TypeRegistry& registry);
