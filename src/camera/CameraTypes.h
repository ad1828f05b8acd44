#pragma once

#include "engine/content/TypeRegistry.h"

void RegisterCameraTypes(engine::TypeRegistry& registry);
