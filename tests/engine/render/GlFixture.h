/*
 * Gives render tests a renderer and a scene of their own on top of one shared device, which is
 * made on first use and then kept. SetUp registers the renderer with the scene, so stepping the
 * scene in Frame is what draws, and Pixel reads the result back. The builders fill the scene in
 * between. Materials belong to the fixture, since mesh renderers get plain pointers to them. Where
 * no device can be created, the tests are skipped.
 */
#pragma once
// A headless GL device shared by every render test of the process (64 x 64: llvmpipe is slow and
// the suite runs twice), a fresh render system and scene per test, and small builders.

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace test {

class GlFixture : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    static engine::GraphicsDevice* Device(std::string* reason = nullptr) {
        static std::string error;
        // A failed creation is not retried: the null pointer stays, and later calls report the
        // same error text.
        static std::unique_ptr<engine::GraphicsDevice> device = [] {
            engine::GraphicsDeviceOptions options;
            options.headless = true;
            options.width = options.height = kSize;
            return engine::GraphicsDevice::Create(options, error);
        }();
        if (reason)
            *reason = error;
        return device.get();
    }

    void SetUp() override {
        std::string reason;
        engine::GraphicsDevice* device = Device(&reason);
        // The skip leaves SetUp early, but gtest still calls TearDown, which is why that checks
        // for a null scene.
        if (!device)
            GTEST_SKIP() << "no OpenGL context: " << reason;
        // Quality() is virtual and is called here rather than in a constructor, so the override of
        // a derived fixture takes effect.
        renderer = std::make_unique<engine::RenderSystem>(
            *device, std::string(PLUMBROOK_CONTENT_DIR) + "/shaders", Quality());
        scene = std::make_unique<engine::Scene>();
        scene->MakeCurrent();
        scene->AddSystem(engine::FrameStage::Render, *renderer);
    }

    void TearDown() override {
        if (scene)
            scene->RemoveSystem(*renderer);
        // The scene goes before the materials its mesh renderers point to, and the renderer goes
        // last, once unregistered.
        scene.reset();
        materials.clear();
        renderer.reset();
    }

    // Bare quality so pixels are exact: no anti-aliasing, no shadows unless a test asks.
    virtual engine::RenderQuality Quality() const {
        engine::RenderQuality quality;
        quality.antiAliasing = engine::AntiAliasing::Off;
        quality.shadowMapSize = 0;
        return quality;
    }

    // The returned reference survives later calls: when the vector grows it moves the owning
    // pointers, not the materials.
    engine::Material& MakeMaterial(const std::string& shader, const glm::vec4& color) {
        materials.push_back(std::make_unique<engine::Material>(shader));
        materials.back()->SetColor("_Color", color);
        return *materials.back();
    }

    engine::Camera& AddCamera(const glm::vec3& position, const glm::vec3& eulerDegrees,
                              const glm::vec4& background = glm::vec4(0, 0, 0, 1)) {
        engine::GameObject& object = scene->CreateGameObject("Camera");
        object.SetTag("MainCamera");
        object.transform().SetLocalPose(position, glm::quat(glm::radians(eulerDegrees)), glm::vec3(1.0f));
        engine::Camera& camera = object.AddComponent<engine::Camera>();
        camera.SetBackgroundColor(background);
        return camera;
    }

    engine::MeshRenderer& AddShape(engine::PrimitiveShape shape, const glm::vec3& position,
                                   engine::Material& material, const glm::vec3& size = glm::vec3(1.0f)) {
        engine::GameObject& object = scene->CreateGameObject("Shape");
        object.transform().SetLocalPosition(position);
        object.AddComponent<engine::MeshFilter>().SetPrimitive(shape, size);
        engine::MeshRenderer& renderer = object.AddComponent<engine::MeshRenderer>();
        renderer.SetSharedMaterial(&material);
        return renderer;
    }

    void Frame() { scene->Step(1.0f / 60.0f); }

    // RGBA of the display at (x, y) from the top-left.
    glm::ivec4 Pixel(int x, int y) {
        // The offset assumes a display kSize wide and x, y within it: (32, 56) gives (56 * 64 +
        // 32) * 4 = 14464.
        renderer->ReadScreen(m_pixels);
        size_t at = (static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4;
        return glm::ivec4(m_pixels[at], m_pixels[at + 1], m_pixels[at + 2], m_pixels[at + 3]);
    }

    std::unique_ptr<engine::RenderSystem> renderer;
    std::unique_ptr<engine::Scene> scene;
    std::vector<std::unique_ptr<engine::Material>> materials;

private:
    std::vector<uint8_t> m_pixels;
};

// Within a couple of steps of 8-bit rounding.
inline bool Near(const glm::ivec4& a, const glm::ivec4& b, int tolerance = 3) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::ivec4(tolerance)));
}

} // namespace test
