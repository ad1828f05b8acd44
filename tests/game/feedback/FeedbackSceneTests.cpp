// The next-action pointer and the action feedback on the real level, played through the joystick:
// following the arrow buys a room and then fetches its paper, and with the rooms seen to it hires a
// worker (unless hiring is off); the arrow hides on the spot it points at, waits for the first-time
// guidance and obeys the settings; reduced motion takes the punch and
// the burst away and leaves the game's outcome as it was.

#include "core/GameData.h"
#include "data/PreferenceAsset.h"
#include "engine/core/Random.h"
#include "engine/input/InputState.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Canvas.h"
#include "events/LevelEventHandler.h"
#include "feedback/ActionFeedback.h"
#include "feedback/NextActionPointer.h"
#include "game/LevelFixture.h"
#include "game/PlayerSteering.h"
#include "logistics/PlayerToiletPaperStackManager.h"
#include "player/ForceBasedCharacterController.h"
#include "player/Player.h"
#include "rooms/ToiletRoom.h"
#include "settings/GameSettings.h"
#include "staff/HireSpot.h"
#include "staff/StaffManager.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

constexpr int kFramesPerSecond = 64;
// Near enough to a spot to stand on it.
constexpr float kThere = 0.3f;

class FeedbackSceneTest : public LevelFixture {
protected:
    bool FirstTimeUser() const override { return firstTime; }
    void PrepareAssets(engine::AssetDatabase& database) override {
        if (firstTime)
            database.Find<PPrefBool>("ftue_is_first_time_user")->Set(true);
        if (!hiringOn)
            database.Find<Orvelle::GameData::GameData>("game_data")->isStaffHiringOn = false;
    }
    void SetUp() override {
        // The frame the game draws, for the camera and the canvases alike.
        engine::Camera::SetScreenSize(1280, 720);
        engine::Canvas::SetScreenSize({1280, 720});
        LevelFixture::SetUp();
        Find();
    }
    void TearDown() override {
        Detach();
        Orvelle::Events::LevelEventHandler::RemoveAllAction();
    }

    void Find() {
        pointer = scene->FindObjectOfType<NextActionPointer>();
        feedback = scene->FindObjectOfType<ActionFeedback>();
        settings = assets->Find<GameSettings>("game_settings");
        arrow = dynamic_cast<engine::LineRenderer*>(
            scene->FindByContentId("feedback/pointer_arrow:LineRenderer"));
        ASSERT_TRUE(pointer && feedback && settings && arrow);
    }
    // Lifts the finger first, so the next launch's joystick sees a fresh touch.
    void Detach() {
        if (steering) {
            steering->Stop();
            Frames(1);
        }
        if (feed)
            scene->RemoveSystem(*feed);
        feed.reset();
        steering.reset();
    }
    void Relaunch() {
        Detach();
        Orvelle::Events::LevelEventHandler::RemoveAllAction();
        StartGame();
        Find();
    }
    PlayerSteering& Steering() {
        if (!steering) {
            steering.emplace(Player::Instance()->transform());
            feed.emplace(engine::Input(), *steering);
            scene->AddSystem(engine::FrameStage::Input, *feed);
        }
        return *steering;
    }
    NextActionKind Kind() const { return pointer->choice().target.kind; }
    bool ArrowShown() const { return arrow->gameObject().activeInHierarchy(); }
    // Frames until `done` holds, at most `seconds` of play.
    template <class Done> bool FramesUntil(Done done, float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * kFramesPerSecond); ++frame) {
            if (done())
                return true;
            Frames(1);
        }
        return done();
    }
    // Walks to where the pointer points, until `done` holds; remembers whether the arrow hid once
    // the player stood on the spot it pointed at.
    template <class Done> bool FollowUntil(Done done, float seconds) {
        hidOnTheSpot = false;
        return FramesUntil(
            [&] {
                const glm::vec3 at = Player::Instance()->transform().position();
                const glm::vec3 to = pointer->targetPoint();
                const bool there = glm::length(glm::vec2(at.x - to.x, at.z - to.z)) <= kThere;
                if (pointer->choice().target.kind != NextActionKind::None && !there)
                    Steering().WalkTo(to, kThere);
                hidOnTheSpot |= there && !ArrowShown();
                return done();
            },
            seconds);
    }

    // Money for the cheapest worker and not for a room, no customers, and one room open and stocked:
    // nothing more urgent than a hire is left. Returns the room.
    ToiletRoom* OnlyAWorkerToBuy() {
        KeepLevelCustomersAway();
        ToiletRoom* room = RoomByName("ToiletRoom 1");
        EXPECT_NE(room, nullptr);
        if (!room)
            return nullptr;
        room->UnlockRoom();
        Frames(kFramesPerSecond);
        room->SetToiletPaper(room->paperCapacity());
        assets->Find<PPrefInt>("player_money")->Set(kMoneyForOneWorker);
        return room;
    }

    static constexpr int32_t kMoneyForOneWorker = 100;
    bool firstTime = false;
    bool hiringOn = true;
    engine::ScopedInput input;
    std::optional<PlayerSteering> steering;
    std::optional<engine::InputFeed> feed;
    NextActionPointer* pointer = nullptr;
    ActionFeedback* feedback = nullptr;
    GameSettings* settings = nullptr;
    engine::LineRenderer* arrow = nullptr;
    bool hidOnTheSpot = false;
};

TEST_F(FeedbackSceneTest, FollowingTheArrowBuysARoomThenFetchesItsPaperAndTakesItThere) {
    Frames(2);
    ASSERT_EQ(Kind(), NextActionKind::Purchase) << "the starting money buys a room";
    EXPECT_TRUE(ArrowShown());
    const int bought = pointer->choice().target.index;
    const std::vector<RoomActionState>& rooms = pointer->roomStates();
    ASSERT_GE(bought, 0);
    for (const RoomActionState& room : rooms)
        EXPECT_LE(rooms[static_cast<size_t>(bought)].distance, room.distance)
            << "the nearest room is offered";
    std::vector<ToiletRoom*> all = All<ToiletRoom>();
    auto unlocked = [&] {
        return std::count_if(all.begin(), all.end(), [](ToiletRoom* r) { return r->isUnlocked(); });
    };

    ASSERT_TRUE(FollowUntil([&] { return unlocked() == 1; }, 10.0f)) << "following the arrow bought nothing";
    EXPECT_TRUE(hidOnTheSpot) << "the arrow stayed while the player paid";
    // The new room has no paper and nothing is carried: the desk.
    ASSERT_TRUE(FramesUntil([&] { return Kind() == NextActionKind::Desk; }, 3.0f))
        << static_cast<int>(Kind());
    auto* stack = scene->FindObjectOfType<PlayerToiletPaperStackManager>();
    ASSERT_TRUE(FollowUntil([&] { return Kind() == NextActionKind::Refill; }, 15.0f))
        << static_cast<int>(Kind());
    EXPECT_TRUE(hidOnTheSpot) << "the arrow stayed while the desk handed out rolls";
    EXPECT_GT(stack->count(), 0);
    ToiletRoom* opened = nullptr;
    for (ToiletRoom* room : all)
        if (room->isUnlocked())
            opened = room;
    ASSERT_TRUE(FollowUntil([&] { return opened->toiletPaper() > 1; }, 15.0f)) << "no paper reached the room";
}

TEST_F(FeedbackSceneTest, WithTheRoomsSeenToFollowingTheArrowHiresTheWorkerTheMoneyCovers) {
    ASSERT_TRUE(OnlyAWorkerToBuy());
    ASSERT_TRUE(FramesUntil([&] { return Kind() == NextActionKind::Hire; }, 3.0f))
        << static_cast<int>(Kind());
    EXPECT_TRUE(ArrowShown());
    const StaffManager* staff = scene->FindObjectOfType<StaffManager>();
    ASSERT_NE(staff, nullptr);
    const int index = pointer->choice().target.index;
    ASSERT_GE(index, 0);
    ASSERT_LT(static_cast<size_t>(index), staff->hireSpots().size());
    HireSpot* spot = staff->hireSpots()[static_cast<size_t>(index)].Get();
    ASSERT_NE(spot, nullptr);
    EXPECT_LE(spot->price(), kMoneyForOneWorker);
    for (const engine::Ref<HireSpot>& other : staff->hireSpots())
        EXPECT_TRUE(other.Get() == spot || other->price() > kMoneyForOneWorker)
            << "another worker was affordable";

    // In front of the pad first: the straight way there from the rooms crosses their purchase
    // spots, which a player steps around and the arrow does not.
    Player::Instance()->gameObject().GetComponent<Tessmark::ForceBasedCharacterController>()->PlaceAt(
        pointer->targetPoint() + glm::vec3(2.5f, 0.0f, 0.0f), Player::Instance()->transform().rotation());
    Frames(2);
    ASSERT_EQ(pointer->choice().target, (NextActionTarget{NextActionKind::Hire, index}));
    ASSERT_TRUE(FollowUntil([&] { return spot->isHired(); }, 15.0f)) << "following the arrow hired nobody";
    EXPECT_TRUE(hidOnTheSpot) << "the arrow stayed while the player paid";
    Frames(2);
    EXPECT_NE(Kind(), NextActionKind::Hire) << "the rest of the money covers no other worker";
}

class HiringOffFeedbackTest : public FeedbackSceneTest {
protected:
    void SetUp() override {
        hiringOn = false;
        FeedbackSceneTest::SetUp();
    }
};

TEST_F(HiringOffFeedbackTest, WithHiringOffTheSameStatePointsAtNothing) {
    ASSERT_TRUE(OnlyAWorkerToBuy());
    Frames(kFramesPerSecond);
    EXPECT_EQ(Kind(), NextActionKind::None);
    EXPECT_FALSE(ArrowShown());
    for (const HireActionState& hire : pointer->hireStates())
        EXPECT_FALSE(hire.offered);
}

TEST_F(FeedbackSceneTest, TheArrowObeysTheSettingsSwitchAndTheMarkerShowsATargetOffScreen) {
    Frames(2);
    ASSERT_TRUE(ArrowShown());
    settings->SetNextActionPointer(false);
    Frames(1);
    EXPECT_FALSE(ArrowShown());
    EXPECT_FALSE(pointer->markerShown());
    settings->SetNextActionPointer(true);
    Frames(1);
    EXPECT_TRUE(ArrowShown());

    // An open room without paper and no money to spend: the desk, which walking to the level's
    // other side takes out of the camera's view.
    assets->Find<PPrefInt>("player_money")->Set(0);
    All<ToiletRoom>().front()->UnlockRoom();
    ASSERT_TRUE(FramesUntil([&] { return Kind() == NextActionKind::Desk; }, 3.0f));
    EXPECT_FALSE(pointer->markerShown()) << "the desk is in view from the start";
    const glm::vec3 desk = pointer->targetPoint();
    const glm::vec3 start = Player::Instance()->transform().position();
    Steering().WalkTo(start + glm::vec3(desk.x < start.x ? 14.0f : -14.0f, 0.0f, 0.0f), 0.3f);
    EXPECT_TRUE(FramesUntil([&] { return pointer->markerShown(); }, 6.0f))
        << "no marker at the screen's edge";
    EXPECT_TRUE(ArrowShown());
}

TEST_F(FeedbackSceneTest, NothingIsPointedAtWhileTheFirstTimeGuidanceLeads) {
    firstTime = true;
    Relaunch();
    Frames(2);
    EXPECT_FALSE(ArrowShown());
    EXPECT_FALSE(pointer->choice().shown);
}

// One scripted stretch of play: buy the nearest room, keep it in paper while customers come and
// pay, then follow the arrow onto the pile. What it leaves behind is the game's outcome.
struct Outcome {
    int32_t money = 0;
    int32_t fees = 0;
    int32_t paper = 0;
    glm::vec3 player{0.0f};
    int popupsSeen = 0;
    int particlesSeen = 0;
    bool punched = false;
    friend bool operator==(const Outcome& a, const Outcome& b) {
        return a.money == b.money && a.fees == b.fees && a.paper == b.paper && a.player == b.player;
    }
};

class ReducedMotionTest : public FeedbackSceneTest {
protected:
    void SetUp() override {
        engine::Random::Seed(kSeed);
        FeedbackSceneTest::SetUp();
    }
    // A first launch again: nothing saved, the same seed.
    void FreshLaunch() {
        Detach();
        Orvelle::Events::LevelEventHandler::RemoveAllAction();
        StopGame();
        for (const auto& entry : std::filesystem::directory_iterator(dataDir.Path()))
            std::filesystem::remove_all(entry.path());
        engine::Random::Seed(kSeed);
        StartGame();
        Find();
    }

    static constexpr uint64_t kSeed = 2027;

    Outcome Play(bool reduced) {
        Outcome outcome;
        settings->SetReducedMotion(reduced);
        // From the aisle's north side the arrow's straight walks to a room facing the camera and on
        // to its pile pass clear of the customer waiting at its door.
        Player::Instance()->gameObject().GetComponent<Tessmark::ForceBasedCharacterController>()->PlaceAt(
            {0.0f, 0.0f, -1.5f}, Player::Instance()->transform().rotation());
        Frames(2);
        const int target = pointer->choice().target.index;
        std::vector<ToiletRoom*> all = All<ToiletRoom>();
        EXPECT_EQ(pointer->choice().target.kind, NextActionKind::Purchase);
        if (target < 0)
            return outcome;
        ToiletRoom* room = nullptr;
        EXPECT_TRUE(FollowUntil(
            [&] {
                for (ToiletRoom* r : all)
                    if (r->isUnlocked())
                        room = r;
                return room != nullptr;
            },
            10.0f))
            << Player::Instance()->transform().position().x << ","
            << Player::Instance()->transform().position().z << " kind " << static_cast<int>(Kind())
            << " money " << assets->Find<PPrefInt>("player_money")->Get();
        if (!room)
            return outcome;
        const float openScale = room->transform().localScale().x;
        for (int frame = 0; frame < 20 * kFramesPerSecond; ++frame) {
            // Paper straight into the room, so customers come and pay.
            if (room->toiletPaper() < 2)
                room->SetToiletPaper(5);
            outcome.popupsSeen = std::max(outcome.popupsSeen, feedback->activePopups());
            outcome.particlesSeen = std::max(outcome.particlesSeen, feedback->burst()->particleCount());
            outcome.punched |= room->transform().localScale().x != openScale;
            Frames(1);
        }
        // Then the arrow leads to the pile, and walking onto it collects the fees.
        EXPECT_GT(room->totalToiletFee(), 0) << "no customer paid";
        EXPECT_TRUE(FollowUntil([&] { return room->totalToiletFee() == 0; }, 8.0f))
            << "the fees were not collected";
        Frames(2 * kFramesPerSecond);
        outcome.money = assets->Find<PPrefInt>("player_money")->Get();
        outcome.fees = room->totalToiletFee();
        outcome.paper = room->toiletPaper();
        outcome.player = Player::Instance()->transform().position();
        return outcome;
    }
};

TEST_F(ReducedMotionTest, ReducedMotionTakesThePunchAndBurstAwayAndLeavesTheOutcomeAsItWas) {
    const Outcome moving = Play(false);
    EXPECT_GT(moving.particlesSeen, 0) << "no burst when the room opened";
    EXPECT_TRUE(moving.punched) << "no punch when the room opened";
    EXPECT_GT(moving.popupsSeen, 0) << "no amount over a fee";

    FreshLaunch();
    const Outcome still = Play(true);
    EXPECT_EQ(still.particlesSeen, 0);
    EXPECT_FALSE(still.punched);
    EXPECT_GT(still.popupsSeen, 0) << "amounts still show, without motion";
    EXPECT_TRUE(still == moving) << "money " << still.money << " vs " << moving.money << ", fees "
                                 << still.fees << " vs " << moving.fees << ", paper " << still.paper << " vs "
                                 << moving.paper;
}

} // namespace
