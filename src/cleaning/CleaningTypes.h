/*
 * Declares the one call that registers the cleaning types.
 */
#pragma once
#include "engine/content/Reflect.h"

void RegisterCleaningTypes(engine::TypeRegistry& registry);
