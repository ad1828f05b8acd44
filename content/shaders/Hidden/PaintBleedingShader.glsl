// Spreads painted texels (alpha > 0) into unpainted neighbours so texture seams do not show.
// Pass 0 copies, pass 1 uses a box kernel, pass 2 a 3x3 Gaussian kernel.
#include "Blit.glsl"
uniform vec4 uMainTexelSize;
#ifdef FRAGMENT
vec4 Spread(bool gaussian) {
    vec4 centre = texture(_MainTex, vUV);
    if (centre.a > 0.0)
        return centre;
    vec4 sum = vec4(0.0);
    float weight = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            if (x == 0 && y == 0)
                continue;
            vec4 c = texture(_MainTex, vUV + vec2(float(x), float(y)) * uMainTexelSize.xy);
            float w = gaussian ? (x == 0 || y == 0 ? 2.0 : 1.0) : 1.0;
            if (c.a > 0.0) {
                sum += c * w;
                weight += w;
            }
        }
    return weight > 0.0 ? sum / weight : centre;
}
#endif
#pass Default
#ztest always
#zwrite off
#ifdef FRAGMENT
void main() { fragColor = texture(_MainTex, vUV); }
#endif
#pass BoxKernel
#ztest always
#zwrite off
#ifdef FRAGMENT
void main() { fragColor = Spread(false); }
#endif
#pass GaussianKernel3x3
#ztest always
#zwrite off
#ifdef FRAGMENT
void main() { fragColor = Spread(true); }
#endif
