/*
 * Declares the single call that enters the core types into a registry.
 */
#pragma once
#include "engine/content/Reflect.h"

void RegisterCoreTypes(engine::TypeRegistry& registry);
