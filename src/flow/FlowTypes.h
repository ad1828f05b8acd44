#pragma once
#include "engine/content/Reflect.h"

// Registers the game-flow components and structs with the registry.
void RegisterFlowTypes(engine::TypeRegistry& registry);
