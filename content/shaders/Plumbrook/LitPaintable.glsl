// A lit surface with a paint layer: _PaintTex (by its alpha) over _Color times _MainTex.
#queue 2000
#include "Common.glsl"
#include "Lighting.glsl"
uniform sampler2D _PaintTex;
#pass FORWARD
#cull back
#include "LitSurface.glsl"
#ifdef FRAGMENT
void main() {
    vec4 base = _Color * texture(_MainTex, vUV);
    vec4 paint = texture(_PaintTex, vUV);
    vec3 albedo = mix(base.rgb, paint.rgb, paint.a);
    fragColor = LitOutput(vec4(albedo, 1.0), vWorld, vNormal, _Rim);
}
#endif
