// Flat-coloured lit surface without texture: _Color only. The cheapest lit shader, for the
// low-poly look where most surfaces are a single colour.
#queue 2000
#include "Common.glsl"
#include "Lighting.glsl"
#pass FORWARD
#cull back
#include "FlatSurface.glsl"
#ifdef FRAGMENT
void main() { fragColor = LitOutput(_Color, vWorld, vNormal, _Rim); }
#endif
