#include "player/PlayerTypes.h"

#include "player/DragdollController.h"
#include "player/ForceBasedCharacterController.h"

void RegisterPlayerTypes(engine::TypeRegistry& registry) {
    registry.Register<Tessmark::ForceBasedCharacterController>("ForceBasedCharacterController");
    registry.Register<Tessmark::ForceBasedCharacterController::Link>("ForceBasedCharacterController.Link");
    registry.Register<Tessmark::DragdollController>("DragdollController");
}
