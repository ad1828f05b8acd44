#pragma once
#include "engine/content/Reflect.h"

namespace engine {
// Registers curves, clips, animator controllers and the animator with the registry.
void RegisterAnimationTypes(TypeRegistry& registry);
} // namespace engine
