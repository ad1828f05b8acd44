#pragma once
#include "engine/content/TypeRegistry.h"

void RegisterCoreTypes(engine::TypeRegistry& registry);
