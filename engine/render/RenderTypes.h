#pragma once
// Registers the render module's content-facing types (components, assets and structs).

#include "engine/content/Reflect.h"

namespace engine {
void RegisterRenderTypes(TypeRegistry& registry);
} // namespace engine
