// Fast approximate anti-aliasing on the finished (display-encoded) image: blends across edges found
// by luma contrast, along the edge direction.
#include "Blit.glsl"
uniform vec4 uMainTexelSize;
#pass FXAA
#ztest always
#zwrite off
#ifdef FRAGMENT
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec2 t = uMainTexelSize.xy;
    vec3 rgbM = texture(_MainTex, vUV).rgb;
    float lumaM = Luma(rgbM);
    float lumaNW = Luma(texture(_MainTex, vUV + vec2(-t.x, t.y)).rgb);
    float lumaNE = Luma(texture(_MainTex, vUV + vec2(t.x, t.y)).rgb);
    float lumaSW = Luma(texture(_MainTex, vUV + vec2(-t.x, -t.y)).rgb);
    float lumaSE = Luma(texture(_MainTex, vUV + vec2(t.x, -t.y)).rgb);
    float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
    float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));
    if (lumaMax - lumaMin < max(0.0312, lumaMax * 0.125)) {
        fragColor = vec4(rgbM, 1.0);
        return;
    }
    vec2 dir = vec2(-((lumaNW + lumaNE) - (lumaSW + lumaSE)), (lumaNW + lumaSW) - (lumaNE + lumaSE));
    float reduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * 0.03125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * t;
    vec3 a = 0.5 * (texture(_MainTex, vUV + dir * (1.0 / 3.0 - 0.5)).rgb +
                    texture(_MainTex, vUV + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(_MainTex, vUV - dir * 0.5).rgb + texture(_MainTex, vUV + dir * 0.5).rgb);
    float lumaB = Luma(b);
    fragColor = vec4((lumaB < lumaMin || lumaB > lumaMax) ? a : b, 1.0);
}
#endif
