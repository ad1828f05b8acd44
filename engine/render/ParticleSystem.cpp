/*
 * Simulates particles on the CPU and turns them into camera-facing quads in one dynamic mesh.
 * OnUpdate calls Simulate, which emits what is due, then moves and ages the particles and drops
 * the expired ones. PrepareForCamera rebuilds the mesh from the survivors for the given camera, so
 * it has to run after the update and before the mesh is drawn. Speed and lifetime are fixed when a
 * particle is emitted, while size and colour are read at each rebuild, so changing those affects
 * living particles too.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace engine {

void ParticleBurst::Reflect(TypeBuilder<ParticleBurst>& t) {
    t.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count);
}

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("endSizeMultiplier", &ParticleSystem::endSizeMultiplier)
        .Field("coneAngle", &ParticleSystem::coneAngle)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .template Method<&ParticleSystem::Play>("Play")
        .template Method<&ParticleSystem::Stop>("Stop");
}

void ParticleSystem::OnCreate() {
    // A negative maximum is raised to 0 first, as the cast to size_t would make it huge. The
    // reserve is no limit; Emit checks maxParticles itself.
    const size_t capacity = static_cast<size_t>(std::max(maxParticles, 0));
    m_particles.reserve(capacity);
    m_vertices.reserve(capacity * 4);
    m_colors.reserve(capacity * 4);
    m_uv.reserve(capacity * 4);
    m_triangles.reserve(capacity * 6);
    m_mesh.MarkDynamic();
    if (playOnAwake)
        Play();
}

// Restarts the emission clock and the bursts but keeps particles that are still alive.
void ParticleSystem::Play() {
    m_playing = true;
    m_time = 0.0f;
    m_emitDebt = 0.0f;
    m_nextBurst = 0;
}

// Ends emission only: Simulate goes on moving and ageing the living particles until they expire.
void ParticleSystem::Stop() {
    m_playing = false;
}

// Particles start in world space, so moving the object later does not drag them along. Those
// beyond maxParticles are dropped, not postponed.
void ParticleSystem::Emit(int count) {
    const glm::vec3 origin = transform().position();
    const glm::vec3 up = transform().up(), right = transform().right(), forward = transform().forward();
    const float maxAngle = glm::radians(std::clamp(coneAngle, 0.0f, 180.0f));
    for (int i = 0; i < count && static_cast<int>(m_particles.size()) < maxParticles; ++i) {
        // Uniform over the spherical cap of the cone.
        const float cosTheta = 1.0f - Random::Value() * (1.0f - std::cos(maxAngle));
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = Random::Range(0.0f, 6.2831853f);
        const glm::vec3 direction =
            up * cosTheta + (right * std::cos(phi) + forward * std::sin(phi)) * sinTheta;
        // The smallest lifetime keeps the later division of age by lifetime away from zero.
        m_particles.push_back({origin, direction * startSpeed, 0.0f, std::max(startLifetime, 1e-3f)});
    }
}

void ParticleSystem::Simulate(float deltaTime) {
    if (deltaTime <= 0.0f)
        return;
    if (m_playing) {
        m_time += deltaTime;
        // The cursor stops at the first burst that is not due, so bursts must be sorted by time; a
        // burst listed after a later one waits for it.
        while (m_nextBurst < bursts.size() && bursts[m_nextBurst].time <= m_time)
            Emit(bursts[m_nextBurst++].count);
        // Carries fractions of a particle between steps: at rate 10 and steps of 0.25, the first
        // makes 2.5, emits 2 and keeps 0.5, and the next emits 3.
        m_emitDebt += std::max(emissionRate, 0.0f) * deltaTime;
        const int due = static_cast<int>(m_emitDebt);
        m_emitDebt -= static_cast<float>(due);
        Emit(due);
        if (m_time >= duration) {
            if (looping) {
                // Keeps the overshoot, so a duration of 5 passed at 5.1 goes on from 0.1. A step
                // longer than several loops still fires each burst at most once. The lower bound
                // avoids a remainder by zero.
                m_time = std::fmod(m_time, std::max(duration, 1e-3f));
                m_nextBurst = 0;
            } else {
                m_playing = false;
            }
        }
    }
    const glm::vec3 gravity(0.0f, -9.81f * gravityModifier, 0.0f);
    for (Particle& p : m_particles) {
        // Velocity changes before position, so the move already uses the new speed. Particles
        // emitted in this step are advanced by the whole step as well.
        p.velocity += gravity * deltaTime;
        p.position += p.velocity * deltaTime;
        p.age += deltaTime;
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleSystem::OnUpdate() {
    Simulate(time().deltaTime);
}

// Null hides the quads left from the last rebuild, since PrepareForCamera returns early when there
// are no particles.
Mesh* ParticleSystem::renderMesh() {
    return m_particles.empty() ? nullptr : &m_mesh;
}

void ParticleSystem::PrepareForCamera(const Camera& camera) {
    if (m_particles.empty())
        return;
    const glm::vec3 right = camera.transform().right(), up = camera.transform().up();
    // Clearing keeps the capacity, so a steady particle count needs no new allocations here.
    m_vertices.clear();
    m_colors.clear();
    m_uv.clear();
    m_triangles.clear();
    for (const Particle& p : m_particles) {
        const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        // With startSize 2 and endSizeMultiplier 0.5, a particle halfway through its life has the
        // factor 0.75 and a half size of 0.75.
        const float half = 0.5f * startSize * glm::mix(1.0f, endSizeMultiplier, life);
        // endColor is a factor on startColor, not the final colour itself; white leaves the colour
        // unchanged.
        const glm::vec4 color = startColor * glm::mix(glm::vec4(1.0f), endColor, life);
        const uint32_t base = static_cast<uint32_t>(m_vertices.size());
        const glm::vec3 r = right * half, u = up * half;
        // Corners run bottom left, top left, top right, bottom right, the same order as in
        // MeshPrimitives::Quad, and the UVs and indices below rely on it.
        m_vertices.insert(m_vertices.end(),
                          {p.position - r - u, p.position - r + u, p.position + r + u, p.position + r - u});
        m_uv.insert(m_uv.end(), {glm::vec2(0, 0), glm::vec2(0, 1), glm::vec2(1, 1), glm::vec2(1, 0)});
        m_colors.insert(m_colors.end(), {color, color, color, color});
        m_triangles.insert(m_triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m_mesh.SetVertices(std::span<const glm::vec3>(m_vertices));
    m_mesh.SetColors(std::span<const glm::vec4>(m_colors));
    m_mesh.SetUVs(std::span<const glm::vec2>(m_uv));
    m_mesh.SetTriangles(std::span<const uint32_t>(m_triangles));
    m_mesh.RecalculateBounds();
}

} // namespace engine
