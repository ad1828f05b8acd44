// Full-target quad for blits: positions are already in clip space.
uniform sampler2D _MainTex;
#ifdef VERTEX
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec2 aUV;
out vec2 vUV;
void main() {
    vUV = aUV;
    gl_Position = vec4(aPosition.xy, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 vUV;
out vec4 fragColor;
#endif
