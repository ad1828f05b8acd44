// The stroke detector driven frame by frame with pointer states over a surface, over empty space
// and over the user interface. Ray casts run against the meshes, so no GL context is needed.

#include "engine/core/Scene.h"
#include "engine/host/HeadlessRunner.h"
#include "engine/input/InputState.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRaycast.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "paint/RayCastDetector.h"

#include <gtest/gtest.h>

namespace {

// A stand-in surface: the detector only needs to find the contract on the hit object.
class Surface : public engine::Component, public IPaintableRenderer {
public:
    uint32_t originTexture() const override { return 0; }
    engine::RenderTexture* paintBrushTexture() const override { return nullptr; }
    engine::RenderTexture* paintTexture() const override { return nullptr; }
    engine::RenderTexture* lastPaintTexture() const override { return nullptr; }
    engine::MeshRenderer* renderer() const override {
        return gameObject().GetComponent<engine::MeshRenderer>();
    }
    FloatVariable* unitBrushScaler() const override { return nullptr; }
    void Clear() override {}
};

// Puts two equal boxes side by side, of which only the left one carries the paint contract, and
// counts the detector's three events. Tests send input through Frame, then read the counters, the
// pivot and the detector's own state.
class RayCastDetectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.MakeCurrent();
        engine::Camera::SetScreenSize(100, 100);
        engine::GameObject& cameraObject = scene.CreateGameObject("Camera");
        cameraObject.SetTag("MainCamera");
        // With no rotation the camera looks along +z, so from z = -5 it sees the near faces at z =
        // -1: the wall spans x from -2.5 to -0.5 and the plain box from 0.5 to 2.5.
        cameraObject.transform().SetLocalPosition(glm::vec3(0, 0, -5));
        cameraObject.AddComponent<engine::Camera>();
        engine::GameObject& wall = scene.CreateGameObject("Wall");
        wall.transform().SetLocalPosition(glm::vec3(-1.5f, 0, 0));
        wall.AddComponent<engine::MeshFilter>().SetPrimitive(engine::PrimitiveShape::Box, glm::vec3(2.0f));
        wall.AddComponent<engine::MeshRenderer>();
        surface = &wall.AddComponent<Surface>();
        engine::GameObject& plain = scene.CreateGameObject("Plain box");
        plain.transform().SetLocalPosition(glm::vec3(1.5f, 0, 0));
        plain.AddComponent<engine::MeshFilter>().SetPrimitive(engine::PrimitiveShape::Box, glm::vec3(2.0f));
        plain.AddComponent<engine::MeshRenderer>();
        pivot = &scene.CreateGameObject("Pivot").transform();
        detector = &scene.CreateGameObject("Detector").AddComponent<RayCastDetector>();
        detector->SetPivot(pivot);
        detector->onBeginPaintRenderer.Subscribe(decltype(detector->onBeginPaintRenderer)::Handler::Lambda(
            this, [this](IPaintableRenderer&) { ++begins; }));
        detector->onPaintRenderer.Subscribe(decltype(detector->onPaintRenderer)::Handler::Lambda(
            this, [this](IPaintableRenderer&, const engine::RaycastHit&, bool) { ++paints; }));
        detector->onStopPaintRenderer.Subscribe(decltype(detector->onStopPaintRenderer)::Handler::Lambda(
            this, [this](IPaintableRenderer&) { ++stops; }));
        engine::HeadlessRunner(scene).RunFrames(1);
    }

    // One frame of input: the primary pointer at a position, held or just released.
    void Frame(glm::vec2 at, bool held, bool released) {
        engine::Input().BeginFrame();
        // A press is sent only when the pointer is up, so a run of held frames is one press
        // followed by moves. Passing held as false does not lift the pointer by itself; that takes
        // released.
        if (held && !engine::Input().GetPointer())
            engine::Input().Apply(engine::InputEvent::Pointer(engine::InputEventKind::PointerDown, 0, at));
        engine::Input().Apply(engine::InputEvent::Pointer(engine::InputEventKind::PointerMove, 0, at));
        if (released)
            engine::Input().Apply(engine::InputEvent::Pointer(engine::InputEventKind::PointerUp, 0, at));
        engine::HeadlessRunner(scene).RunFrames(1);
    }

    // A user-interface panel over the left half of the 100 x 100 screen.
    void AddPanel() {
        scene.CreateGameObject("Events").AddComponent<engine::EventSystem>();
        engine::GameObject& root = scene.CreateGameObject("Canvas");
        root.AddComponent<engine::RectTransform>();
        root.AddComponent<engine::Canvas>();
        engine::Canvas::SetScreenSize({100, 100});
        engine::GameObject& panel = scene.CreateGameObject("Panel", &root.transform());
        auto& rect = panel.AddComponent<engine::RectTransform>();
        // With a zero size delta the panel is exactly its anchor box: x from 0 to 50 over the full
        // height, which covers x = 30 and leaves x = 70 free.
        rect.SetAnchorMin({0.0f, 0.0f});
        rect.SetAnchorMax({0.5f, 1.0f});
        rect.SetSizeDelta({0.0f, 0.0f});
        panel.AddComponent<engine::Image>();
    }

    // Declared ahead of the scene, so it is destroyed after it and outlives the scene's
    // components.
    engine::ScopedInput input;
    static constexpr glm::vec2 kOverSurface{30, 50};
    static constexpr glm::vec2 kOverPlainBox{70, 50};
    engine::Scene scene;
    Surface* surface = nullptr;
    engine::Transform* pivot = nullptr;
    RayCastDetector* detector = nullptr;
    int begins = 0, paints = 0, stops = 0;
};

// Begin is raised on each held frame along with paint, not once per stroke, hence 2 and 2 after
// two frames.
TEST_F(RayCastDetectorTest, HoldingOverASurfaceBeginsEachFrameAndPaintsWithThePivotOnTheHit) {
    Frame(kOverSurface, true, false);
    Frame(kOverSurface, true, false);
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(paints, 2);
    EXPECT_TRUE(detector->isHoldDown);
    EXPECT_EQ(detector->paintableRenderer(), surface);
    // The front face of the wall is at z = -1; the pivot stands 0.1 in front of it, facing in.
    EXPECT_NEAR(pivot->position().z, -1.1f, 1e-3f);
    EXPECT_LT(glm::distance(pivot->forward(), glm::vec3(0, 0, 1)), 1e-3f);
}

TEST_F(RayCastDetectorTest, HoldingOverTheUserInterfaceNeverBeginsAStroke) {
    AddPanel();
    // The pointer is where the painting test has it, so the panel is the one difference, and it
    // must block the press in its very first frame.
    Frame(kOverSurface, true, false);
    Frame(kOverSurface, true, false);
    EXPECT_EQ(begins, 0);
    EXPECT_EQ(paints, 0);
    EXPECT_FALSE(detector->isHoldDown);
}

TEST_F(RayCastDetectorTest, ReleasingOverASurfaceStopsOnceAndForgetsIt) {
    Frame(kOverSurface, true, false);
    Frame(kOverSurface, false, true);
    // This idle frame would raise a second stop if the surface were still remembered after the
    // release.
    Frame(kOverSurface, false, false);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(detector->paintableRenderer(), nullptr);
    EXPECT_FALSE(detector->isHoldDown);
}

TEST_F(RayCastDetectorTest, EveryReleaseEndsTheStrokeEvenWithNoSurfaceRemembered) {
    Frame(kOverSurface, true, false);
    Frame(kOverPlainBox, true, false); // the plain box has no surface: the remembered one is cleared
    EXPECT_EQ(detector->paintableRenderer(), nullptr);
    Frame(kOverPlainBox, false, true);
    EXPECT_FALSE(detector->isHoldDown);
    // The first held frame has already painted, so the later count is compared with this value and
    // not with zero.
    const int paintsAfterRelease = paints;
    // The pointer is back over the surface but not pressed; a hold left over from before the
    // release would paint here.
    Frame(kOverSurface, false, false);
    EXPECT_EQ(paints, paintsAfterRelease);
    EXPECT_EQ(stops, 0);
}

TEST(MeshRaycastTest, NearestTriangleWinsAndTheMaskFilters) {
    engine::Scene scene;
    auto addBox = [&](float z, int layer) -> engine::MeshRenderer& {
        engine::GameObject& box = scene.CreateGameObject("Box");
        box.SetLayer(layer);
        box.transform().SetLocalPosition(glm::vec3(0, 0, z));
        box.AddComponent<engine::MeshFilter>().SetPrimitive(engine::PrimitiveShape::Box);
        return box.AddComponent<engine::MeshRenderer>();
    };
    // The farther box is created first, so simply returning the first box found would fail the
    // check for the nearest.
    engine::MeshRenderer& far = addBox(6.0f, 0);
    engine::MeshRenderer& near = addBox(3.0f, 2);
    // The offset (0.2, 0.1) is within the half size 0.5 of the boxes and off both diagonals of the
    // face, so the ray does not land on an edge shared by two triangles.
    engine::Ray ray{glm::vec3(0.2f, 0.1f, 0), glm::vec3(0, 0, 1)};
    engine::RendererRaycastHit hit;
    ASSERT_TRUE(engine::RaycastRenderers(scene, ray, hit));
    EXPECT_EQ(hit.renderer.Get(), &near);
    // A box of size 1 centred at z = 3 has its front face at 3 - 0.5 = 2.5.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
    EXPECT_LT(glm::distance(hit.normal, glm::vec3(0, 0, -1)), 1e-4f);
    // Clearing bit 2 drops the near box's layer, so the ray goes on to the box on layer 0. The
    // same hit object is passed again and must be overwritten.
    ASSERT_TRUE(engine::RaycastRenderers(scene, ray, hit, ~(1u << 2)));
    EXPECT_EQ(hit.renderer.Get(), &far);
    // All layers are back in, but the limit of 2.0 ends before the nearest face at 2.5.
    EXPECT_FALSE(engine::RaycastRenderers(scene, ray, hit, ~0u, 2.0f));
}

} // namespace
