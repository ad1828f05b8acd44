// Depth only, from the light.
#include "Common.glsl"
uniform mat4 uModel;
uniform mat4 uViewProjection;
#pass ShadowCaster
#cull off
#ifdef VERTEX
void main() { gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0); }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
#endif
