#pragma once
#include "engine/content/Reflect.h"

// Registers the player and movement components.
void RegisterPlayerTypes(engine::TypeRegistry& registry);
