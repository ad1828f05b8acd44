// Draws a surface's mesh into its texture space and marks the texels within _BrushRadius (world
// units) of _BrushPoint: rgb = _BrushColor, alpha = coverage (shaped by _SplatPaintTex, laid out in
// the camera's view plane around the brush point).
#include "Common.glsl"
uniform mat4 uModel;
uniform mat4 uView;
uniform vec4 _BrushPoint;
uniform vec4 _BrushColor;
uniform float _BrushRadius;
uniform sampler2D _SplatPaintTex;
#ifdef VERTEX
out vec3 vWorld;
void main() {
    vWorld = (uModel * vec4(aPosition, 1.0)).xyz;
    gl_Position = vec4(aUV * 2.0 - 1.0, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
in vec3 vWorld;
out vec4 fragColor;
#endif
#pass Default
#cull off
#ztest always
#zwrite off
#ifdef FRAGMENT
void main() { fragColor = vec4(_BrushColor.rgb, 1.0); }
#endif
#pass CircleSDF
#cull off
#ztest always
#zwrite off
#ifdef FRAGMENT
void main() {
    float radius = max(_BrushRadius, 1e-6);
    if (distance(vWorld, _BrushPoint.xyz) > radius)
        discard;
    vec2 offset = (uView * vec4(vWorld, 1.0)).xy - (uView * vec4(_BrushPoint.xyz, 1.0)).xy;
    float coverage = texture(_SplatPaintTex, offset / (2.0 * radius) + 0.5).a;
    fragColor = vec4(_BrushColor.rgb, coverage);
}
#endif
#pass PaintAll
#cull off
#ztest always
#zwrite off
#ifdef FRAGMENT
void main() { fragColor = vec4(_BrushColor.rgb, 1.0); }
#endif
