#pragma once
#include "engine/content/TypeRegistry.h"

// Registers the content-facing utility types: components and storable value types.
void RegisterUtilTypes(engine::TypeRegistry& registry);
