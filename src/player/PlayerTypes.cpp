/*
 * Registers the movement and player components by name, with the nested Link type under a dotted
 * name, and also holds the reflection of PlayerTriggerListener, whose trigger callbacks are
 * implemented in Player.cpp beside the player that subscribes to them.
 */
#include "player/PlayerTypes.h"

#include "engine/content/TypeRegistry.h"
#include "player/DragdollController.h"
#include "player/ForceBasedCharacterController.h"
#include "player/Player.h"

void RegisterPlayerTypes(engine::TypeRegistry& registry) {
    registry.Register<Tessmark::ForceBasedCharacterController>("ForceBasedCharacterController");
    registry.Register<Tessmark::ForceBasedCharacterController::Link>("ForceBasedCharacterController.Link");
    registry.Register<Tessmark::DragdollController>("DragdollController");
    registry.Register<PlayerTriggerListener>("PlayerTriggerListener");
    registry.Register<Player>("Player");
}

void PlayerTriggerListener::Reflect(engine::TypeBuilder<PlayerTriggerListener>& t) {
    t.Field("tagFilter", &PlayerTriggerListener::tagFilter);
}
