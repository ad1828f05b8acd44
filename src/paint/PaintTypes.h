#pragma once

#include "engine/content/TypeRegistry.h"

void RegisterPaintTypes(engine::TypeRegistry& registry);
