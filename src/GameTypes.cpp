#include "GameTypes.h"

#include "analytics/AnalyticsTypes.h"
#include "camera/CameraTypes.h"
#include "core/CoreTypes.h"
#include "data/DataTypes.h"
#include "engine/content/EngineTypes.h"
#include "events/EventTypes.h"
#include "flow/FlowTypes.h"
#include "paint/PaintTypes.h"
#include "rooms/RoomTypes.h"
#include "util/UtilTypes.h"

void RegisterGameTypes(engine::TypeRegistry& registry) {
    engine::RegisterEngineTypes(registry);
    RegisterUtilTypes(registry);
    RegisterAnalyticsTypes(registry);
    RegisterDataTypes(registry);
    RegisterCoreTypes(registry);
    RegisterEventTypes(registry);
    RegisterFlowTypes(registry);
    RegisterRoomTypes(registry);
    RegisterCameraTypes(registry);
    RegisterPaintTypes(registry);
}
