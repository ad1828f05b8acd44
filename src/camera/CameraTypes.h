/*
 * Declares the one call that registers the camera types.
 */
#pragma once

#include "engine/content/Reflect.h"

void RegisterCameraTypes(engine::TypeRegistry& registry);
