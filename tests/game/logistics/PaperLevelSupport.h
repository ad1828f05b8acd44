#pragma once
// The paper loop on the real level: the player steered by the arrow keys through the input state,
// real frames stepped, and after every frame the invariants that must hold whatever happens:
// each open room shows as many rolls as its count, which is its saved value and within capacity;
// each paper pool's idle and taken rolls add up to the rolls made, and no idle roll is active or
// has a live tween.

#include "engine/input/InputState.h"
#include "engine/tween/TweenSystem.h"
#include "events/LevelEventHandler.h"
#include "game/LevelFixture.h"
#include "logistics/PlayerToiletPaperStackManager.h"
#include "logistics/ToiletPaperDesk.h"
#include "player/Player.h"
#include "rooms/ToiletRoom.h"
#include "rooms/ToiletRoomPaperManager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

class PaperLevelTest : public LevelFixture {
protected:
    // The authored reveal lasts 1.25 s.
    static constexpr int kRevealFrames = 90;

    void SetUp() override {
        LevelFixture::SetUp();
        Bind();
    }
    void TearDown() override {
        Release();
        Orvelle::Events::LevelEventHandler::RemoveAllAction();
    }

    void Bind() {
        player = scene->FindObjectOfType<Player>(true);
        stack = scene->FindObjectOfType<PlayerToiletPaperStackManager>(true);
        desk = scene->FindObjectOfType<ToiletPaperDesk>(true);
        ASSERT_TRUE(player && stack && desk);
    }

    void Restart() {
        Release();
        StartGame();
        Bind();
    }

    ToiletRoom* Room(int number) {
        const std::string name = "ToiletRoom " + std::to_string(number);
        for (ToiletRoom* room : All<ToiletRoom>())
            if (room->gameObject().name() == name)
                return room;
        ADD_FAILURE() << "no " << name;
        return nullptr;
    }
    static ToiletRoomPaperManager* Paper(ToiletRoom* room) {
        return room->gameObject().GetComponent<ToiletRoomPaperManager>();
    }
    engine::Transform* Child(ToiletRoom* room, const std::string& suffix) {
        std::vector<engine::Transform*> open{&room->transform()};
        while (!open.empty()) {
            engine::Transform* t = open.back();
            open.pop_back();
            if (t->gameObject().contentId().ends_with(suffix))
                return t;
            for (engine::Transform* c : t->children())
                open.push_back(c);
        }
        ADD_FAILURE() << "no " << suffix;
        return nullptr;
    }

    // Unlocks the room and saves it with this much paper, then launches again: the room replays its
    // reveal from the save, as on every launch.
    void LaunchWithRoom(int number, int paper) {
        Frames(1);
        ToiletRoom* room = Room(number);
        room->UnlockRoom();
        room->SetToiletPaper(paper);
        scene->SendApplicationPause(true);
        Restart();
    }

    glm::vec3 PlayerPosition() { return player->transform().position(); }
    glm::vec3 DeskArea() {
        return dynamic_cast<engine::GameObject*>(scene->FindByContentId("paper_desk_area"))
            ->transform()
            .position();
    }
    glm::vec3 FillingArea(int number) { return Child(Room(number), "paper_filling_area")->position(); }

    // One frame with the keys that push the player toward the target (none when `target` is null),
    // then the invariants.
    void Frame(const glm::vec3* target = nullptr) {
        engine::Input().BeginFrame();
        glm::vec2 want(0.0f);
        if (target) {
            const glm::vec3 d = *target - PlayerPosition();
            // The camera looks down -z with its right along -x.
            want = {d.x < -kReach  ? 1.0f
                    : d.x > kReach ? -1.0f
                                   : 0.0f,
                    d.z < -kReach  ? 1.0f
                    : d.z > kReach ? -1.0f
                                   : 0.0f};
        }
        Press(engine::Key::Right, want.x > 0.0f);
        Press(engine::Key::Left, want.x < 0.0f);
        Press(engine::Key::Up, want.y > 0.0f);
        Press(engine::Key::Down, want.y < 0.0f);
        Frames(1);
        ++frame;
        CheckInvariants();
    }
    void Idle(int frames) {
        for (int i = 0; i < frames; ++i)
            Frame();
    }
    void IdleFor(double seconds) { Idle(static_cast<int>(std::ceil(seconds / kFrame - 1e-9))); }
    // Walks until the player stands within reach of the target, then lets it stop.
    void WalkTo(const glm::vec3& target, int maxFrames = 600) {
        for (int i = 0; i < maxFrames && !Near(target); ++i)
            Frame(&target);
        Frame();
        ASSERT_TRUE(Near(target)) << "the player did not reach " << target.x << ", " << target.z;
    }
    bool Near(const glm::vec3& target) {
        const glm::vec3 d = target - PlayerPosition();
        return std::abs(d.x) <= kReach && std::abs(d.z) <= kReach;
    }
    void Release() {
        if (!runner)
            return;
        engine::Input().BeginFrame();
        for (engine::Key key : {engine::Key::Right, engine::Key::Left, engine::Key::Up, engine::Key::Down})
            Press(key, false);
    }
    void Press(engine::Key key, bool down) {
        if (engine::Input().GetKey(key) != down)
            engine::Input().Apply(engine::InputEvent::KeyEvent(
                down ? engine::InputEventKind::KeyDown : engine::InputEventKind::KeyUp, key));
    }

    void CheckInvariants() {
        if (!checkPools)
            return;
        int shownInRooms = 0;
        for (ToiletRoom* room : All<ToiletRoom>()) {
            ToiletRoomPaperManager* paper = Paper(room);
            ASSERT_NE(paper, nullptr);
            const RangeVariableReference<int32_t>* count = paper->toiletPaperProgress();
            shownInRooms += paper->shownCount();
            if (!count) {
                EXPECT_EQ(paper->shownCount(), 0) << room->gameObject().name() << " at frame " << frame;
                continue;
            }
            EXPECT_EQ(paper->shownCount(), count->value())
                << room->gameObject().name() << " at frame " << frame;
            EXPECT_EQ(count->value(), room->toiletPaper())
                << room->gameObject().name() << " at frame " << frame;
            EXPECT_GE(count->value(), 0) << room->gameObject().name();
            EXPECT_LE(count->value(), count->maxValue()) << room->gameObject().name();
        }
        int hinged = 0, plain = 0, idleHinged = 0, idlePlain = 0;
        engine::TweenSystem& tweens = engine::Tweens(*scene);
        for (ToiletPaper* roll : All<ToiletPaper>()) {
            const bool isHinged = roll->hingeJoint() != nullptr;
            (isHinged ? hinged : plain)++;
            if (InUse(*roll))
                continue;
            (isHinged ? idleHinged : idlePlain)++;
            EXPECT_FALSE(roll->gameObject().activeSelf()) << "an idle roll is active at frame " << frame;
            EXPECT_EQ(tweens.CountTweensOf(roll->transform()), 0) << "an idle roll moves at frame " << frame;
        }
        EXPECT_EQ(idleHinged, desk->toiletPaperPool()->Count()) << "at frame " << frame;
        EXPECT_EQ(idlePlain, desk->toiletPaperWithoutHingeJointPool()->Count()) << "at frame " << frame;
        EXPECT_EQ(idleHinged + stack->count() + static_cast<int>(heldElsewhere.size()), hinged)
            << "at frame " << frame;
        EXPECT_EQ(idlePlain + shownInRooms, plain) << "at frame " << frame;
    }
    bool InUse(const ToiletPaper& roll) {
        if (std::find(heldElsewhere.begin(), heldElsewhere.end(), &roll.gameObject()) != heldElsewhere.end())
            return true;
        for (int k = 0; k < stack->count(); ++k)
            if (stack->rollAt(k) == &roll)
                return true;
        for (ToiletRoom* room : All<ToiletRoom>())
            for (int k = 0; k < Paper(room)->shownCount(); ++k)
                if (Paper(room)->shownRoll(k) == &roll.gameObject())
                    return true;
        return false;
    }

    static constexpr float kReach = 0.15f;
    engine::ScopedInput input;
    Player* player = nullptr;
    PlayerToiletPaperStackManager* stack = nullptr;
    ToiletPaperDesk* desk = nullptr;
    int frame = 0;
    // Off only where a test mixes the pools on purpose.
    bool checkPools = true;
    // Hinged rolls handed to staff other than the player.
    std::vector<engine::GameObject*> heldElsewhere;
};
