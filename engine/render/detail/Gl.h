#pragma once
// The GL loader and the few facts about the live context that resource owners need: GL objects are
// deleted only while a context is current, so a texture or mesh that outlives the device (a test
// tearing down in another order) is simply forgotten.

#ifdef __EMSCRIPTEN__
// The browser's WebGL2 is OpenGL ES 3.0, whose calls emscripten links directly. A lost WebGL
// context comes as SDL's device reset event: there is no reset status to ask.
#include <GLES3/gl3.h>
inline constexpr GLenum (*glGetGraphicsResetStatus)() = nullptr;
#else
#include <epoxy/gl.h>
#endif

namespace engine::detail {

// The first line of every shader stage for this build's GL; ES gives the shadow and array samplers
// no default precision, so the browser's also sets it.
#ifdef __EMSCRIPTEN__
inline constexpr const char* kShaderVersionLine =
    "#version 300 es\nprecision highp sampler2DShadow;\nprecision highp sampler2DArray;";
#else
inline constexpr const char* kShaderVersionLine = "#version 330 core";
#endif

bool GlContextAlive();
void SetGlContextAlive(bool alive);

} // namespace engine::detail
