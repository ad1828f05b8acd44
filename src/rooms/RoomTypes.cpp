#include "rooms/RoomTypes.h"

#include "rooms/ToiletRoom.h"
#include "rooms/ToiletRoomCustomerManager.h"

void RegisterRoomTypes(engine::TypeRegistry& registry) {
    registry.Register<ToiletRoomCustomerManager>("ToiletRoomCustomerManager");
    registry.Register<ToiletRoom, SaveableBehaviour>("ToiletRoom");
}
