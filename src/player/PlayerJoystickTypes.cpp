/*
 * Ties the joystick, its on-screen drawing and the character control to the string names they are
 * registered under; JoystickCharacterControl is registered without its namespace, so these names
 * have to stay unique across namespaces.
 */
#include "player/PlayerJoystickTypes.h"

#include "engine/content/TypeRegistry.h"
#include "player/JoystickCharacterControl.h"
#include "player/VirtualJoyStick.h"
#include "player/VirtualJoyStickSharedData.h"

void RegisterPlayerJoystickTypes(engine::TypeRegistry& registry) {
    registry.Register<VirtualJoyStick>("VirtualJoyStick");
    registry.Register<Tessmark::Template::JoystickCharacterControl>("JoystickCharacterControl");
    registry.Register<VirtualJoyStickSharedData>("VirtualJoyStickSharedData");
    registry.Register<PointerJoystickSource>("PointerJoystickSource");
    registry.Register<VirtualJoyStickSource>("VirtualJoyStickSource");
    registry.Register<VirtualJoyStickVisual>("VirtualJoyStickVisual");
}
