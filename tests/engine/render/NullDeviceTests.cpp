// The renderer on the null device, without GL: what it submits for culling, sorting, render
// state, shader variants, material properties, command buffers and canvas batches.

#include "engine/core/NameId.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/NullRenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIMesh.h"

#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::NullRenderDevice;
using engine::PrimitiveShape;

// Fixture for the tests that check what the renderer submits, with no picture involved. SetUp
// builds a renderer on the null device and registers it in a fresh, current scene; a test then
// adds a camera, boxes and materials through the helpers and calls Frame(). After that it compares
// the device's recorded draws and clears, and the renderer's counters, with what the scene should
// have produced. The fixture owns the materials, while objects in the scene only point at them, so
// teardown has to follow a fixed order.
class NullDevice : public ::testing::Test {
protected:
    void SetUp() override { Start(NoShadows()); }

    // Baseline for tests that count draws or index into them: with a shadow map size of 0, no
    // caster draws come before the camera's own. The shadow test copies this and changes only the
    // map size.
    static engine::RenderQuality NoShadows() {
        engine::RenderQuality quality;
        quality.antiAliasing = engine::AntiAliasing::Off;
        quality.shadowMapSize = 0;
        return quality;
    }

    // Builds the renderer and scene, or replaces them when a test wants another quality. The
    // device and the materials vector carry over from one start to the next, so references to
    // earlier materials stay valid.
    void Start(const engine::RenderQuality& quality) {
        // On the first call from SetUp both pointers are null, so this is skipped and the resets
        // do nothing. On a restart the scene still has the old renderer registered, which must be
        // taken out before either is destroyed.
        if (scene)
            scene->RemoveSystem(*renderer);
        scene.reset();
        renderer.reset();
        renderer = std::make_unique<engine::RenderSystem>(
            device, std::filesystem::path(PLUMBROOK_CONTENT_DIR) / "shaders", quality);
        scene = std::make_unique<engine::Scene>();
        scene->MakeCurrent();
        scene->AddSystem(engine::FrameStage::Render, *renderer);
    }

    // The scene goes first because its mesh renderers point at the materials, and the materials go
    // while the renderer still exists. The device is a plain member, so it outlives all three.
    void TearDown() override {
        scene->RemoveSystem(*renderer);
        scene.reset();
        materials.clear();
        renderer.reset();
    }

    engine::Material& MakeMaterial(const std::string& shader, const glm::vec4& color) {
        // Each material has its own heap allocation, so the reference returned here survives later
        // growth of the vector. Tests hold several of them at once.
        materials.push_back(std::make_unique<engine::Material>(shader));
        materials.back()->SetColor("_Color", color);
        return *materials.back();
    }

    // Looking down +Z from the origin unless told otherwise; 100 units deep.
    engine::Camera& AddCamera(const glm::vec3& position = glm::vec3(0),
                              const glm::vec3& eulerDegrees = glm::vec3(0)) {
        engine::GameObject& object = scene->CreateGameObject("Camera");
        object.SetTag("MainCamera");
        object.transform().SetLocalPose(position, glm::quat(glm::radians(eulerDegrees)), glm::vec3(1.0f));
        engine::Camera& camera = object.AddComponent<engine::Camera>();
        // Fixes the depth range the culling test relies on: its box at z = 500 is straight ahead
        // and is rejected only for lying beyond 100.
        camera.SetFarClipPlane(100.0f);
        return camera;
    }

    engine::MeshRenderer& AddBox(const glm::vec3& position, engine::Material& material, int layer = 0) {
        engine::GameObject& object = scene->CreateGameObject("Box");
        object.SetLayer(layer);
        object.transform().SetLocalPosition(position);
        object.AddComponent<engine::MeshFilter>().SetPrimitive(PrimitiveShape::Box);
        engine::MeshRenderer& renderer = object.AddComponent<engine::MeshRenderer>();
        renderer.SetSharedMaterial(&material);
        return renderer;
    }

    // Clears the records before stepping, so what a test reads afterwards belongs to this frame
    // alone. The renderer runs as a system of the scene's Render stage, which is why stepping the
    // scene is enough to draw.
    void Frame() {
        device.ClearRecords();
        scene->Step(1.0f / 60.0f);
    }

    // The drawn objects' positions (the model matrix's translation), in submission order.
    std::vector<glm::vec3> DrawnPositions() const {
        // Column 3 of a column-major model matrix is the translation, so a box's position doubles
        // as its identity in the order checks. Draws into every target are included, command
        // buffer draws among them.
        std::vector<glm::vec3> positions;
        for (const NullRenderDevice::Draw& draw : device.draws())
            positions.push_back(glm::vec3(draw.Mat4("uModel")[3]));
        return positions;
    }

    // Declared first and therefore destroyed last, after the renderer, scene and materials that
    // were made while it existed.
    NullRenderDevice device{64, 64};
    std::unique_ptr<engine::RenderSystem> renderer;
    std::unique_ptr<engine::Scene> scene;
    std::vector<std::unique_ptr<engine::Material>> materials;
};

TEST_F(NullDevice, OnlyWhatTheCameraSeesOnItsLayersIsDrawn) {
    // Bits 0 and 3 are set, so layers 0 and 3 are seen and layer 4 is not.
    AddCamera().SetCullingMask(1u << 0 | 1u << 3);
    engine::Material& lit = MakeMaterial("Plumbrook/LitFlat", {1, 0, 0, 1});
    struct Case {
        glm::vec3 position;
        int layer;
        bool drawn;
    };
    const Case cases[] = {
        {{0, 0, 5}, 0, true},    // ahead
        {{0, 0, -5}, 0, false},  // behind
        {{40, 0, 5}, 0, false},  // far to the side
        {{0, 0, 500}, 0, false}, // past the far plane
        {{1, 0, 8}, 3, true},    // ahead, on a layer the camera sees
        {{-1, 0, 8}, 4, false},  // ahead, on a layer it does not
    };
    for (const Case& c : cases)
        AddBox(c.position, lit, c.layer);
    Frame();
    std::vector<glm::vec3> expected;
    for (const Case& c : cases)
        if (c.drawn)
            expected.push_back(c.position);
    // The table lists its drawn boxes nearest first, z = 5 and then z = 8, which is also the order
    // opaque boxes are submitted in. A new drawn case has to keep to that order.
    EXPECT_EQ(DrawnPositions(), expected);
    EXPECT_EQ(renderer->stats().visibleRenderers, 2);
    // Of the six boxes two are visible and three are culled: the one behind, the one to the side
    // and the one past the far plane. The sixth, on layer 4, appears in neither counter.
    EXPECT_EQ(renderer->stats().culledRenderers, 3); // the other layer is not even considered
    ASSERT_FALSE(device.clears().empty());
    EXPECT_TRUE(device.clears().front().depth);
}

TEST_F(NullDevice, OpaqueFrontToBackThenCutoutThenTransparentBackToFront) {
    AddCamera();
    engine::Material& opaque = MakeMaterial("Plumbrook/LitFlat", {1, 1, 1, 1});
    engine::Material& cutout = MakeMaterial("Plumbrook/LitCutout", {1, 1, 1, 1});
    engine::Material& glass = MakeMaterial("Plumbrook/LitTransparent", {1, 1, 1, 0.5f});
    // Made in an order that matches none of the expected ones.
    AddBox({0, 0, 9}, glass);
    AddBox({0, 0, 6}, opaque);
    AddBox({0, 0, 4}, glass);
    AddBox({0, 0, 3}, cutout);
    AddBox({0, 0, 12}, opaque);
    AddBox({0, 0, 2}, opaque);
    AddBox({0, 0, 7}, glass);
    Frame();
    // The kind of material outranks distance: the cutout box at z = 3 comes after the opaque one
    // at z = 12. Within the opaque group z rises 2, 6, 12, and within the glass it falls 9, 7, 4,
    // so each pane blends over what lies behind it.
    const std::vector<glm::vec3> expected = {{0, 0, 2}, {0, 0, 6}, {0, 0, 12}, {0, 0, 3},
                                             {0, 0, 9}, {0, 0, 7}, {0, 0, 4}};
    EXPECT_EQ(DrawnPositions(), expected);
    const auto& draws = device.draws();
    ASSERT_EQ(draws.size(), expected.size());
    for (size_t i = 0; i < draws.size(); ++i) {
        // Indices 0 to 3 are the three opaque boxes and the cutout one, which also writes depth
        // and does not blend. The three glass boxes start at index 4.
        const bool transparent = i >= 4;
        EXPECT_EQ(draws[i].state.blend, transparent ? engine::BlendMode::Alpha : engine::BlendMode::Off) << i;
        EXPECT_EQ(draws[i].state.zWrite, !transparent) << i;
        EXPECT_EQ(draws[i].target, 0u) << i;
    }
}

TEST_F(NullDevice, TheShadowVariantIsDrawnOnlyWhileTheFrameHasAShadowMap) {
    engine::RenderQuality withShadows = NoShadows();
    withShadows.shadowMapSize = 512;
    for (const bool shadows : {false, true}) {
        // Replaces the renderer and scene that SetUp made, so each round starts with an empty
        // scene and its own camera, box and light.
        Start(shadows ? withShadows : NoShadows());
        AddCamera(glm::vec3(0, 10, 0), glm::vec3(90, 0, 0));
        engine::Material& lit = MakeMaterial("Plumbrook/LitFlat", {1, 1, 1, 1});
        AddBox(glm::vec3(0), lit);
        engine::GameObject& sun = scene->CreateGameObject("Sun");
        sun.transform().SetLocalRotation(glm::quat(glm::radians(glm::vec3(50, 0, 0))));
        sun.AddComponent<engine::Light>();
        Frame();
        engine::Shader* shader = lit.shader();
        const uint32_t shadowed = shader->pass(0, engine::ShaderVariant::Shadows).program;
        const uint32_t unshadowed = shader->pass(0, engine::ShaderVariant::NoShadows).program;
        // Without this, the comparison below would pass whichever variant was drawn.
        ASSERT_NE(shadowed, unshadowed);
        ASSERT_FALSE(device.draws().empty());
        // The camera's draw follows any shadow map draw, so the last record is the lit box in both
        // rounds.
        const NullRenderDevice::Draw& last = device.draws().back();
        EXPECT_EQ(last.program, shadows ? shadowed : unshadowed) << shadows;
        // The box is the only object that can cast, so a frame with a shadow map has exactly one
        // caster draw.
        EXPECT_EQ(renderer->stats().shadowDrawCalls, shadows ? 1 : 0);
        if (shadows) {
            // The caster went into the shadow map first; the lit box samples it on unit 0.
            EXPECT_NE(device.draws().front().target, 0u);
            EXPECT_NE(last.textures[0], 0u);
            EXPECT_EQ(last.Vec4("uShadowParams").w, 1.0f);
        }
    }
}

TEST_F(NullDevice, MaterialChangesReachTheNextDraw) {
    AddCamera();
    engine::Material& material = MakeMaterial("Plumbrook/LitBlend", {1, 0, 0, 1});
    engine::MeshRenderer& box = AddBox({0, 0, 5}, material);
    Frame();
    ASSERT_EQ(device.draws().size(), 1u);
    EXPECT_EQ(device.draws()[0].Vec4("_Color"), glm::vec4(1, 0, 0, 1));
    // A value changed, a property added after the pass's slots were resolved, a renderer's block.
    material.SetColor("_Color", {0, 1, 0, 1});
    // Neither lerp property was set before the first frame, so these two check that a material can
    // gain properties after it has already been drawn.
    material.SetColor("_LerpColor", {0, 0, 1, 1});
    material.SetFloat("_LerpFactor", 0.25f);
    Frame();
    ASSERT_EQ(device.draws().size(), 1u);
    EXPECT_EQ(device.draws()[0].Vec4("_Color"), glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(device.draws()[0].Vec4("_LerpColor"), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(device.draws()[0].Vec4("_LerpFactor").x, 0.25f);
    // The block belongs to this one renderer and wins over its material: _Color turns from green
    // to yellow, while _LerpColor, which the block does not set, still comes from the material.
    box.propertyBlock().SetVector(engine::NameToId("_Color"), {1, 1, 0, 1});
    Frame();
    EXPECT_EQ(device.draws()[0].Vec4("_Color"), glm::vec4(1, 1, 0, 1));
    EXPECT_EQ(device.draws()[0].Vec4("_LerpColor"), glm::vec4(0, 0, 1, 1));
}

TEST_F(NullDevice, CommandBuffersDrawAtTheirCameraEventIntoTheirTargets) {
    engine::Camera& camera = AddCamera();
    engine::Material& opaque = MakeMaterial("Plumbrook/LitFlat", {1, 1, 1, 1});
    engine::Material& glass = MakeMaterial("Plumbrook/LitTransparent", {1, 1, 1, 0.5f});
    AddBox({0, 0, 5}, opaque);
    AddBox({0, 0, 6}, glass);
    engine::RenderTexture texture(32, 16, 24);
    engine::Material& unlit = MakeMaterial("Plumbrook/Unlit", {0, 0, 1, 1});
    engine::CommandBuffer buffer;
    // Commands run in the order recorded, so the target is set first; the clear and the quad then
    // go to the texture and not to the display.
    buffer.SetRenderTarget(engine::RenderTarget::Of(texture));
    buffer.ClearRenderTarget(true, true, {1, 0, 0, 1});
    buffer.DrawMesh(engine::MeshPrimitives::Quad(1.0f, 1.0f),
                    glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 3)), unlit);
    camera.AddCommandBuffer(engine::CameraEvent::AfterForwardOpaque, buffer);
    Frame();
    const auto& draws = device.draws();
    ASSERT_EQ(draws.size(), 3u);
    // The quad at z = 3 is nearer than the opaque box at z = 5 yet is drawn after it: its place
    // comes from the camera event, between the opaque and transparent groups, and not from depth
    // sorting.
    EXPECT_EQ(DrawnPositions(), (std::vector<glm::vec3>{{0, 0, 5}, {0, 0, 3}, {0, 0, 6}}));
    EXPECT_EQ(draws[0].target, 0u);
    EXPECT_EQ(draws[1].target, texture.target());
    EXPECT_EQ(draws[1].Vec4("_Color"), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(draws[1].Vec4("uOutputSrgb").x, 0.0f); // a texture keeps raw values
    // After the buffer the camera draws where it drew before.
    EXPECT_EQ(draws[2].target, 0u);
    EXPECT_EQ(draws[2].Vec4("uOutputSrgb").x, 1.0f);
    // Stays false if the texture is never cleared, so a missing clear fails as surely as one with
    // the wrong flags or colour.
    bool clearedTexture = false;
    for (const NullRenderDevice::Cleared& clear : device.clears())
        if (clear.target == texture.target())
            clearedTexture = clear.color && clear.depth && clear.value == glm::vec4(1, 0, 0, 1);
    EXPECT_TRUE(clearedTexture);
    camera.RemoveCommandBuffer(engine::CameraEvent::AfterForwardOpaque, buffer);

    // The same buffer run at once, outside any camera.
    device.ClearRecords();
    // No scene step happens here, so the records were cleared by hand and the single draw expected
    // is the buffer's quad, without the two boxes.
    renderer->Execute(buffer);
    ASSERT_EQ(device.draws().size(), 1u);
    EXPECT_EQ(device.draws()[0].target, texture.target());
}

TEST_F(NullDevice, CanvasesAreBatchedAndOverlaysDrawnInSortingOrderOverTheDisplay) {
    AddCamera();
    auto addCanvas = [&](int order, int images) {
        engine::GameObject& o = scene->CreateGameObject("Canvas");
        o.AddComponent<engine::RectTransform>();
        engine::Canvas& canvas = o.AddComponent<engine::Canvas>();
        canvas.SetRenderMode(engine::Canvas::RenderMode::ScreenSpaceOverlay);
        canvas.SetSortingOrder(order);
        for (int i = 0; i < images; ++i) {
            engine::GameObject& element = scene->CreateGameObject("Image", &o.transform());
            auto& rt = element.AddComponent<engine::RectTransform>();
            rt.SetSizeDelta({10, 10});
            rt.SetAnchoredPosition({12.0f * static_cast<float>(i), 0});
            element.AddComponent<engine::Image>().SetColor({1, 1, 1, 1});
        }
        return &canvas;
    };
    // Added with the higher sorting order first, so drawing in creation order would fail. The
    // image counts differ to tell the canvases apart: three quads give 18 indices, one gives 6.
    addCanvas(5, 1);
    addCanvas(1, 3);
    Frame();
    const auto& draws = device.draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(renderer->stats().uiDrawCalls, 2);
    // One batch per canvas (all sprites share the atlas), the lower order first, six indices a quad.
    EXPECT_EQ(draws[0].indexCount, 18u);
    EXPECT_EQ(draws[1].indexCount, 6u);
    for (const NullRenderDevice::Draw& draw : draws) {
        EXPECT_EQ(draw.target, 0u);
        EXPECT_FALSE(draw.state.depthTest);
        EXPECT_EQ(draw.state.blend, engine::BlendMode::Alpha);
        EXPECT_EQ(draw.firstIndex, 0u);
    }
    // The last canvas's quads are what the stream buffer holds now.
    const NullRenderDevice::Geometry* geometry = device.geometry(draws[1].geometry);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->indices.size(), 6u);
    EXPECT_EQ(geometry->vertices.size(), 4 * sizeof(engine::UIVertex));
}

TEST_F(NullDevice, ResourcesAreReleasedOnTheDeviceThatMadeThem) {
    // Counts are compared with this starting value because the renderer may already hold textures
    // of its own on the device.
    const size_t before = device.liveTextures();
    {
        engine::Texture2D texture(4, 4);
        EXPECT_NE(texture.handle(), 0u);
        EXPECT_EQ(device.liveTextures(), before + 1);
    }
    EXPECT_EQ(device.liveTextures(), before);
    // A texture that outlives its device is forgotten, not released on another.
    auto orphan = std::make_unique<engine::Texture2D>(4, 4);
    {
        // While this second device exists, new textures are made on it, as its count of 1 shows.
        // It is declared before onOther and so is destroyed after it.
        NullRenderDevice other;
        auto onOther = std::make_unique<engine::Texture2D>(4, 4);
        EXPECT_EQ(other.liveTextures(), 1u);
        // Exchanges the owners: onOther now holds the texture made on the fixture's device and
        // destroys it at the end of the block, while orphan keeps the one whose device is about to
        // go.
        orphan.swap(onOther);
    }
    // Taken after the block, so the end of the first texture does not enter the comparison; only
    // the orphan's own destruction lies between the two counts.
    const size_t live = device.liveTextures();
    orphan.reset();
    EXPECT_EQ(device.liveTextures(), live);
}

} // namespace
