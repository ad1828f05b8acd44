#pragma once
#include "engine/content/Reflect.h"

// Registers every content-facing type of the game and its framework (and the engine's own) with
// the registry. Call once at start-up, before content is loaded.
void RegisterGameTypes(engine::TypeRegistry& registry);
