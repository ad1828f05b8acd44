// Copies _MainTex where dot(_MaskTex, _ColorChannelMask) selects it; elsewhere transparent.
#include "Blit.glsl"
uniform sampler2D _MaskTex;
uniform vec4 _ColorChannelMask;
#pass Masked
#ztest always
#zwrite off
#ifdef FRAGMENT
void main() {
    float selected = clamp(dot(texture(_MaskTex, vUV), _ColorChannelMask), 0.0, 1.0);
    fragColor = texture(_MainTex, vUV) * selected;
}
#endif
