// View-space normal in rg (0.5 + n * 0.5) and linear depth (0..1 of the far plane) in ba as 16 bits.
#include "Common.glsl"
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uView;
uniform mat4 uProjection;
#pass DepthNormals
#ifdef VERTEX
out vec3 vNormal;
out float vDepth;
void main() {
    vec4 view = uView * uModel * vec4(aPosition, 1.0);
    vNormal = mat3(uView) * (uNormalMatrix * aNormal);
    float far = (uProjection[3][2] / (uProjection[2][2] + 1.0));
    vDepth = -view.z / max(far, 1e-4);
    gl_Position = uProjection * view;
}
#endif
#ifdef FRAGMENT
in vec3 vNormal;
in float vDepth;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float d = clamp(vDepth, 0.0, 1.0) * 255.0;
    fragColor = vec4(n.xy * 0.5 + 0.5, floor(d) / 255.0, fract(d));
}
#endif
