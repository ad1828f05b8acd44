#pragma once
#include "engine/content/Reflect.h"

namespace engine {
// Registers the content-facing UI types: canvases, rectangles, graphics, layout, buttons, events, fonts.
void RegisterUITypes(TypeRegistry& registry);
} // namespace engine
