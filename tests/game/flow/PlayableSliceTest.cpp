// The first slice of the level as a player meets it: the game loop starts the business, a drag on
// the screen walks the character, and a win ends the level and is remembered.

#include "camera/VirtualCameraManager.h"
#include "core/ObjectHolder.h"
#include "data/PreferenceAsset.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputState.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "events/EventCodes.h"
#include "events/LevelEventHandler.h"
#include "flow/StateGameController.h"
#include "game/LevelFixture.h"
#include "logistics/ToiletPurchasable.h"
#include "player/Player.h"
#include "rooms/ToiletDoor.h"
#include "rooms/ToiletRoom.h"
#include "rooms/ToiletRoomUI.h"
#include "ui/MoneyUI.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace {

using Tessmark::StateGameController;

// A finger that goes down in the middle of the screen at frame `down`, holds a drag of `offset`
// pixels (y up) and lets go at frame `up`, or as soon as `letGo` says so.
class Drag final : public engine::InputSource {
public:
    // `down` must name a frame the feed has yet to poll, because the press is sent on that frame
    // alone. `letGo` may be left empty, in which case the frame `up` by itself ends the drag.
    Drag(uint64_t down, uint64_t up, glm::vec2 offset, std::function<bool()> letGo = {})
        : m_down(down), m_up(up), m_offset(offset), m_letGo(std::move(letGo)) {}
    void Poll(uint64_t frame, std::vector<engine::InputEvent>& out) override {
        using engine::InputEvent;
        using engine::InputEventKind;
        const glm::vec2 start(640.0f, 300.0f);
        // Before the press and after the release the source stays silent. Without the `m_released`
        // check the last branch chain would send another release on each frame from `up` onwards.
        if (m_released || frame < m_down)
            return;
        // The press is sent without an offset, so the finger goes down at the fixed start point
        // and the whole offset arrives as one jump with the first move a frame later.
        if (frame == m_down) {
            out.push_back(InputEvent::Pointer(InputEventKind::PointerDown, 0, start));
        } else if (frame >= m_up || (m_letGo && m_letGo())) {
            // `letGo` is asked only on frames after the press and before `up`. The release repeats
            // the dragged position, so the pointer does not jump back to the start as it lifts.
            out.push_back(InputEvent::Pointer(InputEventKind::PointerUp, 0, start + m_offset));
            m_released = true;
        } else {
            out.push_back(InputEvent::Pointer(InputEventKind::PointerMove, 0, start + m_offset));
        }
    }

private:
    uint64_t m_down, m_up;
    glm::vec2 m_offset;
    std::function<bool()> m_letGo;
    bool m_released = false;
};

class PlayableSliceTest : public LevelFixture {
protected:
    void PrepareAssets(engine::AssetDatabase& database) override { UseTuning(database); }
    // The handler is reached through static calls and does not belong to the scene, so its
    // subscriptions are dropped after each test. Otherwise the next test's `Invoke` could reach
    // handlers left from this one.
    void TearDown() override { Orvelle::Events::LevelEventHandler::RemoveAllAction(); }
    glm::vec3 PlayerPosition() { return Player::Instance()->transform().position(); }

    engine::ScopedInput input;
};

TEST_F(PlayableSliceTest, TheLoopPlaysTheBusinessAndAWinIsRemembered) {
    auto* controller = scene->FindObjectOfType<StateGameController>();
    ASSERT_NE(controller, nullptr);
    Frames(3);
    EXPECT_EQ(controller->CurrentState(), StateGameController::State::Playing);

    Orvelle::Events::LevelEventHandler::Invoke(Orvelle::Events::LevelEventCode::OnWinLevel);
    Frames(1);
    EXPECT_EQ(controller->CurrentState(), StateGameController::State::GameEnded);
    // The fallback of -5 differs from the expected 0, so a value that was never stored cannot pass
    // for a remembered win.
    EXPECT_EQ(engine::Preferences().GetInt("PLAYER_ACHIEVED_LEVEL", -5), 0);
}

// The level's end shows the game-over panel with the title and buttons of the outcome; Replay
// plays the level again and the panel goes.
TEST_F(PlayableSliceTest, TheGameOverPanelShowsTheOutcomeAndReplayPlaysAgain) {
    using Orvelle::Events::LevelEventCode;
    struct Case {
        LevelEventCode end;
        const char* title;
        bool nextShown;
    };
    // Looks an object up by its content id and reports the id when it is absent. The cast is
    // needed because the lookup does not return a `GameObject` directly.
    auto find = [&](const char* id) {
        auto* object = dynamic_cast<engine::GameObject*>(scene->FindByContentId(id));
        EXPECT_NE(object, nullptr) << id;
        return object;
    };
    auto* controller = scene->FindObjectOfType<StateGameController>();
    engine::GameObject* container = find("game_over_container");
    auto* group = find("game_over")->GetComponent<engine::CanvasGroup>();
    auto* title = find("game_over_title")->GetComponent<engine::Text>();
    engine::GameObject* replay = find("game_over_replay");
    engine::GameObject* next = find("game_over_next");
    ASSERT_TRUE(controller && container && group && title && replay && next);
    Frames(3);
    EXPECT_FALSE(container->activeSelf()) << "no panel while playing";

    // The two cases share one scene: the loss starts from the game that Replay restarted after the
    // win. The `Playing` assertion at the top of each pass therefore also guards the second case
    // against a replay that did not take effect.
    for (const Case c : {Case{LevelEventCode::OnWinLevel, "YOU WIN", true},
                         Case{LevelEventCode::OnLoseLevel, "GAME OVER", false}}) {
        SCOPED_TRACE(c.title);
        ASSERT_EQ(controller->CurrentState(), StateGameController::State::Playing);
        Orvelle::Events::LevelEventHandler::Invoke(c.end);
        // Forty frames leave time for the panel to fade in, since the alpha is compared with its
        // final value of 1 and not with a point on the way.
        Frames(40);
        EXPECT_TRUE(container->activeSelf());
        EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
        EXPECT_EQ(title->text(), c.title);
        EXPECT_TRUE(replay->activeSelf());
        EXPECT_EQ(next->activeSelf(), c.nextShown);

        // The click is raised on the button's own event, so no pointer has to be aimed at it and
        // the test does not depend on the panel's layout.
        replay->GetComponent<engine::Button>()->onClick.Invoke();
        Frames(40);
        EXPECT_EQ(controller->CurrentState(), StateGameController::State::Playing);
        EXPECT_FALSE(container->activeSelf());
    }
}

TEST_F(PlayableSliceTest, ADragWalksThePlayerAwayFromTheCameraAndLettingGoStopsIt) {
    // The drag has no `letGo`, so it lasts from frame 30 to frame 90. The 25 frames below end
    // before the press, and the 70 after them end a few frames past the release.
    Drag drag(30, 90, glm::vec2(0.0f, 120.0f));
    engine::InputFeed feed(engine::Input(), drag);
    scene->AddSystem(engine::FrameStage::Input, feed);
    Frames(25);
    const glm::vec3 start = PlayerPosition();
    Frames(70); // one second of dragging, a few frames to settle
    const glm::vec3 moved = PlayerPosition() - start;
    // The camera looks along -z, so "up" on the screen is -z in the world; the body runs at 5 units/s.
    EXPECT_LT(moved.z, -3.5f);
    // One second at 5 units/s gives about 5 units. The range from 3.5 to 6 leaves room for
    // speeding up and for the slide after letting go.
    EXPECT_GT(moved.z, -6.0f);
    EXPECT_NEAR(moved.x, 0.0f, 0.3f);
    const glm::vec3 stopped = PlayerPosition();
    Frames(30);
    EXPECT_LT(glm::length(PlayerPosition() - stopped), 0.3f);
    // `feed` and `drag` are locals while the scene belongs to the fixture, so the feed is taken
    // out of the scene before both go out of scope.
    scene->RemoveSystem(feed);
}

TEST_F(PlayableSliceTest, WalkingOntoALockedRoomPaysBillByBillAndTheRoomOpensInViewOfTheCamera) {
    // The room is picked by where it stands, within 0.01 of (2, 0, -6), so the test does not rely
    // on its name or on the order in which rooms are found.
    ToiletRoom* room = nullptr;
    for (ToiletRoom* candidate : All<ToiletRoom>())
        if (glm::distance(candidate->transform().position(), glm::vec3(2.0f, 0.0f, -6.0f)) < 0.01f)
            room = candidate;
    ASSERT_NE(room, nullptr);
    auto* spot = room->gameObject().GetComponent<ToiletPurchasable>();
    auto* ui = room->gameObject().GetComponent<ToiletRoomUI>();
    auto* door = room->gameObject().GetComponent<ToiletDoor>();
    ASSERT_TRUE(spot && ui && door);
    auto* bar = dynamic_cast<Orvelle::GUI::TextProgressBar*>(ui->purchaseRoomProgressBar());
    ASSERT_NE(bar, nullptr);
    engine::Transform& camera = VirtualCameraManager::Instance()->mainCamera()->transform();
    auto* money = assets->Find<PPrefInt>("player_money");

    // The counting display needs time to settle. It ends at 60 and the room costs 50, which is why
    // 10 is expected after the purchase, both in the stored money and in the text.
    Frames(60);
    ASSERT_NE(MoneyUI::Instance(), nullptr);
    EXPECT_EQ(MoneyUI::Instance()->moneyText()->text(), "60")
        << "the display counted up to the starting money";
    EXPECT_EQ(bar->textValue(), "$50");
    const glm::vec3 start = PlayerPosition();
    // Taken while the player stands still, this is the camera's resting offset. Later checks
    // measure how far the camera strays from it.
    const glm::vec3 cameraOffset = camera.position() - start;

    // Steer at the spot. A drag turns into a walk through the camera's pose flattened onto the
    // floor: screen right is -x; screen up is -z, shortened by the camera's downward pitch.
    const glm::vec3 target = spot->moneyTransformDestination()->position();
    const glm::vec3 toSpot = target - start;
    // Dropping y leaves the horizontal share of the camera's local z axis. Dividing by it undoes
    // the shortening: with `toSpot` (2, 0, -4) and a share of 0.8 the screen direction is (-2, 5),
    // which is then scaled to 120 pixels whatever the distance.
    const float forward = glm::length(camera.TransformDirection(glm::vec3(0, 0, 1)) * glm::vec3(1, 0, 1));
    const glm::vec2 offset = glm::normalize(glm::vec2(-toSpot.x, -toSpot.z / forward)) * 120.0f;
    // The finger lifts as soon as a payment is recorded, so the player stops at the spot and does
    // not walk on past it. Frame 400 is only a backstop, as the loop below gives up well before
    // it.
    Drag drag(61, 400, offset, [&] { return room->paidMoney() > 0; });
    engine::InputFeed feed(engine::Input(), drag);
    scene->AddSystem(engine::FrameStage::Input, feed);

    engine::Transform& holder = ObjectHolder::Instance()->transform();
    auto activeBills = [&] {
        std::vector<engine::Transform*> bills;
        for (engine::Transform* child : holder.children())
            if (child->gameObject().activeSelf() && child->gameObject().name() == "Bill")
                bills.push_back(child);
        return bills;
    };
    int frames = 0;
    // The loop stops on the very frame the payment shows, so the checks below see the full 50 paid
    // at once, before the flight of the bills is followed.
    while (room->paidMoney() == 0 && frames++ < 200)
        Frames(1);
    ASSERT_EQ(room->paidMoney(), 50) << "the player never reached the spot";
    EXPECT_EQ(money->Get(), 10) << "the money leaves at once";
    EXPECT_GT(glm::length(PlayerPosition() - start), 4.0f);
    EXPECT_LT(glm::length(camera.position() - PlayerPosition() - cameraOffset), 1.5f + 1e-3f)
        << "the camera stayed above the player while it walked, at most its look-ahead away";

    size_t mostInFlight = 0;
    bool billTravelled = false;
    // The list starts with the text shown now and grows only when the text changes, so
    // neighbouring entries always differ.
    std::vector<std::string> barTexts{bar->textValue()};
    engine::Transform* watched = nullptr;
    float watchedDistance = 0.0f;
    for (int i = 0; i < 150 && !room->isUnlocked(); ++i) {
        Frames(1);
        const std::vector<engine::Transform*> bills = activeBills();
        mostInFlight = std::max(mostInFlight, bills.size());
        // One bill, the first seen, is followed for the whole loop and measured only while it is
        // active. Coming 0.5 units nearer than at first sight counts as having travelled.
        if (!watched && !bills.empty()) {
            watched = bills.front();
            watchedDistance = glm::distance(watched->position(), target);
        } else if (watched && watched->gameObject().activeSelf()) {
            const float distance = glm::distance(watched->position(), target);
            billTravelled = billTravelled || distance < watchedDistance - 0.5f;
        }
        if (barTexts.back() != bar->textValue())
            barTexts.push_back(bar->textValue());
    }
    EXPECT_GE(mostInFlight, 5u) << "bills fly one after another, several at a time";
    EXPECT_TRUE(billTravelled) << "a bill flew from the player towards the spot";
    ASSERT_GE(barTexts.size(), 4u) << "the purchase bar counts down";
    EXPECT_EQ(barTexts.back(), "$0");
    // A set exposes a text that comes back: "$50", "$40", "$50" would make three entries but only
    // two distinct ones.
    std::set<std::string> distinct(barTexts.begin(), barTexts.end());
    EXPECT_EQ(distinct.size(), barTexts.size()) << "the count only goes down";

    ASSERT_TRUE(room->isUnlocked()) << "the room opens when the last bill lands";
    auto* sound = room->gameObject().GetComponent<engine::AudioSource>();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->clip(), assets->Find<Tessmark::ReferentialSoundClip>("sound_unlock_fanfare")->Clip());
    Frames(120); // the reveal: the bar goes, the walls rise, the furnishing grows, the door opens
    EXPECT_FALSE(bar->gameObject().activeSelf());
    EXPECT_TRUE(activeBills().empty());
    for (engine::Transform* child : room->transform().children()) {
        // Searching backwards from position 0 can match only at the start of the name, so this is
        // a prefix test.
        if (child->gameObject().name().rfind("wall_", 0) == 0) {
            EXPECT_TRUE(child->gameObject().activeSelf()) << child->gameObject().name();
        }
    }
    EXPECT_TRUE(door->isOpen());
    EXPECT_EQ(MoneyUI::Instance()->moneyText()->text(), "10");
    EXPECT_LT(glm::length(camera.position() - PlayerPosition() - cameraOffset), 0.05f)
        << "standing still, the look-ahead has eased out";
    scene->RemoveSystem(feed);
}

} // namespace
