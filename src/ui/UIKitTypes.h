#pragma once
#include "engine/content/Reflect.h"

// Registers the content-facing UI kit: bars, text adapters, visibility controllers, lists, scroll views,
// tabs.
void RegisterUIKitTypes(engine::TypeRegistry& registry);
