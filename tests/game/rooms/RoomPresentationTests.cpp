// The room's door and bars as a player sees them: the door swings from its exact end angles the
// shorter way, and the cleaning bar rises into its authored place and sinks away again.

#include "camera/VirtualCameraManager.h"
#include "core/GameReference.h"
#include "engine/content/SceneLoader.h"
#include "engine/host/HeadlessRunner.h"
#include "engine/tween/TweenSystem.h"
#include "rooms/ToiletDoor.h"
#include "rooms/ToiletRoomUI.h"
#include "ui/AnimationConfig.h"

#include <gtest/gtest.h>

namespace {

// An exact binary fraction, so that adding up frames brings no rounding error into the timing.
constexpr float kFrame = 1.0f / 64.0f;

// Turns the forward axis by the leaf's rotation and measures its angle around the vertical. The
// result lies between -180 and 180 degrees, so an authored 270 reads as -90.
float YawDegrees(const engine::Transform& leaf) {
    const glm::vec3 forward = leaf.localRotation() * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(forward.x, forward.z));
}

class RoomPresentationTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.MakeCurrent();
        assets.MakeCurrent();
        auto& door = assets.Create<IdleArcade::AnimationConfig>("door_timing");
        // Half a second with linear easing is 32 frames at an even speed, so half the time means
        // half the angle and the tests can work out the angle at any moment.
        door.duration = 0.5f;
        door.ease = engine::Ease::Linear;
        assets.Create<Orvelle::GameData::GameData>("game_data").toiletDoorAnimationConfig = &door;
    }

    // Takes the scene objects as a comma-separated list without brackets and places them after a
    // GameReference object, through which the room's parts reach the game data prepared in SetUp.
    void Load(const char* objects) {
        engine::SceneLoader loader(scene, assets);
        const std::string text = std::string(R"({"format": "plumbrook.scene", "version": 1, "objects": [
            {"id": "reference", "components": [{"type": "GameReference", "fields": {"m_GameData": "game_data"}}]},
            )") + objects + "]}";
        ASSERT_TRUE(loader.LoadDocument(engine::Json::parse(text), "room.json"));
        ASSERT_TRUE(loader.errors().empty()) << loader.errors().front();
    }

    // Rounds to whole frames: 0.25 s runs 16 frames, 0.3 s runs 19 and 0.6 s runs 38.
    void Seconds(float seconds) {
        engine::HeadlessRunner(scene, kFrame).RunFrames(static_cast<uint64_t>(std::lround(seconds / kFrame)));
    }

    engine::Scene scene;
    engine::AssetDatabase assets;
};

TEST_F(RoomPresentationTest, TheDoorSwingsTheShorterWayAndEverySwingStartsFromTheExactEndAngles) {
    Load(R"({"id": "room", "components": [{"type": "ToiletDoor", "fields": {
               "doorOpenRotation": [0, 270, 0], "doorCloseRotation": [0, 0, 0], "m_Door": "leaf"}}],
             "children": [{"id": "leaf"}]})");
    auto* door = scene.FindObjectOfType<ToiletDoor>();
    engine::Transform& leaf = door->door()->transform();

    door->OpenDoor();
    Seconds(0.25f);
    EXPECT_NEAR(YawDegrees(leaf), -45.0f, 2.0f) << "270 degrees is reached turning back by 90";
    door->OpenDoor(); // already open: the swing goes on undisturbed
    // 16 + 19 = 35 frames complete the 32-frame swing. Had the second OpenDoor restarted it, 19 of
    // 32 frames would leave the leaf near -53 degrees.
    Seconds(0.3f);
    EXPECT_TRUE(door->isOpen());
    EXPECT_NEAR(YawDegrees(leaf), -90.0f, 0.01f);

    door->CloseDoor();
    Seconds(0.25f);
    EXPECT_NEAR(YawDegrees(leaf), -45.0f, 2.0f);
    door->OpenDoor(); // cut into the closing swing
    // Checked before any frame runs: the call itself puts the leaf back from about -45 to the
    // closed angle, so an interrupted swing cannot pass its halfway angle on to the next.
    EXPECT_NEAR(YawDegrees(leaf), 0.0f, 0.01f) << "opening starts from the closed angles";
    Seconds(0.6f);
    EXPECT_NEAR(YawDegrees(leaf), -90.0f, 0.01f) << "the closing swing no longer pulls the leaf back";

    door->CloseDoor();
    door->CloseDoor();
    Seconds(0.6f);
    EXPECT_FALSE(door->isOpen());
    EXPECT_NEAR(YawDegrees(leaf), 0.0f, 0.01f);
}

TEST_F(RoomPresentationTest, TheCleaningBarRisesIntoItsRecordedPlaceFacingTheCameraAndSinksAway) {
    Load(R"({"id": "camera", "position": [0, 10, 10], "components": [{"type": "Camera"}]},
            {"id": "cameras", "components": [{"type": "VirtualCameraManager", "fields": {"m_MainCamera": "camera"}}]},
            {"id": "room", "components": [{"type": "ToiletRoomUI", "fields": {
               "m_CleaningProgressBar": "cleaning", "m_ToiletPaperProgressBar": "paper"}}],
             "children": [
               {"id": "cleaning", "position": [0, 3, 1], "scale": [0.01, 0.01, 0.01],
                "components": [{"type": "RadialProgressBar"}]},
               {"id": "paper", "active": false, "components": [{"type": "TextProgressBar"}]}]})");
    auto* ui = scene.FindObjectOfType<ToiletRoomUI>();
    engine::Transform& bar = ui->cleaningProgressBar()->transform();
    // The hidden bar sits 2.5 units below its authored place and has no size.
    const glm::vec3 home(0, 3, 1), sunk(0, 0.5f, 1), homeScale(0.01f);
    // Moves the bar away before the first show, so the test passes only if the bar returns to the
    // place recorded from the content and not to where it happens to be.
    bar.SetLocalPosition(glm::vec3(4, 4, 4)); // wherever a last hide left it

    ui->ShowCleaningProgressBar();
    Seconds(kFrame);
    EXPECT_LT(bar.localScale().x, 0.005f) << "the bar starts small, below its place";
    EXPECT_LT(bar.localPosition().y, 2.0f);
    Seconds(0.5f);
    EXPECT_LT(glm::distance(bar.localPosition(), home), 1e-4f);
    EXPECT_LT(glm::distance(bar.localScale(), homeScale), 1e-6f);
    // The bar's forward axis must point away from the camera, along the line from the camera to
    // the bar. A dot product above 0.999 allows a deviation of roughly 2.5 degrees.
    const glm::vec3 fromCamera = glm::normalize(bar.position() - glm::vec3(0, 10, 10));
    EXPECT_GT(glm::dot(bar.forward(), fromCamera), 0.999f) << "its face is seen from the camera";

    ui->HideCleaningProgressBar();
    Seconds(0.55f);
    EXPECT_LT(glm::distance(bar.localPosition(), sunk), 1e-4f);
    EXPECT_EQ(bar.localScale(), glm::vec3(0.0f));

    // Unlike the cleaning bar, the paper bar is checked without running a frame: showing and
    // hiding it switches its object at once.
    ui->ShowToiletPaperProgressBar();
    EXPECT_TRUE(ui->toiletPaperProgressBar()->gameObject().activeSelf());
    ui->HideToiletPaperProgressBar();
    EXPECT_FALSE(ui->toiletPaperProgressBar()->gameObject().activeSelf());
}

} // namespace
