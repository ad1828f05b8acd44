#pragma once
// Camera-facing particles for small effects (emoji pops, dust, spray, flashes, confetti): emitted
// at a rate and in bursts from the object's position in a random direction inside a cone around its
// up axis (or all around), moved by their speed and gravity, coloured and sized over their life.
// Particles live in world space once emitted; the pool is sized by maxParticles up front, so a
// running system never allocates. Simulated in OnUpdate with the scene's game time.

#include "engine/render/Renderer.h"

#include <vector>

namespace engine {

struct ParticleBurst {
    float time = 0.0f; // seconds after Play
    int count = 10;
    static void Reflect(TypeBuilder<ParticleBurst>& t);
};

class ParticleSystem final : public Renderer {
public:
    float duration = 1.0f;
    bool looping = false;
    bool playOnAwake = false;
    float startLifetime = 1.0f;
    float startSpeed = 2.0f;
    float startSize = 0.3f;
    glm::vec4 startColor{1.0f};
    float gravityModifier = 0.0f; // multiples of 9.81 downwards
    float emissionRate = 0.0f;    // particles per second while playing
    std::vector<ParticleBurst> bursts;
    glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f}; // colour over life: start colour times mix(1, end, age)
    float endSizeMultiplier = 1.0f;             // size over life: start size times mix(1, this, age)
    float coneAngle = 25.0f;                    // degrees around the object's up; 180 emits all around
    int maxParticles = 200;

    void Play();
    // Stops emitting; live particles finish their lives.
    void Stop();
    bool isPlaying() const { return m_playing; }
    bool isAlive() const { return m_playing || !m_particles.empty(); }
    void Emit(int count);
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    // Advances the simulation; OnUpdate calls it with the frame's game time.
    void Simulate(float deltaTime);

    void OnCreate() override;
    void OnUpdate() override;
    Mesh* renderMesh() override;
    glm::mat4 renderMatrix() const override { return glm::mat4(1.0f); }
    void PrepareForCamera(const Camera& camera) override;
    static void Reflect(TypeBuilder<ParticleSystem>& t);

private:
    struct Particle {
        glm::vec3 position;
        glm::vec3 velocity;
        float age;
        float lifetime;
    };
    std::vector<Particle> m_particles;
    float m_time = 0.0f;
    float m_emitDebt = 0.0f;
    size_t m_nextBurst = 0;
    bool m_playing = false;
    Mesh m_mesh;
    std::vector<glm::vec3> m_vertices;
    std::vector<glm::vec4> m_colors;
    std::vector<glm::vec2> m_uv;
    std::vector<uint32_t> m_triangles;
};

} // namespace engine
