#pragma once
#include "engine/content/TypeRegistry.h"

// Registers the player and movement components.
void RegisterPlayerTypes(engine::TypeRegistry& registry);
