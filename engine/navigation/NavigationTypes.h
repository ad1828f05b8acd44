#pragma once
#include "engine/content/Reflect.h"

namespace engine {
// Registers the navigation mesh, its sources and the agent with the registry.
void RegisterNavigationTypes(TypeRegistry& registry);
} // namespace engine
