#include "GameTypes.h"

#include "engine/content/EngineTypes.h"

void RegisterGameTypes(engine::TypeRegistry& registry) { engine::RegisterEngineTypes(registry); }
