// Lit surface with holes: texels whose alpha (_Color times _MainTex) is below _Cutoff are dropped.
#queue 2450
#include "Common.glsl"
#include "Lighting.glsl"
uniform float _Cutoff;
#pass FORWARD
#cull back
#include "LitSurface.glsl"
#ifdef FRAGMENT
void main() {
    vec4 base = _Color * texture(_MainTex, vUV) * vColor;
    if (base.a < _Cutoff)
        discard;
    fragColor = LitOutput(base, vWorld, vNormal, _Rim);
}
#endif
