// What the flat-coloured lit surfaces share: their uniforms, the vertex stage (no UV, no vertex
// colour), and the fragment stage's inputs. Included inside a pass, after its directives.
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec4 _Color;
uniform float _Rim;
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
#endif
