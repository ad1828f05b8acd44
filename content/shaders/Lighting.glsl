// The bright low-poly look: wrapped diffuse from one sun, a sky/ground ambient gradient, a gentle
// rim, and a filtered shadow map. Lighting is linear; the result is encoded for the display. The
// shadow lookup is compiled only into the SHADOWS variant, drawn while a shadow map exists.
uniform vec3 uCameraPosition;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uOutputSrgb;
#ifdef SHADOWS
uniform mat4 uShadowMatrix;
uniform vec4 uShadowParams;
uniform sampler2DShadow uShadowMap;

float ShadowTerm(vec3 worldPosition, vec3 normal) {
    // Normal offset against acne on surfaces that face away from the light.
    vec3 offset = normal * (uShadowParams.x * 40.0);
    vec4 p = uShadowMatrix * vec4(worldPosition + offset, 1.0);
    vec3 c = p.xyz / p.w;
    if (c.x < 0.0 || c.x > 1.0 || c.y < 0.0 || c.y > 1.0 || c.z > 1.0)
        return 1.0;
    float texel = uShadowParams.x;
    int taps = int(uShadowParams.y + 0.5);
    float lit = 0.0;
    if (taps <= 1) {
        lit = texture(uShadowMap, c);
    } else {
        int side = taps == 4 ? 2 : (taps == 9 ? 3 : 4);
        float start = -0.5 * float(side - 1);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                lit += texture(uShadowMap, c + vec3((start + float(x)) * texel, (start + float(y)) * texel, 0.0));
        lit /= float(side * side);
    }
    return mix(1.0, lit, uShadowParams.z);
}
#else
float ShadowTerm(vec3 worldPosition, vec3 normal) { return 1.0; }
#endif

vec3 EncodeOutput(vec3 linear) {
    if (uOutputSrgb == 0)
        return linear;
    vec3 c = clamp(linear, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

vec3 Shade(vec3 albedo, vec3 worldPosition, vec3 normal, float rim) {
    vec3 n = normalize(normal);
    vec3 toLight = -normalize(uLightDirection);
    float wrapped = clamp((dot(n, toLight) + 0.25) / 1.25, 0.0, 1.0);
    float shadow = ShadowTerm(worldPosition, n);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 toEye = normalize(uCameraPosition - worldPosition);
    float rimTerm = pow(1.0 - clamp(dot(n, toEye), 0.0, 1.0), 3.0) * rim;
    return albedo * (ambient + uLightColor * wrapped * shadow) + rimTerm * (uAmbientSky + uLightColor) * 0.25;
}

// The lit surface's colour as it is written out: shaded, encoded, with the base's alpha.
vec4 LitOutput(vec4 base, vec3 worldPosition, vec3 normal, float rim) {
    return vec4(EncodeOutput(Shade(base.rgb, worldPosition, normal, rim)), base.a);
}
