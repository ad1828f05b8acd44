// A lit surface with a paint layer: _PaintTex (by its alpha) over _Color times _MainTex.
#queue 2000
#include "Common.glsl"
#include "Lighting.glsl"
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _PaintTex;
uniform float _Rim;
#pass FORWARD
#cull back
#ifdef VERTEX
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUV = aUV;
    gl_Position = uViewProjection * world;
}
#endif
#ifdef FRAGMENT
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
out vec4 fragColor;
void main() {
    vec4 base = _Color * texture(_MainTex, vUV);
    vec4 paint = texture(_PaintTex, vUV);
    vec3 albedo = mix(base.rgb, paint.rgb, paint.a);
    fragColor = vec4(EncodeOutput(Shade(albedo, vWorld, vNormal, _Rim)), 1.0);
}
#endif
