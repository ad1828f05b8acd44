/*
 * Enters the component classes of the rooms into the given type registry, each under a string that
 * matches its class name, so a new or renamed room class needs its line here too.
 */
#include "rooms/RoomTypes.h"

#include "engine/content/TypeRegistry.h"
#include "rooms/InstructionManager.h"
#include "rooms/PlumbrookAnalyticsEmitter.h"
#include "rooms/StaffManager.h"
#include "rooms/ToiletDoor.h"
#include "rooms/ToiletRoom.h"
#include "rooms/ToiletRoomCustomerManager.h"
#include "rooms/ToiletRoomPaperManager.h"
#include "rooms/ToiletRoomUI.h"

void RegisterRoomTypes(engine::TypeRegistry& registry) {
    registry.Register<ToiletRoomCustomerManager>("ToiletRoomCustomerManager");
    // The one entry that also passes a base class, SaveableBehaviour, from which ToiletRoom
    // derives.
    registry.Register<ToiletRoom, SaveableBehaviour>("ToiletRoom");
    registry.Register<ToiletRoomUI>("ToiletRoomUI");
    registry.Register<ToiletDoor>("ToiletDoor");
    registry.Register<StaffManager>("StaffManager");
    registry.Register<ToiletRoomPaperManager>("ToiletRoomPaperManager");
    registry.Register<InstructionManager>("InstructionManager");
    registry.Register<PlumbrookAnalyticsEmitter>("PlumbrookAnalyticsEmitter");
}
