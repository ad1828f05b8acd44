// Pass 1 lays _OverlayColor over the previous layer (_MainTex) where the brush texture's coverage
// says; pass 0 copies the previous layer.
#include "Blit.glsl"
uniform sampler2D _PaintBrushTex;
uniform vec4 _OverlayColor;
#pass Default
#ztest always
#zwrite off
#ifdef FRAGMENT
void main() { fragColor = texture(_MainTex, vUV); }
#endif
#pass Blend
#ztest always
#zwrite off
#ifdef FRAGMENT
void main() {
    float coverage = texture(_PaintBrushTex, vUV).a;
    fragColor = mix(texture(_MainTex, vUV), _OverlayColor, coverage);
}
#endif
