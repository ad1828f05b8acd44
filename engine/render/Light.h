#pragma once
// The scene's sun and its ambient light. One directional light is used per frame: the first enabled
// Light of the rendered scene. It shines along its transform's forward (+Z). Ambient is a two-colour
// gradient (sky above, ground below) taken from the scene's LightingSettings, or a soft default.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"

#include <glm/vec3.hpp>
#include <vector>

namespace engine {

class Light final : public Component {
public:
    // Linear RGB; intensity multiplies it.
    const glm::vec3& color() const { return m_Color; }
    void SetColor(const glm::vec3& color) { m_Color = color; }
    float intensity() const { return m_Intensity; }
    void SetIntensity(float intensity) { m_Intensity = intensity; }
    bool shadows() const { return m_Shadows; }
    void SetShadows(bool on) { m_Shadows = on; }
    // 0 (no darkening) .. 1 (full shadow).
    float shadowStrength() const { return m_ShadowStrength; }
    void SetShadowStrength(float strength) { m_ShadowStrength = strength; }
    // Distance from the main camera's focus that the shadow map covers.
    float shadowDistance() const { return m_ShadowDistance; }
    void SetShadowDistance(float distance) { m_ShadowDistance = distance; }

    static const std::vector<Light*>& All();
    void OnEnable() override;
    void OnDisable() override;
    ~Light() override;
    static void Reflect(TypeBuilder<Light>& t);

private:
    void Unlist();

    glm::vec3 m_Color{1.0f, 0.96f, 0.9f};
    float m_Intensity = 1.0f;
    bool m_Shadows = true;
    float m_ShadowStrength = 0.6f;
    float m_ShadowDistance = 40.0f;
    bool m_listed = false;
};

class LightingSettings final : public Component {
public:
    glm::vec3 ambientSky{0.55f, 0.62f, 0.75f};
    glm::vec3 ambientGround{0.35f, 0.32f, 0.3f};
    static void Reflect(TypeBuilder<LightingSettings>& t);
};

} // namespace engine
