#pragma once
#include "engine/content/Reflect.h"

// Registers the content-facing analytics and logging types.
void RegisterAnalyticsTypes(engine::TypeRegistry& registry);
