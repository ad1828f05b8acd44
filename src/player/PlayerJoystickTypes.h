#pragma once
#include "engine/content/TypeRegistry.h"

// Registers the content-facing joystick and character-control types.
void RegisterPlayerJoystickTypes(engine::TypeRegistry& registry);
