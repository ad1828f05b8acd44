// Flat-coloured lit surface without texture: _Color only. The cheapest lit shader, for the
// low-poly look where most surfaces are a single colour.
#queue 2000
#include "Common.glsl"
#include "Lighting.glsl"
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec4 _Color;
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
void main() { fragColor = vec4(EncodeOutput(Shade(_Color.rgb, vWorld, vNormal, _Rim)), _Color.a); }
#endif
