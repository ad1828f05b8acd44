#pragma once
#include "engine/content/Reflect.h"

namespace engine {
// Registers what every engine module brings to content, its content-facing types and its sections
// of the project file, through each module's own Register*Types; and core's GameObject (with the
// methods scene events call) and Transform, since core sits below content.
void RegisterEngineTypes(TypeRegistry& registry);
} // namespace engine
