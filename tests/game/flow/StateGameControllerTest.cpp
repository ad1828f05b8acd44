/*
 * Drives the controller through starting, playing, pausing, ending and replaying levels by
 * stepping a scene by hand, and checks the state, the level played and the stored progress. Wins
 * and losses go through the static LevelEventHandler and take effect on the next frame. Starting a
 * level is a request too, carried out by later scene steps, so the tests step the scene before
 * they look at the outcome.
 */
#include "flow/StateGameController.h"

#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/Storage.h"
#include "events/EventCodes.h"
#include "events/LevelEventHandler.h"
#include "flow/DerivedLevelController.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tessmark::LevelStorage;
using Tessmark::StateGameController;
using State = StateGameController::State;
using Orvelle::Events::LevelEventCode;
using Orvelle::Events::LevelEventHandler;

// Three one-object levels in a storage, and a scene holding the controller.
class StateGameControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        LevelEventHandler::RemoveAllAction();
        assets.MakeCurrent();
        // The assets are loaded first because the document refers to level_storage by its id.
        engine::ContentReport report =
            assets.LoadDirectory(std::string(PLUMBROOK_TEST_FIXTURES) + "/game/flow");
        ASSERT_TRUE(report.errors.empty()) << report.errors.front();
        scene.MakeCurrent();
        engine::Json document = {
            {"format", "plumbrook.scene"},
            {"version", 1},
            {"objects",
             {{{"id", "game"},
               {"name", "Game"},
               {"components",
                {{{"type", "StateGameController"}, {"fields", {{"levelStorage", "level_storage"}}}}}}}}}};
        engine::SceneLoader loader(scene, assets);
        ASSERT_TRUE(loader.LoadDocument(document, "game.json"));
        controller = scene.FindObjectOfType<StateGameController>();
        ASSERT_NE(controller, nullptr);
        // Reads the state inside the callback, so the controller must have set it before
        // announcing the change.
        controller->StateChanged.Subscribe(
            engine::Delegate<void()>::Lambda(this, [this] { states.push_back(controller->CurrentState()); }));
    }
    void TearDown() override { LevelEventHandler::RemoveAllAction(); }

    // A request takes a frame to load, and another to unload the previous level first.
    void StartNext() {
        controller->StartNextLevel();
        Frames(2);
    }
    void Frames(int count = 1) {
        for (int i = 0; i < count; ++i)
            scene.Step(1.0f / 60.0f);
    }
    Tessmark::LevelStorage& Storage() { return *assets.Find<LevelStorage>("level_storage"); }
    int PlayingIndex() const {
        const Tessmark::GameSession* session = controller->CurrentSession();
        // -2 means no session, distinct from the -1 that GetLevelIndex gives for null.
        return session ? controller->LevelStorage()->GetLevelIndex(session->LevelAsset()) : -2;
    }
    int Achieved() const { return controller->playerAchievedLevel.Value(); }
    void Win() { LevelEventHandler::Invoke(LevelEventCode::OnWinLevel); }
    void Lose() { LevelEventHandler::Invoke(LevelEventCode::OnLoseLevel); }
    // Each test level holds one such controller, so their number is the number of loaded levels.
    size_t LiveLevels() {
        std::vector<DerivedLevelController*> levels;
        scene.FindObjectsOfType(levels, true);
        return levels.size();
    }

    // A new folder for each test, so stored progress begins at -1; it is declared first because
    // the storage uses its path and must go before it.
    test::TempDir dataDir{"flow"};
    engine::ScopedStorage storage{dataDir.Path()};
    engine::AssetDatabase assets;
    engine::Scene scene;
    StateGameController* controller = nullptr;
    std::vector<State> states;
};

TEST_F(StateGameControllerTest, WinsAdvanceAndLoopBackAfterTheLastLevel) {
    controller->StartNextLevel();
    EXPECT_EQ(controller->CurrentState(), State::Prepare) << "loading takes a frame";
    Frames();
    EXPECT_EQ(PlayingIndex(), 0);
    EXPECT_EQ(controller->CurrentState(), State::Playing);

    // Each start plays the stored index plus one, modulo three: after a win on 2 comes (2 + 1) % 3
    // = 0, and winning that stores 0 again.
    const int expectedAfterWin[] = {0, 1, 2, 0};
    for (int round = 0; round < 4; ++round) {
        Win();
        Frames();
        EXPECT_EQ(controller->CurrentState(), State::GameEnded);
        EXPECT_EQ(Achieved(), expectedAfterWin[round]);
        StartNext();
        EXPECT_EQ(PlayingIndex(), (expectedAfterWin[round] + 1) % 3) << "round " << round;
        EXPECT_EQ(LiveLevels(), 1u) << "the previous level is unloaded";
    }
    // The stored value is the last level won, not the highest, so it is 0 although level 2 was
    // reached.
    EXPECT_EQ(engine::Preferences().GetInt("PLAYER_ACHIEVED_LEVEL", -5), 0);
}

TEST_F(StateGameControllerTest, ALossKeepsTheStoredLevelAndReplayLoadsTheSameAsset) {
    StartNext();
    Lose();
    Frames();
    EXPECT_EQ(controller->CurrentState(), State::GameEnded);
    EXPECT_EQ(Achieved(), -1);
    Tessmark::LevelAsset* replayed = controller->CurrentSession()->LevelAsset();
    controller->StartLevel(replayed);
    Frames(2);
    EXPECT_EQ(controller->CurrentSession()->LevelAsset(), replayed);
    EXPECT_EQ(PlayingIndex(), 0);
}

TEST_F(StateGameControllerTest, AWinFollowedByALossInOneFrameCountsAsALoss) {
    StartNext();
    Win();
    Lose();
    // The outcome is settled in this step, after both events, and the later one counts.
    Frames();
    EXPECT_EQ(Achieved(), -1);
}

TEST_F(StateGameControllerTest, StateChangesAreAnnouncedOncePerRealChange) {
    controller->Pause();
    controller->Resume();
    EXPECT_TRUE(states.empty()) << "Pause and Resume do nothing in Prepare";
    StartNext();
    // From here on only real changes are listed: Resume while playing, the second Pause and the
    // Pause after the end announce nothing.
    controller->Resume();
    controller->Pause();
    controller->Pause();
    controller->Resume();
    Win();
    Frames();
    controller->Pause();
    EXPECT_EQ(states, (std::vector<State>{State::Playing, State::Pause, State::Playing, State::GameEnded}));
}

TEST_F(StateGameControllerTest, ASecondStartInTheSameFrameIsDropped) {
    controller->StartNextLevel();
    controller->StartLevel(Storage().GetLevel(2, LevelStorage::EndOfLevelBehaviour::Stay));
    // One frame more than a replacement needs, so a second request that had been queued would show
    // up.
    Frames(3);
    EXPECT_EQ(PlayingIndex(), 0);
    EXPECT_EQ(LiveLevels(), 1u);
}

TEST_F(StateGameControllerTest, AnUnloadedLevelNoLongerHearsTheBus) {
    StartNext();
    Lose();
    Frames();
    // After the loss the stored index is still -1, so level 0 is played again and the win below
    // stores 0.
    StartNext();
    Win(); // only the live level may end
    Frames();
    EXPECT_EQ(Achieved(), 0);
    EXPECT_EQ(LiveLevels(), 1u);
}

TEST_F(StateGameControllerTest, ALevelDestroyedFromOutsideEndsTheSessionAsALoss) {
    StartNext();
    // No event is raised here: the controller has to notice that its level has gone.
    scene.Destroy(controller->CurrentSession()->LevelController()->gameObject());
    Frames(2);
    EXPECT_EQ(controller->CurrentState(), State::GameEnded);
    EXPECT_EQ(Achieved(), -1);
}

TEST_F(StateGameControllerTest, DelayedWinUsesGameTime) {
    StartNext();
    auto* level = dynamic_cast<DerivedLevelController*>(controller->CurrentSession()->LevelController());
    // 0.5 s is 30 frames of 1/60 s, so the level still plays after 20 and has ended after 40.
    level->TriggerWinLevel(0.5f);
    Frames(20);
    EXPECT_EQ(controller->CurrentState(), State::Playing);
    Frames(20);
    EXPECT_EQ(controller->CurrentState(), State::GameEnded);
    EXPECT_EQ(Achieved(), 0);
}

TEST(LevelStorageTest, GetLevelClampsOrWraps) {
    engine::AssetDatabase assets;
    ASSERT_TRUE(assets.LoadDirectory(std::string(PLUMBROOK_TEST_FIXTURES) + "/game/flow").errors.empty());
    const LevelStorage& storage = *assets.Find<LevelStorage>("level_storage");
    using B = LevelStorage::EndOfLevelBehaviour;
    struct Case {
        int index;
        B behaviour;
        int expected;
    };
    // Stay clamps to 0 to 2, LoopBack wraps to a non-negative remainder: -7 % 3 is -1 in C++, and
    // adding 3 gives 2.
    const Case cases[] = {{5, B::Stay, 2},     {-2, B::Stay, 0},     {4, B::LoopBack, 1},
                          {3, B::LoopBack, 0}, {-1, B::LoopBack, 2}, {-7, B::LoopBack, 2},
                          {1, B::Stay, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(storage.GetLevelIndex(storage.GetLevel(c.index, c.behaviour)), c.expected)
            << c.index << " " << static_cast<int>(c.behaviour);
    EXPECT_EQ(storage.GetLevelIndex(nullptr), -1);
    // With no levels there is no count to wrap by, so null is returned even for index 0.
    EXPECT_EQ(LevelStorage().GetLevel(0, B::LoopBack), nullptr) << "an empty storage gives no level";
}

TEST(StateGameControllerStorageTest, NoStorageWarnsAndStartsNothing) {
    engine::Scene scene;
    scene.MakeCurrent();
    // Added by hand rather than loaded, so its level storage is not set.
    auto& controller = scene.CreateGameObject("Game").AddComponent<StateGameController>();
    engine::LogCapture log;
    controller.StartNextLevel();
    EXPECT_TRUE(log.Contains("LevelStorage is null"));
    EXPECT_EQ(controller.CurrentSession(), nullptr);
}

} // namespace
