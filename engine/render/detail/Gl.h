#pragma once
// The GL loader and the few facts about the live context that resource owners need: GL objects are
// deleted only while a context is current, so a texture or mesh that outlives the device (a test
// tearing down in another order) is simply forgotten.

#include <epoxy/gl.h>

namespace engine::detail {

bool GlContextAlive();
void SetGlContextAlive(bool alive);

} // namespace engine::detail
