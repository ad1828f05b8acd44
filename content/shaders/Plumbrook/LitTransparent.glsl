// Lit surface blended over what is behind it by its alpha; drawn back to front.
#queue 3000
#include "Common.glsl"
#include "Lighting.glsl"
#pass FORWARD
#cull back
#zwrite off
#blend alpha
#include "LitSurface.glsl"
#ifdef FRAGMENT
void main() {
    vec4 base = _Color * texture(_MainTex, vUV) * vColor;
    fragColor = LitOutput(base, vWorld, vNormal, _Rim);
}
#endif
