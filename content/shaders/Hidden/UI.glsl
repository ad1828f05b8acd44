// Canvas vertices (engine/ui/UIMesh.h): positions in canvas units, mapped to clip space by
// uCanvasToClip. Coverage is the distance sampled from the sprite atlas (page 0) or the font atlas
// (page 1) against the vertex's threshold, smoothed over one screen pixel; fragments outside the
// vertex's clip rectangle (its masks) are dropped. Colours are display values, written as they are.
uniform mat4 uCanvasToClip;
uniform sampler2D uSpriteAtlas;
uniform sampler2D uFontAtlas;
#pass UI
#cull off
#ztest lequal
#zwrite off
#blend alpha
#ifdef VERTEX
layout(location = 0) in vec2 aCanvasPosition;
layout(location = 1) in vec2 aAtlasUV;
layout(location = 2) in vec4 aTint;
layout(location = 3) in vec4 aClip;
layout(location = 4) in vec2 aThresholdPage;
out vec2 vCanvas;
out vec2 vUV;
out vec4 vColor;
out vec4 vClip;
out vec2 vThresholdPage;
void main() {
    vCanvas = aCanvasPosition;
    vUV = aAtlasUV;
    vColor = aTint;
    vClip = aClip;
    vThresholdPage = aThresholdPage;
    gl_Position = uCanvasToClip * vec4(aCanvasPosition, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 vCanvas;
in vec2 vUV;
in vec4 vColor;
in vec4 vClip;
in vec2 vThresholdPage;
out vec4 fragColor;
void main() {
    if (any(lessThan(vCanvas, vClip.xy)) || any(greaterThan(vCanvas, vClip.zw)))
        discard;
    float distance = vThresholdPage.y > 0.5 ? texture(uFontAtlas, vUV).r : texture(uSpriteAtlas, vUV).r;
    float smoothing = clamp(fwidth(distance) * 0.75, 1.0 / 255.0, 0.25);
    float coverage = smoothstep(vThresholdPage.x - smoothing, vThresholdPage.x + smoothing, distance);
    float alpha = vColor.a * coverage;
    if (alpha <= 0.0)
        discard;
    fragColor = vec4(vColor.rgb, alpha);
}
#endif
