// The first slice of the level as a player meets it: the game loop starts the business, a drag on
// the screen walks the character, and a win ends the level and is remembered.

#include "engine/input/InputFeed.h"
#include "engine/input/InputState.h"
#include "engine/storage/PreferenceStore.h"
#include "events/EventCodes.h"
#include "events/LevelEventHandler.h"
#include "flow/StateGameController.h"
#include "game/LevelFixture.h"
#include "player/Player.h"

#include <gtest/gtest.h>

namespace {

using Tessmark::StateGameController;

// A finger that goes down in the middle of the screen and drags straight up (away from the camera).
class DragUp final : public engine::InputSource {
public:
    DragUp(uint64_t down, uint64_t up) : m_down(down), m_up(up) {}
    void Poll(uint64_t frame, std::vector<engine::InputEvent>& out) override {
        using engine::InputEvent;
        using engine::InputEventKind;
        const glm::vec2 start(640.0f, 300.0f);
        if (frame == m_down)
            out.push_back(InputEvent::Pointer(InputEventKind::PointerDown, 0, start));
        else if (frame > m_down && frame < m_up)
            out.push_back(
                InputEvent::Pointer(InputEventKind::PointerMove, 0, start + glm::vec2(0.0f, 120.0f)));
        else if (frame == m_up)
            out.push_back(InputEvent::Pointer(InputEventKind::PointerUp, 0, start + glm::vec2(0.0f, 120.0f)));
    }

private:
    uint64_t m_down, m_up;
};

class PlayableSliceTest : public LevelFixture {
protected:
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
    EXPECT_EQ(engine::Preferences().GetInt("PLAYER_ACHIEVED_LEVEL", -5), 0);
}

TEST_F(PlayableSliceTest, ADragWalksThePlayerAwayFromTheCameraAndLettingGoStopsIt) {
    DragUp drag(30, 90);
    engine::InputFeed feed(engine::Input(), drag);
    scene->AddSystem(engine::FrameStage::Input, feed);
    Frames(25);
    const glm::vec3 start = PlayerPosition();
    Frames(70); // one second of dragging, a few frames to settle
    const glm::vec3 moved = PlayerPosition() - start;
    // The camera looks along -z, so "up" on the screen is -z in the world; the body runs at 5 units/s.
    EXPECT_LT(moved.z, -3.5f);
    EXPECT_GT(moved.z, -6.0f);
    EXPECT_NEAR(moved.x, 0.0f, 0.3f);
    const glm::vec3 stopped = PlayerPosition();
    Frames(30);
    EXPECT_LT(glm::length(PlayerPosition() - stopped), 0.3f);
    scene->RemoveSystem(feed);
}

} // namespace
