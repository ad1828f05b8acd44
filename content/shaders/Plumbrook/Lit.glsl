// Flat-coloured lit surface: _Color times _MainTex (white when unset) times the vertex colour.
#queue 2000
#include "Common.glsl"
#include "Lighting.glsl"
#pass FORWARD
#cull back
#include "LitSurface.glsl"
#ifdef FRAGMENT
void main() {
    vec4 base = _Color * texture(_MainTex, vUV) * vColor;
    fragColor = LitOutput(base, vWorld, vNormal, _Rim);
}
#endif
