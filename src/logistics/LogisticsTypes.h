#pragma once
#include "engine/content/TypeRegistry.h"

// Registers the paper and money logistics components.
void RegisterLogisticsTypes(engine::TypeRegistry& registry);
