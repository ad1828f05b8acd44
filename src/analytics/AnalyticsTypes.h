#pragma once
#include "engine/content/TypeRegistry.h"

// Registers the content-facing analytics and logging types.
void RegisterAnalyticsTypes(engine::TypeRegistry& registry);
