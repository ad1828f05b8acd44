// What the lit surfaces share: their uniforms, the vertex stage, and the fragment stage's inputs
// (world position, normal, UV, vertex colour). Included inside a pass, after its directives.
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Rim;
#ifdef VERTEX
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
#endif
#ifdef FRAGMENT
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
#endif
