// Cleaning a messy room on the real level, with the player steered by a drag into the room's
// cleaning area: the staged sequence, what it leaves behind, and that a cleaning never keeps the
// player hidden or the controls locked, whatever ends it.

#include "camera/VirtualCameraManager.h"
#include "cleaning/CleaningRoomController.h"
#include "data/PreferenceAsset.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputState.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/VirtualCamera.h"
#include "events/EventCodes.h"
#include "events/LevelEventHandler.h"
#include "game/LevelFixture.h"
#include "game/rooms/FakeCustomer.h"
#include "player/Player.h"
#include "rooms/ToiletRoom.h"
#include "rooms/ToiletRoomUI.h"
#include "ui/ProgressBar.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace {

using engine::InputEvent;
using engine::InputEventKind;
using Orvelle::Events::LevelEventHandler;

constexpr int kRevealFrames = 80;
constexpr int kFramesPerSecond = 64;

// A finger on the screen that drags, each frame it is asked to, toward a point on the ground as
// the main camera sees it, and lets go when it is not asked or the player is gone.
class Steering final : public engine::InputSource {
public:
    void Poll(uint64_t, std::vector<InputEvent>& out) override {
        const glm::vec2 centre(540.0f, 500.0f);
        Player* player = Player::Instance();
        if (!steer || !player || !player->gameObject().activeSelf()) {
            if (pressed)
                out.push_back(InputEvent::Pointer(InputEventKind::PointerUp, 0, centre));
            pressed = false;
            return;
        }
        const engine::Transform& camera = VirtualCameraManager::Instance()->mainCamera()->transform();
        glm::vec3 to = target - player->transform().position();
        glm::vec3 forward = camera.forward();
        to.y = forward.y = 0.0f;
        glm::vec2 screen(glm::dot(to, camera.right()), glm::dot(to, glm::normalize(forward)));
        if (glm::length(screen) > 1e-4f)
            screen = glm::normalize(screen) * 120.0f;
        // The drag is measured from where the finger went down.
        out.push_back(pressed ? InputEvent::Pointer(InputEventKind::PointerMove, 0, centre + screen)
                              : InputEvent::Pointer(InputEventKind::PointerDown, 0, centre));
        pressed = true;
    }
    glm::vec3 target{0.0f};
    bool steer = false;
    bool pressed = false;
};

class LevelCleaningTest : public LevelFixture {
protected:
    void PrepareAssets(engine::AssetDatabase& database) override { UseTuning(database); }
    void SetUp() override {
        LevelFixture::SetUp();
        Started();
    }
    // After every launch: the level's own customers stay away (these tests queue a customer of
    // their own), the finger is on and the control lock is followed.
    void Started() {
        KeepLevelCustomersAway();
        scene->AddSystem(engine::FrameStage::Input, feed);
        Frames(2);
        Find();
        FollowControlLock(locked);
    }
    void TearDown() override { LevelEventHandler::RemoveAllAction(); }

    void Find() {
        room = RoomByName("ToiletRoom 1");
        ASSERT_NE(room, nullptr);
        cleaning = room->gameObject().GetComponent<CleaningRoomController>();
        ui = room->gameObject().GetComponent<ToiletRoomUI>();
        player = Player::Instance();
        ASSERT_TRUE(cleaning && ui && player);
        area = Child("cleaning_area");
        body = dynamic_cast<engine::Rigidbody*>(scene->FindByContentId("player_rigidbody"));
        ASSERT_TRUE(area && body);
    }
    engine::GameObject* Child(const std::string& id) { return ContentObject("room_1/" + id); }

    // A bought room that a customer has just used.
    void MessyOpenRoom() {
        room->UnlockRoom();
        Frames(kRevealFrames);
        room->SetToiletPaper(3);
        cleaning->MakeMessyRoom();
        Frames(20); // the trash shows
    }

    // One frame of a finger held on the screen, dragging toward where the player should walk as
    // the main camera sees the ground; the finger lets go once the player is gone.
    void SteerToward(const glm::vec3& target) {
        steering.target = target;
        steering.steer = true;
        Frames(1);
        steering.steer = false;
        CheckInvariants();
    }

    // Walks the player into the cleaning area; true once the cleaning has hidden it.
    bool WalkIntoCleaningArea(int maxFrames = 400) {
        for (int i = 0; i < maxFrames && player->gameObject().activeSelf(); ++i) {
            SteerToward(area->transform().position());
        }
        SteerToward(area->transform().position()); // lets go
        return !player->gameObject().activeSelf();
    }
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            Frames(1);
            CheckInvariants();
        }
    }
    void StepUntilCleaned(int maxFrames = 64 * 12) {
        for (int i = 0; i < maxFrames && cleaning->isCleaning(); ++i)
            Step();
    }

    bool ControlsLocked() const { return locked; }

    // Checked after every frame of these tests.
    void CheckInvariants() {
        int cleaningRooms = 0;
        for (CleaningRoomController* c : All<CleaningRoomController>())
            cleaningRooms += c->isCleaning() ? 1 : 0;
        const bool hidden = !player->gameObject().activeSelf();
        EXPECT_EQ(hidden, cleaningRooms == 1) << "frame " << scene->time().frameCount;
        EXPECT_LE(cleaningRooms, 1);
        EXPECT_EQ(hidden, ControlsLocked()) << "frame " << scene->time().frameCount;
        EXPECT_TRUE(!FocusCameraLive() || cleaningRooms == 1)
            << "the focus camera is live only during a cleaning";
    }

    void ExpectBodyAndCharacterAgree() {
        const glm::vec3 character = player->transform().position();
        EXPECT_NEAR(glm::distance(body->transform().position(), character + glm::vec3(0, 0.9f, 0)), 0.0f,
                    1e-3f);
    }

    float BarValue() const { return cleaning->cleaningProgressReference()->value(); }
    engine::GameObject& Bar() const { return ui->cleaningProgressBar()->gameObject(); }

    Steering steering;
    engine::ScopedInput input;
    engine::InputFeed feed{engine::Input(), steering};
    ToiletRoom* room = nullptr;
    CleaningRoomController* cleaning = nullptr;
    ToiletRoomUI* ui = nullptr;
    Player* player = nullptr;
    engine::GameObject* area = nullptr;
    engine::Rigidbody* body = nullptr;
    bool locked = false;
};

// The tool in the main cleaner's hands names the phase it works in.
std::string PhaseOf(const CleanerCharacterController& cleaner) {
    if (cleaner.suckerObject()->activeSelf())
        return "sucking";
    if (cleaner.aerosolObject()->activeSelf())
        return "spraying";
    if (cleaner.broomObject()->activeSelf())
        return "sweeping";
    return "";
}

TEST_F(LevelCleaningTest, ACleanRoomIgnoresThePlayerStandingInItsArea) {
    room->UnlockRoom();
    Frames(kRevealFrames);
    EXPECT_FALSE(area->activeSelf()) << "the area shows only while the room is dirty";
    cleaning->CleanRoom(*player);
    Step(3);
    EXPECT_TRUE(player->gameObject().activeSelf());
    EXPECT_FALSE(cleaning->isCleaning());
}

TEST_F(LevelCleaningTest, WalkingIntoAMessyRoomPlaysTheStagedCleaningAndGivesThePlayerBack) {
    MessyOpenRoom();
    ASSERT_TRUE(room->isMessed());
    EXPECT_TRUE(area->activeSelf());
    EXPECT_TRUE(Bar().activeSelf());
    EXPECT_EQ(BarValue(), 0.0f);
    std::vector<engine::GameObject*> suckTrash;
    for (const char* id :
         {"trash_paper_floor", "trash_paper_seat", "trash_paper_corner", "trash_paper_door"}) {
        suckTrash.push_back(Child(id));
        ASSERT_NE(suckTrash.back(), nullptr) << id;
        EXPECT_TRUE(suckTrash.back()->activeSelf()) << id << " shows while the room is dirty";
    }
    engine::GameObject* flies = Child("flies_look");
    ASSERT_NE(flies, nullptr);
    EXPECT_GT(flies->transform().localScale().x, 0.5f) << "the flies buzz over the dirty room";

    engine::LogCapture log;
    FakeCustomer& customer = scene->CreateGameObject("customer").AddComponent<FakeCustomer>();
    engine::Transform* waitingPlace = nullptr;
    ASSERT_TRUE(room->TryGoToQueue(customer, waitingPlace));

    // The carried stack hears the start while the player is still out and about, so it can settle
    // rolls still jumping onto it before the player goes.
    struct AtStart {
        bool shown = false;
        bool locked = true;
    } atStart;
    auto* seen = &atStart;
    player->onCleanToilet().Subscribe(engine::Delegate<void()>::Lambda(seen, [seen, this] {
        seen->shown = player->gameObject().activeSelf();
        seen->locked = ControlsLocked();
    }));
    ASSERT_TRUE(WalkIntoCleaningArea());
    EXPECT_TRUE(atStart.shown);
    EXPECT_FALSE(atStart.locked);
    EXPECT_TRUE(ControlsLocked());
    const glm::vec3 entered = player->transform().position();
    const glm::quat facing = player->transform().rotation();
    auto* sound =
        dynamic_cast<engine::AudioSource*>(scene->FindByContentId("room_1/cleaning_audio:AudioSource"));
    ASSERT_NE(sound, nullptr);

    CleanerCharacterController& cleaner = *cleaning->mainCleaner();
    std::vector<std::pair<std::string, int>> phases;
    std::vector<int> trashGone(suckTrash.size(), -1);
    int frame = 0;
    bool soundPlayed = false;
    bool framedTheRoom = false;
    float lastBar = 0.0f;
    bool barNeverFell = true;
    const glm::vec3 roomTarget = Child("cleaning_camera_target")->transform().position();
    while (cleaning->isCleaning() && frame < 64 * 12) {
        Step();
        ++frame;
        const std::string phase = PhaseOf(cleaner);
        if (!phase.empty() && (phases.empty() || phases.back().first != phase))
            phases.emplace_back(phase, frame);
        if (!phases.empty() && phases.size() <= 3 && cleaning->isCleaning())
            soundPlayed = soundPlayed || sound->isPlaying();
        for (size_t i = 0; i < suckTrash.size(); ++i)
            if (trashGone[i] < 0 && suckTrash[i]->transform().localScale().x < 0.999f)
                trashGone[i] = frame;
        const glm::vec3 view = VirtualCameraManager::Instance()->mainCamera()->transform().position();
        framedTheRoom = framedTheRoom || glm::distance(view, roomTarget + glm::vec3(0, 9.0f, 7.5f)) < 0.05f;
        barNeverFell = barNeverFell && BarValue() >= lastBar;
        lastBar = BarValue();
    }
    ASSERT_FALSE(cleaning->isCleaning()) << "the cleaning ends";

    ASSERT_EQ(phases.size(), 3u);
    EXPECT_EQ(phases[0].first, "sucking");
    EXPECT_EQ(phases[1].first, "spraying");
    EXPECT_EQ(phases[2].first, "sweeping");
    EXPECT_EQ(phases[1].second - phases[0].second, kFramesPerSecond) << "3 s over three lists: 1 s each";
    EXPECT_EQ(phases[2].second - phases[1].second, kFramesPerSecond);
    for (size_t i = 0; i < trashGone.size(); ++i)
        EXPECT_EQ(trashGone[i] - phases[0].second, static_cast<int>(i) * kFramesPerSecond / 4)
            << "four stops, 0.25 s each; trash " << i << " goes as the dash towards it starts";
    EXPECT_TRUE(soundPlayed);
    EXPECT_TRUE(sound->loop());
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_TRUE(framedTheRoom);
    EXPECT_TRUE(barNeverFell);
    EXPECT_FLOAT_EQ(lastBar, 3.0f) << "the bar fills";

    EXPECT_TRUE(player->gameObject().activeSelf());
    EXPECT_FALSE(ControlsLocked());
    EXPECT_EQ(player->transform().position(), entered);
    EXPECT_GT(std::abs(glm::dot(player->transform().rotation(), facing)), 0.99999f);
    ExpectBodyAndCharacterAgree();
    EXPECT_FALSE(room->isMessed());
    EXPECT_FALSE(area->activeSelf());
    EXPECT_TRUE(room->IsAvailableForCustomer(customer)) << "admitted the next time it asks";
    EXPECT_TRUE(room->TryGoIntoToiletRoom(customer));
    Step(40);
    for (engine::GameObject* trash : suckTrash)
        EXPECT_FALSE(trash->activeSelf());
    EXPECT_LT(flies->transform().localScale().x, 0.01f);
    ExpectBodyAndCharacterAgree();
    EXPECT_NEAR(glm::distance(player->transform().position(), entered), 0.0f, 0.05f)
        << "the body does not pull the character away";
    EXPECT_EQ(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Warning), 0u);
}

TEST_F(LevelCleaningTest, AGameClosedMidCleaningReloadsMessyWithTheBarAtZero) {
    MessyOpenRoom();
    ASSERT_TRUE(WalkIntoCleaningArea());
    Step(100);
    ASSERT_TRUE(cleaning->isCleaning());
    ASSERT_GT(BarValue(), 0.0f);
    scene->SendApplicationQuit();

    LevelEventHandler::RemoveAllAction();
    StartGame();
    Started();
    Frames(kRevealFrames);
    EXPECT_TRUE(room->isMessed());
    EXPECT_TRUE(cleaning->isMessy());
    EXPECT_FALSE(cleaning->isCleaning());
    EXPECT_TRUE(Bar().activeSelf());
    EXPECT_EQ(BarValue(), 0.0f);
    EXPECT_GT(Bar().transform().localScale().x, 0.0f) << "the bar is raised";
    EXPECT_TRUE(Child("trash_paper_floor")->activeSelf());
    EXPECT_TRUE(player->gameObject().activeSelf());
}

// The centre is put where no agent reaches; the cleaner is put there after the time-out instead of
// the player staying hidden for ever.
TEST_F(LevelCleaningTest, ACentreTheCleanerCannotReachEndsTheWalkAfterTheTimeOut) {
    MessyOpenRoom();
    cleaning->centerPointTransform()->SetPosition(room->transform().position() + glm::vec3(0, 3.0f, 0));
    engine::LogCapture log;
    ASSERT_TRUE(WalkIntoCleaningArea());
    StepUntilCleaned();
    EXPECT_FALSE(cleaning->isCleaning());
    EXPECT_TRUE(player->gameObject().activeSelf());
    EXPECT_FALSE(room->isMessed());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
}

// However a cleaning ends before its last step, the player is back where it stood, the controls
// are open, the camera is back, the room stays messy, and the next visit cleans it.
TEST_F(LevelCleaningTest, ACleaningEndedEarlyGivesThePlayerBack) {
    struct Case {
        const char* what;
        int afterFrames;
        bool throwOnStart;
        bool switchRoomOff;
    };
    for (const Case c :
         {Case{"a failing listener", 0, true, false}, Case{"stopped mid-walk", 10, false, false},
          Case{"stopped mid-phase", 150, false, false}, Case{"room switched off", 150, false, true}}) {
        SCOPED_TRACE(c.what);
        LevelEventHandler::RemoveAllAction();
        StartGame();
        Started();
        MessyOpenRoom();
        auto failing =
            engine::Delegate<void()>::Lambda(this, [] { throw std::runtime_error("listener failed"); });
        if (c.throwOnStart)
            player->onCleanToilet().Subscribe(failing);
        engine::LogCapture log;
        const bool started = WalkIntoCleaningArea();
        const glm::vec3 entered = player->transform().position();
        if (!c.throwOnStart) {
            ASSERT_TRUE(started);
            Step(c.afterFrames);
            ASSERT_TRUE(cleaning->isCleaning());
            if (c.switchRoomOff)
                room->gameObject().SetActive(false);
            else
                cleaning->StopCleaning();
        }
        // Checked at once: the player stands in the area of a room still messy, so the next
        // physics step starts a new cleaning.
        EXPECT_FALSE(cleaning->isCleaning());
        EXPECT_TRUE(player->gameObject().activeSelf());
        EXPECT_FALSE(ControlsLocked());
        auto* mainView =
            dynamic_cast<engine::VirtualCamera*>(scene->FindByContentId("main_virtual_camera:VirtualCamera"));
        EXPECT_TRUE(mainView->enabled()) << "the camera goes back";
        EXPECT_TRUE(room->isMessed());
        EXPECT_NEAR(glm::distance(player->transform().position(), entered), 0.0f, 0.3f);
        ExpectBodyAndCharacterAgree();
        EXPECT_GE(log.Count(engine::LogLevel::Error), 1u);
        EXPECT_FALSE(cleaning->mainCleaner()->gameObject().activeSelf());

        if (c.throwOnStart)
            player->onCleanToilet().Unsubscribe(failing);
        if (c.switchRoomOff)
            room->gameObject().SetActive(true);
        Step(3);
        StepUntilCleaned();
        EXPECT_FALSE(room->isMessed()) << "the next visit cleans it";
        EXPECT_TRUE(player->gameObject().activeSelf());
    }
}

// A listener of the end of the cleaning that fails cannot keep the player hidden.
TEST_F(LevelCleaningTest, AFailingListenerAtTheEndStillGivesThePlayerBack) {
    MessyOpenRoom();
    player->onCleanToiletCompleted().Subscribe(
        engine::Delegate<void()>::Lambda(this, [] { throw std::runtime_error("listener failed"); }));
    engine::LogCapture log;
    ASSERT_TRUE(WalkIntoCleaningArea());
    StepUntilCleaned();
    EXPECT_FALSE(cleaning->isCleaning());
    EXPECT_TRUE(player->gameObject().activeSelf());
    EXPECT_FALSE(ControlsLocked());
    EXPECT_FALSE(room->isMessed());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
}

// A damaged cleaning duration cleans in the shortest time instead of drawing a NaN bar.
TEST_F(LevelCleaningTest, ADamagedCleaningDurationCleansInTheShortestTime) {
    PPrefFloat* duration = player->cleaningDuration();
    ASSERT_NE(duration, nullptr);
    MessyOpenRoom();
    for (const float damaged : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(damaged);
        duration->Set(damaged);
        cleaning->MakeMessyRoom();
        engine::LogCapture log;
        ASSERT_TRUE(WalkIntoCleaningArea());
        int frames = 0;
        while (cleaning->isCleaning() && frames < 64 * 6) {
            Step();
            ++frames;
            EXPECT_TRUE(std::isfinite(BarValue()));
            EXPECT_TRUE(std::isfinite(ui->cleaningProgressBar()->transform().localScale().x));
        }
        EXPECT_FALSE(cleaning->isCleaning());
        EXPECT_FALSE(room->isMessed());
        EXPECT_FLOAT_EQ(BarValue(), CleaningRoomController::kMinimumCleaningDuration);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u) << "one line per cleaning";
        for (int i = 0; i < 40; ++i)
            SteerToward(area->transform().position() + glm::vec3(0, 0, 3.0f));
    }
}

} // namespace
