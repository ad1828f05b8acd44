/*
 * Declares the one call that registers the room component types.
 */
#pragma once
#include "engine/content/Reflect.h"

void RegisterRoomTypes(engine::TypeRegistry& registry);
