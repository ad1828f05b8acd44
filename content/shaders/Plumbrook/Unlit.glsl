// _Color times _MainTex times the vertex colour, no lighting; alpha-blended (lines, particles, UI quads).
#queue 3000
#include "Common.glsl"
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform int uOutputSrgb;
#pass FORWARD
#cull off
#zwrite off
#blend alpha
#ifdef VERTEX
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec4 c = _Color * texture(_MainTex, vUV) * vColor;
    vec3 rgb = uOutputSrgb == 1 ? pow(clamp(c.rgb, 0.0, 1.0), vec3(1.0 / 2.2)) : c.rgb;
    fragColor = vec4(rgb, c.a);
}
#endif
