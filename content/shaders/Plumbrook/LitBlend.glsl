// Flat-coloured lit surface that blends from _Color to _LerpColor by _LerpFactor (0: _Color only,
// 1: _LerpColor only); a customer's shirt turns to its waiting colour this way.
#queue 2000
#include "Common.glsl"
#include "Lighting.glsl"
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec4 _Color;
uniform vec4 _LerpColor;
uniform float _LerpFactor;
uniform float _Rim;
#pass FORWARD
#cull back
#ifdef VERTEX
out vec3 vWorld;
out vec3 vNormal;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProjection * world;
}
#endif
#ifdef FRAGMENT
in vec3 vWorld;
in vec3 vNormal;
out vec4 fragColor;
void main() {
    vec4 color = mix(_Color, _LerpColor, clamp(_LerpFactor, 0.0, 1.0));
    fragColor = vec4(EncodeOutput(Shade(color.rgb, vWorld, vNormal, _Rim)), color.a);
}
#endif
