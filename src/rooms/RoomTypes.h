#pragma once
#include "engine/content/TypeRegistry.h"

void RegisterRoomTypes(engine::TypeRegistry& registry);
