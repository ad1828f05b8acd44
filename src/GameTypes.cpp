#include "GameTypes.h"

#include "core/CoreTypes.h"
#include "data/DataTypes.h"
#include "engine/content/EngineTypes.h"
#include "events/EventTypes.h"
#include "flow/FlowTypes.h"
#include "rooms/RoomTypes.h"

void RegisterGameTypes(engine::TypeRegistry& registry) {
    engine::RegisterEngineTypes(registry);
    RegisterDataTypes(registry);
    RegisterCoreTypes(registry);
    RegisterEventTypes(registry);
    RegisterFlowTypes(registry);
    RegisterRoomTypes(registry);
}
