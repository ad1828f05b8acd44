// Flat-coloured lit surface that blends from _Color to _LerpColor by _LerpFactor (0: _Color only,
// 1: _LerpColor only); a customer's shirt turns to its waiting colour this way.
#queue 2000
#include "Common.glsl"
#include "Lighting.glsl"
uniform vec4 _LerpColor;
uniform float _LerpFactor;
#pass FORWARD
#cull back
#include "FlatSurface.glsl"
#ifdef FRAGMENT
void main() { fragColor = LitOutput(mix(_Color, _LerpColor, clamp(_LerpFactor, 0.0, 1.0)), vWorld, vNormal, _Rim); }
#endif
