/*
 * Keeps a process-wide list of enabled lights, in the order they were enabled, and names the
 * fields that content can set.
 */
#include "engine/render/Light.h"

#include "engine/content/TypeRegistry.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<Light*>& List() {
    // Built on first use, so it does not depend on the initialisation order of statics in other
    // source files.
    static std::vector<Light*> lights;
    return lights;
}
} // namespace

void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("m_Color", &Light::m_Color)
        .Field("m_Intensity", &Light::m_Intensity)
        .Field("m_Shadows", &Light::m_Shadows)
        .Field("m_ShadowStrength", &Light::m_ShadowStrength)
        .Field("m_ShadowDistance", &Light::m_ShadowDistance);
}

void LightingSettings::Reflect(TypeBuilder<LightingSettings>& t) {
    t.Field("ambientSky", &LightingSettings::ambientSky)
        .Field("ambientGround", &LightingSettings::ambientGround);
}

const std::vector<Light*>& Light::All() {
    return List();
}

void Light::OnEnable() {
    // m_listed keeps a repeated OnEnable from adding a second entry.
    if (!m_listed)
        List().push_back(this);
    m_listed = true;
}

void Light::OnDisable() {
    Unlist();
}
Light::~Light() {
    // Covers a light destroyed while still listed, which would leave a dangling pointer in All().
    Unlist();
}

void Light::Unlist() {
    if (m_listed)
        std::erase(List(), this);
    m_listed = false;
}

} // namespace engine
