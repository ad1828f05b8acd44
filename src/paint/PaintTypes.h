/*
 * Declares the single call that registers the painting types.
 */
#pragma once

#include "engine/content/Reflect.h"

void RegisterPaintTypes(engine::TypeRegistry& registry);
