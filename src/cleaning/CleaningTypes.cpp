/*
 * Enters the cleaning types into the registry it is given, each under a name spelled like its
 * class; nothing is created here.
 */
#include "cleaning/CleaningTypes.h"

#include "cleaning/CleanerCharacterController.h"
#include "cleaning/CleaningRoomController.h"
#include "cleaning/CleaningSession.h"
#include "engine/content/TypeRegistry.h"

void RegisterCleaningTypes(engine::TypeRegistry& registry) {
    registry.Register<CleaningSession>("CleaningSession");
    registry.Register<CleanerCharacterController>("CleanerCharacterController");
    registry.Register<CleaningRoomController>("CleaningRoomController");
}
