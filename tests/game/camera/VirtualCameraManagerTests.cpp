// Focusing the view on a point of interest and back: the brain blends to the focused framing within
// the blend time and returns to the main virtual camera on reset.

#include "camera/VirtualCameraManager.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/host/HeadlessRunner.h"

#include <gtest/gtest.h>

namespace {

// A power of two, so it is exact in a float: 64 frames add up to exactly one second, and 32 frames
// land on the middle of a one-second blend with no rounding drift.
constexpr float kFrame = 1.0f / 64.0f;

// Builds a small scene by hand rather than loading the level: a real camera with a brain, two
// virtual cameras, the manager, and one provider aimed at a room. Every expected position in the
// tests follows from the numbers set here.
class VirtualCameraManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.MakeCurrent();
        scene.AddSystem(engine::FrameStage::PreRender, cameras);
        engine::GameObject& real = scene.CreateGameObject("Main Camera");
        camera = &real.AddComponent<engine::Camera>();
        brain = &real.AddComponent<engine::CameraBrain>();
        // Only the main virtual camera starts enabled, so the brain has a single candidate until a
        // test focuses elsewhere.
        mainVirtual = &AddVirtualCamera("Main VCam", glm::vec3(0, 10, -10), true);
        secondVirtual = &AddVirtualCamera("Focus VCam", glm::vec3(0), false);
        manager = &scene.CreateGameObject("Cameras").AddComponent<VirtualCameraManager>();
        manager->SetCameras(camera, brain, mainVirtual, secondVirtual);

        blends = &assets.Create<engine::CameraBlendSettings>("blends");
        // One linear entry of one second for any pair of cameras, so halfway through a blend the
        // position is the plain average of its two ends.
        blends->customBlends.push_back({"*", "*", {engine::BlendStyle::Linear, 1.0f}});
        config = &assets.Create<CameraConfig>("focus_config");
        config->priority = 20;
        config->followOffset = glm::vec3(0, 4, -4);
        config->eulerAngles = glm::vec3(45, 0, 0);
        config->fieldOfView = 40.0f;
        config->blendSettings = blends;
        room = &scene.CreateGameObject("Room").transform();
        room->SetLocalPosition(glm::vec3(5, 0, 5));
        provider = &scene.CreateGameObject("Provider").AddComponent<BaseCameraTargetProvider>();
        provider->SetTargets(room, nullptr, config);
        // Lets the brain put the real camera on the main virtual camera, so each test starts from
        // a settled view rather than a default pose.
        Frames(1);
    }

    // The system is declared after the scene and is therefore destroyed before it; it has to leave
    // the scene while both still exist.
    void TearDown() override { scene.RemoveSystem(cameras); }

    engine::VirtualCamera& AddVirtualCamera(const char* name, const glm::vec3& position, bool enabled) {
        engine::GameObject& object = scene.CreateGameObject(name);
        object.transform().SetLocalPosition(position);
        engine::VirtualCamera& virtualCamera = object.AddComponent<engine::VirtualCamera>();
        virtualCamera.SetEnabled(enabled);
        return virtualCamera;
    }

    // Each call makes a new runner on the same scene, so a blend begun in one call carries on in
    // the next.
    void Frames(int count) { engine::HeadlessRunner(scene, kFrame).RunFrames(static_cast<uint64_t>(count)); }
    glm::vec3 CameraPosition() const { return camera->transform().position(); }

    // Declared before the scene so that it is destroyed after it: the provider in the scene points
    // to the config held here.
    engine::AssetDatabase assets;
    engine::Scene scene;
    engine::VirtualCameraSystem cameras;
    engine::Camera* camera = nullptr;
    engine::CameraBrain* brain = nullptr;
    engine::VirtualCamera* mainVirtual = nullptr;
    engine::VirtualCamera* secondVirtual = nullptr;
    VirtualCameraManager* manager = nullptr;
    engine::CameraBlendSettings* blends = nullptr;
    CameraConfig* config = nullptr;
    engine::Transform* room = nullptr;
    BaseCameraTargetProvider* provider = nullptr;
};

TEST_F(VirtualCameraManagerTest, FocusBlendsToTheTargetAndResetBlendsBack) {
    // The focus position is the room plus the follow offset: (5, 0, 5) + (0, 4, -4) = (5, 4, 1).
    const glm::vec3 home(0, 10, -10), focus(5, 4, 1);
    EXPECT_LT(glm::distance(CameraPosition(), home), 1e-4f);

    manager->FocusAt(provider);
    Frames(32); // half of the one-second linear blend
    // The midpoint is (2.5, 7, -4.5). The two ends are about 13.5 apart, so one frame moves the
    // view about 0.21; the tolerance of 0.2 does not let the blend run even one frame early or
    // late.
    EXPECT_LT(glm::distance(CameraPosition(), (home + focus) * 0.5f), 0.2f);
    EXPECT_TRUE(brain->isBlending());
    // 72 frames in all, past the 64 the blend needs.
    Frames(40);
    EXPECT_FALSE(brain->isBlending());
    EXPECT_EQ(brain->activeVirtualCamera(), secondVirtual);
    EXPECT_LT(glm::distance(CameraPosition(), focus), 1e-4f);
    EXPECT_NEAR(camera->fieldOfView(), 40.0f, 1e-4f);
    // The angle of the rotation left over between the actual and the configured orientation, in
    // degrees.
    EXPECT_LT(glm::degrees(glm::angle(camera->transform().rotation() *
                                      glm::inverse(glm::quat(glm::radians(glm::vec3(45, 0, 0)))))),
              0.1f);

    manager->ResetToMainCam();
    Frames(70);
    EXPECT_EQ(brain->activeVirtualCamera(), mainVirtual);
    EXPECT_LT(glm::distance(CameraPosition(), home), 1e-4f);
}

TEST_F(VirtualCameraManagerTest, SecondFocusReconfiguresInPlaceAndMainStaysOffUntilReset) {
    manager->FocusAt(provider);
    engine::Transform& other = scene.CreateGameObject("Other room").transform();
    other.SetLocalPosition(glm::vec3(-6, 0, 2));
    BaseCameraTargetProvider& second =
        scene.CreateGameObject("Provider 2").AddComponent<BaseCameraTargetProvider>();
    second.SetTargets(&other, nullptr, config);
    // Called with no frame and no reset in between. The same second virtual camera takes the new
    // framing, (-6, 0, 2) + (0, 4, -4) = (-6, 4, -2).
    manager->FocusAt(&second);
    Frames(80);
    EXPECT_FALSE(mainVirtual->enabled());
    EXPECT_EQ(brain->activeVirtualCamera(), secondVirtual);
    EXPECT_LT(glm::distance(CameraPosition(), glm::vec3(-6, 4, -2)), 1e-4f);
}

TEST_F(VirtualCameraManagerTest, ResetWithoutFocusKeepsTheMainCameraLive) {
    manager->ResetToMainCam();
    Frames(3);
    EXPECT_TRUE(mainVirtual->enabled());
    EXPECT_FALSE(secondVirtual->enabled());
    EXPECT_EQ(brain->activeVirtualCamera(), mainVirtual);
}

TEST_F(VirtualCameraManagerTest, MissingProviderOrConfigIsLoggedAndChangesNothing) {
    BaseCameraTargetProvider& empty =
        scene.CreateGameObject("Empty").AddComponent<BaseCameraTargetProvider>();
    // A null provider, then one whose targets and config were never set. The casts give both
    // entries the one type the braced list needs.
    for (const ICameraTargetProvider* bad : {static_cast<const ICameraTargetProvider*>(nullptr),
                                             static_cast<const ICameraTargetProvider*>(&empty)}) {
        // A new capture for each case, so the count of one error belongs to that call alone.
        engine::LogCapture log;
        manager->FocusAt(bad);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
        EXPECT_TRUE(mainVirtual->enabled());
        EXPECT_FALSE(secondVirtual->enabled());
    }
}

TEST(CameraBlendCurve, StylesStartAtZeroEndAtOneAndCutJumps) {
    using engine::BlendStyle;
    for (BlendStyle style : {BlendStyle::EaseInOut, BlendStyle::EaseIn, BlendStyle::EaseOut,
                             BlendStyle::HardIn, BlendStyle::HardOut, BlendStyle::Linear}) {
        engine::CameraBlend blend{style, 1.0f};
        EXPECT_FLOAT_EQ(blend.Evaluate(0.0f), 0.0f);
        EXPECT_FLOAT_EQ(blend.Evaluate(1.0f), 1.0f);
        // Time past the duration holds at the end value instead of overshooting.
        EXPECT_FLOAT_EQ(blend.Evaluate(2.0f), 1.0f);
    }
    // Cut is kept out of the loop because it is already at one at time zero. The outer parentheses
    // keep the macro from splitting its argument at the comma inside the braces.
    EXPECT_FLOAT_EQ((engine::CameraBlend{BlendStyle::Cut, 1.0f}).Evaluate(0.0f), 1.0f);
}

} // namespace
