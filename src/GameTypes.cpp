/*
 * Fills one type registry by handing it to the registration function of the engine and then of
 * each game module, in a fixed order. It keeps no state of its own and does nothing but forward
 * the registry.
 */
#include "GameTypes.h"

#include "analytics/AnalyticsTypes.h"
#include "camera/CameraTypes.h"
#include "cleaning/CleaningTypes.h"
#include "core/CoreTypes.h"
#include "customers/CustomerTypes.h"
#include "data/DataTypes.h"
#include "engine/EngineTypes.h"
#include "events/EventTypes.h"
#include "feedback/FeedbackTypes.h"
#include "flow/FlowTypes.h"
#include "logistics/LogisticsTypes.h"
#include "paint/PaintTypes.h"
#include "player/PlayerJoystickTypes.h"
#include "player/PlayerTypes.h"
#include "rooms/RoomTypes.h"
#include "settings/SettingsTypes.h"
#include "ui/AnimatorTypes.h"
#include "ui/UIKitTypes.h"
#include "util/UtilTypes.h"

void RegisterGameTypes(engine::TypeRegistry& registry) {
    // The engine's types go in first, so they are already registered when the game's modules add
    // theirs. A new module with content-facing types needs its own call in the list below.
    engine::RegisterEngineTypes(registry);
    RegisterUtilTypes(registry);
    RegisterAnalyticsTypes(registry);
    RegisterDataTypes(registry);
    RegisterCoreTypes(registry);
    RegisterEventTypes(registry);
    RegisterFlowTypes(registry);
    RegisterAnimatorTypes(registry);
    RegisterLogisticsTypes(registry);
    RegisterRoomTypes(registry);
    RegisterCleaningTypes(registry);
    RegisterCustomerTypes(registry);
    RegisterPlayerTypes(registry);
    RegisterCameraTypes(registry);
    RegisterPaintTypes(registry);
    RegisterPlayerJoystickTypes(registry);
    RegisterUIKitTypes(registry);
    RegisterSettingsTypes(registry);
    RegisterFeedbackTypes(registry);
}
