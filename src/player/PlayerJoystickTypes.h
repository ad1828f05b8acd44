#pragma once
#include "engine/content/Reflect.h"

// Registers the content-facing joystick and character-control types.
void RegisterPlayerJoystickTypes(engine::TypeRegistry& registry);
