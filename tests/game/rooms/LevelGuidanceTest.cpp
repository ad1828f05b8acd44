// The first-time guidance and the purchase analytics on the real level: a new player is shown the
// first room and led to it, the other rooms wait for its purchase, and each purchase is reported
// as the next level achieved.

#include "camera/VirtualCameraManager.h"
#include "core/GameData.h"
#include "data/PreferenceAsset.h"
#include "data/Variable.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/services/AnalyticsSdk.h"
#include "events/LevelEventHandler.h"
#include "game/LevelFixture.h"
#include "logistics/PlayerBudgetManager.h"
#include "logistics/ToiletPurchasable.h"
#include "player/ForceBasedCharacterController.h"
#include "player/Player.h"
#include "rooms/InstructionManager.h"
#include "rooms/ToiletRoom.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One frame lasts 1/64 s, which binary floating point holds exactly. Summed frame times therefore
// meet a delay on a whole frame, and the tests can compare frame counts with EXPECT_EQ instead of
// a tolerance.
constexpr int kFramesPerSecond = 64;

// Fixture whose fields are the tuning of the next launch. PrepareAssets copies them into the asset
// database as a launch begins, so a test that wants other values sets them before calling Launch;
// a change made afterwards has no effect on the running game.
class LevelGuidanceTest : public LevelFixture {
protected:
    bool FirstTimeUser() const override { return firstTime; }
    void PrepareAssets(engine::AssetDatabase& database) override {
        UseTuning(database);
        database.Find<FloatVariable>("ftue_focus_toilet_room_delay")->SetValue(focusDelay);
        // The blend time goes into the first custom blend alone, so the authored asset must keep
        // its camera blend at the front of a list that is not empty.
        database.Find<engine::CameraBlendSettings>("focus_camera_blends")->customBlends.front().blend.time =
            blendTime;
        database.Find<Orvelle::GameData::GameData>("game_data")->isInstructionOn = instructionsOn;
    }
    // The handler's actions are static and outlive the scene. Without clearing them, listeners of
    // one test would still be registered while the next one runs.
    void TearDown() override { Orvelle::Events::LevelEventHandler::RemoveAllAction(); }

    // A launch with the tuning of the test.
    void Launch() {
        // The scene is built anew on each launch, so the three pointers are looked up again here.
        // Pointers a test took before a second Launch, such as a room, belong to the earlier
        // scene.
        StartGame();
        guidance = scene->FindObjectOfType<InstructionManager>();
        mainView =
            dynamic_cast<engine::VirtualCamera*>(scene->FindByContentId("main_virtual_camera:VirtualCamera"));
        line = dynamic_cast<engine::LineRenderer*>(scene->FindByContentId("instruction_line:LineRenderer"));
        ASSERT_TRUE(guidance && mainView && line);
    }
    ToiletRoom* Room(int number) {
        return dynamic_cast<ToiletRoom*>(
            scene->FindByContentId("room_" + std::to_string(number) + "/room:ToiletRoom"));
    }
    // The focus is read from the main virtual camera being switched off, which is independent of
    // what the guidance says about itself; Step compares the two.
    bool Focused() const { return !mainView->enabled(); }
    // Frames until the focus changes (or the limit); returns how many ran.
    int FramesUntilFocusIs(bool focused, int limit) {
        // Returns 0 when the focus is already as asked, and the limit when it did not change in
        // time. The tests use the second case to prove absence: a limit of 200 that returns 200
        // means no focus was seen in the frames before the last.
        int frames = 0;
        while (Focused() != focused && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }
    // Tests advance through Step rather than Frames, so that the app events SDK is pumped ahead of
    // each frame and the camera is compared with the guidance after it.
    void Step() {
        engine::AppEventsSdk::Instance().Pump();
        Frames(1);
        // The focus shot is live only while the guidance shows the first room (no room is cleaned here).
        EXPECT_EQ(Focused(), guidance->isFocusing()) << "frame " << scene->time().frameCount;
    }
    // Buys a room the way the game does, through the budget manager. The money is set to 500
    // first, so an earlier purchase cannot leave the player short. The room opens some frames
    // after the call, hence the wait of at most 200 frames, about 3.1 s, which ends as soon as the
    // room is unlocked.
    void Buy(ToiletRoom& room) {
        assets->Find<PPrefInt>("player_money")->Set(500);
        scene->FindObjectOfType<PlayerBudgetManager>()->Purchase(
            *room.gameObject().GetComponent<ToiletPurchasable>());
        for (int i = 0; i < 200 && !room.isUnlocked(); ++i)
            Step();
        ASSERT_TRUE(room.isUnlocked());
    }
    // Starts at room 2 because room 1 is the one the guidance leads to, and it stays visible while
    // the others are held back.
    void ExpectEveryRoomShown(bool shown) {
        for (int number = 2; number <= 4; ++number)
            EXPECT_EQ(Room(number)->gameObject().activeSelf(), shown) << number;
    }
    bool FirstTimeFlag() { return assets->Find<PPrefBool>("ftue_is_first_time_user")->Get(); }

    bool firstTime = true;
    float focusDelay = 1.0f;
    float blendTime = 1.0f;
    bool instructionsOn = true;
    InstructionManager* guidance = nullptr;
    engine::VirtualCamera* mainView = nullptr;
    engine::LineRenderer* line = nullptr;
};

TEST_F(LevelGuidanceTest, TheCameraShowsTheFirstRoomAfterHalfTheDelayInRealTimeAndComesBackAfterTheBlend) {
    focusDelay = 2.0f;
    blendTime = 1.5f;
    Launch();
    // Half of the 2.0 s delay is 1.0 s, which is 64 frames.
    EXPECT_EQ(FramesUntilFocusIs(true, 200), kFramesPerSecond) << "1.0 s of real time";
    // The return takes the blend and then the full delay: 1.5 + 2.0 = 3.5 s, or 224 frames.
    // Multiplying by 7 before dividing by 2 keeps the integer arithmetic exact.
    EXPECT_EQ(FramesUntilFocusIs(false, 600), kFramesPerSecond * 7 / 2) << "1.5 + 2 s of game time";

    // Game time stopped: the focus still comes, on real time, and the return waits.
    Launch();
    scene->time().timeScale = 0.0f;
    EXPECT_EQ(FramesUntilFocusIs(true, 200), kFramesPerSecond);
    // Getting the whole limit back means the camera was still on the room after 400 frames, well
    // past the 224 that the return needs when game time runs.
    EXPECT_EQ(FramesUntilFocusIs(false, 400), 400);
}

TEST_F(LevelGuidanceTest, WithTheInstructionsOffEveryRoomShowsAtOnceAndTheFlagStays) {
    instructionsOn = false;
    Launch();
    Step();
    ExpectEveryRoomShown(true);
    EXPECT_FALSE(line->gameObject().activeSelf());
    // With the default delay of 1 s the focus would come after 32 frames, so 200 frames are enough
    // to show that it does not come.
    EXPECT_EQ(FramesUntilFocusIs(true, 200), 200) << "no camera move";
    EXPECT_TRUE(FirstTimeFlag());
}

TEST_F(LevelGuidanceTest, TheGuideLineLeadsFromThePlayerToTheFirstRoomUntilItIsBought) {
    Launch();
    ToiletRoom* first = Room(1);
    Player* player = Player::Instance();
    auto* mover = player->gameObject().GetComponent<Tessmark::ForceBasedCharacterController>();
    // Two places are tried so that a line laid once at the start and never updated would fail on
    // the second.
    for (const glm::vec3 at : {glm::vec3(0, 0, 7), glm::vec3(-3, 0, 5)}) {
        mover->PlaceAt(at, player->transform().rotation());
        Step();
        ASSERT_EQ(line->positionCount(), InstructionManager::lineSegmentLength);
        // Read back after the frame instead of reusing the requested place, so the check holds
        // wherever the frame left the player.
        const glm::vec3 p = player->transform().position();
        // Points 0 to 8 lie together at the player and point 9 at the room, which makes one
        // straight line. The height is fixed at 0.1 whatever the heights of the two ends are.
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(line->GetPosition(i), glm::vec3(p.x, 0.1f, p.z)) << i;
        const glm::vec3 room = first->transform().position();
        EXPECT_EQ(line->GetPosition(9), glm::vec3(room.x, 0.1f, room.z));
        EXPECT_TRUE(line->gameObject().activeInHierarchy());
        ExpectEveryRoomShown(false);
    }
    Buy(*first);
    EXPECT_FALSE(line->gameObject().activeSelf());
    ExpectEveryRoomShown(true);
    EXPECT_FALSE(FirstTimeFlag());
    EXPECT_FALSE(guidance->enabled());
}

// The first room bought during the wait, or found open at the start (its save says open while the
// preferences fell back to a first-time user), ends the guidance at once.
TEST_F(LevelGuidanceTest, AFirstRoomOpenedBeforeTheWaitEndsEndsTheGuidanceAtOnce) {
    Launch();
    Step();
    // The room is opened directly, with no money spent, after one frame of a wait of 32. The
    // guidance must therefore react to the room opening and not to a purchase.
    Room(1)->UnlockRoom();
    Step();
    ExpectEveryRoomShown(true);
    EXPECT_FALSE(FirstTimeFlag());
    EXPECT_EQ(FramesUntilFocusIs(true, 200), 200) << "the focus was cancelled with the guidance";
    scene->SendApplicationQuit();

    Launch();
    Step();
    // This middle launch serves to put the flag back to true and quit, so that the next one starts
    // with a first-time flag beside a save in which room 1 is already open.
    assets->Find<PPrefBool>("ftue_is_first_time_user")->Set(true);
    scene->SendApplicationQuit();
    Launch();
    Step();
    ExpectEveryRoomShown(true);
    EXPECT_FALSE(line->gameObject().activeSelf());
    EXPECT_FALSE(FirstTimeFlag());
}

TEST_F(LevelGuidanceTest, ABuyBeforeTheCameraReturnsBringsTheMainCameraBack) {
    Launch();
    FramesUntilFocusIs(true, 200);
    // The focus has to be live here, otherwise the check after the purchase would pass without the
    // camera ever having left.
    ASSERT_TRUE(Focused());
    Buy(*Room(1));
    EXPECT_FALSE(Focused());
    EXPECT_EQ(FramesUntilFocusIs(true, 300), 300);
}

TEST_F(LevelGuidanceTest, TheGuidanceRunsOncePerLaunch) {
    Launch();
    FramesUntilFocusIs(true, 200);
    // With the defaults the return takes 1 s of blend and 1 s of delay, 128 frames, so the limit
    // of 400 is not reached.
    FramesUntilFocusIs(false, 400);
    ASSERT_FALSE(Focused());
    // Switching the component off and on must not replay the camera move, yet the guidance itself
    // goes on: the other rooms stay hidden and isGuiding stays true.
    guidance->SetEnabled(false);
    guidance->SetEnabled(true);
    EXPECT_EQ(FramesUntilFocusIs(true, 300), 300) << "no second camera move";
    ExpectEveryRoomShown(false);
    EXPECT_TRUE(guidance->isGuiding());
}

class LevelPurchaseAnalyticsTest : public LevelGuidanceTest {
protected:
    void SetUp() override {
        // Set before the inherited set-up, so that whatever it asks through FirstTimeUser is
        // already answered with false.
        firstTime = false;
        LevelGuidanceTest::SetUp();
    }
    // Each launch's runtime has SDKs of its own; they start before the level does.
    void PrepareAssets(engine::AssetDatabase& database) override {
        LevelGuidanceTest::PrepareAssets(database);
        engine::AppEventsSdk::Instance().Reset(0);
    }
    // Reads the file afresh on each call and returns the lines holding the text, in the order they
    // were written. A file that cannot be opened gives an empty list.
    std::vector<std::string> LinesWith(const std::string& part) const {
        std::vector<std::string> lines;
        std::ifstream in(outbox);
        for (std::string line; std::getline(in, line);)
            if (line.find(part) != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    // Where the level runtime sends the analytics of a run.
    std::filesystem::path outbox = dataDir.Path() / "analytics_outbox.jsonl";
};

TEST_F(LevelPurchaseAnalyticsTest, EachPurchaseReportsTheNextLevelAchieved) {
    Launch();
    Step();
    Buy(*Room(1));
    // The SDK is pumped before the frame in Step, so this extra Step gives it a pump after the
    // frame in which the room opened.
    Step();
    EXPECT_EQ(assets->Find<PPrefInt>("unlocked_toilet_count")->Get(), 1);
    Buy(*Room(2));
    Step();
    EXPECT_EQ(assets->Find<PPrefInt>("unlocked_toilet_count")->Get(), 2);
    // The level reported is one behind the count of unlocked rooms: the first purchase makes the
    // count 1 and reports level 0, the second makes it 2 and reports level 1. Whole lines are
    // compared, so a duplicate report or a changed order fails as well.
    EXPECT_EQ(
        LinesWith("achieved"),
        (std::vector<std::string>{
            R"({"call":"log_app_event","name":"fb_mobile_level_achieved","parameters":{"fb_level":0},"sdk":"app_events","valueToSum":null})",
            R"({"call":"log_app_event","name":"fb_mobile_level_achieved","parameters":{"fb_level":1},"sdk":"app_events","valueToSum":null})"}));
    EXPECT_EQ(LinesWith(R"("status":2)"),
              (std::vector<std::string>{
                  R"({"call":"progression_event","progression":"Level_0","sdk":"progression","status":2})",
                  R"({"call":"progression_event","progression":"Level_1","sdk":"progression","status":2})"}));
}

} // namespace
