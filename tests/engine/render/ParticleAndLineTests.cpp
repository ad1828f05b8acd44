// Particle emission and lifetime, and camera-facing strips, drawn headless.

#include "engine/core/Random.h"
#include "engine/render/GlFixture.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace {

TEST(ParticleSimulation, RateBurstsLifetimeAndStop) {
    engine::Scene scene;
    engine::Random::Seed(7);
    auto& particles = scene.CreateGameObject("Sparks").AddComponent<engine::ParticleSystem>();
    particles.emissionRate = 8.0f;
    particles.bursts = {{0.0f, 5}, {0.5f, 3}};
    particles.startLifetime = 2.0f;
    particles.duration = 1.0f;
    particles.maxParticles = 100;
    EXPECT_FALSE(particles.isPlaying());
    particles.Play();
    struct Step {
        int frames;
        int expected;
    };
    // Eighth-second frames: the first burst and one from the rate at once, the second burst at half
    // a second; the rate stops with the duration, and particles die two seconds after their frame.
    const Step steps[] = {{1, 6}, {3, 12}, {4, 16}, {7, 16}, {1, 10}, {3, 4}, {4, 0}};
    for (const Step& s : steps) {
        for (int i = 0; i < s.frames; ++i)
            particles.Simulate(0.125f);
        EXPECT_EQ(particles.particleCount(), s.expected);
    }
    EXPECT_FALSE(particles.isPlaying());
    EXPECT_FALSE(particles.isAlive());
    particles.maxParticles = 4;
    particles.Emit(10);
    EXPECT_EQ(particles.particleCount(), 4);
}

class ParticlePixels : public test::GlFixture {};

TEST_F(ParticlePixels, BillboardsAndLinesFaceTheCamera) {
    AddCamera(glm::vec3(0, 0, -5), glm::vec3(0));
    engine::GameObject& effect = scene->CreateGameObject("Flash");
    auto& particles = effect.AddComponent<engine::ParticleSystem>();
    particles.SetSharedMaterial(&MakeMaterial("Plumbrook/Unlit", {1, 1, 0, 1}));
    particles.startSpeed = 0.0f;
    particles.startSize = 1.0f;
    particles.endColor = glm::vec4(1.0f);
    particles.Emit(1);
    Frame();
    EXPECT_TRUE(test::Near(Pixel(32, 32), glm::ivec4(255, 255, 0, 255)));

    particles.Simulate(10.0f); // dies
    auto& line = scene->CreateGameObject("Line").AddComponent<engine::LineRenderer>();
    line.SetSharedMaterial(&MakeMaterial("Plumbrook/Unlit", {0, 1, 1, 1}));
    line.SetPositions({glm::vec3(-3, 0, 0), glm::vec3(3, 0, 0)});
    line.SetWidth(0.5f, 0.5f);
    Frame();
    EXPECT_TRUE(test::Near(Pixel(32, 32), glm::ivec4(0, 255, 255, 255)));
    EXPECT_TRUE(test::Near(Pixel(32, 10), glm::ivec4(0, 0, 0, 255)));
}

} // namespace
