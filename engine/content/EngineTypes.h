#pragma once
#include "engine/content/Reflect.h"

namespace engine {
// Registers the engine's own content-facing types (GameObject methods for scene events, Transform).
void RegisterEngineTypes(TypeRegistry& registry);
} // namespace engine
