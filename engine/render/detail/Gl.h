#pragma once
// The GL loader and the version line of this build's GLSL. Only the GL device and the window
// include it in the engine; benchmarks do for glFinish and their hand-written GL loops.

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

} // namespace engine::detail
